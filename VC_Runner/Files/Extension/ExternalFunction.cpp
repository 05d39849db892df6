#include "Extension/ExternalFunction.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Convert.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_CommandLine.h"
#include "Support/DS_EventMaps.h"

void* PlatformLibrary_Open(const char*, char*)
{
    return nullptr;
}

void* PlatformLibrary_FindSymbol(void*, const char*, int32_t*, int32_t, const int32_t*)
{
    return nullptr;
}

void PlatformLibrary_Close(void*) {}

void PlatformLibrary_CanonicalName(const char*, char*) {}

namespace
{
const ExternalLibraryProvider kPlatformLibraries = {PlatformLibrary_Open, PlatformLibrary_FindSymbol,
                                                    PlatformLibrary_Close, PlatformLibrary_CanonicalName};
const ExternalLibraryProvider* g_externalLibraries = &kPlatformLibraries;

struct ExternalFunctionEntry
{
    std::string library;
    void* handle = nullptr; // null: not callable
    std::string function;
    void* symbol = nullptr;
    int32_t callType = 0;
    int32_t argCount = 0;
    int32_t kinds[EXTERNAL_MAX_ARGS] = {};
    bool returnsString = false;
};

// The table: slots by index (a slot may be empty) and the count of used slots, where the next
// definition goes.
struct ExternalFunctionTable
{
    std::vector<std::unique_ptr<ExternalFunctionEntry>> slots;
    int32_t used = 0;
};
ExternalFunctionTable g_externalTable;

// The marker handle of the platform bridge's own natives, which come from no library.
char g_externalBridgeHandle;

void SetExternalSignature(ExternalFunctionEntry& e, int32_t argc, const int32_t* kinds, bool returnsString)
{
    e.argCount = argc;
    // Only 16 kinds are kept, whatever a repeated definition declares.
    for (int32_t i = 0; i < EXTERNAL_MAX_ARGS; ++i)
        e.kinds[i] = kinds != nullptr && i < argc ? kinds[i] : 0;
    e.returnsString = returnsString;
}

void RunExternalRegisterCallbacks(const ExternalFunctionEntry& e)
{
    if (e.symbol == nullptr || e.function.find("RegisterCallbacks") == std::string::npos) return;
    reinterpret_cast<ExternalRegisterCallbacks>(e.symbol)(AsyncEvent_PostMap, DsMap_CreateFromTriples,
                                                          DsMap_AddReal, DsMap_AddString);
}

// The marshalled arguments of one C call.
struct ExternalCallArguments
{
    double reals[EXTERNAL_MAX_ARGS + 1] = {};
    const char* texts[EXTERNAL_MAX_ARGS + 1] = {};
    const int32_t* kinds = nullptr;

    // A string parameter never receives a null: a value without text passes "".
    const char* Text(int32_t j) const { return texts[j] != nullptr ? texts[j] : ""; }
};

struct ExternalCallResult
{
    double real = 0;
    const char* text = nullptr;
    bool isText = false;

