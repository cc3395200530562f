// Page 3: the chat macros of F1 to F8 and where each is sent.
#pragma once

#include <QWidget>

#include "config_tool/page_state.h"
#include "config_tool/page_widgets.h"

class QLineEdit;

class MessagePage : public QWidget {
  public:
    explicit MessagePage(QWidget* parent);
    void Show(const MessagePageState& state);
    MessagePageState Read() const;

    PageButtons buttons;

  private:
    QLineEdit* texts_[CHAT_MACRO_COUNT];
    RadioRow destinations_[CHAT_MACRO_COUNT]; // 0 "全体", 1 "チーム"
};
