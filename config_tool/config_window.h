// The tool's main window: the four pages as tabs over the settings in memory.
#pragma once

#include <QWidget>

#include "config_tool/connection_page.h"
#include "config_tool/key_capture.h"
#include "config_tool/key_page.h"
#include "config_tool/message_page.h"
#include "config_tool/options_page.h"
#include "shell/config_file.h"

class QTabWidget;

enum { CONFIG_WINDOW_WIDTH = 320, CONFIG_WINDOW_HEIGHT = 558 };

// What the window calls outside itself: the joystick for key capture and the file writer.
struct ConfigWindowServices {
    JoystickSource joystick;
    // 1 when the file was written; 0 after its message.
    int (*writeFile)(const tag_KLDGAMECONFIG* file);
};

class ConfigWindow : public QWidget {
  public:
    // The window edits the settings image in place.
    ConfigWindow(tag_KLDGAMECONFIG* file, const ConfigWindowServices& services);

    // Settings -> one page's controls, and every page's controls -> settings.
    void FillPage(int page);
    void ReadPages();
    // "保存": reads every page and writes the file; 0 (after the message) when it fails.
    int SaveConfigFromPages();
    // A list's "追加": the address dialog for that list (the connect list holds at most 24).
    void AddAddress(AddressListId list);
    // A key row's "変更": waits for a joystick button and gives it to the row's slot.
    void ChangeKey(int row);
    void SelectPlayer(int player);

    QTabWidget* tabs;
    OptionsPage* options;
    ConnectionPage* connection;
    KeyPage* keys;
    MessagePage* messages;

  private:
    void ConnectPageButtons(const PageButtons& buttons);

    tag_KLDGAMECONFIG* file_;
    tag_KLDCONFIG* config_;
    ConfigWindowServices services_;
    int player_ = 0;
};
