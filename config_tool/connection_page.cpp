// Page 1: port, UPnP, player name and the three address lists.
#include "config_tool/connection_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds the connection tab and copies a ConnectionPageState into its widgets (Show) and back out
// (Read), without touching the settings themselves. The three address lists and their buttons sit
// in arrays indexed by AddressListId, so the constructor, Show and Read all depend on that order.
// Of the buttons, the page connects only the delete ones itself; the others are public members for
// the page's owner. List lines stay plain text here, and their parsing happens in
// ReadConnectionPage.
const char PREFIX[] = "con";

// Numbers of each list and of its add and delete buttons, and its caption.
struct AddressListControls {
    int listId;
    int addId;
    int deleteId;
    const char* label;
    int row, column;
};
// Entries follow AddressListId, because the constructor uses one index for this table and for the
// lists array. The ids follow no fixed step, so they cannot be computed from the index.
const AddressListControls LIST_CONTROLS[LIST_KIND_COUNT] = {
    {1002, 1003, 1004, "接続IP", 0, 0},
    {1014, 1043, 1016, "拒否IP", 1, 0},
    {1017, 1044, 1019, "許可IP", 1, 1},
};

// Clearing first lets Show run repeatedly; otherwise each call would append the same addresses
// again.
void SetLines(QListWidget* list, const std::vector<std::string>& lines) {
    list->clear();
    for (const std::string& line : lines)
        list->addItem(QString::fromStdString(line));
}

// Keeps display order and duplicates.
std::vector<std::string> Lines(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}
} // namespace

ConnectionPage::ConnectionPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* common = new QGroupBox(QString::fromUtf8("共通設定"), this);
    auto* commonRow = new QHBoxLayout(common);
    commonRow->addWidget(new QLabel(QStringLiteral("PORT"), common));
    port_ = new QLineEdit(common);
    port_->setObjectName(ControlName(PREFIX, 1085));
    // Five characters still allow 99999, so the length limit alone does not hold the port to
    // 65535.
    port_->setMaxLength(PORT_TEXT_CHARS);
    port_->setValidator(new PortValidator(port_));
    commonRow->addWidget(port_);
    commonRow->addStretch(1);
    layout->addWidget(common);

    auto* lobby = new QGroupBox(QString::fromUtf8("ロビー設定"), this);
    auto* lobbyRow = new QHBoxLayout(lobby);
    upnp_ = new QCheckBox(QString::fromUtf8("UPnPを使用する"), lobby);
    upnp_->setObjectName(ControlName(PREFIX, 1086));
    lobbyRow->addWidget(upnp_);
    layout->addWidget(lobby);

    auto* address = new QGroupBox(QString::fromUtf8("IP指定設定"), this);
    auto* addressLayout = new QVBoxLayout(address);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("ID"), address));
    name_ = new QLineEdit(address);
    name_->setObjectName(ControlName(PREFIX, 1018));
    // The limit counts CP936 bytes, not characters, which setMaxLength could not express: a kanji
    // takes two bytes.
    name_->setValidator(new Cp936LimitValidator(PLAYER_NAME_BYTES, name_));
    nameRow->addWidget(name_);
    addressLayout->addLayout(nameRow);

    auto* grid = new QGridLayout;
    for (int k = 0; k < LIST_KIND_COUNT; ++k) {
        const AddressListControls& controls = LIST_CONTROLS[k];
        auto* cell = new QVBoxLayout;
        cell->addWidget(new QLabel(QString::fromUtf8(controls.label), address));
        lists[k] = new QListWidget(address);
        lists[k]->setObjectName(ControlName(PREFIX, controls.listId));
        cell->addWidget(lists[k]);
        auto* buttonRow = new QHBoxLayout;
        addButtons[k] = MakeButton(address, PREFIX, controls.addId, "追加");
        deleteButtons[k] = MakeButton(address, PREFIX, controls.deleteId, "削除");
        buttonRow->addWidget(addButtons[k]);
        buttonRow->addWidget(deleteButtons[k]);
        cell->addLayout(buttonRow);
        // The connect list, alone in row 0, spans both columns; the denied and allowed lists share
        // row 1.
        grid->addLayout(cell, controls.row, controls.column, 1, controls.row == 0 ? 2 : 1);

        // The lambda copies this pointer and so keeps its own list; a reference to the loop's
        // variables would dangle once the constructor returns.
        QListWidget* list = lists[k];
        connect(deleteButtons[k], &QPushButton::clicked, this, [list] {
            int row = list->currentRow();
            // A row can be current without being selected, and an empty list gives -1, so both are
            // checked. takeItem passes ownership to the caller, hence the delete.
            if (row >= 0 && list->currentItem() && list->currentItem()->isSelected())
                delete list->takeItem(row);
        });
    }
    addressLayout->addLayout(grid);
    useAllowed_ = new QCheckBox(QString::fromUtf8("接続許可IPを使用する"), address);
    useAllowed_->setObjectName(ControlName(PREFIX, 1020));
    addressLayout->addWidget(useAllowed_);
    layout->addWidget(address, 1);

    buttons = MakePageButtons(this, PREFIX, false);
}

// setText bypasses the validators, but FillConnectionPage makes the port from a 16-bit number,
// which fits the box.
void ConnectionPage::Show(const ConnectionPageState& s) {
    name_->setText(QString::fromStdString(s.name));
    port_->setText(QString::fromStdString(s.port));
    upnp_->setChecked(s.upnp);
    SetLines(lists[LIST_CONNECT], s.connectList);
    SetLines(lists[LIST_DENIED], s.deniedList);
    SetLines(lists[LIST_ALLOWED], s.allowedList);
    useAllowed_->setChecked(s.useAllowed);
}

// Texts are returned as they stand, even an empty port, which ReadPortText later turns into 0.
ConnectionPageState ConnectionPage::Read() const {
    ConnectionPageState s;
    s.name = name_->text().toStdString();
    s.port = port_->text().toStdString();
    s.upnp = upnp_->isChecked();
    s.connectList = Lines(lists[LIST_CONNECT]);
    s.deniedList = Lines(lists[LIST_DENIED]);
    s.allowedList = Lines(lists[LIST_ALLOWED]);
    s.useAllowed = useAllowed_->isChecked();
    return s;
}
