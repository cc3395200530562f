// The tool's start, message loop and end.
#pragma once

// Always 0, as the tool ends after its messages when the settings cannot be read.
int ConfigToolMain(int argc, char** argv);
