#include "Code/Code_Script.h"

#include <cstring>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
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

CompiledGameInfo* g_pCompiledGameInfo = nullptr;

namespace
{
constexpr const char kScriptPrefix[] = "qfl_Script_";
constexpr size_t kScriptPrefixLength = sizeof(kScriptPrefix) - 1; // 11

QFLObject* g_structPrototype = nullptr;
QFLObject* g_methodPrototype = nullptr;

// A class prototype object (object kind 29) kept alive as a collector root.
QFLObject* NewRootPrototype(const char* className)
{
    QFLObject* prototype = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->m_objectKind = OBJECT_KIND_PROTOTYPE;
    prototype->m_className = className;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_getOwnProperty = JS_DefaultGetOwnProperty;
    prototype->m_deleteProperty = JS_DefaultDeleteProperty;
    prototype->m_defineOwnProperty = JS_DefaultDefineOwnProperty;
    GC_AddRoot(prototype);
    return prototype;
}

// Members are kept by slot id, and a restart makes a new name map: a prototype made before it
// gets its "toString" (a native function object, configurable and writable) again when the
// current map does not know it.
void AddToString(QFLObject* prototype, BuiltinFunction entry)
{
    if (prototype->FindMember("toString") != nullptr) return;
    RValue function;
    function.pObj = JS_CreateFunctionObject(entry, 0, false);
    function.kind = VALUE_OBJECT;
    prototype->SetMemberValue("toString", &function, VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE);
}
} // namespace

QFLObject* Struct_GetPrototype()
{
    if (g_structPrototype == nullptr)
    {
        g_structPrototype = NewRootPrototype("___struct___");
        AddToString(g_structPrototype, JS_Object_toString);
    }
    return g_structPrototype;
}

QFLObject* Method_GetPrototype()
{
    if (g_methodPrototype == nullptr)
    {
        // Stored before its "toString" is made: the function object's own prototype is this one.
        g_methodPrototype = NewRootPrototype("[[Method]]");
        AddToString(g_methodPrototype, Method_ToString);
    }
    return g_methodPrototype;
}

void Method_ToString(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    const char* name = nullptr;
    if (self != nullptr && self->m_objectKind == OBJECT_KIND_METHOD)
    {
        const QFLMethod* method = static_cast<const QFLMethod*>(self);
        const CScript* record = method->m_script;
        if (record == nullptr && method->m_compiled != nullptr)
            record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(method->m_compiled));
        if (record != nullptr) name = record->m_name;
        if (name != nullptr && std::strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0)
            name += kScriptPrefixLength;
    }
    StringBuilder text;
    StringBuilder_AppendText(&text, "function");
    if (name != nullptr && *name != 0)
    {
        StringBuilder_AppendText(&text, " ");
        StringBuilder_AppendText(&text, name);
    }
    result->Clear();
    try
    {
        RValue_SetString(result, text.Text());
    }
    catch (...)
    {
        StringBuilder_Free(&text);
        throw;
    }
    StringBuilder_Free(&text);
}

void Script_ForgetPrototypes()
{
    for (QFLObject** prototype : {&g_structPrototype, &g_methodPrototype})
    {
        if (*prototype != nullptr) GC_RemoveRoot(*prototype);
        *prototype = nullptr;
    }
}

void Struct_InitPlain(QFLObject* object)
{
    if (object == nullptr) return;
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_className = "Object";
    object->m_getOwnProperty = JS_DefaultGetOwnProperty;
    object->m_prototype = Struct_GetPrototype();
    GC_WriteBarrier(object, object->m_prototype);
}

// ---- The compiled game's link record -------------------------------------------------------------

bool CompiledGame_Register(CompiledGameRegisterFunction registerGame)
{
    if (registerGame == nullptr) return false;
    CompiledGame_Free();
    g_pCompiledGameInfo = static_cast<CompiledGameInfo*>(MEM_ALLOC_ZERO(sizeof(CompiledGameInfo)));
    if (g_pCompiledGameInfo == nullptr) return false;
    registerGame(g_pCompiledGameInfo);
    const CompiledGameInfo& info = *g_pCompiledGameInfo;
    const int32_t count = info.functionCount > 0 ? info.functionCount : 0;
    g_CodeLoad.compiled = info.functionTable != nullptr;
    g_CodeLoad.compiledTable = info.functionTable;
    g_CodeLoad.compiledCount = info.functionTable != nullptr ? count : 0;
    g_CodeLoad.entryCount = g_CodeLoad.compiledCount;
    return true;
}

