/*
 * Keeps the tables that turn an extension function's id into a call, and runs the extensions'
 * start and end functions. Extension_DefineFunctions sizes and fills the tables from the loaded
 * packages, and Extension_SetCall can change or add a single slot. Calls from running code arrive
 * at Extension_CallFunction, which picks the native or the class route by the slot's kind. The
 * class route sorts the arguments into texts and numbers before invoking the method. Definition
 * has to come before Extension_Initialize, and Extension_Finalize before Extension_ClearFunctions,
 * because start and end functions that are not scripts are called through the same tables.
 */
#include "Extension/Extension.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_Package.h"
#include "Extension/ExternalFunction.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Platform/ConsoleOutput.h"

namespace
{
// The call tables, by slot: call kind, native table index and function record.
struct ExtensionCallTables
{
    // The three vectors have the same length and share one index, so whatever resizes one must
    // resize all.
    std::vector<int32_t> kinds;
    std::vector<uint32_t> natives;
    std::vector<const ExtensionFunction*> functions;
    // The highest slot, not a count. It is 0 both for a table of one slot and for empty tables, so
    // it can't prove that slot 0 exists; ExtensionSlotInTables can.
    int32_t maxId = 0;
};
ExtensionCallTables g_extensionCalls;

// Marks a slot without a native function; it reads as -1 once cast to int32_t for a call.
constexpr uint32_t kNoNativeIndex = 0xFFFFFFFFu;

bool ExtensionSlotInTables(int32_t slot)
{
    return slot >= 0 && slot < static_cast<int32_t>(g_extensionCalls.kinds.size());
}

// Replaces every entry, so earlier definitions and Extension_SetCall changes are lost. Ids run
// from 0 to maxId inclusive: a maxId of 7 gives 8 slots.
void SizeExtensionTables(int32_t maxId)
{
    g_extensionCalls.maxId = maxId;
    const size_t n = static_cast<size_t>(maxId) + 1;
    g_extensionCalls.kinds.assign(n, EXTENSION_CALL_NONE);
    g_extensionCalls.natives.assign(n, kNoNativeIndex);
    g_extensionCalls.functions.assign(n, nullptr);
}

bool ExtensionIdAccepted(const ExtensionFunction& f)
{
    return f.id >= 0 && f.id <= EXTENSION_MAX_FUNCTION_ID;
}

// Calls the function of `slot` with no arguments by its call kind (the start and end functions).
void CallExtensionSlotWithoutArguments(int32_t slot)
{
    // A slot of any other kind is passed over silently, and whatever the function returns is
    // dropped.
    RValue result;
    const int32_t kind = Extension_CallKind(slot);
    if (kind == EXTENSION_CALL_CLASS)
        Extension_CallClassFunction(nullptr, nullptr, slot, 0, nullptr, &result);
    else if (kind == EXTENSION_CALL_NATIVE)
        Extension_CallNativeFunction(nullptr, nullptr, static_cast<int32_t>(g_extensionCalls.natives[slot]),
                                     0, nullptr, &result);
    result.Release();
}

// Runs the named start or end function of `package`; false when it cannot be found or its script
// fails (the error raised).
bool RunExtensionStartOrEnd(const ExtensionPackage& package, const std::string& name, bool finalising)
{
    // Scripts are looked up first, so a script of this name wins over a function of the package.
    const std::string scriptName = std::string(SCRIPT_NAME_PREFIX) + name;
    const int32_t script = Script_Find(scriptName.c_str());
    if (script >= 0)
    {
        // A scratch instance (of the internal object at start, of object 0 at the end) serves as self
        // and other for the one call.
        std::unique_ptr<Instance> scratch(new Instance(0, finalising ? 0 : Object_InternalIndex));
        scratch->LeaveIdMap();
        if (g_GCEnabled) GC_AddRoot(scratch.get());
        RValue result;
        // Clears an error mark left from earlier, so that the test after the call sees only what
        // this script raised.
        Error_ClearMarked();
        const bool ran =
            Script_Perform(FUNCTION_ID_SCRIPT + script, scratch.get(), scratch.get(), 0, &result, nullptr);
        // The result is released while the scratch instance still exists, and the instance goes
        // before the outcome is judged, so both paths leave nothing behind.
        result.Release();
        scratch.reset();
        if (!ran || Error_IsMarked())
        {
            KQError("%s could not be run", scriptName.c_str());
            return false;
        }
        return true;
    }
    const ExtensionFunction* f = Extension_FindPackageFunction(package, name.c_str());
    if (f == nullptr)
    {
        KQError(finalising ? "Could not locate finalization function %s"
                           : "Could not locate initialization function %s",
                name.c_str());
        return false;
    }
    // A function that was found but whose id lies outside the tables is not called, yet this still
    // counts as success.
    if (f->id >= 0 && f->id <= g_extensionCalls.maxId) CallExtensionSlotWithoutArguments(f->id);
    return true;
}

// Goes through packages and files in the same forward order at the start and at the end. The first
// failure stops the run, so later files' functions are not called; files without a name are
// skipped.
bool RunExtensionStartOrEndFunctions(bool finalising)
{
    for (int32_t i = 0; i < Extension_PackageCount(); ++i)
    {
        const ExtensionPackage* p = Extension_PackageAt(i);
        if (p == nullptr) continue;
        for (const ExtensionFile& file : p->files)
        {
            const std::string& name = finalising ? file.finalFunction : file.initFunction;
            if (!name.empty() && !RunExtensionStartOrEnd(*p, name, finalising)) return false;
        }
    }
    return true;
}

} // namespace

