// The stack, queue and priority-queue built-ins. They share one shape (create, destroy, clear,
// copy, size, empty, write, read), written once for the three kinds, plus each kind's own element
// operations. Main thread only: none of them takes "DsMutex".
#include "Code/Code_Function.h"
#include "Function/Function_DS_Internal.h"
#include "Support/DS_List.h"
#include "Support/DS_Priority.h"

namespace
{
template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceCreate)
{
    const int32_t slot = DsTable_Alloc(Table);
    if (slot < 0) return;
    Table->items[slot] = new T;
    *result = RValue::MakeRef(Type, slot);
}

template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceDestroy)
{
    const int32_t index = DsArg_Index(args, 0, Type, *Table);
    if (index < 0) return;
    T* item = Table->items[index];
    DsTable_Free(Table, index);
    delete item;
}

template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceClear)
{
    if (T* item = DsArg_Get(args, 0, Type, *Table)) item->Clear();
}

template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceCopy)
{
    T* destination = DsArg_Get(args, 0, Type, *Table);
    if (destination == nullptr) return;
    const T* source = DsArg_Get(args, 1, Type, *Table);
    if (source != nullptr) destination->Assign(source);
}

template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceSize)
{
    if (const T* item = DsArg_Get(args, 0, Type, *Table)) *result = RValue::MakeReal(item->Size());
}

template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceEmpty)
{
    if (const T* item = DsArg_Get(args, 0, Type, *Table)) *result = RValue::MakeReal(item->Empty() ? 1 : 0);
}

template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceWrite)
{
    DsResult_Write(result, DsArg_Get(args, 0, Type, *Table));
}

// Stacks and queues read the legacy flag as an integer, priority queues as a bool.
template <typename T, int32_t Type, DsTable<T>* Table> DS_BUILTIN(F_SequenceRead)
{
    DsArg_Read(DsArg_Get(args, 0, Type, *Table), argc, args, Type == DS_TYPE_PRIORITY);
}

// The common members of a kind in the family's order: create, destroy, clear, copy, size, empty.
template <typename T, int32_t Type, DsTable<T>* Table> void RegisterCommon(const char* const names[6])
{
    Code_Function_Add(names[0], F_SequenceCreate<T, Type, Table>, 0);
    Code_Function_Add(names[1], F_SequenceDestroy<T, Type, Table>, 1);
    Code_Function_Add(names[2], F_SequenceClear<T, Type, Table>, 1);
    Code_Function_Add(names[3], F_SequenceCopy<T, Type, Table>, 2);
    Code_Function_Add(names[4], F_SequenceSize<T, Type, Table>, 1);
    Code_Function_Add(names[5], F_SequenceEmpty<T, Type, Table>, 1);
}

// ---- Stacks --------------------------------------------------------------------------------------

CDsStack* StackArg(const RValue* args)
{
    return DsArg_Get(args, 0, DS_TYPE_STACK, g_DsStackTable);
}

DS_BUILTIN(F_DsStackPush)
{
    CDsStack* stack = StackArg(args);
    if (stack == nullptr) return;
    for (int32_t i = 1; i < argc; ++i)
        stack->Push(&args[i]);
}

DS_BUILTIN(F_DsStackPop)
{
    if (CDsStack* stack = StackArg(args)) DsResult_Copy(result, stack->Pop());
}

DS_BUILTIN(F_DsStackTop)
{
    if (CDsStack* stack = StackArg(args)) DsResult_Copy(result, stack->Top());
}

// ---- Queues --------------------------------------------------------------------------------------

CDsQueue* QueueArg(const RValue* args)
{
    return DsArg_Get(args, 0, DS_TYPE_QUEUE, g_DsQueueTable);
}

DS_BUILTIN(F_DsQueueEnqueue)
{
    CDsQueue* queue = QueueArg(args);
    if (queue == nullptr) return;
    for (int32_t i = 1; i < argc; ++i)
        queue->Enqueue(&args[i]);
}

// The head moves into the result: the queue's slot keeps no reference to it.
DS_BUILTIN(F_DsQueueDequeue)
{
    CDsQueue* queue = QueueArg(args);
    if (queue == nullptr) return;
    RValue* head = queue->Dequeue();
    if (head == nullptr) return;
    *result = *head;
    *head = RValue::MakeReal(0);
}

DS_BUILTIN(F_DsQueueHead)
{
    if (CDsQueue* queue = QueueArg(args)) DsResult_Copy(result, queue->Head());
}

DS_BUILTIN(F_DsQueueTail)
{
    if (CDsQueue* queue = QueueArg(args)) DsResult_Copy(result, queue->Tail());
}

// ---- Priority queues -----------------------------------------------------------------------------

CDsPriority* PriorityArg(const RValue* args)
{
    return DsArg_Get(args, 0, DS_TYPE_PRIORITY, g_DsPriorityTable);
}

