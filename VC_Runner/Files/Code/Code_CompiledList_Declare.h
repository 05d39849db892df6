// The declarations made from a game's lists (see Code_CompiledList.h). Included inside the game's
// namespace, with QF_GAME_NAMES and QF_GAME_FUNCTIONS naming the list files.

// The identifier and the two names of each kind of function.
#define QF_SCRIPT_ID(name) qfl_Script_##name
// The joins need each argument to be a plain identifier or number. QF_METHOD_ID(Jump, 120, Player,
// Moves) gives qfl_Script_Jump_40_anon_40_120_40_Player_40_Moves, with _40_ standing where
// QF_METHOD_NAME writes an @, which is not used in an identifier.
#define QF_METHOD_ID(name, position, owner, file)                                                            \
    qfl_Script_##name##_40_anon_40_##position##_40_##owner##_40_##file
// The number is part of the identifier, so one object can have several functions for the same
// event: (Door, Step, 0) and (Door, Step, 1) give qfl_Object_Door_Step_0 and
// qfl_Object_Door_Step_1.
#define QF_EVENT_ID(object, event, number) qfl_Object_##object##_##event##_##number
// The prefix differs from a script's, so a script and a global script may share a name without
// clashing in the game's namespace.
#define QF_GLOBAL_SCRIPT_ID(name) qfl_GlobalScript_##name
#define QF_ROOM_CODE_ID(room, event) qfl_Room_##room##_##event
// Adjacent string literals join into one, so (Jump, 120, Player, Moves) gives
// "qfl_Script_Jump@anon@120@Player@Moves". This is the name that the info records and the function
// table carry.
#define QF_METHOD_NAME(name, position, owner, file)                                                          \
    "qfl_Script_" #name "@anon@" #position "@" #owner "@" #file
// Spells the identifier of QF_METHOD_ID as text. The two macros must change together, or the
// listed text no longer matches the function's identifier.
#define QF_METHOD_MANGLED(name, position, owner, file)                                                       \
    "qfl_Script_" #name "_40_anon_40_" #position "_40_" #owner "_40_" #file

// ---- name records --------------------------------------------------------------------------------

namespace glob
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_GLOBAL
// Only a declaration, so the header can be included by several source files; the single definition
// comes from the matching pass in Code_CompiledList_Define.h. The separate namespaces let a
// global, a member and a function share one name.
#define QF_GLOBAL(name) extern qfl::GlobalName name;
#include QF_GAME_NAMES
} // namespace glob
namespace var
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_MEMBER
#define QF_MEMBER(name) extern qfl::MemberName name;
#include QF_GAME_NAMES
} // namespace var
namespace builtin
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_BUILTIN_VARIABLE
#define QF_BUILTIN_VARIABLE(name) extern qfl::BuiltinVariableName name;
#include QF_GAME_NAMES
} // namespace builtin
namespace fn
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_BUILTIN
#undef QF_BUILTIN_NAMED
#define QF_BUILTIN(name) extern FunctionNameRecord name;
// The identifier and the text are given apart, so they may differ. The text plays no part in the
// declaration and is stored by the definition.
#define QF_BUILTIN_NAMED(id, text) extern FunctionNameRecord id;
#include QF_GAME_NAMES
} // namespace fn

// ---- functions -----------------------------------------------------------------------------------

#include "Code/Code_CompiledList_Clear.h"
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE

// Code indices: entry i of the compiled function table.
namespace code
{
// Each pass supplies its own separators, a comma here and a semicolon in the function
// declarations, so the list lines must carry none.
#define QF_SCRIPT(name) QF_SCRIPT_ID(name),
#define QF_CONSTRUCTOR(name) QF_SCRIPT_ID(name),
#define QF_METHOD(name, position, owner, file) QF_METHOD_ID(name, position, owner, file),
#define QF_EVENT(object, event, number) QF_EVENT_ID(object, event, number),
#define QF_GLOBAL_SCRIPT(name) QF_GLOBAL_SCRIPT_ID(name),
#define QF_ROOM_CODE(room, event) QF_ROOM_CODE_ID(room, event),
// Numbering starts at 0 and follows the list: a script, a method and an event in that order get 0,
// 1 and 2, and kCount is 3. The other tables expand the same list and are indexed by these values,
// so a pass that builds one must give an entry for all six kinds; leaving a kind empty would shift
// every later entry.
enum Index : uint32_t
{
#include QF_GAME_FUNCTIONS
    // Comes after the last listed function, so it equals their number and sizes the tables.
    kCount
};
#include "Code/Code_CompiledList_Clear.h"
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE
} // namespace code

// Scripts, constructors, methods and global scripts share this signature, with the arguments as an
// array of argc pointers. Events and room code take only self and other and return nothing.
#define QF_SCRIPT(name)                                                                                      \
    RValue* QF_SCRIPT_ID(name)(QFLObject * self, QFLObject * other, RValue * result, int32_t argc,           \
                               RValue * *args);
#define QF_CONSTRUCTOR(name) QF_SCRIPT(name)
#define QF_METHOD(name, position, owner, file)                                                               \
    RValue* QF_METHOD_ID(name, position, owner, file)(QFLObject * self, QFLObject * other, RValue * result,  \
                                                      int32_t argc, RValue * *args);
