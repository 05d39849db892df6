// What the byte-code machine offers a debugger: the breakpoint table patched into the byte code as
// `break` words, the breakpoint handler, and the debug loop's stepping by source line and pause
// requests. The debugger's module installs itself (VM_SetDebugger); without it nothing here runs.
#include <cstring>

#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"

namespace
{
struct Breakpoint
{
    uint32_t savedWord;
    uint8_t* address; // null: a free entry
    int32_t conditionLength;
    const uint8_t* condition;
};

Breakpoint g_vmBreakpoints[VM_BREAKPOINT_COUNT];
VMDebugger g_vmDebugger;

// The word a pause or a step executes in place of the fetched instruction.
constexpr uint32_t kSynthesizedBreak = 0xFF0F0000u;

Breakpoint* FindBreakpoint(const uint8_t* address)
{
    for (Breakpoint& b : g_vmBreakpoints)
        if (b.address != nullptr && b.address == address) return &b;
    return nullptr;
}

bool Suspended()
{
    return g_vmDebugger.step != nullptr && g_vmDebugger.step->breakpointsSuspended != 0;
}

void WriteWord(uint8_t* address, uint32_t word)
{
    std::memcpy(address, &word, 4);
}

// True when stepping or a pause request stops before the instruction at currentInstruction (the
// step mode and the pause request are then cleared).
bool StepStops(VMState* s)
{
    VMStepState* step = g_vmDebugger.step;
    if (step == nullptr) return false;
    bool stop = false;
    if (step->mode >= 0 && s->source != nullptr)
    {
        const int32_t line =
            VM_GetLineInfo(VM_FindLineEntry(s->lineInfo, s->currentInstruction), s->source, nullptr);
        int32_t depth = 0;
        for (const VMState* t = s; t != nullptr; t = t->outer)
            depth += t->depth + 1;
        const bool otherSource = s->source != step->source;
        if (otherSource || line != step->line)
        {
            if (step->mode == 0)
                stop = true;
            else if (step->mode == 1)
                stop = step->depth >= depth;
            else if (step->mode == 2)
                stop = otherSource && step->depth >= depth;
        }
    }
    if (step->pauseRequest != 0) stop = true;
    if (stop)
    {
        step->mode = -1;
        step->pauseRequest = 0;
    }
    return stop;
}
} // namespace

void VM_SetDebugger(const VMDebugger& debugger)
{
    g_vmDebugger = debugger;
}

bool VM_DebuggerPresent()
{
    return g_vmDebugger.serverPresent != nullptr && g_vmDebugger.serverPresent();
}

bool VM_DebuggerConnected()
{
    return g_vmDebugger.connected != nullptr && g_vmDebugger.connected();
}

namespace
{
VMState g_vmFailureSnapshot{};
} // namespace

VMState* VM_FailureSnapshot()
{
    return &g_vmFailureSnapshot;
}

void VM_TakeFailureSnapshot(const VMState* s)
{
    VMState snapshot{};
    snapshot.self = s->self;
    snapshot.other = s->other;
    snapshot.code = s->code;
    snapshot.codeBytes = s->codeBytes;
    snapshot.codeLength = s->codeLength;
    snapshot.pc = s->pc;
    snapshot.currentInstruction = s->currentInstruction;
    snapshot.lineInfo = s->lineInfo;
    snapshot.source = s->source;
    snapshot.buffer = s->buffer;
    g_vmFailureSnapshot = snapshot;
}

void VM_ClearFailureSnapshot()
{
    if (VM_CurrentFrame == &g_vmFailureSnapshot) VM_CurrentFrame = nullptr;
    g_vmFailureSnapshot = VMState{};
}

void VM_Init()
{
    VM_ClearBreakpoints();
}

void VM_ClearBreakpoints()
{
    for (Breakpoint& b : g_vmBreakpoints)
        b = Breakpoint{0, nullptr, 0, nullptr};
}

void VM_AddBreakpoint(const uint8_t* address, int32_t conditionLength, const uint8_t* condition)
{
    // Only an instruction of prepared byte code is ever written over.
    if (FindBreakpoint(address) != nullptr || !VMBuffer_IsInstructionStart(address)) return;
    for (int32_t i = 0; i < VM_BREAKPOINT_COUNT - 1; ++i)
    {
        Breakpoint& b = g_vmBreakpoints[i];
        if (b.address != nullptr) continue;
        b.address = const_cast<uint8_t*>(address);
        std::memcpy(&b.savedWord, address, 4);
        b.conditionLength = condition != nullptr && conditionLength > 0 ? conditionLength : 0;
        b.condition = b.conditionLength > 0 ? condition : nullptr;
        return;
    }
}

void VM_RemoveBreakpoint(const uint8_t* address)
{
    if (Breakpoint* b = FindBreakpoint(address)) *b = Breakpoint{0, nullptr, 0, nullptr};
}

void VM_InsertBreakpoints()
{
    if (Suspended() || !VM_DebuggerPresent()) return;
    for (Breakpoint& b : g_vmBreakpoints)
        if (b.address != nullptr) WriteWord(b.address, VM_BREAK_WORD);
}

void VM_RemoveBreakpoints()
{
    for (Breakpoint& b : g_vmBreakpoints)
        if (b.address != nullptr) WriteWord(b.address, b.savedWord);
}

int32_t VM_BreakpointCount()
{
    int32_t n = 0;
    for (const Breakpoint& b : g_vmBreakpoints)
        n += b.address != nullptr ? 1 : 0;
    return n;
}

uint8_t* VM_DebugStep(VMState* s, uint8_t* sp)
{
    const int32_t pc = s->pc;
    s->currentInstruction = pc;
    uint32_t word = VM_Read<uint32_t>(s->codeBytes + pc);
    if (StepStops(s)) word = kSynthesizedBreak;
    s->pc = pc + VM_InstructionSize(word);
    s->sp = sp;
    sp = g_VMHandlerTable[(word >> 24) & 0x1F](word, sp, s->codeBytes + pc + 4, s);
    VM_CurrentFrame = s;
    return sp;
}

uint8_t* VM_DoBreakpoint(uint32_t, uint8_t* sp, const uint8_t*, VMState* s)
{
    uint8_t* address = const_cast<uint8_t*>(s->codeBytes) + s->currentInstruction;
    bool fire = true;
    if (const Breakpoint* b = FindBreakpoint(address); b != nullptr && b->condition != nullptr)
    {
        // Fires unless the condition ran without an error to a value of 0.5 or less.
        double value = 0;
        if (g_vmDebugger.evaluateCondition != nullptr &&
            g_vmDebugger.evaluateCondition(b->conditionLength, b->condition, &value))
            fire = value > 0.5;
        VM_CurrentFrame = s;
    }
    if (fire && g_vmDebugger.breakpointFired != nullptr) g_vmDebugger.breakpointFired();
    // Back to the instruction the breakpoint stands for.
    s->pc = s->currentInstruction;
    VM_RemoveBreakpoints();
    if (fire && VM_DebuggerPresent() && g_vmDebugger.pauseLoop != nullptr)
    {
        g_vmDebugger.pauseLoop();
        VM_CurrentFrame = s;
    }
    const uint32_t word = VM_Read<uint32_t>(s->codeBytes + s->pc);
    s->pc += VM_InstructionSize(word);
    // A break instruction of the byte code itself has nothing behind it.
    if ((word >> 24) != 0xFF || (word & 0xFFFF) != 0)
        sp = g_VMHandlerTable[(word >> 24) & 0x1F](word, sp, s->codeBytes + s->currentInstruction + 4, s);
    if (!Suspended()) VM_InsertBreakpoints();
    return sp;
}
