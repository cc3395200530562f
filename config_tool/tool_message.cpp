// The tool's message boxes.
#include "config_tool/tool_message.h"

#include <QMessageBox>
#include <QString>

namespace {
// Shows an error box, or hands the text to a hook when one is set. The box is modal, so the call
// returns only after the user has closed it.
void (*messageHook)(const char*) = nullptr;
}

void ShowToolMessage(const char* text) {
    if (messageHook) {
        messageHook(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), QString::fromUtf8(text), QMessageBox::Ok);
    box.exec();
}

void SetToolMessageHook(void (*hook)(const char*)) {
    messageHook = hook;
}
