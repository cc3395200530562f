// Builds the sample game data: the ten packs with every fixed resource, the index files and
// the character, stage and movie files they lead to. Art made from code.
#pragma once

#include <string>
#include <vector>

// Writes folder/Data/... and folder/Movie/Op.mpg. 1 on success; 0 with a reason.
int BuildSampleContent(const std::string& folder, std::string* reason);
// The pictures of the last build that show nothing but their own entry name (pictures the
// builder has no painting for), in no particular order.
std::vector<std::string> LastBuildLabelledPictures();
