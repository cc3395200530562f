// Dialog "追加IP".
#include "config_tool/address_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "config_tool/address_entry.h"
#include "config_tool/page_widgets.h"
#include "config_tool/tool_message.h"

namespace {
// Builds a row of four short text boxes with an add and a cancel button, and turns the boxes into
// one line of the list widget given by the caller. The line goes straight into that list and
// nothing else is returned, so a caller sees the result only there. Cancelling leaves the list as
// it was.
const char PREFIX[] = "ip";
const int BOX_IDS[4] = {1030, 1031, 1032, 1033};
} // namespace

AddressDialog::AddressDialog(QWidget* owner, QListWidget* target, bool allowAny)
    : QDialog(owner), target_(target), allowAny_(allowAny) {
    setWindowTitle(QString::fromUtf8("追加IP"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("IP"), this));
    for (int i = 0; i < 4; ++i) {
        if (i > 0) row->addWidget(new QLabel(QStringLiteral("."), this));
        boxes[i] = new QLineEdit(this);
        // Object names are built from the prefix and an id, so the order of BOX_IDS decides which
        // octet each name refers to.
        boxes[i]->setObjectName(ControlName(PREFIX, BOX_IDS[i]));
        // The box holds no more than is read, so what is seen is what is added.
        boxes[i]->setMaxLength(ADDRESS_BOX_CHARS);
        boxes[i]->setFixedWidth(40);
        row->addWidget(boxes[i]);
    }
    layout->addLayout(row);
    auto* buttonRow = new QHBoxLayout;
    addButton = MakeButton(this, PREFIX, 1, "追加");
    cancelButton = MakeButton(this, PREFIX, 2, "キャンセル");
    buttonRow->addStretch(1);
    buttonRow->addWidget(addButton);
    buttonRow->addWidget(cancelButton);
    layout->addLayout(buttonRow);
    connect(addButton, &QPushButton::clicked, this, [this] { Add(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void AddressDialog::Add() {
    std::string texts[4];
    for (int i = 0; i < 4; ++i)
        texts[i] = boxes[i]->text().toStdString();
    std::string line;
    if (!ParseAddressEntry(texts, allowAny_, &line)) {
        ShowToolMessage("IPが正しく入力されていません");
        return;
    }
    target_->addItem(QString::fromStdString(line));
    accept();
}
