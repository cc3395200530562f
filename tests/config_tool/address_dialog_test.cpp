/*
 * Types addresses into the real dialog with simulated keys and clicks, then checks the list it
 * adds to, its result and the message shown. The same dialog serves two lists: a flag given to its
 * constructor decides whether "*" may stand for a part, as filters allow and the connect list does
 * not. Messages go through a hook into a vector, so a refusal can be checked without a message box
 * appearing.
 */
#include "config_tool/address_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_tool/tool_message.h"

namespace {
std::vector<std::string> shown;
void Record(const char* text) {
    shown.push_back(text);
}
} // namespace

TEST(AddressDialog, ValidationTable) {
    struct Row {
        const char* parts[4];
        bool connectList;
        const char* added; // null: refused with the message, dialog still open
    };
    const Row rows[] = {
        {{"192", "168", "0", "1"}, true, "192.168.0.1"},
        {{"0", "0", "0", "0"}, true, "0.0.0.0"},
        {{"*", "1", "2", "3"}, true, nullptr},
        {{"*", "1", "2", "3"}, false, "*.1.2.3"},
        {{"256", "1", "2", "3"}, false, nullptr},
        {{"1234", "1", "2", "3"}, true, "123.1.2.3"}, // the box holds three characters
        {{"10", "", "2", "3"}, false, nullptr},
        {{"", "", "", ""}, true, nullptr},
        {{"1a", "1", "2", "3"}, false, nullptr},
        {{"255", "255", "255", "255"}, false, "255.255.255.255"},
    };
    SetToolMessageHook(Record);
    for (const Row& row : rows) {
        shown.clear();
        QListWidget list;
        // An existing line shows that the new one is appended after it and that a refusal leaves
        // the list alone.
        list.addItem("1.1.1.1");
        // The last argument allows "*", so it is the opposite of connectList.
        AddressDialog dialog(nullptr, &list, !row.connectList);
        dialog.show();
        // Real key events are needed here: setting the text directly would bypass the
        // three-character limit that turns 1234 into 123.
        for (int i = 0; i < 4; ++i)
            QTest::keyClicks(dialog.boxes[i], row.parts[i]);
        QTest::mouseClick(dialog.addButton, Qt::LeftButton);
        std::string what = std::string(row.parts[0]) + "." + row.parts[1] + "." + row.parts[2] + "." +
                           row.parts[3] + (row.connectList ? " connect" : " filter");
        if (row.added) {
            ASSERT_EQ(list.count(), 2) << what;
            EXPECT_EQ(list.item(1)->text().toStdString(), row.added) << what;
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << what;
            EXPECT_FALSE(dialog.isVisible()) << what;
            EXPECT_TRUE(shown.empty()) << what;
        } else {
            EXPECT_EQ(list.count(), 1) << what;
            EXPECT_TRUE(dialog.isVisible()) << what;
            // Exactly one message, however many of the parts are wrong.
            ASSERT_EQ(shown.size(), 1u) << what;
            EXPECT_EQ(shown[0], "IPが正しく入力されていません") << what;
        }
    }
    SetToolMessageHook(nullptr);
}

TEST(AddressDialog, CancelAddsNothing) {
    QListWidget list;
    AddressDialog dialog(nullptr, &list, true);
    dialog.show();
    for (int i = 0; i < 4; ++i)
        QTest::keyClicks(dialog.boxes[i], "1");
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(list.count(), 0);
}