// Function lookups by name reach the declared extension functions.
const bool kExtensionFinderInstalled = (Code_Function_SetExtensionFinder(Extension_FindFunctionId), true);
// The byte-code machine calls extension functions through the call tables.
const bool kExtensionCallerInstalled = (VM_SetExtensionCaller(Extension_CallFunction), true);

// Works in two passes, because the tables need the highest accepted id before any slot can be
// filled. With ids 3 and 7 the first pass finds 7 and makes 8 slots, and the second fills slots 3
// and 7 while the others stay at EXTENSION_CALL_NONE.
void Extension_DefineFunctions()
{
    // Only packages that are not the maker's size the tables; refused ids size nothing.
    int32_t maxId = 0;
    for (int32_t i = 0; i < Extension_PackageCount(); ++i)
    {
        const ExtensionPackage* p = Extension_PackageAt(i);
        if (p == nullptr || p->IsMakers()) continue;
        for (const ExtensionFile& file : p->files)
            for (const ExtensionFunction& f : file.functions)
            {
                if (f.id > EXTENSION_MAX_FUNCTION_ID)
                    g_ConsoleOutput.Output(
                        "Extension function %s has id %d, above the limit of %d: it is not "
                        "defined\n",
                        f.name.c_str(), f.id, EXTENSION_MAX_FUNCTION_ID);
                // Negative ids are refused as well, but without a message.
                if (ExtensionIdAccepted(f) && f.id > maxId) maxId = f.id;
            }
    }
    SizeExtensionTables(maxId);

    for (int32_t i = 0; i < Extension_PackageCount(); ++i)
    {
        // The packages are handed out as const; the cast is needed to write each function's owner
        // below.
        ExtensionPackage* p = const_cast<ExtensionPackage*>(Extension_PackageAt(i));
        if (p == nullptr || p->IsMakers()) continue;
        for (ExtensionFile& file : p->files)
        {
            if (!file.IsCallable()) continue;
            char path[EXTERNAL_PATH_SIZE] = {};
            // Opened once per file; the handle and path are then shared by all functions of that
            // file.
            void* library = ExternalFunction_LibraryProvider().open(file.fileName.c_str(), path);
            path[EXTERNAL_PATH_SIZE - 1] = 0;
            for (ExtensionFunction& f : file.functions)
            {
                // Set before the id test, so functions with a refused id get their owner too.
                f.owner = p;
                if (!ExtensionIdAccepted(f)) continue;
                // One flag per possible argument, 1 for a string and 0 for anything else. The
                // extra last entry stays 0.
                int32_t kinds[EXTERNAL_MAX_ARGS + 1] = {};
                for (int32_t k = 0; k < EXTERNAL_MAX_ARGS; ++k)
                    kinds[k] = f.argTypes[k] == EXTENSION_TYPE_STRING ? 1 : 0;
                const size_t slot = static_cast<size_t>(f.id);
                // The table points into the package's own function list, so that list must not be
                // moved or freed while the tables are in use. If two functions share an id, the
                // later one takes the slot.
                g_extensionCalls.functions[slot] = &f;
                g_extensionCalls.natives[slot] = static_cast<uint32_t>(ExternalFunction_DefineWithHandle(
                    library, path, f.externalName.c_str(), f.kind == 12 ? 0 : 1, f.argCount, kinds,
                    f.returnType == EXTENSION_TYPE_STRING));
                // Calls to these slots take the class route, although a native index is stored as
                // well. That index is used only if the slot's kind becomes EXTENSION_CALL_NATIVE.
                g_extensionCalls.kinds[slot] = EXTENSION_CALL_CLASS;
            }
        }
    }
}

