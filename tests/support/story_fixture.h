// The story scene on the sample data, driven frame by frame as the versus fixture drives its
// scene: injected keys, a fixed frame time, loads without a loading screen, scene switches and
// settings writes only recorded.
#pragma once

#include "tests/support/versus_fixture.h"
#include "tools/writers/story_script_writer.h"

#include <cstdint>
#include <functional>
#include <vector>

class StoryTest : public VersusTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    int StepScene() override;

    // The scene as the title menu starts it.
    void StartStory();

    // How the battles of a run end: the opponents fall, or the player does.
    enum Outcome { WIN, LOSE };
    // Frames with confirm pressed every other frame (every text, card and prompt answered) and
    // each battle ended the outcome's way, until the predicate holds; false after `limit`.
    bool Drive(const std::function<bool()>& done, Outcome outcome, int limit = 40000);
    // Ends the battle under way: every fighter of the losing side down for good.
    static void Decide(Outcome outcome);

    // A one-stage script of this stage in place of the chosen story's, its battle built by
    // the scene's own load (the story started first); false when the load stopped.
    bool LoadOwnStage(const TestStoryStage& stage);
    // From the title card through the intro into the battle; false when it did not start.
    bool EnterBattle();

    // Every state the scene entered, in order (a state entered twice in a row counts once).
    std::vector<uint8_t> states;
    // The stage shown by each title card.
    std::vector<uint8_t> cards;
    static int saves;
};
