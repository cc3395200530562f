// Connects the modules that keep device objects (resource tables, render targets, the text
// texture, effects) to the device's release, restore and shut-down.
#pragma once

void InstallGraphicsModules();
