// Pieces shared by the tool's pages.
#include "config_tool/page_widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include "config_tool/page_state.h"

// Builds the named controls that pages share and filters what may be typed into them. Each button
// gets its object name from the page's prefix and a number, so it can be found again by that pair.
// The page owns the widgets through Qt parenting; the returned structs only hold plain pointers to
// them. The validators answer Acceptable or Invalid, never Intermediate, so an edit that would
// break the limit is refused while it is typed.
QString ControlName(const char* prefix, int id) {
    return QString("%1_%2").arg(prefix).arg(id);
}

// Gives a position in the row, not a control number; -1 when no button is checked, as in a freshly
// made row.
int RadioRow::Checked() const {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) return int(i);
    }
    return -1;
}

void RadioRow::Check(int index) {
    // An index out of range, such as the -1 Checked gives for no choice, leaves the row as it is.
    if (index >= 0 && size_t(index) < buttons.size()) buttons[size_t(index)]->setChecked(true);
}

RadioRow MakeRadioRow(QWidget* page, QHBoxLayout* row, const char* prefix,
                      std::initializer_list<RadioChoice> choices) {
    RadioRow radios;
    radios.group = new QButtonGroup(page);
    for (const RadioChoice& choice : choices) {
        auto* button = new QRadioButton(QString::fromUtf8(choice.text), page);
        button->setObjectName(ControlName(prefix, choice.id));
        // The group knows a button by its control number, while Checked and Check count positions
        // in the order of choices.
        radios.group->addButton(button, choice.id);
        row->addWidget(button);
        radios.buttons.push_back(button);
    }
    row->addStretch(1);
    return radios;
}

QPushButton* MakeButton(QWidget* page, const char* prefix, int id, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), page);
    button->setObjectName(ControlName(prefix, id));
    // In a dialog, Enter can press an auto-default button; this keeps Enter in another field from
    // doing so.
    button->setAutoDefault(false);
    return button;
}

QValidator::State Cp936LimitValidator::validate(QString& input, int&) const {
    int length = Cp936Length(input.toStdString());
    return length >= 0 && length <= maxBytes_ ? Acceptable : Invalid;
}

QValidator::State PortValidator::validate(QString& input, int&) const {
    return IsPortText(input.toStdString()) ? Acceptable : Invalid;
}

PageButtons MakePageButtons(QWidget* page, const char* prefix, bool withDefaults) {
    PageButtons buttons;
    auto* row = new QHBoxLayout;
    if (withDefaults) {
        buttons.defaults = MakeButton(page, prefix, 1078, "初期設定に戻す");
        row->addWidget(buttons.defaults);
    }
    row->addStretch(1);
    buttons.save = MakeButton(page, prefix, 1022, "保存");
    buttons.exit = MakeButton(page, prefix, 1023, "終了");
    row->addWidget(buttons.save);
    row->addWidget(buttons.exit);
    // The row is attached only when the page already has a box layout.
    if (auto* layout = qobject_cast<QBoxLayout*>(page->layout())) layout->addLayout(row);
    return buttons;
}