    void Take(double r) { real = r; }
    void Take(const char* t)
    {
        text = t;
        isText = true;
    }
};

// The call with the C signature the kinds choose, for up to 4 arguments: each argument a double
// (kind 0) or a C text, the result R.
template <class R, class... A>
void CallExternalSignature(void* symbol, const ExternalCallArguments& in, int32_t argc,
                           ExternalCallResult& out, A... a)
{
    constexpr int32_t given = static_cast<int32_t>(sizeof...(A));
    if constexpr (given < 4)
    {
        if (given < argc)
        {
            if (in.kinds[given] != 0)
                CallExternalSignature<R>(symbol, in, argc, out, a..., in.Text(given));
            else
                CallExternalSignature<R>(symbol, in, argc, out, a..., in.reals[given]);
            return;
        }
    }
    out.Take(reinterpret_cast<R (*)(A...)>(symbol)(a...));
}

template <size_t I> using ExternalDouble = double;

// 5 to 16 arguments, all reals.
template <class R, size_t... I>
void CallExternalReals(void* symbol, const ExternalCallArguments& in, ExternalCallResult& out,
                       std::index_sequence<I...>)
{
    out.Take(reinterpret_cast<R (*)(ExternalDouble<I>...)>(symbol)(in.reals[I]...));
}

template <class R>
void CallExternalC(void* symbol, const ExternalCallArguments& in, int32_t argc, ExternalCallResult& out)
{
    if (argc <= 4)
    {
        CallExternalSignature<R>(symbol, in, argc, out);
        return;
    }
    switch (argc)
    {
        case 5:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<5>{});
            break;
        case 6:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<6>{});
            break;
        case 7:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<7>{});
            break;
        case 8:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<8>{});
            break;
        case 9:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<9>{});
            break;
        case 10:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<10>{});
            break;
        case 11:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<11>{});
            break;
        case 12:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<12>{});
            break;
        case 13:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<13>{});
            break;
        case 14:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<14>{});
            break;
        case 15:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<15>{});
            break;
        case 16:
            CallExternalReals<R>(symbol, in, out, std::make_index_sequence<16>{});
            break;
        default:
            break;
    }
}
} // namespace

void ExternalFunction_SetLibraryProvider(const ExternalLibraryProvider* provider)
{
    g_externalLibraries = provider != nullptr ? provider : &kPlatformLibraries;
}

const ExternalLibraryProvider& ExternalFunction_LibraryProvider()
{
    return *g_externalLibraries;
}

int32_t ExternalFunction_Define(const char* library, const char* function, int32_t callType, int32_t argc,
                                const int32_t* kinds, bool returnsString)
{
    char path[EXTERNAL_PATH_SIZE] = {};
    void* handle = g_externalLibraries->open(library != nullptr ? library : "", path);
    return ExternalFunction_DefineWithHandle(handle, library, function, callType, argc, kinds, returnsString);
}

int32_t ExternalFunction_DefineWithHandle(void* handle, const char* library, const char* function,
                                          int32_t callType, int32_t argc, const int32_t* kinds,
                                          bool returnsString)
{
    if (handle == nullptr) return -1;
    const std::string libraryName = library != nullptr ? library : "";
    const std::string functionName = function != nullptr ? function : "";
    if (argc < 0) argc = 0;

    ExternalFunctionTable& t = g_externalTable;
    for (int32_t i = 0; i < t.used && i < static_cast<int32_t>(t.slots.size()); ++i)
    {
        ExternalFunctionEntry* e = t.slots[static_cast<size_t>(i)].get();
        if (e == nullptr || e->library != libraryName || e->function != functionName) continue;
        SetExternalSignature(*e, argc, kinds, returnsString);
        RunExternalRegisterCallbacks(*e);
        return i;
    }

    if (static_cast<int32_t>(t.slots.size()) <= t.used) t.slots.resize(static_cast<size_t>(t.used) + 5);
    int32_t type = callType;
    void* symbol = g_externalLibraries->findSymbol(handle, functionName.c_str(), &type, argc, kinds);
    if (type != EXTERNAL_CALL_BUILTIN)
    {
        if (argc > EXTERNAL_MAX_ARGS)
        {
            g_ConsoleOutput.Output(
                "ERROR :: Extension function %s has too many parameters (limit 16) - has %d\n",
                functionName.c_str(), argc);
            return -1;
        }
        bool allReal = true;
        for (int32_t i = 0; kinds != nullptr && i < argc; ++i)
            allReal = allReal && kinds[i] == 0;
        if (argc >= 5 && !allReal)
        {
            g_ConsoleOutput.Output(
                "ERROR :: Extension function %s has more than 4 parameters and they are not all numbers\n",
                functionName.c_str());
            return -1;
        }
    }
    if (symbol == nullptr)
    {
        if (kinds != nullptr)
        {
            std::string list;
            for (int32_t i = 0; i < argc; ++i)
            {
                std::string item = (i > 0 ? ", " : "") + std::to_string(kinds[i]);
                if (list.size() + item.size() >= 512) break;
                list += item;
            }
            g_ConsoleOutput.Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n",
                                   functionName.c_str(), libraryName.c_str(), list.c_str());
        }
        return -1;
    }

    const int32_t index = t.used;
    auto entry = std::make_unique<ExternalFunctionEntry>();
    entry->library = libraryName;
    entry->handle = handle;
    entry->function = functionName;
    entry->symbol = symbol;
    entry->callType = type;
    SetExternalSignature(*entry, argc, kinds, returnsString);
    t.slots[static_cast<size_t>(index)] = std::move(entry);
    ++t.used;
    RunExternalRegisterCallbacks(*t.slots[static_cast<size_t>(index)]);
    return index;
}

