// Builds the sample game data: the ten packs with every fixed resource, the index files and
// the character, stage and movie files they lead to. Placeholder art made from code.
#pragma once

#include <string>

// Writes folder/Data/... and folder/Movie/Op.mpg. 1 on success; 0 with a reason.
int BuildSampleContent(const std::string& folder, std::string* reason);
