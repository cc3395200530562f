// Each character's skill routines, installed from its own file.
#pragma once
void InstallOrvelaSkills();
void InstallSesiSkills();
void InstallYrsaSkills();
void InstallVorpe1Skills();
void InstallMardoSkills();
void InstallBrynkeshSkills();
