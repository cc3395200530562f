// Dialog "追加IP": four boxes of an address, added to one list of the connection page.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class AddressDialog : public QDialog {
  public:
    // allowAny: "*" is accepted (the denied and allowed lists, not the connect list).
    AddressDialog(QWidget* owner, QListWidget* target, bool allowAny);
    // "追加": adds the address and ends the dialog, or shows the error and stays.
    void Add();

    QLineEdit* boxes[4];
    QPushButton* addButton;
    QPushButton* cancelButton;

  private:
    QListWidget* target_;
    bool allowAny_;
};
