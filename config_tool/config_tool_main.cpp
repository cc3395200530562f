// The tool's start, message loop and end.
#include "config_tool/config_tool_main.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "config_tool/config_window.h"
#include "config_tool/tool_config_file.h"
#include "config_tool/tool_joystick.h"
#include "config_tool/tool_message.h"
#include "platform/sys/sys.h"

namespace {
// The settings in memory, for the whole run.
tag_KLDGAMECONFIG settings;
} // namespace

int ConfigToolMain(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!LoadConfigFile(&settings)) {
        ShowToolMessage("コンフィグファイルの読み込みに失敗しました");
        return 0;
    }
    {
        ConfigWindow window(&settings, {ToolJoystickSource(), WriteConfigFile});
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->geometry();
            window.move(area.x() + (area.width() - CONFIG_WINDOW_WIDTH) / 2,
                        area.y() + (area.height() - CONFIG_WINDOW_HEIGHT) / 2);
        }
        window.show();
        // Without joysticks the tool still runs: key capture then says none is connected.
        StartToolJoysticks();
        // SIGINT and SIGTERM end the tool as "終了" does, without saving.
        SysInstallQuitSignals();
        QTimer quitWatch;
        QObject::connect(&quitWatch, &QTimer::timeout, &window, [&window] {
            if (SysQuitSignalled()) window.close();
        });
        quitWatch.start(100);
        app.exec();
    }
    StopToolJoysticks();
    settings = tag_KLDGAMECONFIG{};
    return 0;
}