int32_t Extension_MaxId()
{
    return g_extensionCalls.maxId;
}

// Answers EXTENSION_CALL_NONE for a slot outside the tables, so callers can pass an unchecked
// slot.
int32_t Extension_CallKind(int32_t slot)
{
    return ExtensionSlotInTables(slot) ? g_extensionCalls.kinds[static_cast<size_t>(slot)]
                                       : EXTENSION_CALL_NONE;
}

const ExtensionFunction* Extension_SlotFunction(int32_t slot)
{
    return ExtensionSlotInTables(slot) ? g_extensionCalls.functions[static_cast<size_t>(slot)] : nullptr;
}

// Grows the tables when needed and keeps what they hold: with slots 0 to 3, setting slot 6 makes 7
// slots, leaves 4 and 5 without a call and moves maxId to 6. The function record is not touched,
// so a new slot has none and a class call on it gives 0.
void Extension_SetCall(int32_t slot, int32_t kind, int32_t nativeIndex)
{
    if (slot < 0 || slot > EXTENSION_MAX_FUNCTION_ID) return;
    if (!ExtensionSlotInTables(slot))
    {
        const size_t n = static_cast<size_t>(slot) + 1;
        g_extensionCalls.kinds.resize(n, EXTENSION_CALL_NONE);
        g_extensionCalls.natives.resize(n, kNoNativeIndex);
        g_extensionCalls.functions.resize(n, nullptr);
        g_extensionCalls.maxId = slot;
    }
    g_extensionCalls.kinds[static_cast<size_t>(slot)] = kind;
    g_extensionCalls.natives[static_cast<size_t>(slot)] = static_cast<uint32_t>(nativeIndex);
}

// Empties the tables only; the external functions defined so far remain, unlike in
// Extension_ClearFunctions.
void Extension_ResetCallTables()
{
    g_extensionCalls = ExtensionCallTables{};
}

// The native indices in the tables refer to the external functions, so both are dropped together.
void Extension_ClearFunctions()
{
    g_extensionCalls = ExtensionCallTables{};
    ExternalFunction_Clear();
}

// False means that the slot has no call and the result was not touched. True means only that the
// call was handed on: a class call refused for too many arguments also returns true.
bool Extension_CallFunction(QFLObject* self, QFLObject* other, int32_t slot, int32_t argc, RValue* args,
                            RValue* result)
{
    // The slot is checked against the tables: a call id from outside them does nothing.
    const int32_t kind = Extension_CallKind(slot);
    if (kind != EXTENSION_CALL_NATIVE && kind != EXTENSION_CALL_CLASS) return false;
    // Copies that hold their own references, released when the call returns.
    std::vector<RValue> copies;
    if (argc > 0 && args != nullptr) copies.assign(args, args + argc);
    RValue* values = copies.empty() ? nullptr : copies.data();
    if (kind == EXTENSION_CALL_NATIVE)
        Extension_CallNativeFunction(self, other, static_cast<int32_t>(g_extensionCalls.natives[slot]), argc,
                                     values, result);
    else
        Extension_CallClassFunction(self, other, slot, argc, values, result);
    return true;
}

