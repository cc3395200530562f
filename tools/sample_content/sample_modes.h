// The sample story and mission content: what the story and mission modes read from their
// packs, written with the same writers the readers' tests use.
#pragma once

#include <string>
#include <utility>
#include <vector>

using SampleTextEntries = std::vector<std::pair<std::string, std::string>>;

struct SampleStory {
    SampleTextEntries texts;           // story-pack scripts and event files
    std::vector<std::string> pictures; // story-pack pictures the scripts name
    std::vector<std::string> music;    // sound-pack music the scripts and the story scene name
};

// A script at every name of the story script table, each of three stages (the second a
// conditional one), with their event files.
SampleStory MakeSampleStory();

// The mission files in the order of the mission list: one of each scoring kind the modes
// need, each with its normal and its easier battle.
SampleTextEntries MakeSampleMissions();
