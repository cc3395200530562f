// The mission scene on the sample data, driven frame by frame like the versus scene's
// fixture: the sample missions listed, no mission cleared, every save counted (and made to
// fail on request) instead of written.
#pragma once

#include "tests/support/versus_fixture.h"

#include <cstdint>

class MissionTest : public VersusTest {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    int StepScene() override;

    // The scene as the scene switch starts it.
    void StartMission();
    // The list's mission read and its battle loaded by the scene's own handlers (from the
    // list, as a confirm there does); false when it did not reach the intro.
    bool LoadMission(uint32_t index);
    // Through the intro into the battle state.
    bool RunMissionIntro();
    // Every computer fighter on the field at 0 health (the player wins), or the player (loses).
    void DefeatOpponents();
    void DefeatPlayer();
    // Frames until the result menu is open and takes input; false when it does not open.
    bool OpenResultMenu();
    // The menu row with this code chosen and confirmed (yes in the confirmation), then frames
    // until the choice is carried out; false when the row is not in the menu.
    bool Choose(uint8_t code);

    static int saves;
    static bool failSaves;
};
