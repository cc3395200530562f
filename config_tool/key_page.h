// Page 2: each player's control method and joystick buttons.
#pragma once

#include <QWidget>

#include "config_tool/page_state.h"
#include "config_tool/page_widgets.h"

class QLabel;

class KeyPage : public QWidget {
  public:
    explicit KeyPage(QWidget* parent);
    void Show(const KeyPageState& state);
    // The row's "KEY n" label shows the capture in progress.
    void ShowCapturing(int row);

    RadioRow player;
    RadioRow method; // 0 "キーボード", 1 "ジョイパッド"
    QPushButton* changeButtons[KEY_ROW_COUNT];
    PageButtons buttons;

  private:
    QLabel* keyLabels_[KEY_ROW_COUNT];
};