// Takes the arguments as separate pointers and lines them up in one array, as
// Extension_CallFunction expects. Its answer is ignored, so a call id without a function leaves
// the result as it was.
RValue* KQCallExtension(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t callId,
                        RValue** args)
{
    std::vector<RValue> values(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i)
        std::memcpy(static_cast<void*>(&values[static_cast<size_t>(i)]), args[i], sizeof(RValue));
    // Call ids start at FUNCTION_ID_EXTENSION, so subtracting it gives the slot.
    Extension_CallFunction(self, other, callId - FUNCTION_ID_EXTENSION, argc,
                           values.empty() ? nullptr : values.data(), result);
    // The bit copies above took no references; the values stay the caller's.
    for (RValue& v : values)
        std::memset(static_cast<void*>(&v), 0, sizeof(RValue));
    return result;
}

bool Extension_CallById(QFLObject* self, QFLObject* other, int32_t slot, int32_t argc, RValue* args,
                        RValue* result)
{
    if (slot < 0 || slot > g_extensionCalls.maxId) return false;
    return Extension_CallFunction(self, other, slot, argc, args, result);
}

void Extension_CallClassFunction(QFLObject*, QFLObject*, int32_t slot, int32_t argc, RValue* args,
                                 RValue* result)
{
    // Both tests are needed: with empty tables maxId is 0, so slot 0 passes the first and only the
    // second stops it. The result is left alone here.
    if (slot < 0 || slot > g_extensionCalls.maxId || !ExtensionSlotInTables(slot))
    {
        g_ConsoleOutput.Output("Attempting to call extension function with invalid index %d with max %d\n",
                               slot, g_extensionCalls.maxId);
        return;
    }
    result->Release();
    // Set before the checks that follow, so a slot without a function or a call with too many
    // arguments gives 0.
    result->SetReal(0);
    const ExtensionFunction* f = g_extensionCalls.functions[static_cast<size_t>(slot)];
    if (f == nullptr || f->owner == nullptr) return;
    if (argc > EXTENSION_MAX_CALL_ARGS)
    {
        g_ConsoleOutput.Output("Extension function %s called with %d arguments: at most %d can be passed\n",
                               f->name.c_str(), argc, EXTENSION_MAX_CALL_ARGS);
        return;
    }
    if (argc < 0) argc = 0;
    // Two arrays side by side, indexed by argument. For the arguments "abc" and 5, texts holds
    // "abc" and null while reals holds 0 and 5, so each position is filled in one array at most.
    const char* texts[EXTENSION_MAX_CALL_ARGS + 1] = {};
    double reals[EXTENSION_MAX_CALL_ARGS + 1] = {};
    for (int32_t i = 0; i < argc; ++i)
    {
        const RValue& v = args[i];
        switch (v.kind)
        {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64:
            case VALUE_BOOL:
            case VALUE_REF:
                reals[i] = RValue_ToReal(&v);
                break;
            // A pointer is not text: it passes none.
            case VALUE_STRING:
                texts[i] = RValue_StringText(&v);
                break;
            // Kinds not listed above reach the method as a null text and 0; the call still goes
            // ahead.
            default:
                break;
        }
    }
    ExtensionCallOutcome outcome;
    Extension_InvokeClassMethod(f->owner->className.c_str(), f->externalName.c_str(), slot, argc, texts,
                                reals, f->argTypes, &outcome);
    // The kind of result follows what the method gave back, not the function's declared return
    // type.
    if (outcome.hasText)
        RValue_SetString(result, outcome.text.c_str());
    else
        result->SetReal(outcome.real);
}

// False as soon as one start function can't be found or its script fails.
bool Extension_Initialize()
{
    return RunExtensionStartOrEndFunctions(false);
}

// Has to run while the tables are still filled: once they are cleared, end functions that are not
// scripts would be skipped and still count as success.
bool Extension_Finalize()
{
    return RunExtensionStartOrEndFunctions(true);
}
