// The byte-code machine's try machinery: the try records that "@@try_hook@@" and "@@try_unhook@@"
// keep on a function's frame, and the unwinding of a thrown value to the innermost of them.
#include "Code/Code_Convert.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Code/Code_GC.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Platform/MemoryManager.h"

namespace
{
// False (the state's run ended) when the frame record's guard word is broken.
bool CheckFrame(VMState* s, const VMFrame* frame)
{
    if (frame != nullptr && frame->canary == VM_FRAME_CANARY) return true;
    VM_FrameGuardBroken(s);
    return false;
}

// The try record an exception in state `s` would reach first: the running frame's, else the first
// caller frame that has one. None in a state whose frames cannot be trusted.
const VMTryRecord* ReachedRecord(VMState* s)
{
    if (s->corrupt) return nullptr;
    const VMFrame* frame = s->frame;
    while (frame != nullptr)
    {
        if (!CheckFrame(s, frame)) return nullptr;
        if (frame->tryRecord != nullptr) return frame->tryRecord;
        if (frame->previousFrame < 0) break;
        frame = reinterpret_cast<const VMFrame*>(s->AtTop(frame->previousFrame));
    }
    return nullptr;
}
} // namespace

bool VM_HasEnclosingHandler()
{
    for (VMState* s = VM_CurrentFrame; s != nullptr; s = s->outer)
    {
        const VMTryRecord* r = ReachedRecord(s);
        if (r != nullptr && (r->catchTarget != -1 || r->finallyTarget != -1)) return true;
    }
    return false;
}

void VM_UnwindToHandler()
{
    // Nothing is unwound unless a record will take the value: the states stay as they were.
    if (!VM_HasEnclosingHandler())
    {
        Exception_RaiseUnhandled();
        return;
    }
    g_VMPendingUnwind = true;
    for (VMState* s = VM_CurrentFrame; s != nullptr; s = s->outer)
    {
        if (s->corrupt) continue;
        while (s->frame->tryRecord == nullptr && s->depth > 0)
            VM_PopFrame(s);
        if (!CheckFrame(s, s->frame)) continue;
        const VMTryRecord* r = s->frame->tryRecord;
        if (r == nullptr) continue;
        const int32_t target = r->catchTarget != -1 ? r->catchTarget : r->finallyTarget;
        if (target == -1) continue;
        VM_Jump(s, target);
        s->self = r->self;
        s->other = r->other;
        g_VMUnwind = {s, r->stackOffset, r->argc, r->argsOffset, r->gcDepth};
        // Inner states end: their loops see the unwind is for an outer state.
        for (VMState* inner = VM_CurrentFrame; inner != s; inner = inner->outer)
            inner->pc = inner->codeLength;
        return;
    }
    g_VMPendingUnwind = false;
}

void VM_ThrowValue(const RValue& value)
{
    VM_SetThrownValue(value);
    Error_ClearMarked();
    VM_UnwindToHandler();
}

void F_TryHook(RValue*, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    VMState* s = VM_CurrentFrame;
    if (s == nullptr || s->frame == nullptr || g_VMCallArguments == nullptr || !CheckFrame(s, s->frame)) return;
    auto* r = static_cast<VMTryRecord*>(MEM_ALLOC(sizeof(VMTryRecord)));
    r->next = s->frame->tryRecord;
    r->self = self;
    r->other = other;
    // The stack resumes where the hook's two arguments were.
    r->stackOffset = s->FromTop(g_VMCallArguments) - 32;
    r->catchTarget = argc > 0 ? RValue_ToInt32(&args[0]) : -1;
    r->finallyTarget = argc > 1 ? RValue_ToInt32(&args[1]) : -1;
    r->argc = s->argc;
    r->argsOffset = s->FromTop(s->args);
    r->gcDepth = g_GCContextStack.count - 1;
    // A target must start an instruction of the running code, else the record has none.
    for (int32_t* target : {&r->catchTarget, &r->finallyTarget})
        if (*target < 0 || *target >= s->codeLength || (*target & 3) != 0 || s->indexOfOffset[*target / 4] < 0)
            *target = -1;
    s->frame->tryRecord = r;
}

void F_TryUnhook(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    VMState* s = VM_CurrentFrame;
    if (s == nullptr || s->frame == nullptr || !CheckFrame(s, s->frame)) return;
    VMTryRecord* r = s->frame->tryRecord;
    if (r == nullptr) return;
    s->self = r->self;
    s->other = r->other;
    s->frame->tryRecord = r->next;
    MEM_FREE(r);
}
