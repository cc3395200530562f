// Page 2: each player's control method and joystick buttons.
#include "config_tool/key_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lays out the player and method choices and one row per KEY_ROWS entry, then displays a
// KeyPageState in them. There is no Read: the radio rows and change buttons are public, so the
// page's owner handles them directly. ShowCapturing overwrites one label until the next Show
// restores its number.
const char PREFIX[] = "key";

// Entry r captions KEY_ROWS[r], so both tables must be reordered together or a caption would stand
// beside another slot's button.
const char* const ROW_TEXTS[KEY_ROW_COUNT] = {
    "攻撃・魔力技１",
    "魔力弾・魔力技２/決定",
    "ガード・魔力技３/キャンセル",
    "ダッシュ",
    "魔力溜め・魔力技トリガー",
    "ターゲット変更",
    "上昇",
    "下降",
    "メニュー",
};
} // namespace

KeyPage::KeyPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* playerBox = new QGroupBox(QString::fromUtf8("プレイヤー"), this);
    player = MakeRadioRow(playerBox, new QHBoxLayout(playerBox), PREFIX, {{1051, "1P"}, {1052, "2P"}});
    layout->addWidget(playerBox);

    auto* methodBox = new QGroupBox(QString::fromUtf8("操作方法"), this);
    method = MakeRadioRow(methodBox, new QHBoxLayout(methodBox), PREFIX,
                          {{1053, "キーボード"}, {1054, "ジョイパッド"}});
    layout->addWidget(methodBox);

    auto* keyBox = new QGroupBox(QString::fromUtf8("操作キー"), this);
    auto* grid = new QGridLayout(keyBox);
    grid->setHorizontalSpacing(4);
    for (int r = 0; r < KEY_ROW_COUNT; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(ROW_TEXTS[r]), keyBox), r, 0);
        keyLabels_[r] = new QLabel(QStringLiteral("KEY000"), keyBox);
        keyLabels_[r]->setObjectName(ControlName(PREFIX, KEY_ROWS[r].labelId));
        grid->addWidget(keyLabels_[r], r, 1);
        changeButtons[r] = MakeButton(keyBox, PREFIX, KEY_ROWS[r].buttonId, "変更");
        changeButtons[r]->setFixedWidth(40);
        grid->addWidget(changeButtons[r], r, 2);
    }
    layout->addWidget(keyBox);
    layout->addStretch(1);

    buttons = MakePageButtons(this, PREFIX, true);
}

void KeyPage::Show(const KeyPageState& s) {
    player.Check(s.player);
    // The keyboard button was added first, so it has index 0.
    method.Check(s.keyboard ? 0 : 1);
    for (int r = 0; r < KEY_ROW_COUNT; ++r)
        keyLabels_[r]->setText(QString("KEY %1").arg(s.keyNumber[r]));
}

void KeyPage::ShowCapturing(int row) {
    keyLabels_[row]->setText(QString::fromUtf8("変更中"));
    // repaint draws immediately, whereas setText only schedules drawing, which a blocking wait
    // such as WaitForJoystickButton would hold back until it ended.
    keyLabels_[row]->repaint();
}
