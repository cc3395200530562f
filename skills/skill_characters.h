// Each character's skill routines, installed from its own file.
#pragma once
void InstallOrvelaSkills();
void InstallSesiSkills();
void InstallYrsaSkills();
void InstallGarroSkills();
void InstallBrynSkills();
void InstallColmarSkills();
void InstallQuexSkills();
void InstallQuexFirstAndFinalSkills();
void InstallOrvelakeshSkills();
void InstallZamiroSkills();
void InstallPwynSkills();
void InstallVorpe1Skills();
void InstallMardoSkills();
void InstallBrynkeshSkills();
