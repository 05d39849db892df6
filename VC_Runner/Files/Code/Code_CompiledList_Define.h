// The definitions made from a game's lists (see Code_CompiledList.h). Included inside the game's
// namespace in its source file, after its header.

// ---- name records --------------------------------------------------------------------------------

namespace glob
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_GLOBAL
// The record starts with its name as text and -1. It is not const, and its address is handed out
// through g_variables.
#define QF_GLOBAL(name) qfl::GlobalName name{{#name, -1}};
#include QF_GAME_NAMES
} // namespace glob
namespace var
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_MEMBER
#define QF_MEMBER(name) qfl::MemberName name{{#name, -1}};
#include QF_GAME_NAMES
} // namespace var
namespace builtin
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_BUILTIN_VARIABLE
#define QF_BUILTIN_VARIABLE(name) qfl::BuiltinVariableName name{{#name, -1}};
#include QF_GAME_NAMES
} // namespace builtin
namespace fn
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_BUILTIN
#undef QF_BUILTIN_NAMED
// Function records start with 0 where variable records start with -1.
#define QF_BUILTIN(name) FunctionNameRecord name{#name, 0};
#define QF_BUILTIN_NAMED(id, text) FunctionNameRecord id{text, 0};
#include QF_GAME_NAMES
} // namespace fn

namespace linked
{
// The variable records, globals first, and how many globals there are.
#include "Code/Code_CompiledList_Clear.h"
#undef QF_GLOBAL
#define QF_GLOBAL(name) +1
// Each listed global adds +1, so two globals give 0 +1 +1 = 2 and a list with none gives 0.
constexpr int32_t kGlobalCount = 0
#include QF_GAME_NAMES
    ;
#include "Code/Code_CompiledList_Clear.h"
#undef QF_GLOBAL
#undef QF_MEMBER
#undef QF_BUILTIN_VARIABLE
// The names list is expanded twice, so the globals come first wherever they stand in it. For
// global a, member b, global c the array is a, c, b, nullptr and kGlobalCount is 2, the position
// of the first record that is not a global. The closing nullptr also keeps the array from being
// empty.
VariableNameRecord* g_variables[] = {
#define QF_GLOBAL(name) &glob::name,
#define QF_MEMBER(name)
#define QF_BUILTIN_VARIABLE(name)
#include QF_GAME_NAMES
#undef QF_GLOBAL
#undef QF_MEMBER
#undef QF_BUILTIN_VARIABLE
#define QF_GLOBAL(name)
#define QF_MEMBER(name) &var::name,
#define QF_BUILTIN_VARIABLE(name) &builtin::name,
#include QF_GAME_NAMES
    nullptr};

#include "Code/Code_CompiledList_Clear.h"
#undef QF_BUILTIN
#undef QF_BUILTIN_NAMED
#define QF_BUILTIN(name) &fn::name,
#define QF_BUILTIN_NAMED(id, text) &fn::id,
// Ends with nullptr because Register passes no length for it.
FunctionNameRecord* g_functions[] = {
#include QF_GAME_NAMES
    nullptr};

// The id records and the compiled function table, in code-index order.
#include "Code/Code_CompiledList_Clear.h"
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE
// The function with code index 3 starts with id 100003.
#define QF_SCRIPT(name) {"qfl_Script_" #name, 100000 + code::QF_SCRIPT_ID(name)},
#define QF_CONSTRUCTOR(name) QF_SCRIPT(name)
// Uses the spelling with _40_, while the entry for the same method in g_entries carries the name
// with @.
#define QF_METHOD(name, position, owner, file)                                                               \
    {QF_METHOD_MANGLED(name, position, owner, file),                                                         \
     100000 + code::QF_METHOD_ID(name, position, owner, file)},
#define QF_EVENT(object, event, number)                                                                      \
    {"qfl_Object_" #object "_" #event "_" #number, 100000 + code::QF_EVENT_ID(object, event, number)},
#define QF_GLOBAL_SCRIPT(name) {"qfl_GlobalScript_" #name, 100000 + code::QF_GLOBAL_SCRIPT_ID(name)},
#define QF_ROOM_CODE(room, event) {"qfl_Room_" #room "_" #event, 100000 + code::QF_ROOM_CODE_ID(room, event)},
// Defined before g_entries, which stores the address of each record.
std::array<FunctionIdRecord, code::kCount> g_ids = {{
#include QF_GAME_FUNCTIONS
}};
#include "Code/Code_CompiledList_Clear.h"
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE
// The argument is expanded first, so one identifier picks the info record, the function and the id
// record. QF_SCRIPT(foo) gives info::qfl_Script_foo.name, EntryOf(qfl_Script_foo) and
// &g_ids[code::qfl_Script_foo].
#define QF_ENTRY(id) {info::id.name, qfl::EntryOf(id), &g_ids[code::id]},
#define QF_SCRIPT(name) QF_ENTRY(QF_SCRIPT_ID(name))
#define QF_CONSTRUCTOR(name) QF_ENTRY(QF_SCRIPT_ID(name))
#define QF_METHOD(name, position, owner, file) QF_ENTRY(QF_METHOD_ID(name, position, owner, file))
#define QF_EVENT(object, event, number) QF_ENTRY(QF_EVENT_ID(object, event, number))
#define QF_GLOBAL_SCRIPT(name) QF_ENTRY(QF_GLOBAL_SCRIPT_ID(name))
#define QF_ROOM_CODE(room, event) QF_ENTRY(QF_ROOM_CODE_ID(room, event))
std::array<CompiledFunctionEntry, code::kCount> g_entries = {{
#include QF_GAME_FUNCTIONS
}};
#undef QF_ENTRY

// The methods, each with the class that owns it.
#include "Code/Code_CompiledList_Clear.h"
#undef QF_METHOD
#define QF_METHOD(name, position, owner, file) +1
constexpr size_t kMethodCount = 0
#include QF_GAME_FUNCTIONS
    ;
// Declared ahead to break a circle: the classes need InstallListedMethods, that needs this table,
// and the table's rows need the addresses of the classes.
extern const std::array<qfl::ListedMethod, kMethodCount> kMethods;

// Every class is given this same function, which passes on the whole table along with the class;
// the rows name their owners.
void InstallListedMethods(qfl::StructClass& cls, QFLObject* staticStruct)
{
    qfl::InstallMethods(kMethods, cls, staticStruct);
}
} // namespace linked

namespace cls
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_CONSTRUCTOR
#define QF_CONSTRUCTOR(name) qfl::StructClass name(#name, QF_SCRIPT_ID(name), linked::InstallListedMethods);
#include QF_GAME_FUNCTIONS
} // namespace cls

