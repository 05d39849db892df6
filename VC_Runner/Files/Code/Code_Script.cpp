#include "Code/Code_Script.h"

#include <cstring>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Running.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/Assert.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Platform/MemArray.h"
#include "Platform/MemoryManager.h"

// ---- The script table ----------------------------------------------------------------------------

namespace
{
// One script of the table and the owned copy of the name it was loaded or added under.
struct ScriptSlot
{
    CScript* script;
    char* name;
};
MemArray<ScriptSlot> g_scriptSlots;

// The global-initialisation code objects of the last Script_RunGlobalInit.
MemArray<CCode*> g_globalInitCode;

// The lookup caches by code index and by function; emptied whenever the table changes.
struct IntKeyTraits
{
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key) * 0x9E3779B1u + 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
struct PointerKeyTraits
{
    static uint32_t Hash(CompiledFunctionPointer key)
    {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) >> 8) + 1u;
    }
    static bool Equal(CompiledFunctionPointer a, CompiledFunctionPointer b) { return a == b; }
};
HashMap<int32_t, CScript*, IntKeyTraits>* g_byCodeIndex = nullptr;
HashMap<CompiledFunctionPointer, CScript*, PointerKeyTraits>* g_byFunction = nullptr;
// The slot of each script name (its record's own), the last slot of a name holding it; made on
// the first look-up by name and forgotten whenever a slot changes.
HashMap<const char*, int32_t, StringHashTraits>* g_byName = nullptr;

void ForgetNames()
{
    delete g_byName;
    g_byName = nullptr;
}

void ForgetCaches()
{
    ForgetNames();
    Code_ClearStaticStructs();
    delete g_byCodeIndex;
    g_byCodeIndex = nullptr;
    delete g_byFunction;
    g_byFunction = nullptr;
}

// Deletes the script of a slot and its name; the slot becomes empty.
void ClearSlot(ScriptSlot& slot)
{
    delete slot.script;
    slot.script = nullptr;
    VM_Free(slot.name);
    slot.name = nullptr;
}

void FreeSlots()
{
    for (int32_t i = 0; i < g_scriptSlots.Count(); ++i)
        ClearSlot(g_scriptSlots[i]);
    g_scriptSlots.Free();
    ForgetCaches();
}

void FreeGlobalInitCode()
{
    for (int32_t i = 0; i < g_globalInitCode.Count(); ++i)
        delete g_globalInitCode[i];
    g_globalInitCode.Free();
}

int32_t ToIndex(int32_t idOrIndex)
{
    return idOrIndex >= FUNCTION_ID_SCRIPT ? idOrIndex - FUNCTION_ID_SCRIPT : idOrIndex;
}

// Sets the argument block that byte code reads for the life of the scope.
class ArgumentBlockScope
{
  public:
    ArgumentBlockScope(RValue* args, int32_t argc) : m_args(g_pVMArguments), m_count(g_VMArgumentCount)
    {
        VM_SetArguments(args, argc);
    }
    ~ArgumentBlockScope() { VM_SetArguments(m_args, m_count); }
    ArgumentBlockScope(const ArgumentBlockScope&) = delete;
    ArgumentBlockScope& operator=(const ArgumentBlockScope&) = delete;

  private:
    RValue* m_args;
    int32_t m_count;
};

// An array of argc pointers to the values of a block: on the native stack for up to 16 values.
class ArgumentPointers
{
  public:
    ArgumentPointers(RValue* args, int32_t argc)
    {
        if (argc <= 0 || args == nullptr) return;
        m_items = argc <= kStack ? m_stack : static_cast<RValue**>(MEM_ALLOC(sizeof(RValue*) * argc));
        for (int32_t i = 0; i < argc; ++i)
            m_items[i] = &args[i];
    }
    ~ArgumentPointers()
    {
        if (m_items != m_stack) MEM_FREE(m_items);
    }
    ArgumentPointers(const ArgumentPointers&) = delete;
    ArgumentPointers& operator=(const ArgumentPointers&) = delete;
    RValue** Items() const { return m_items; }

  private:
    static constexpr int32_t kStack = 16;
    RValue* m_stack[kStack];
    RValue** m_items = nullptr;
};
} // namespace

CScript::CScript(const char* name) : m_name(name) {}

CScript::~CScript()
{
    if (m_ownsCode) delete m_code;
    VM_Free(m_text);
}

void CScript::Reset(const char* name, int32_t codeIndex, const char* text)
{
    if (m_ownsCode) delete m_code;
    m_code = nullptr;
    m_ownsCode = false;
    m_compiled = nullptr;
    m_staticStruct = nullptr;
    m_codeIndex = codeIndex;
    VM_Free(m_text);
    m_text = text != nullptr ? VM_StrDup(text) : nullptr;
    // A constructor's record carries bit 31 in its code index, as its code object does.
    m_flags = static_cast<int32_t>(static_cast<uint32_t>(codeIndex) & CODE_INDEX_FLAG);
    m_name = name;
}