DS_BUILTIN(F_DsPriorityAdd)
{
    if (CDsPriority* priority = PriorityArg(args)) priority->Add(&args[1], &args[2]);
}

DS_BUILTIN(F_DsPriorityChangePriority)
{
    if (CDsPriority* priority = PriorityArg(args)) priority->ChangePriority(&args[1], &args[2]);
}

DS_BUILTIN(F_DsPriorityFindPriority)
{
    if (CDsPriority* priority = PriorityArg(args)) DsResult_Copy(result, priority->FindPriority(&args[1]));
}

DS_BUILTIN(F_DsPriorityDeleteValue)
{
    if (CDsPriority* priority = PriorityArg(args)) priority->DeleteValue(&args[1]);
}

DS_BUILTIN(F_DsPriorityDeleteMin)
{
    *result = RValue::MakeReal(0);
    if (CDsPriority* priority = PriorityArg(args)) priority->DeleteMin(result);
}

DS_BUILTIN(F_DsPriorityFindMin)
{
    if (CDsPriority* priority = PriorityArg(args)) DsResult_Copy(result, priority->FindMin());
}

DS_BUILTIN(F_DsPriorityDeleteMax)
{
    *result = RValue::MakeReal(0);
    if (CDsPriority* priority = PriorityArg(args)) priority->DeleteMax(result);
}

DS_BUILTIN(F_DsPriorityFindMax)
{
    if (CDsPriority* priority = PriorityArg(args)) DsResult_Copy(result, priority->FindMax());
}
} // namespace

void DS_RegisterStackFunctions()
{
    static const char* const kCommon[6] = {"ds_stack_create", "ds_stack_destroy", "ds_stack_clear",
                                           "ds_stack_copy",   "ds_stack_size",    "ds_stack_empty"};
    RegisterCommon<CDsStack, DS_TYPE_STACK, &g_DsStackTable>(kCommon);
    Code_Function_Add("ds_stack_push", F_DsStackPush, -1);
    Code_Function_Add("ds_stack_pop", F_DsStackPop, 1);
    Code_Function_Add("ds_stack_top", F_DsStackTop, 1);
    Code_Function_Add("ds_stack_write", F_SequenceWrite<CDsStack, DS_TYPE_STACK, &g_DsStackTable>, 1);
    Code_Function_Add("ds_stack_read", F_SequenceRead<CDsStack, DS_TYPE_STACK, &g_DsStackTable>, 2);
}

void DS_RegisterQueueFunctions()
{
    static const char* const kCommon[6] = {"ds_queue_create", "ds_queue_destroy", "ds_queue_clear",
                                           "ds_queue_copy",   "ds_queue_size",    "ds_queue_empty"};
    RegisterCommon<CDsQueue, DS_TYPE_QUEUE, &g_DsQueueTable>(kCommon);
    Code_Function_Add("ds_queue_enqueue", F_DsQueueEnqueue, -1);
    Code_Function_Add("ds_queue_dequeue", F_DsQueueDequeue, 1);
    Code_Function_Add("ds_queue_head", F_DsQueueHead, 1);
    Code_Function_Add("ds_queue_tail", F_DsQueueTail, 1);
    Code_Function_Add("ds_queue_write", F_SequenceWrite<CDsQueue, DS_TYPE_QUEUE, &g_DsQueueTable>, 1);
    Code_Function_Add("ds_queue_read", F_SequenceRead<CDsQueue, DS_TYPE_QUEUE, &g_DsQueueTable>, 2);
}

void DS_RegisterPriorityFunctions()
{
    static const char* const kCommon[6] = {"ds_priority_create", "ds_priority_destroy", "ds_priority_clear",
                                           "ds_priority_copy",   "ds_priority_size",    "ds_priority_empty"};
    RegisterCommon<CDsPriority, DS_TYPE_PRIORITY, &g_DsPriorityTable>(kCommon);
    Code_Function_Add("ds_priority_add", F_DsPriorityAdd, 3);
    Code_Function_Add("ds_priority_change_priority", F_DsPriorityChangePriority, 3);
    Code_Function_Add("ds_priority_find_priority", F_DsPriorityFindPriority, 2);
    Code_Function_Add("ds_priority_delete_value", F_DsPriorityDeleteValue, 2);
    Code_Function_Add("ds_priority_delete_min", F_DsPriorityDeleteMin, 1);
    Code_Function_Add("ds_priority_find_min", F_DsPriorityFindMin, 1);
    Code_Function_Add("ds_priority_delete_max", F_DsPriorityDeleteMax, 1);
    Code_Function_Add("ds_priority_find_max", F_DsPriorityFindMax, 1);
    Code_Function_Add("ds_priority_write", F_SequenceWrite<CDsPriority, DS_TYPE_PRIORITY, &g_DsPriorityTable>, 1);
    Code_Function_Add("ds_priority_read", F_SequenceRead<CDsPriority, DS_TYPE_PRIORITY, &g_DsPriorityTable>, 2);
}