namespace linked
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_METHOD
// The owner must be listed as a constructor and the name as a member, or the row does not compile.
// Position and file only help to pick the function.
#define QF_METHOD(name, position, owner, file)                                                               \
    {&cls::owner, &var::name, QF_METHOD_ID(name, position, owner, file)},
const std::array<qfl::ListedMethod, kMethodCount> kMethods = {{
#include QF_GAME_FUNCTIONS
}};
} // namespace linked
#include "Code/Code_CompiledList_Clear.h"

// Hands out pointers to the static tables, so nothing is copied and they stay valid for the run.
// The function table goes with a count, while the variable and function name arrays end in
// nullptr.
bool Register(CompiledGameInfo* info)
{
    info->embeddedData = nullptr;
    info->embeddedLength = 0;
    info->globalCount = linked::kGlobalCount;
    info->instanceNameCount = linked::kGlobalCount;
    info->functionCount = static_cast<int32_t>(code::kCount);
    info->variables = linked::g_variables;
    info->functions = linked::g_functions;
    info->functionTable = linked::g_entries.data();
    info->stackTrace = &g_pStackTrace;
    return false;
}

// Reads the record on each call, so a result kept from before the link may be out of date. The
// index must be below kCount, as it is not checked.
int32_t IdOf(code::Index function)
{
    return linked::g_ids[function].id;
}