bool CScript::Bind()
{
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(m_codeIndex) & ~CODE_INDEX_FLAG);
    if (g_CodeLoad.compiled)
    {
        m_compiled = Code_GetCompiledEntry(index);
        return true;
    }
    if (g_CodeLoad.entryOffsets != nullptr)
    {
        if (m_ownsCode) delete m_code;
        m_code = new CCode(m_codeIndex, 0);
        m_ownsCode = true;
        return true;
    }
    return false;
}

bool Script_ResizeTable(int32_t count)
{
    QF_ASSERT(count >= 0);
    if (!g_scriptSlots.Reserve(count)) return false;
    // Slots beyond the new count are dropped.
    for (int32_t i = count; i < g_scriptSlots.Count(); ++i)
        ClearSlot(g_scriptSlots[i]);
    g_scriptSlots.Resize(count);
    ForgetCaches();
    return true;
}

void Script_SetSlot(int32_t index, CScript* record)
{
    QF_ASSERT(index >= 0 && index < g_scriptSlots.Count());
    ClearSlot(g_scriptSlots[index]);
    if (record != nullptr) g_scriptSlots[index] = ScriptSlot{record, VM_StrDup(record->m_name)};
    ForgetNames();
}

int32_t Script_Add(CScript* record)
{
    if (!g_scriptSlots.Push(ScriptSlot{record, nullptr}))
    {
        delete record;
        return -1;
    }
    const int32_t index = g_scriptSlots.Count() - 1;
    if (record != nullptr) g_scriptSlots[index].name = VM_StrDup(record->m_name);
    ForgetCaches();
    return index;
}

void Script_Init()
{
    FreeSlots();
}

void Script_Free()
{
    // The methods cached by function index point at the scripts freed here: they go with them, so
    // that the next game made in this process makes its own.
    MethodCache_Clear();
    FreeSlots();
    FreeGlobalInitCode();
}

bool Script_BindAll()
{
    Script_AddPrototypeToStrings();
    for (int32_t i = 0; i < g_scriptSlots.Count(); ++i)
    {
        CScript* script = g_scriptSlots[i].script;
        if (script == nullptr || script->Bind()) continue;
        std::string text = std::string("COMPILATION ERROR in Script: ") +
                           (script->m_name != nullptr ? script->m_name : "") + "\n";
        // Preparation runs outside any script: the report goes to the error box (game-ending)
        // instead of being thrown past the start-up.
        Error_Report(text.c_str(), true, true);
        return false;
    }
    ForgetCaches();
    return true;
}

void Script_RunGlobalInit(const int32_t* codeIndices, int32_t count, bool (*gameEnding)())
{
    // One code object per entry, run in list order.
    FreeGlobalInitCode();
    if (count <= 0 || !g_globalInitCode.Resize(count)) return;
    for (int32_t i = 0; i < count; ++i)
        g_globalInitCode[i] = new CCode(codeIndices[i], 0);
    // The scripts' top-level code runs before the main loop raises the running flag, and code runs
    // only while that flag is set: it is held up for these runs and put back after them.
    struct RunningScope
    {
        bool saved = g_Running;
        RunningScope() { Code_SetRunning(true); }
        ~RunningScope() { Code_SetRunning(saved); }
    } running;
    for (int32_t i = 0; i < g_globalInitCode.Count(); ++i)
    {
        RValue result;
        Code_ExecuteWrapper(g_pGlobal, g_pGlobal, g_globalInitCode[i], &result, 0);
        if (gameEnding != nullptr && gameEnding()) break;
    }
}

int32_t Script_Find(const char* name)
{
    if (name == nullptr || *name == 0) return -1;
    if (g_byName == nullptr)
    {
        // Walked upwards, a later slot of a name replaces an earlier one.
        g_byName = new HashMap<const char*, int32_t, StringHashTraits>(g_scriptSlots.Count() * 2);
        for (int32_t i = 0; i < g_scriptSlots.Count(); ++i)
        {
            const CScript* record = g_scriptSlots[i].script;
            if (record != nullptr && record->m_name != nullptr && *record->m_name != 0)
                g_byName->Insert(record->m_name, i);
        }
    }
    const int32_t* slot = g_byName->Find(name);
    return slot != nullptr ? *slot : -1;
}

