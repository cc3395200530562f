// The skills of the sample characters that stand for roster entries: their skill slots and the
// points, hit spheres, bits and voice lines their skill routines name.
#pragma once

#include "tools/writers/chara_file_writer.h"

#include <cstdint>

// Sets the skill slots of the character record (its place in the character index) and adds what
// its skills need; nothing for a record that stands for no roster entry with skills.
void AddSampleSkills(int record, TestChara* c);
// The voice lines the record's character has (the skills speak lines past the common 26).
int SampleVoiceLines(int record);
