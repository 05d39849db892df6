/*
 * Exposes the virtual key calls of IO/IO_VirtualKey.h to scripts: the handlers are registered by
 * name, and delete, show and hide share one handle check before they act on a slot.
 */
#include "App/VirtualKey_Functions.h"

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "IO/IO_VirtualKey.h"

namespace
{
// The slot index of the handle argument; -1, with the script error raised, outside 1..slot count.
int32_t VirtualKeyHandleSlot(RValue* args)
{
    const int32_t handle = KQGetInt32(args, 0);
    // With a slot count of 3, handles 1 to 3 pass and become slots 0 to 2, while 0 and 4 raise the
    // error.
    if (handle < 1 || handle > VirtualKey_SlotCount())
    {
        KQError("Illegal virtual key handle");
        return -1;
    }
    return handle - 1;
}

void F_VirtualKeyAdd(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(VirtualKey_Add(KQGetInt32(args, 0), KQGetInt32(args, 1), KQGetInt32(args, 2),
                                   KQGetInt32(args, 3), KQGetInt32(args, 4)));
}

void F_VirtualKeyDelete(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Set before the handle check, so the result is undefined for a refused handle too.
    result->SetUndefined();
    const int32_t slot = VirtualKeyHandleSlot(args);
    if (slot >= 0) VirtualKey_Delete(slot);
}

void F_VirtualKeyShow(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetUndefined();
    const int32_t slot = VirtualKeyHandleSlot(args);
    if (slot >= 0) VirtualKey_SetShown(slot, true);
}

void F_VirtualKeyHide(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetUndefined();
    const int32_t slot = VirtualKeyHandleSlot(args);
    if (slot >= 0) VirtualKey_SetShown(slot, false);
}
} // namespace

void InitVirtualKeyFunctions()
{
    // The last number matches the arguments the handler reads, here indexes 0 to 4; the handlers
    // ignore the count passed to them.
    Code_Function_Add("virtual_key_add", F_VirtualKeyAdd, 5);
    Code_Function_Add("virtual_key_delete", F_VirtualKeyDelete, 1);
    Code_Function_Add("virtual_key_show", F_VirtualKeyShow, 1);
    Code_Function_Add("virtual_key_hide", F_VirtualKeyHide, 1);
}
