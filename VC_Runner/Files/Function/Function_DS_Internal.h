// What the files of the "DS.." family share: the resolution of a structure argument through its
// table, the copies handed back to scripts, the reading of the legacy flag, and the registration of
// each kind's built-ins in the family's order. Only the family's own files include it.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Code/Code_Arguments.h"
#include "Code/Code_Value.h"
#include "Support/DS_Tables.h"

class QFLObject;

// The shape of every built-in of the family.
#define DS_BUILTIN(name)                                                                               \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                       \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

// The index that argument i names in the table: a reference of the table's type or a number, in
// range and (with `mustExist`) naming a structure. A bad argument raises the argument getters'
// error and gives -1 (quiet mode goes on with it).
template <typename T>
int32_t DsArg_Index(const RValue* args, int32_t i, int32_t type, const DsTable<T>& table, bool mustExist = true)
{
    return KQGetRef(args, i, type, table.count, mustExist ? reinterpret_cast<void* const*>(table.items) : nullptr,
                    false, false);
}
// The plain cases of the getters read in place, for built-ins called once per element: a real
// inside the int64 range gives its int32 as KQGetInt32 gives it (true); any other value gives false
// and is left to the getters, which convert it or report it.
[[gnu::always_inline]] inline bool DsArg_PlainInt32(const RValue* arg, int32_t* out)
{
    if ((arg->kind & KIND_MASK) != VALUE_REAL) return false;
#if defined(__SSE2__)
    // The truncating conversion gives INT64_MIN for NaN and for every value outside the open
    // range (-2^63, 2^63), and for -2^63 itself: exactly the values the range test refuses.
    const int64_t whole = _mm_cvttsd_si64(_mm_set_sd(arg->val));
    if (whole == INT64_MIN) return false;
#else
    if (!(arg->val > -9.2233720368547758e18 && arg->val < 9.2233720368547758e18)) return false;
    const int64_t whole = static_cast<int64_t>(arg->val);
#endif
    *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
    return true;
}
// The index a reference of the given type or a plain real gives, whether or not it names a
// structure (true); false for anything else.
[[gnu::always_inline]] inline bool DsArg_PlainNumber(const RValue* arg, int32_t type, int32_t* index)
{
    if ((arg->kind & KIND_MASK) == VALUE_REF)
    {
        if (static_cast<int32_t>(static_cast<uint64_t>(arg->v64) >> 32) != type) return false;
        *index = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(arg->v64)));
        return true;
    }
    return DsArg_PlainInt32(arg, index);
}
// A reference of the table's type or a plain real naming a structure of the table: its index;
// -1 for anything else (DsArg_Index then reads it again and reports what is wrong).
template <typename T>
[[gnu::always_inline]] inline int32_t DsArg_PlainIndex(const RValue* arg, int32_t type, const DsTable<T>& table)
{
    int32_t index = -1;
    if (!DsArg_PlainNumber(arg, type, &index)) return -1;
    return index >= 0 && index < table.count && table.items[index] != nullptr ? index : -1;
}
// The structure argument i names, null (after the error) when it names none.
template <typename T> T* DsArg_Get(const RValue* args, int32_t i, int32_t type, const DsTable<T>& table)
{
    const int32_t index = DsArg_Index(args, i, type, table);
    return index < 0 ? nullptr : table.items[index];
}

// The result becomes a copy of a stored value (marks and flags kept), or stays as it is for null.
inline void DsResult_Copy(RValue* result, const RValue* value)
{
    if (value != nullptr) *result = *value;
}
// The same with the marks cut off: what scripts see of a value stored in a list or a map.
inline void DsResult_CopyPlain(RValue* result, const RValue* value)
{
    if (value == nullptr) return;
    *result = *value;
    result->kind &= KIND_MASK;
}
// The legacy flag of the read built-ins of lists, maps, grids, stacks and queues: exactly three
// arguments and a third above 0 as a 32-bit integer.
inline bool DsArg_Legacy(int32_t argc, const RValue* args)
{
    return argc == 3 && KQGetInt32(args, 2) > 0;
}
// The result becomes a new string with the text, which is then freed (the write built-ins).
void DsResult_TakeText(RValue* result, char* text);
// The write built-ins: the structure's text form as a new string; nothing for null.
template <typename T> void DsResult_Write(RValue* result, const T* item)
{
    if (item == nullptr) return;
    char* text = nullptr;
    item->Write(&text);
    DsResult_TakeText(result, text);
}
// The read built-ins: the structure filled from the text of argument 1 (nothing without a text).
// The legacy flag is DsArg_Legacy's, or with `boolFlag` exactly three arguments and a third that
// is true as a bool (priority queues).
template <typename T> void DsArg_Read(T* item, int32_t argc, const RValue* args, bool boolFlag = false)
{
    if (item == nullptr) return;
    const char* text = KQGetString(args, 1);
    const bool legacy = boolFlag ? argc == 3 && KQGetBool(args, 2) : DsArg_Legacy(argc, args);
    if (text != nullptr) item->Read(text, legacy);
}

// The kinds' registrations, in the family's order (InitDSFunctions).
void DS_RegisterStackFunctions();
void DS_RegisterQueueFunctions();
void DS_RegisterListFunctions();
void DS_RegisterMapFunctions();
void DS_RegisterSecureMapFunctions();
void DS_RegisterPriorityFunctions();
void DS_RegisterGridFunctions();

// The grid accessors that the release mode switches between.
DS_BUILTIN(F_DsGridSet);
DS_BUILTIN(F_DsGridSetUnchecked);
DS_BUILTIN(F_DsGridGet);
DS_BUILTIN(F_DsGridGetUnchecked);
// Their pointer forms (Code_Function_SetPointerForm), which serve both accessors.
RValue* DS_GridSetPointerForm(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                              RValue** args);
RValue* DS_GridGetPointerForm(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                              RValue** args);
// Gives ds_grid_set and ds_grid_get their pointer forms.
void DS_SetGridPointerForms();