#define QF_EVENT(object, event, number)                                                                      \
    void QF_EVENT_ID(object, event, number)(QFLObject * self, QFLObject * other);
#define QF_GLOBAL_SCRIPT(name)                                                                               \
    RValue* QF_GLOBAL_SCRIPT_ID(name)(QFLObject * self, QFLObject * other, RValue * result, int32_t argc,    \
                                      RValue * *args);
#define QF_ROOM_CODE(room, event) void QF_ROOM_CODE_ID(room, event)(QFLObject * self, QFLObject * other);
#include QF_GAME_FUNCTIONS
#include "Code/Code_CompiledList_Clear.h"
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE

// What each function's frame needs.
namespace info
{
// The record has the same identifier as the function and its index, kept apart by namespace. The
// code:: prefix is needed, since the bare identifier would name the record being defined. Being
// inline, it can be defined in a header that several source files include.
#define QF_SCRIPT(name)                                                                                      \
    inline constexpr qfl::FunctionInfo QF_SCRIPT_ID(name){"qfl_Script_" #name, code::QF_SCRIPT_ID(name)};
// Expands through whatever QF_SCRIPT means at the point of use, so QF_SCRIPT must be defined in
// the same pass.
#define QF_CONSTRUCTOR(name) QF_SCRIPT(name)
#define QF_METHOD(name, position, owner, file)                                                               \
    inline constexpr qfl::FunctionInfo QF_METHOD_ID(name, position, owner, file){                            \
        QF_METHOD_NAME(name, position, owner, file), code::QF_METHOD_ID(name, position, owner, file)};
#define QF_EVENT(object, event, number)                                                                      \
    inline constexpr qfl::FunctionInfo QF_EVENT_ID(object, event, number){                                   \
        "qfl_Object_" #object "_" #event "_" #number, code::QF_EVENT_ID(object, event, number)};
#define QF_GLOBAL_SCRIPT(name)                                                                               \
    inline constexpr qfl::FunctionInfo QF_GLOBAL_SCRIPT_ID(name){"qfl_GlobalScript_" #name,                  \
                                                                 code::QF_GLOBAL_SCRIPT_ID(name)};
#define QF_ROOM_CODE(room, event)                                                                            \
    inline constexpr qfl::FunctionInfo QF_ROOM_CODE_ID(room, event){"qfl_Room_" #room "_" #event,            \
                                                                    code::QF_ROOM_CODE_ID(room, event)};
#include QF_GAME_FUNCTIONS
#include "Code/Code_CompiledList_Clear.h"
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE
} // namespace info

// The struct class of each constructor.
namespace cls
{
#include "Code/Code_CompiledList_Clear.h"
#undef QF_CONSTRUCTOR
// The other kinds still expand to nothing here. The class takes the constructor's bare name, which
// is what a method's owner argument must match when the method table takes &cls::owner.
#define QF_CONSTRUCTOR(name) extern qfl::StructClass name;
#include QF_GAME_FUNCTIONS
} // namespace cls

// What the data file lists of the functions, in code-index order.
#include "Code/Code_CompiledList_Clear.h"
#undef QF_SCRIPT
#undef QF_CONSTRUCTOR
#undef QF_METHOD
#undef QF_EVENT
#undef QF_GLOBAL_SCRIPT
#undef QF_ROOM_CODE
// Each row holds the kind, the name and the identifier's spelling. The last two are the same text
// for every kind except methods.
#define QF_SCRIPT(name) {qfl::FunctionKind::Script, "qfl_Script_" #name, "qfl_Script_" #name},
#define QF_CONSTRUCTOR(name) {qfl::FunctionKind::Constructor, "qfl_Script_" #name, "qfl_Script_" #name},
#define QF_METHOD(name, position, owner, file)                                                               \
    {qfl::FunctionKind::Method, QF_METHOD_NAME(name, position, owner, file),                                 \
     QF_METHOD_MANGLED(name, position, owner, file)},
#define QF_EVENT(object, event, number)                                                                      \
    {qfl::FunctionKind::Event, "qfl_Object_" #object "_" #event "_" #number,                                 \
     "qfl_Object_" #object "_" #event "_" #number},
#define QF_GLOBAL_SCRIPT(name)                                                                               \
    {qfl::FunctionKind::GlobalScript, "qfl_GlobalScript_" #name, "qfl_GlobalScript_" #name},
#define QF_ROOM_CODE(room, event)                                                                            \
    {qfl::FunctionKind::RoomCode, "qfl_Room_" #room "_" #event, "qfl_Room_" #room "_" #event},
// The outer braces are for std::array and the inner ones for the array it holds, which rows in
// braces of their own need. A list with more rows than kCount would not compile, but one with
// fewer would leave empty rows at the end.
inline constexpr std::array<qfl::ListedFunction, code::kCount> kFunctionList = {{
#include QF_GAME_FUNCTIONS
}};
#include "Code/Code_CompiledList_Clear.h"

// The game's registration function: fills the link record and returns false.
bool Register(CompiledGameInfo* info);
// The id of a function as compiled code reads it (its id record: 100000 + its code index until the
// link gives it its script's id).
int32_t IdOf(code::Index function);