void CompiledGame_Free()
{
    if (g_pCompiledGameInfo == nullptr) return;
    if (g_CodeLoad.compiledTable == g_pCompiledGameInfo->functionTable)
    {
        g_CodeLoad.compiled = false;
        g_CodeLoad.compiledTable = nullptr;
        g_CodeLoad.compiledCount = 0;
    }
    MEM_FREE(g_pCompiledGameInfo);
    g_pCompiledGameInfo = nullptr;
}

void CompiledGame_LinkGlobals()
{
    const CompiledGameInfo* info = g_pCompiledGameInfo;
    if (info == nullptr || info->variables == nullptr || info->globalCount <= 0) return;
    Code_Variable_Init(info->globalCount, info->instanceNameCount, 0);
    for (int32_t i = 0; i < info->globalCount && info->variables[i] != nullptr; ++i)
    {
        VariableNameRecord* record = info->variables[i];
        record->slot = Code_Variable_FindOrAddGlobal(record->name);
    }
}

bool CompiledGame_LinkNames()
{
    const CompiledGameInfo* info = g_pCompiledGameInfo;
    if (info == nullptr) return true;
    if (info->variables != nullptr)
    {
        for (VariableNameRecord** at = info->variables; *at != nullptr; ++at)
        {
            VariableNameRecord* record = *at;
            if (record->slot < VARIABLE_FIRST_USER_SLOT)
            {
                // In the newer formats user slots come from the instance name table; the legacy
                // list numbers its names from 100000 too, so taking an id from it there would give
                // two names one slot.
                record->slot = g_VariableNamesNewFormat ? Code_Variable_FindOrAdd(record->name)
                                                        : Code_Variable_FindOrAddLegacy(record->name);
            }
            else
                Code_Variable_Add(record->name, record->slot);
        }
    }
    bool linked = true;
    if (info->functions != nullptr)
    {
        for (FunctionNameRecord** at = info->functions; *at != nullptr; ++at)
        {
            FunctionNameRecord* record = *at;
            int32_t id = FUNCTION_ID_NONE;
            if (!Code_Function_Find(record->name, &id))
            {
                // An unresolved name would make compiled code call table entry -1.
                g_ConsoleOutput.Output("Error on load\nUnable to find function %s\n",
                                       record->name != nullptr ? record->name : "(null)");
                linked = false;
            }
            record->id = id;
        }
    }
    if (info->functionTable != nullptr)
    {
        for (int32_t i = 0; i < info->functionCount; ++i)
        {
            CompiledFunctionEntry& entry = info->functionTable[i];
            int32_t id = FUNCTION_ID_NONE;
            if (entry.idRecord != nullptr && Code_Function_Find(entry.name, &id) && id >= 1)
                entry.idRecord->id = id;
        }
    }
    return linked;
}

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

void ForgetCaches()
{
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
        g_pVMArguments = args;
        g_VMArgumentCount = argc;
    }
    ~ArgumentBlockScope()
    {
        g_pVMArguments = m_args;
        g_VMArgumentCount = m_count;
    }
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
    m_flags = 0;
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
    FreeSlots();
    FreeGlobalInitCode();
}

bool Script_BindAll()
{
    AddToString(Method_GetPrototype(), Method_ToString);
    AddToString(Struct_GetPrototype(), JS_Object_toString);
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
    for (int32_t i = g_scriptSlots.Count() - 1; i >= 0; --i)
    {
        const CScript* record = g_scriptSlots[i].script;
        if (record != nullptr && record->m_name != nullptr && std::strcmp(record->m_name, name) == 0)
            return i;
    }
    return -1;
}

int32_t Script_FindId(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = g_scriptSlots.Count() - 1; i >= 0; --i)
    {
        const CScript* record = g_scriptSlots[i].script;
        if (record == nullptr || record->m_name == nullptr) continue;
        const char* slot = record->m_name;
        if (std::strcmp(slot, name) == 0 || (std::strncmp(slot, kScriptPrefix, kScriptPrefixLength) == 0 &&
                                             std::strcmp(slot + kScriptPrefixLength, name) == 0))
            return FUNCTION_ID_SCRIPT + i;
    }
    return -1;
}

const char* Script_GetName(int32_t idOrIndex)
{
    const CScript* record = Script_GetRecord(ToIndex(idOrIndex));
    if (record == nullptr || record->m_name == nullptr) return "<undefined>";
    const char* name = record->m_name;
    if (std::strncmp(name, kScriptPrefix, kScriptPrefixLength) == 0) name += kScriptPrefixLength;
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
