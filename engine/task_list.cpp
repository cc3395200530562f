// The task list: two sentinels and the tasks between them in priority order.
#include "engine/task_list.h"

#include <cstdlib>

namespace {
// Both are null while no list exists, which the other functions test through the head.
CTaskNode* taskHead = nullptr;
CTaskNode* taskTail = nullptr;

CTaskNode* NewZeroedNode() {
    return static_cast<CTaskNode*>(calloc(1, sizeof(CTaskNode)));
}

// Needs a neighbour on both sides; the sentinels provide that for each linked task.
void Unlink(CTaskNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
}
} // namespace

void CreateTaskList() {
    taskHead = NewZeroedNode();
    taskTail = NewZeroedNode();
    taskHead->priority = 0;
    taskHead->state = TASK_IDLE;
    taskHead->next = taskTail;
    // Ends the search in AddTask for priorities up to 9. A task of 10 or more finds no place.
    taskTail->priority = 10;
    taskTail->state = TASK_IDLE;
    taskTail->prev = taskHead;
}

CTaskNode* AddTask(uint8_t priority, TaskCallback update, TaskCallback release, TaskCallback draw) {
    CTaskNode* node = NewZeroedNode();
    node->priority = priority;
    node->state = TASK_RUN;
    node->update = update;
    node->release = release;
    node->draw = draw;
    // Without a list the task is returned unlinked, so it is never updated, drawn or freed from
    // here.
    if (!taskHead) return node;
    for (CTaskNode* at = taskHead->next; at; at = at->next) {
        // Strictly greater, so equal priorities keep the order they were added in: adding 3 to 1,
        // 3, 5 puts it just before the 5.
        if (at->priority > priority) {
            node->next = at;
            node->prev = at->prev;
            at->prev->next = node;
            at->prev = node;
            break;
        }
    }
    return node;
}

void UpdateTasks() {
    if (!taskHead) return;
    CTaskNode* node = taskHead->next;
    while (node && node != taskTail) {
        uint8_t state = node->state;
        // State and successor are read before the callback. A task that marks itself for removal
        // therefore goes on the next pass, and one added directly behind it waits until then too.
        // A callback must not free tasks itself, but set TASK_REMOVE.
        CTaskNode* next = node->next;
        if (state == TASK_RUN || state == TASK_UPDATE_ONLY) {
            if (node->update) node->update(node);
        } else if (state == TASK_REMOVE) {
            if (node->release) node->release(node);
            Unlink(node);
            free(node);
        }
        node = next;
    }
}

void DrawTasks() {
    if (!taskHead) return;
    for (CTaskNode* node = taskHead->next; node && node != taskTail; node = node->next) {
        if ((node->state == TASK_RUN || node->state == TASK_DRAW_ONLY) && node->draw) node->draw(node);
    }
}

void DestroyTasks() {
    if (!taskHead) return;
    CTaskNode* node = taskHead->next;
    while (node && node != taskTail) {
        // Called whatever the task's state, so idle tasks are released too.
        if (node->release) node->release(node);
        // Read after the release, so a task it adds is released too.
        CTaskNode* next = node->next;
        Unlink(node);
        free(node);
        node = next;
    }
    free(taskHead);
    free(taskTail);
    // Later update and draw calls then return at once, until CreateTaskList runs again.
    taskHead = nullptr;
    taskTail = nullptr;
}

CTaskNode* GetTaskListHead() {
    return taskHead;
}
