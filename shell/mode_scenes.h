// The mode scenes the shell starts, and the services the modes reach the shell through.
#pragma once

// Fills the modes' table of shell services (start-up, and tests that run a mode scene).
void InstallModeShellServices();
// Scene 1 (versus) and scene 2 (training): the services, then the versus scene's set-up.
void InitVersusScene();
void InitTrainingScene();
// Scene 3 (story): the services, then the story scene's set-up.
void InitStoryScene();
// Scene 4 (network battle): the services, then the network scene's set-up.
void InitNetworkScene();
// Scene 5 (survival): the services, then the survival scene's set-up.
void InitSurvivalScene();
// Scene 6 (missions): the services, then the mission scene's set-up.
void InitMissionScene();
