// Page 3: the chat macros of F1 to F8 and where each is sent.
#include "config_tool/message_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Builds one group per chat macro, with a text box and a destination choice, and copies all of
// them from and to a MessagePageState. Index i means the same macro in the id table, the widget
// arrays and the state, with 0 standing for F1.
const char PREFIX[] = "msg";

// Numbers of each macro's edit box and of its "全体" and "チーム" buttons.
struct MacroControls {
    int editId;
    int allId;
    int teamId;
};
// A table is needed because the ids skip 1078, so no constant step of three reaches the last two
// macros.
const MacroControls MACRO_CONTROLS[CHAT_MACRO_COUNT] = {
    {1062, 1060, 1061}, {1065, 1063, 1064}, {1068, 1066, 1067}, {1071, 1069, 1070},
    {1074, 1072, 1073}, {1077, 1075, 1076}, {1081, 1079, 1080}, {1084, 1082, 1083},
};
} // namespace

MessagePage::MessagePage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        const MacroControls& ids = MACRO_CONTROLS[i];
        auto* group = new QGroupBox(QString("F%1").arg(i + 1), this);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(4, 2, 4, 2);
        groupLayout->setSpacing(1);
        texts_[i] = new QLineEdit(group);
        texts_[i]->setObjectName(ControlName(PREFIX, ids.editId));
        // Counted in CP936 bytes: 40 bytes hold 40 ASCII characters but only 20 kanji.
        texts_[i]->setValidator(new Cp936LimitValidator(CHAT_MACRO_BYTES, texts_[i]));
        groupLayout->addWidget(texts_[i]);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new QLabel(QString::fromUtf8("送信先"), group));
        // The order fixes the indexes that Show and Read use: 0 for everyone, 1 for the team.
        destinations_[i] = MakeRadioRow(group, row, PREFIX, {{ids.allId, "全体"}, {ids.teamId, "チーム"}});
        groupLayout->addLayout(row);
        layout->addWidget(group);
    }
    layout->addStretch(1);
    buttons = MakePageButtons(this, PREFIX, false);
}

void MessagePage::Show(const MessagePageState& s) {
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        texts_[i]->setText(QString::fromStdString(s.text[i]));
        destinations_[i].Check(s.team[i] ? 1 : 0);
    }
}

MessagePageState MessagePage::Read() const {
    MessagePageState s;
    for (int i = 0; i < CHAT_MACRO_COUNT; ++i) {
        s.text[i] = texts_[i]->text().toStdString();
        // Any result other than 1, including no button checked, reads as everyone.
        s.team[i] = destinations_[i].Checked() == 1;
    }
    return s;
}
