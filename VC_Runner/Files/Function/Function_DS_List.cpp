// The list built-ins. Only ds_list_create and ds_list_clear take "DsMutex" (list slots are also
// handed out by the JSON reader, and a clear walks nested structures that other threads may read);
// the rest run on the main thread without it.
#include "Code/Code_Function.h"
#include "Function/Function_DS_Internal.h"
#include "Platform/ConsoleOutput.h"
#include "Support/DS_List.h"

namespace
{
// Gives null once the getters have raised the error for a bad argument. The built-ins then do
// nothing more and leave the result as it was.
CDsList* ListArg(const RValue* args, int32_t i = 0)
{
    return DsArg_Get(args, i, DS_TYPE_LIST, g_DsListTable);
}

DS_BUILTIN(F_DsListCreate)
{
    // Held over both the slot's allocation and the store into it, so no other holder of the mutex
    // can see a slot that is handed out but still empty. Without a slot the result stays
    // untouched.
    DsMutexScope lock;
    const int32_t slot = DS_AllocListSlot();
    if (slot < 0) return;
    g_DsListTable.items[slot] = new CDsList;
    *result = RValue::MakeRef(DS_TYPE_LIST, slot);
}

// Only the range is checked: destroying a freed index does nothing.
DS_BUILTIN(F_DsListDestroy)
{
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_LIST, g_DsListTable, false);
    // With the existence check off, an index out of range still raises the error, while a null
    // entry gets this far and ends quietly, so a second destroy of the same index is harmless.
    if (index < 0 || g_DsListTable.items[index] == nullptr) return;
    CDsList* list = g_DsListTable.items[index];
    DsTable_Free(&g_DsListTable, index);
    delete list;
}

DS_BUILTIN(F_DsListClear)
{
    // Taken before the argument is resolved, so another holder of the mutex cannot change the
    // table between finding the list and clearing it.
    DsMutexScope lock;
    if (CDsList* list = ListArg(args)) list->Clear();
}

// The destination is resolved first, so a bad one ends the call before the source is looked at. A
// bad source leaves the destination's contents alone.
DS_BUILTIN(F_DsListCopy)
{
    CDsList* destination = ListArg(args);
    if (destination == nullptr) return;
    const CDsList* source = ListArg(args, 1);
    if (source != nullptr) destination->Assign(source);
}

DS_BUILTIN(F_DsListSize)
{
    if (const CDsList* list = ListArg(args)) *result = RValue::MakeReal(list->Size());
}

DS_BUILTIN(F_DsListEmpty)
{
    // A real 1 or 0, unlike the mark queries below, which give a bool.
    if (const CDsList* list = ListArg(args)) *result = RValue::MakeReal(list->Empty() ? 1 : 0);
}

DS_BUILTIN(F_DsListAdd)
{
    CDsList* list = ListArg(args);
    if (list == nullptr) return;
    // Argument 0 is the list, so an argc of 3 adds args[1] and then args[2], and an argc of 1 adds
    // nothing.
    for (int32_t i = 1; i < argc; ++i)
        list->Add(&args[i]);
}