void Extension_CallNativeFunction(QFLObject* self, QFLObject* other, int32_t index, int32_t argc,
                                  RValue* args, RValue* result)
{
    result->Release();
    result->SetReal(0);
    const ExternalFunctionTable& t = g_externalTable;
    if (index < 0 || index >= static_cast<int32_t>(t.slots.size())) return;
    const ExternalFunctionEntry* e = t.slots[static_cast<size_t>(index)].get();
    if (e == nullptr || e->handle == nullptr || e->symbol == nullptr) return;
    if (e->callType == EXTERNAL_CALL_BUILTIN)
    {
        reinterpret_cast<ExtensionNativeFunction>(e->symbol)(result, self, other, argc, args);
        return;
    }
    if (e->callType > EXTERNAL_CALL_BUILTIN || e->callType < 0) return;
    // The declared count is at most 16 for a C call, so the arrays below always hold it.
    if (argc != e->argCount || argc > EXTERNAL_MAX_ARGS) return;

    ExternalCallArguments in;
    in.kinds = e->kinds;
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
                in.reals[i] = RValue_ToReal(&v);
                break;
            // A pointer's payload is never passed as text: it is not one.
            case VALUE_STRING:
                in.texts[i] = RValue_StringText(&v);
                break;
            default:
                break;
        }
    }
    if (g_CommandLine.extensionCallsOff) return;

    ExternalCallResult out;
    if (e->returnsString)
        CallExternalC<const char*>(e->symbol, in, argc, out);
    else
        CallExternalC<double>(e->symbol, in, argc, out);
    if (out.isText)
        RValue_SetString(result, out.text != nullptr ? out.text : "");
    else
        result->SetReal(out.real);
}

void ExternalFunction_FreeLibrary(const char* library)
{
    char canonical[EXTERNAL_PATH_SIZE] = {};
    g_externalLibraries->canonicalName(library != nullptr ? library : "", canonical);
    canonical[EXTERNAL_PATH_SIZE - 1] = 0;
    bool closed = false;
    for (std::unique_ptr<ExternalFunctionEntry>& e : g_externalTable.slots)
    {
        if (e == nullptr || e->handle == nullptr || e->library != canonical) continue;
        if (!closed) g_externalLibraries->close(e->handle);
        closed = true;
        e->handle = nullptr;
    }
}

void Extension_SetNativeFunction(int32_t index, ExtensionNativeFunction function)
{
    if (index < 0) return;
    ExternalFunctionTable& t = g_externalTable;
    if (static_cast<int32_t>(t.slots.size()) <= index) t.slots.resize(static_cast<size_t>(index) + 1);
    auto entry = std::make_unique<ExternalFunctionEntry>();
    entry->handle = &g_externalBridgeHandle;
    entry->symbol = reinterpret_cast<void*>(function);
    entry->callType = EXTERNAL_CALL_BUILTIN;
    t.slots[static_cast<size_t>(index)] = function != nullptr ? std::move(entry) : nullptr;
    if (t.used <= index) t.used = index + 1;
}

void ExternalFunction_Clear()
{
    g_externalTable = ExternalFunctionTable{};
}
