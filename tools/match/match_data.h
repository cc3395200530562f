// The sample data the matches play on when no game folder is given: built once beside the
// program and kept there for the runs after it, until the program itself changes.
#pragma once

#include <string>

// The game folder of the kept sample data, built first when this program has none yet; empty
// (with a reason) when it cannot be built or kept there.
std::string KeptSampleFolder(std::string* reason);
