// The tool's settings file, through the game's own reader, writer and folder rule.
#include "config_tool/tool_config_file.h"

#include "config_tool/tool_defaults.h"
#include "config_tool/tool_message.h"
#include "platform/sys/sys.h"

namespace {
// Read when there is no per-user file; never written.
const char FALLBACK_CONFIG_FILE[] = "Data\\GameConfig.dat";
} // namespace

int LoadConfigFile(tag_KLDGAMECONFIG* file) {
    std::string path = GetGameConfigPath();
    if (path.empty()) return 0;
    *file = tag_KLDGAMECONFIG{};
    GameConfigLoadResult result = LoadGameConfigFile(path, file);
    // Only a per-user file that is not there at all sends the reader elsewhere: one that exists
    // but cannot be read must not end up replaced by another file's settings.
    if (result == GAMECONFIG_MISSING) {
        *file = tag_KLDGAMECONFIG{};
        result = LoadGameConfigFile(SysResolvePath(FALLBACK_CONFIG_FILE), file);
    }
    if (result == GAMECONFIG_MISSING) {
        ShowToolMessage("コンフィグファイルが読み込めませんでした\n新規作成します");
        SetNewConfigDefaults(file);
        if (!SaveGameConfigFile(path, *file)) {
            ShowToolMessage("コンフィグファイルの新規作成に失敗しました");
            return 0;
        }
        *file = tag_KLDGAMECONFIG{};
        result = LoadGameConfigFile(path, file);
        if (result == GAMECONFIG_MISSING || result == GAMECONFIG_UNREADABLE) {
            ShowToolMessage("作成されたコンフィグファイルが開けません");
            return 0;
        }
    }
    if (result == GAMECONFIG_TOO_NEW) {
        ShowToolMessage("新しいバージョンのコンフィグファイルです");
        return 0;
    }
    // A damaged file is refused whole: saving over it would lose what could not be read.
    return result == GAMECONFIG_LOADED ? 1 : 0;
}

int WriteConfigFile(const tag_KLDGAMECONFIG* file) {
    std::string path = GetGameConfigPath();
    if (path.empty() || !SaveGameConfigFile(path, *file)) {
        ShowToolMessage("コンフィグファイルの保存に失敗しました");
        return 0;
    }
    return 1;
}
