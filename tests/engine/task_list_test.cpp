/*
 * Drives the task list with callbacks that log a letter and the node's user number, then compares
 * the log with the expected sequence of calls. The fixture empties the log and creates a list
 * before each test, and destroys a list that is still there afterwards. Tests steer a node by
 * writing its state directly; TASK_REMOVE only marks it, and the next UpdateTasks calls its
 * release.
 */
#include "engine/task_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Every callback appends "<u|d|r><user>" to the log, so the order of calls is visible.
std::vector<std::string> callLog;
void Log(char kind, CTaskNode* n) {
    callLog.push_back(std::string(1, kind) + std::to_string(n->user));
}
void OnUpdate(CTaskNode* n) {
    Log('u', n);
}
void OnDraw(CTaskNode* n) {
    Log('d', n);
}
void OnRelease(CTaskNode* n) {
    Log('r', n);
}

// The number is set only after AddTask returns, so the log is right only while AddTask runs no
// callback itself.
CTaskNode* Add(uint8_t priority, uint32_t user) {
    CTaskNode* n = AddTask(priority, OnUpdate, OnRelease, OnDraw);
    n->user = user;
    return n;
}

class TaskListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        callLog.clear();
        CreateTaskList();
    }
    void TearDown() override {
        // A test that has already called DestroyTasks leaves a null head, and the list must not be
        // destroyed twice.
        if (GetTaskListHead()) DestroyTasks();
    }
};

TEST_F(TaskListTest, EmptyListDoesNothing) {
    UpdateTasks();
    DrawTasks();
    DestroyTasks();
    EXPECT_TRUE(callLog.empty());
    EXPECT_EQ(GetTaskListHead(), nullptr);
}

TEST_F(TaskListTest, PriorityOrderKeepsInsertionOrderWithinAPriority) {
    Add(3, 1);
    Add(1, 2);
    Add(1, 3);
    Add(0, 4);
    Add(0, 5);
    UpdateTasks();
    // Lower priority numbers run first: users 4 and 5 at 0, then 2 and 3 at 1, then 1 at 3.
    EXPECT_EQ(callLog, (std::vector<std::string>{"u4", "u5", "u2", "u3", "u1"}));
}

TEST_F(TaskListTest, StatesSelectUpdateAndDraw) {
    struct Row {
        uint8_t state;
        bool updated, drawn;
    };
    // The last two rows hold values outside the named states: such a task stays in the list but is
    // neither updated nor drawn.
    const Row rows[] = {
        {TASK_RUN, true, true},          {TASK_IDLE, false, false}, {TASK_DRAW_ONLY, false, true},
        {TASK_UPDATE_ONLY, true, false}, {7, false, false},         {200, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.state));
        callLog.clear();
        CTaskNode* n = Add(1, 9);
        n->state = r.state;
        UpdateTasks();
        DrawTasks();
        std::vector<std::string> expected;
        if (r.updated) expected.push_back("u9");
        if (r.drawn) expected.push_back("d9");
        EXPECT_EQ(callLog, expected);
        // Takes the node out before the next row adds its own; the "r9" this logs is cleared at
        // the start of that row.
        n->state = TASK_REMOVE;
        UpdateTasks();
    }
}

TEST_F(TaskListTest, RemovedTaskIsReleasedOnceAtTheNextUpdateAndNeverDrawn) {
    CTaskNode* a = Add(1, 1);
    Add(1, 2);
    a->state = TASK_REMOVE;
    DrawTasks();
    EXPECT_EQ(callLog, (std::vector<std::string>{"d2"}));
    callLog.clear();
    UpdateTasks();
    // The second pass shows that the node is gone: "u2" comes twice but "r1" only once.
    UpdateTasks();
    EXPECT_EQ(callLog, (std::vector<std::string>{"r1", "u2", "u2"}));
}

TEST_F(TaskListTest, IdleAndUnknownStatesAreStillReleasedByDestroy) {
    Add(1, 1)->state = TASK_IDLE;
    Add(2, 2)->state = 9;
    // Logs nothing for either state, so both releases come from DestroyTasks, in priority order.
    UpdateTasks();
    DestroyTasks();
    EXPECT_EQ(callLog, (std::vector<std::string>{"r1", "r2"}));
}

TEST_F(TaskListTest, PriorityTenOrMoreIsNeverLinked) {
    CTaskNode* n = Add(10, 1);
    UpdateTasks();
    DrawTasks();
    DestroyTasks();
    EXPECT_TRUE(callLog.empty());
    // The list never took this node, so DestroyTasks did not release it and the test has to free
    // it.
    free(n);
}

// A scene that ends itself and starts the next scene from inside its update.
void SwitchScene(CTaskNode* n) {
    Log('u', n);
    n->state = TASK_REMOVE;
    CTaskNode* next = AddTask(1, OnUpdate, OnRelease, OnDraw);
    next->user = n->user + 1;
}

TEST_F(TaskListTest, SceneSwitchInsideUpdateRunsInTheDocumentedOrder) {
    CTaskNode* old = AddTask(1, SwitchScene, OnRelease, OnDraw);
    old->user = 1;
    UpdateTasks(); // the new task lands behind the old one and is not reached
    DrawTasks();   // the new task draws before its first update
    UpdateTasks(); // the old release comes before the new update
    // There is no "d1", because the old task is already marked for removal when the drawing
    // starts.
    EXPECT_EQ(callLog, (std::vector<std::string>{"u1", "d2", "r1", "u2"}));
}
} // namespace
