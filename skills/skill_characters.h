// Each character's skill routines, installed from its own file.
#pragma once
void InstallOrvelaSkills();
void InstallQuexSkills();
void InstallBrynkeshSkills();
