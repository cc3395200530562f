// Lets dmf models bind and draw effect objects through the effect table and instances.
#pragma once

// Fills the dmf effect hooks; called once at start-up.
void InstallDmfEffectHooks();