int32_t Script_FindId(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = g_scriptSlots.Count() - 1; i >= 0; --i)
    {
        const CScript* record = g_scriptSlots[i].script;
        if (record == nullptr || record->m_name == nullptr) continue;
        const char* slot = record->m_name;
        if (std::strcmp(slot, name) == 0 ||
            (std::strncmp(slot, SCRIPT_NAME_PREFIX, SCRIPT_NAME_PREFIX_LENGTH) == 0 &&
             std::strcmp(slot + SCRIPT_NAME_PREFIX_LENGTH, name) == 0))
            return FUNCTION_ID_SCRIPT + i;
    }
    return -1;
}

const char* Script_GetName(int32_t idOrIndex)
{
    const CScript* record = Script_GetRecord(ToIndex(idOrIndex));
    if (record == nullptr || record->m_name == nullptr) return "<undefined>";
    const char* name = record->m_name;
    if (std::strncmp(name, SCRIPT_NAME_PREFIX, SCRIPT_NAME_PREFIX_LENGTH) == 0)
        name += SCRIPT_NAME_PREFIX_LENGTH;
    return name;
}

bool Script_Exists(int32_t idOrIndex)
{
    return Script_GetRecord(ToIndex(idOrIndex)) != nullptr;
}

CScript* Script_GetRecord(int32_t index)
{
    if (index < 0 || index >= g_scriptSlots.Count()) return nullptr;
    return g_scriptSlots[index].script;
}

int32_t Script_GetCount()
{
    return g_scriptSlots.Count();
}

void Script_ListIds(std::vector<int32_t>* ids)
{
    if (ids == nullptr) return;
    for (int32_t i = 0; i < g_scriptSlots.Count(); ++i)
        ids->push_back(FUNCTION_ID_SCRIPT + i);
}

CScript* Script_FindByCodeIndex(int32_t codeIndex)
{
    if (g_byCodeIndex == nullptr) g_byCodeIndex = new HashMap<int32_t, CScript*, IntKeyTraits>();
    if (CScript** cached = g_byCodeIndex->Find(codeIndex)) return *cached;
    CScript* found = nullptr;
    for (int32_t i = 0; i < g_scriptSlots.Count() && found == nullptr; ++i)
    {
        CScript* record = g_scriptSlots[i].script;
        if (record != nullptr && record->m_code != nullptr && record->m_code->m_index == codeIndex)
            found = record;
    }
    g_byCodeIndex->Insert(codeIndex, found);
    return found;
}

CScript* Script_FindByFunction(CompiledFunctionPointer function)
{
    if (g_byFunction == nullptr)
        g_byFunction = new HashMap<CompiledFunctionPointer, CScript*, PointerKeyTraits>();
    if (CScript** cached = g_byFunction->Find(function)) return *cached;
    CScript* found = nullptr;
    for (int32_t i = 0; i < g_scriptSlots.Count() && found == nullptr; ++i)
    {
        CScript* record = g_scriptSlots[i].script;
        if (record != nullptr && record->m_compiled != nullptr && record->m_compiled->function == function)
            found = record;
    }
    g_byFunction->Insert(function, found);
    return found;
}

bool Script_Perform(int32_t id, QFLObject* self, QFLObject* other, int32_t argc, RValue* result, RValue* args)
{
    if (argc < 0 || args == nullptr) argc = 0;
    ArgumentBlockScope block(args, argc);
    if (id >= FUNCTION_ID_SCRIPT)
    {
        CScript* script = Script_GetRecord(id - FUNCTION_ID_SCRIPT);
        if (script == nullptr) return false;
        if (script->m_code == nullptr)
        {
            // Compiled: a script bound to no code (an index outside the table) runs nothing.
            const CompiledFunctionEntry* entry = script->m_compiled;
            if (entry == nullptr || entry->function == nullptr) return true;
            ArgumentPointers pointers(args, argc);
            RValue scratch;
            reinterpret_cast<CompiledScriptFunction>(entry->function)(
                self, other, result != nullptr ? result : &scratch, argc, pointers.Items());
            return true;
        }
        CCode* code = script->m_code;
        if (code->m_pCode == nullptr || code->m_pCode->m_length == 0) return true;
        Code_ExecuteWrapper(self, other, code, result, self != nullptr ? 1 : 0);
        for (int32_t i = 0; i < argc; ++i)
            args[i].Clear();
        return true;
    }
    if (id >= 0 && id < Code_Function_Count())
    {
        StackTraceScope trace(g_BuiltinFunctions[id].name, -1);
        RValue scratch;
        Code_Function_Call(id, result != nullptr ? result : &scratch, self, other, argc, args);
        return true;
    }
    return false;
}

bool Script_PerformArgs(int32_t id, QFLObject* self, QFLObject* other, int32_t argc, RValue* result,
                        QFLArray* holder)
{
    RValue* args = holder != nullptr ? holder->items : nullptr;
    if (holder != nullptr && argc > holder->length) argc = holder->length;
    return Script_Perform(id, self, other, argc, result, args);
}
