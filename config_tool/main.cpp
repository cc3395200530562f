// Entry of QZVConfig.
#include "config_tool/config_tool_main.h"

int main(int argc, char** argv) {
    return ConfigToolMain(argc, argv);
}
