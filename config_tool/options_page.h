// Page 0: display, sound and game options.
#pragma once

#include <QWidget>

#include "config_tool/page_state.h"
#include "config_tool/page_widgets.h"

// Takes the options tab's whole content in through Show and gives it back through Read, keeping
// the controls private.
class QSlider;

class OptionsPage : public QWidget {
  public:
    explicit OptionsPage(QWidget* parent);
    void Show(const OptionsPageState& state);
    OptionsPageState Read() const;

    PageButtons buttons;

  private:
    // Each row is read as a button index, not a control id.
    RadioRow resolution_, fullScreen_, frameRate_, barrier_, reduceLoad_, shake_, difficulty_, movie_,
        inactive_, loading_, camera_, closeCamera_, teleport_;
    QSlider* bgm_;
    QSlider* se_;
    QSlider* voice_;
};
