// Page 0: display, sound and game options.
#include "config_tool/options_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// Builds the options tab as a two-column grid of captions and controls, and copies an
// OptionsPageState into it (Show) and out of it (Read). AddRow and AddVolume append at the grid's
// end, so the order of calls in the constructor is the order on screen. Radio rows speak in button
// indexes, counted in the order the buttons are listed, and sliders in positions; turning these
// into stored values is left to page_state.cpp.
const char PREFIX[] = "opt";

// A row of the page: its caption, then its controls beside it, or on a line of their own
// below it (indented) when they are too many to fit beside it.
QHBoxLayout* AddRow(QWidget* page, QGridLayout* grid, const char* label, bool ownLine = false) {
    // Read once before anything is added, because addWidget makes the grid grow and a later
    // rowCount would put the controls a row too low.
    int row = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8(label), page), row, 0, 1, ownLine ? 2 : 1);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    if (ownLine) {
        line->addSpacing(12);
        // The caption and the controls each span both columns here, so a long row does not widen
        // the caption column.
        grid->addLayout(line, row + 1, 0, 1, 2);
    } else {
        grid->addLayout(line, row, 1);
    }
    return line;
}

QSlider* AddVolume(QWidget* page, QGridLayout* grid, const char* label, int id) {
    QHBoxLayout* line = AddRow(page, grid, label);
    auto* slider = new QSlider(Qt::Horizontal, page);
    slider->setObjectName(ControlName(PREFIX, id));
    // The position is the volume plus VOLUME_RANGE, so the left end stands for -10000 and the
    // right end for 0.
    slider->setRange(0, VOLUME_RANGE);
    // A page step moves a tenth of the range, 1000.
    slider->setPageStep(VOLUME_RANGE / 10);
    line->addWidget(slider);
    return slider;
}
} // namespace

OptionsPage::OptionsPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(6);
    layout->addLayout(grid);

    // Listing order gives the indexes 0, 1 and 2 that OptionsPageState::resolution uses; the ids
    // only name the widgets. Reordering the buttons would change what a saved choice means.
    resolution_ = MakeRadioRow(this, AddRow(this, grid, "画面サイズ", true), PREFIX,
                               {{1005, "640×480"}, {1006, "800×600"}, {1007, "1024×768"}});
    // In the two-button rows the choice that means true comes first, which is why Show passes 0
    // for true and Read compares with 0.
    fullScreen_ =
        MakeRadioRow(this, AddRow(this, grid, "フルスクリーン"), PREFIX, {{1008, "ON"}, {1009, "OFF"}});
    frameRate_ = MakeRadioRow(this, AddRow(this, grid, "FPS"), PREFIX, {{1010, "60"}, {1011, "30"}});
    barrier_ = MakeRadioRow(this, AddRow(this, grid, "ステージバリア"), PREFIX,
                            {{1012, "キャラ周囲"}, {1013, "常時表示"}});
    reduceLoad_ = MakeRadioRow(this, AddRow(this, grid, "負荷を軽減"), PREFIX, {{1014, "ON"}, {1015, "OFF"}});
    shake_ = MakeRadioRow(this, AddRow(this, grid, "画面振動"), PREFIX, {{1016, "ON"}, {1017, "OFF"}});

    // The heading takes a row of its own, and AddVolume then finds the grid one row longer and
    // continues below it.
    int soundRow = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8("音量"), this), soundRow, 0);
    bgm_ = AddVolume(this, grid, "BGM", 1019);
    se_ = AddVolume(this, grid, "SE", 1020);
    voice_ = AddVolume(this, grid, "VOICE", 1021);

    difficulty_ = MakeRadioRow(this, AddRow(this, grid, "ストーリー難度", true), PREFIX,
                               {{1026, "Easy"}, {1027, "Normal"}, {1028, "Hard"}, {1029, "Nightmare"}});
    movie_ = MakeRadioRow(this, AddRow(this, grid, "ムービー再生"), PREFIX, {{1024, "ON"}, {1025, "OFF"}});
    inactive_ =
        MakeRadioRow(this, AddRow(this, grid, "非アクティブ動作"), PREFIX, {{1055, "ON"}, {1056, "OFF"}});
    loading_ = MakeRadioRow(this, AddRow(this, grid, "ローディングイラスト", true), PREFIX,
                            {{1057, "デフォルト"}, {1058, "イラスト"}, {1059, "全部"}});
    camera_ = MakeRadioRow(this, AddRow(this, grid, "カメラ位置"), PREFIX, {{1062, "LEFT"}, {1063, "RIGHT"}});
    closeCamera_ =
        MakeRadioRow(this, AddRow(this, grid, "近距離カメラ"), PREFIX, {{1060, "ON"}, {1061, "OFF"}});
    teleport_ =
        MakeRadioRow(this, AddRow(this, grid, "瞬間移動方法"), PREFIX, {{1064, "上/下"}, {1065, "前/後"}});

    // Takes the spare height, so the rows stay together at the top.
    layout->addStretch(1);
    buttons = MakePageButtons(this, PREFIX, true);
}

// Each index must name an existing button; FillOptionsPage ensures this by folding unknown stored
// values into the last choice.
void OptionsPage::Show(const OptionsPageState& s) {
    resolution_.Check(s.resolution);
    fullScreen_.Check(s.fullScreen ? 0 : 1);
    frameRate_.Check(s.frameRate60 ? 0 : 1);
    barrier_.Check(s.stageBarrier ? 0 : 1);
    reduceLoad_.Check(s.reduceLoad ? 0 : 1);
    shake_.Check(s.screenShake ? 0 : 1);
    bgm_->setValue(s.bgmPosition);
    se_->setValue(s.sePosition);
    voice_->setValue(s.voicePosition);
    difficulty_.Check(s.storyDifficulty);
    movie_.Check(s.playMovie ? 0 : 1);
    inactive_.Check(s.runInactive ? 0 : 1);
    loading_.Check(s.loadingPictures);
    camera_.Check(s.cameraLeft ? 0 : 1);
    closeCamera_.Check(s.closeCamera ? 0 : 1);
    teleport_.Check(s.teleportUpDown ? 0 : 1);
    update();
}

OptionsPageState OptionsPage::Read() const {
    OptionsPageState s;
    int resolution = resolution_.Checked();
    // A negative index means no button is checked; the last choice is then used, the same fallback
    // FillOptionsPage applies to unknown values.
    s.resolution = resolution < 0 ? 2 : resolution;
    // With no button checked, this and the other two-button rows read as false, the second button.
    s.fullScreen = fullScreen_.Checked() == 0;
    s.frameRate60 = frameRate_.Checked() == 0;
    s.stageBarrier = barrier_.Checked() == 0;
    s.reduceLoad = reduceLoad_.Checked() == 0;
    s.screenShake = shake_.Checked() == 0;
    s.bgmPosition = bgm_->value();
    s.sePosition = se_->value();
    s.voicePosition = voice_->value();
    int difficulty = difficulty_.Checked();
    // No choice reads as 3, Nightmare.
    s.storyDifficulty = difficulty < 0 ? 3 : difficulty;
    s.playMovie = movie_.Checked() == 0;
    s.runInactive = inactive_.Checked() == 0;
    int loading = loading_.Checked();
    s.loadingPictures = loading < 0 ? 2 : loading;
    s.cameraLeft = camera_.Checked() == 0;
    s.closeCamera = closeCamera_.Checked() == 0;
    s.teleportUpDown = teleport_.Checked() == 0;
    return s;
}
