// The tool's main window.
#include "config_tool/config_window.h"

#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config_tool/address_dialog.h"
#include "config_tool/tool_defaults.h"
#include "config_tool/tool_message.h"

namespace {
// Assembles the four tabbed pages and connects their buttons to the settings structure owned by
// the caller. Settings reach the widgets through FillPage, and return in two ways: the key page's
// handlers write to the structure at once, while the other pages' edits stay in their widgets
// until a save reads them. Closing the window without saving therefore writes no file. The
// selected player decides which key map and input method the key page shows and changes.
const char* const TAB_TEXTS[PAGE_COUNT] = {"オプション", "接続設定", "キーコンフィグ", "メッセージ"};
}

ConfigWindow::ConfigWindow(tag_KLDGAMECONFIG* file, const ConfigWindowServices& services)
    : QWidget(nullptr), file_(file), config_(&file->Config), services_(services) {
    setWindowTitle(QStringLiteral("QZVConfig"));
    // A caption with the system menu, minimise and close; no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(CONFIG_WINDOW_WIDTH, CONFIG_WINDOW_HEIGHT);
    // A small dialog font and tight tabs, so the four pages fit the fixed window.
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(tabs);

    options = new OptionsPage(tabs);
    connection = new ConnectionPage(tabs);
    keys = new KeyPage(tabs);
    messages = new MessagePage(tabs);
    // The order here must match TAB_TEXTS, since both are indexed by the same i.
    QWidget* pages[PAGE_COUNT] = {options, connection, keys, messages};
    for (int i = 0; i < PAGE_COUNT; ++i)
        tabs->addTab(pages[i], QString::fromUtf8(TAB_TEXTS[i]));

    ConnectPageButtons(options->buttons);
    ConnectPageButtons(connection->buttons);
    ConnectPageButtons(keys->buttons);
    ConnectPageButtons(messages->buttons);

    connect(options->buttons.defaults, &QPushButton::clicked, this, [this] {
        SetOptionDefaults(config_);
        // Only this page is refilled; refilling the others would overwrite edits not yet read from
        // their widgets.
        FillPage(PAGE_OPTIONS);
    });

    for (int k = 0; k < LIST_KIND_COUNT; ++k) {
        connect(connection->addButtons[k], &QPushButton::clicked, this,
                [this, k] { AddAddress(AddressListId(k)); });
    }

    for (int p = 0; p < 2; ++p) {
        // clicked is emitted for user action and not when code checks a button, so FillPage can
        // set the radio buttons without re-entering these handlers.
        connect(keys->player.buttons[size_t(p)], &QRadioButton::clicked, this,
                [this, p] { SelectPlayer(p); });
    }
    for (int m = 0; m < 2; ++m) {
        // The first button selects the keyboard, stored as 1, and the second stores 0. player_ is
        // read at the time of the click, so the choice goes to the player then shown.
        connect(keys->method.buttons[size_t(m)], &QRadioButton::clicked, this,
                [this, m] { config_->UseKeyboard[player_] = m == 0 ? 1 : 0; });
    }
    connect(keys->buttons.defaults, &QPushButton::clicked, this, [this] {
        ResetKeyMapButtons(config_->KeyMap[player_]);
        FillPage(PAGE_KEYS);
    });
    for (int r = 0; r < KEY_ROW_COUNT; ++r) {
        connect(keys->changeButtons[r], &QPushButton::clicked, this, [this, r] { ChangeKey(r); });
    }

    // Runs last because filling a page needs its widgets to exist, and it gives each page its
    // starting values from the loaded settings.
    for (int i = 0; i < PAGE_COUNT; ++i)
        FillPage(i);
}

void ConfigWindow::ConnectPageButtons(const PageButtons& buttons) {
    connect(buttons.save, &QPushButton::clicked, this, [this] { SaveConfigFromPages(); });
    connect(buttons.exit, &QPushButton::clicked, this, [this] { close(); });
}

void ConfigWindow::FillPage(int page) {
    switch (page) {
    case PAGE_OPTIONS:
        options->Show(FillOptionsPage(*config_));
        break;
    case PAGE_CONNECTION:
        connection->Show(FillConnectionPage(*file_));
        break;
    case PAGE_KEYS:
        keys->Show(FillKeyPage(*config_, player_));
        break;
    case PAGE_MESSAGES:
        messages->Show(FillMessagePage(*file_));
        break;
    default:
        break;
    }
}

// Copies widget contents into the settings. The key page is left out because its handlers have
// already stored each change.
void ConfigWindow::ReadPages() {
    ReadOptionsPage(options->Read(), config_);
    ReadConnectionPage(connection->Read(), file_);
    ReadMessagePage(messages->Read(), file_);
}

int ConfigWindow::SaveConfigFromPages() {
    ReadPages();
    return services_.writeFile(file_);
}

void ConfigWindow::AddAddress(AddressListId list) {
    QListWidget* target = connection->lists[list];
    // Only the connect list has a size limit here. It is checked before the dialog opens, so the
    // user does not type an address that could not be added.
    if (list == LIST_CONNECT && target->count() >= CONNECT_LIST_SIZE) {
        ShowToolMessage("既に最大件数登録されています");
        return;
    }
    // Only the filter lists accept "*", as a connection needs a definite address. exec() blocks
    // until the dialog ends, so a dialog on the stack is enough.
    AddressDialog dialog(this, target, list != LIST_CONNECT);
    dialog.exec();
}

void ConfigWindow::SelectPlayer(int player) {
    if (player != player_) player_ = player;
    FillPage(PAGE_KEYS);
}

void ConfigWindow::ChangeKey(int row) {
    if (row < 0 || row >= KEY_ROW_COUNT) return;
    if (services_.joystick.count() == 0) {
        ShowToolMessage("ジョイパッドが接続されていません");
        return;
    }
    keys->ShowCapturing(row);
    int button = WaitForJoystickButton(services_.joystick);
    // A negative result means no button was captured and keeps the old assignment. The table
    // translates the displayed row into its slot in the key map, so rows need not follow the map's
    // order.
    if (button >= 0) AssignKeyMapButton(config_->KeyMap[player_], KEY_ROWS[row].slot, uint8_t(button));
    // Refilling runs in both cases, replacing the capture display with the stored assignment.
    FillPage(PAGE_KEYS);
}
