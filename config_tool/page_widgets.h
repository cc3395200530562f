// Pieces shared by the tool's pages: radio rows, text limits and the buttons every page has.
#pragma once

#include <QString>
#include <QValidator>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QWidget;

// A control's object name: the page prefix and its number, e.g. "opt_1005".
QString ControlName(const char* prefix, int id);

// One exclusive group of radio buttons, laid out in a row; the index of the checked one.
struct RadioRow {
    std::vector<QRadioButton*> buttons;
    QButtonGroup* group = nullptr;
    int Checked() const;
    void Check(int index);
};
struct RadioChoice {
    int id;
    const char* text; // UTF-8
};
RadioRow MakeRadioRow(QWidget* page, QHBoxLayout* row, const char* prefix,
                      std::initializer_list<RadioChoice> choices);

// A push button named for its number.
QPushButton* MakeButton(QWidget* page, const char* prefix, int id, const char* text);

// Accepts a text whose CP936 form has at most a number of bytes.
class Cp936LimitValidator : public QValidator {
  public:
    Cp936LimitValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}
    State validate(QString& input, int& pos) const override;

  private:
    int maxBytes_;
};

// Accepts the port box's text: digits, at most 65535.
class PortValidator : public QValidator {
  public:
    explicit PortValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

// The row of "初期設定に戻す" (when wanted), "保存" and "終了" at the foot of a page.
struct PageButtons {
    QPushButton* defaults = nullptr;
    QPushButton* save = nullptr;
    QPushButton* exit = nullptr;
};
PageButtons MakePageButtons(QWidget* page, const char* prefix, bool withDefaults);