DS_BUILTIN(F_DsListInsert)
{
    if (CDsList* list = ListArg(args)) list->Insert(KQGetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListReplace)
{
    if (CDsList* list = ListArg(args)) list->Replace(KQGetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListDelete)
{
    if (CDsList* list = ListArg(args)) list->Delete(KQGetInt32(args, 1));
}

DS_BUILTIN(F_DsListFindIndex)
{
    if (const CDsList* list = ListArg(args)) *result = RValue::MakeReal(list->FindIndex(&args[1]));
}

DS_BUILTIN(F_DsListFindValue)
{
    if (const CDsList* list = ListArg(args)) DsResult_CopyPlain(result, list->GetItem(KQGetInt32(args, 1)));
}

// A mark of the element as a bool, undefined for a position outside the list.
void ListIsMarked(RValue* result, const RValue* args, uint32_t mark)
{
    const CDsList* list = ListArg(args);
    if (list == nullptr) return;
    // The mark is tested on the stored kind itself, since a plain copy would already have lost it.
    if (const RValue* item = list->GetItem(KQGetInt32(args, 1))) *result = RValue::MakeBool((item->kind & mark) != 0);
}

DS_BUILTIN(F_DsListIsMap)
{
    ListIsMarked(result, args, DS_MARK_MAP);
}

DS_BUILTIN(F_DsListIsList)
{
    ListIsMarked(result, args, DS_MARK_LIST);
}

// Marks the element (the other mark stays) and gives its plain value; -1 outside the list.
void ListMark(RValue* result, const RValue* args, uint32_t mark)
{
    CDsList* list = ListArg(args);
    if (list == nullptr) return;
    *result = RValue::MakeReal(-1);
    RValue* item = list->GetItem(KQGetInt32(args, 1));
    // The -1 set above is the answer for a position outside the list. A bad list has returned
    // earlier, without it.
    if (item == nullptr) return;
    // The item points at the list's own element, so the mark persists. An element marked as a list
    // and then as a map answers true to both queries.
    item->kind |= mark;
    DsResult_CopyPlain(result, item);
}

DS_BUILTIN(F_DsListMarkAsList)
{
    ListMark(result, args, DS_MARK_LIST);
}

DS_BUILTIN(F_DsListMarkAsMap)
{
    ListMark(result, args, DS_MARK_MAP);
}

DS_BUILTIN(F_DsListSort)
{
    if (CDsList* list = ListArg(args)) list->Sort(KQGetBool(args, 1));
}

DS_BUILTIN(F_DsListShuffle)
{
    if (CDsList* list = ListArg(args)) list->Shuffle();
}

DS_BUILTIN(F_DsListWrite)
{
    DsResult_Write(result, ListArg(args));
}

DS_BUILTIN(F_DsListRead)
{
    DsArg_Read(ListArg(args), argc, args);
}

// A negative position is only reported: the plain set is what compiled code uses for `list[| i] =`.
DS_BUILTIN(F_DsListSet)
{
    // The index is kept rather than the pointer because the message below prints it: position -1
    // in list 3 gives "LIST 3 index is negative (-1)".
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_LIST, g_DsListTable);
    if (index < 0) return;
    const int32_t position = KQGetInt32(args, 1);
    if (position < 0)
    {
        g_ConsoleOutput.Output("LIST %d index is negative (%d)\n", index, position);
        return;
    }
    g_DsListTable.items[index]->Set(position, &args[2]);
}

DS_BUILTIN(F_DsListSetPost)
{
    // Set itself receives the result to fill, and a negative position is passed on to it rather
    // than reported here.
    if (CDsList* list = ListArg(args)) list->Set(KQGetInt32(args, 1), &args[2], result);
}

DS_BUILTIN(F_DsListSetPre)
{
    CDsList* list = ListArg(args);
    if (list == nullptr) return;
    // The result is the new value as passed in, whatever Set does with the position.
    list->Set(KQGetInt32(args, 1), &args[2]);
    *result = args[2];
}
} // namespace

// The last number is the argument count, with -1 for ds_list_add, which loops up to argc. The
// other bodies read args[1] and args[2] without testing argc, so a count and its body must change
// together.
void DS_RegisterListFunctions()
{
    Code_Function_Add("ds_list_create", F_DsListCreate, 0);
    Code_Function_Add("ds_list_destroy", F_DsListDestroy, 1);
    Code_Function_Add("ds_list_clear", F_DsListClear, 1);
    Code_Function_Add("ds_list_copy", F_DsListCopy, 2);
    Code_Function_Add("ds_list_size", F_DsListSize, 1);
    Code_Function_Add("ds_list_empty", F_DsListEmpty, 1);
    Code_Function_Add("ds_list_add", F_DsListAdd, -1);
    Code_Function_Add("ds_list_insert", F_DsListInsert, 3);
    Code_Function_Add("ds_list_replace", F_DsListReplace, 3);
    Code_Function_Add("ds_list_delete", F_DsListDelete, 2);
    Code_Function_Add("ds_list_find_index", F_DsListFindIndex, 2);
    Code_Function_Add("ds_list_find_value", F_DsListFindValue, 2);
    Code_Function_Add("ds_list_is_map", F_DsListIsMap, 2);
    Code_Function_Add("ds_list_is_list", F_DsListIsList, 2);
    Code_Function_Add("ds_list_mark_as_list", F_DsListMarkAsList, 2);
    Code_Function_Add("ds_list_mark_as_map", F_DsListMarkAsMap, 2);
    Code_Function_Add("ds_list_sort", F_DsListSort, 2);
    Code_Function_Add("ds_list_shuffle", F_DsListShuffle, 1);
    Code_Function_Add("ds_list_write", F_DsListWrite, 1);
    Code_Function_Add("ds_list_read", F_DsListRead, 2);
    Code_Function_Add("ds_list_set", F_DsListSet, 3);
    Code_Function_Add("ds_list_set_post", F_DsListSetPost, 3);
    Code_Function_Add("ds_list_set_pre", F_DsListSetPre, 3);
}
