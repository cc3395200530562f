// The priority-ordered task list that runs every scene.
#pragma once

#include <cstdint>

struct CTaskNode;
typedef void (*TaskCallback)(CTaskNode* node);

enum TaskState : uint8_t {
    TASK_RUN = 0,
    TASK_IDLE = 1,
    TASK_DRAW_ONLY = 2,
    TASK_UPDATE_ONLY = 3,
    TASK_REMOVE = 4,
};

struct CTaskNode {
    uint8_t priority;
    uint8_t state;
    CTaskNode* next;
    CTaskNode* prev;
    TaskCallback update;
    TaskCallback release;
    TaskCallback draw;
    uint32_t user;
};

void CreateTaskList();
// Links the task behind every task of lower or equal priority; priority 10 or more is never linked.
CTaskNode* AddTask(uint8_t priority, TaskCallback update, TaskCallback release, TaskCallback draw);
void UpdateTasks();
void DrawTasks();
void DestroyTasks();
// The head sentinel, or null when there is no list.
CTaskNode* GetTaskListHead();
