// Page 1: port, UPnP, player name and the three address lists.
#pragma once

#include <QWidget>

#include "config_tool/page_state.h"
#include "config_tool/page_widgets.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

// The three lists of the page, in the order of the page's add and delete buttons.
enum AddressListId { LIST_CONNECT = 0, LIST_DENIED = 1, LIST_ALLOWED = 2, LIST_KIND_COUNT = 3 };

class ConnectionPage : public QWidget {
  public:
    explicit ConnectionPage(QWidget* parent);
    void Show(const ConnectionPageState& state);
    ConnectionPageState Read() const;

    QListWidget* lists[LIST_KIND_COUNT];
    QPushButton* addButtons[LIST_KIND_COUNT];
    QPushButton* deleteButtons[LIST_KIND_COUNT];
    PageButtons buttons;

  private:
    QLineEdit* name_;
    QLineEdit* port_;
    QCheckBox* upnp_;
    QCheckBox* useAllowed_;
};
