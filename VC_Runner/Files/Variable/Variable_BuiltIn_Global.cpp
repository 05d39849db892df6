// The global built-in variables: the arguments of the current call, constants, the room and its
// views, score, lives and health, input, clocks and dates, the current event, the error state,
// directories and engine handles. Their registration order fixes their slot ids. The getters ignore
// self; the array index matters only for the arguments, instance_id and the views.
#include <cmath>
#include <cstring>
#include <string>

#include "App/OS_Paths.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Debug/Debug_Overlay.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/VM_Exec.h"
#include "Function/Function_Date.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Runner/Runner_Load.h"
#include "Sound/Audio_Interface.h"
#include "Support/Support_Directory.h"
#include "Support/Support_FileName.h"
#include "Support/Support_FrameRate.h"
#include "Support/Support_Timing.h"
#include "Support/Support_UTF8.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Folders.h"

namespace
{
namespace globalvar
{
// Reference types handed to RValue::MakeRef together with an index. The surface type is also the
// one SetViewSurfaceId passes on when it converts a written value.
constexpr int32_t kRefObject = 0x1000000;
constexpr int32_t kRefRoom = 0x1000003;
constexpr int32_t kRefSurface = 0x8000004;
// Raised by the indexed read and by both kinds of argument write. Reading a single named argument
// that was not given yields undefined instead, without this message.
constexpr const char* kArgumentMissing = "illegal access of argument, argument is not provided to script";
constexpr const char* kDefaultDisplayName = "Made with Quillfire";

// The helpers from here to Directory all return true, so a getter can end with a call to one of
// them and pass its result on as success.
bool Real(RValue* out, double v)
{
    *out = RValue::MakeReal(v);
    return true;
}
bool Ref(RValue* out, int32_t type, int32_t index)
{
    *out = RValue::MakeRef(type, index);
    return true;
}
bool Text(RValue* out, const char* text)
{
    // Whatever out held is cleared before the string goes in. A null text becomes an empty string,
    // so getters can pass a pointer on without testing it.
    out->Clear();
    RValue_SetString(out, text != nullptr ? text : "");
    return true;
}
bool Undefined(RValue* out)
{
    out->Clear();
    return true;
}
// A directory text with a trailing "/" (kept as it is when it ends in "/" or "\").
bool Directory(RValue* out, const char* path)
{
    // "save" becomes "save/" and "save\" stays as it is; a null or empty path gives "/".
    std::string text = path != nullptr ? path : "";
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += '/';
    return Text(out, text.c_str());
}

double Number(const RValue* value)
{
    return RValue_ToReal(value);
}
// Rounded to the nearest integer, ties to even.
int32_t Rounded(const RValue* value)
{
    // nearbyint follows the current rounding mode, which is ties to even unless something changes
    // it: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(Number(value)));
}
bool Flag(const RValue* value)
{
    // The value is rounded before the test, so 0.5 becomes 0 and counts as false, 0.6 becomes 1
    // and counts as true, and negative values are false.
    return Rounded(value) > 0;
}

// ---- Arguments and constants ----------------------------------------------------------------------

bool GetArgumentRelative(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_ArgumentRelative ? 1 : 0);
}

bool ArgumentProvided(int32_t n)
{
    // With three arguments given, 0 to 2 pass and 3 fails. The argument accessors below test this
    // before they touch g_pVMArguments, which may be null.
    return n >= 0 && n < g_VMArgumentCount && g_pVMArguments != nullptr;
}

bool GetArgument(QFLObject*, int32_t index, RValue* out)
{
    // The plain name without an index is refused here, while SetArgument takes a missing index as
    // argument 0.
    if (index == ARRAY_INDEX_NONE || !ArgumentProvided(index))
    {
        KQError("%s", kArgumentMissing);
        return false;
    }
    *out = g_pVMArguments[index];
    return true;
}
bool SetArgument(QFLObject*, int32_t index, const RValue* value)
{
    // An index outside 0..15, or none, selects argument 0, so a write to index 20 changes argument
    // 0. An index inside the range is kept, and a write to 5 with three arguments given fails in
    // the check below.
    const int32_t n = index >= 0 && index <= 15 ? index : 0;
    // The argument block holds only the arguments given: a write past them would land outside it.
    if (!ArgumentProvided(n))
    {
        KQError("%s", kArgumentMissing);
        return false;
    }
    g_pVMArguments[n] = *value;
    return true;
}

// One pair of functions is made for each of argument0 to argument15, because the table stores
// plain function pointers that cannot carry the argument number themselves.
template <int32_t N> bool GetArgumentN(QFLObject* self, int32_t index, RValue* out)
{
    if (!ArgumentProvided(N)) return Undefined(out);
    if (index == ARRAY_INDEX_NONE)
    {
        *out = g_pVMArguments[N];
        return true;
    }
    // With an index the argument is treated as an array and one element is read, so argument0[2]
    // reads element 2 of the first argument.
    return Array_GetElement(out, &g_pVMArguments[N], self, index, false, false);
}
template <int32_t N> bool SetArgumentN(QFLObject* self, int32_t index, const RValue* value)
{
    if (!ArgumentProvided(N))
    {
        KQError("%s", kArgumentMissing);
        return false;
    }
    // Unlike the read, ARRAY_INDEX_NONE is not split off here: the index goes on as it came, and
    // Array_SetOrAssign deals with both the element and the whole value.
    Array_SetOrAssign(&g_pVMArguments[N], value, self, index);
    return true;
}

bool GetArgumentCount(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_VMArgumentCount);
}
bool GetDebugMode(QFLObject*, int32_t, RValue* out)
{
    // Only the lowest bit counts, and it is inverted: 0 or 2 reads as 1, and 1 or 3 reads as 0.
    return Real(out, (g_GameHeader.noDebug & 1) == 0 ? 1 : 0);
}
bool GetPointerInvalid(QFLObject*, int32_t, RValue* out)
{
    *out = RValue::MakePtr(reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    return true;
}
bool GetPointerNull(QFLObject*, int32_t, RValue* out)
{
    *out = RValue::MakePtr(nullptr);
    return true;
}
bool GetUndefined(QFLObject*, int32_t, RValue* out)
{
    return Undefined(out);
}
// The value is given as its 64 bits so that the exact double is fixed at compile time. Copying the
// bytes reinterprets them without breaking the aliasing rules, which a pointer cast would do. In
// IEEE 754 both patterns in the table have all exponent bits set; the extra fraction bit makes the
// first one a NaN and not an infinity.
template <uint64_t Bits> bool GetBitPattern(QFLObject*, int32_t, RValue* out)
{
    double d = 0;
    const uint64_t bits = Bits;
    std::memcpy(&d, &bits, sizeof d);
    return Real(out, d);
}

// ---- Room and game --------------------------------------------------------------------------------

bool GetRoom(QFLObject*, int32_t, RValue* out)
{
    return Ref(out, kRefRoom, Run_RoomIndex);
}
bool SetRoom(QFLObject*, int32_t, const RValue* value)
{
    // The write does not touch Run_RoomIndex, which GetRoom reads; it only passes the index to
    // Command_RoomGoto.
    Command_RoomGoto(KQGetInt32(value, 0));
    return true;
}
bool GetRoomFirst(QFLObject*, int32_t, RValue* out)
{
    return Ref(out, kRefRoom, Room_First());
}
bool GetRoomLast(QFLObject*, int32_t, RValue* out)
{
    return Ref(out, kRefRoom, Room_Last());
}
bool GetTransitionKind(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunTransitionKind);
}
bool SetTransitionKind(QFLObject*, int32_t, const RValue* value)
{
    g_RunTransitionKind = Rounded(value);
    g_ConsoleOutput.Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
        "SV_TransitionKind() .\n");
    // Whatever was written, a later read gives 0, and the write still reports success.
    g_RunTransitionKind = 0;
    return true;
}
// Stands behind both transition_steps and event_action, which therefore read as 0 at all times.
bool GetZero(QFLObject*, int32_t, RValue* out)
{
    return Real(out, 0);
}
// Accepts the write and drops the value. A null setter would instead make the entry read-only, and
// Variable_BuiltIn_Set would give false.
bool SetIgnored(QFLObject*, int32_t, const RValue*)
{
    return true;
}
bool GetScore(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunState.score);
}
bool SetScore(QFLObject*, int32_t, const RValue* value)
{
    g_RunState.score = Rounded(value);
    return true;
}
bool GetLives(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunState.lives);
}
bool SetLives(QFLObject*, int32_t, const RValue* value)
{
    const int32_t old = g_RunState.lives;
    g_RunState.lives = Rounded(value);
    // The event runs only on the step from above 0 to 0 or below: 3 to 0 runs it, 0 to -1 does
    // not. The new count is stored first, so the event's code sees it, and a further write of 0
    // from there does not run the event again.
    if (old > 0 && g_RunState.lives <= 0) PerformEventOnAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_LIVES);
    return true;
}
bool GetHealth(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunState.health);
}
bool SetHealth(QFLObject*, int32_t, const RValue* value)
{
    const double old = g_RunState.health;
    // Health keeps its fraction, unlike lives: 0.4 is still above 0 and runs no event, while 0.4
    // written to lives is rounded to 0 and does.
    g_RunState.health = Number(value);
    if (old > 0 && g_RunState.health <= 0) PerformEventOnAll(EVENT_OTHER, EVENT_OTHER_NO_MORE_HEALTH);
    return true;
}
bool GetGameId(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_GameHeader.gameId);
}
bool GetGameDisplayName(QFLObject*, int32_t, RValue* out)
{
    // A null name and an empty one both fall back to the default text.
    const char* name = g_GameHeader.displayName;
    return Text(out, name != nullptr && name[0] != '\0' ? name : kDefaultDisplayName);
}
bool GetGameProjectName(QFLObject*, int32_t, RValue* out)
{
    return Text(out, g_GameHeader.projectName);
}
bool GetGameSaveId(QFLObject*, int32_t, RValue* out)
{
    return Directory(out, OS_GetSavePath());
}
bool GetWorkingDirectory(QFLObject*, int32_t, RValue* out)
{
    return Directory(out, Variable_WorkingDirectory());
}
bool GetTempDirectory(QFLObject*, int32_t, RValue* out)
{
    const char* path = Support_GetTempDirectory();
    // An empty path counts as no directory and reads as undefined. The cache directory below
    // differs: only a null path is undefined there, and an empty one reads as an empty string.
    return path != nullptr && path[0] != '\0' ? Text(out, path) : Undefined(out);
}
bool GetCacheDirectory(QFLObject*, int32_t, RValue* out)
{
    const char* path = Support_GetCacheDirectory();
    return path != nullptr ? Text(out, path) : Undefined(out);
}
bool GetProgramDirectory(QFLObject*, int32_t, RValue* out)
{
    char* folder = Support_GetDirectory(host::Folders_ExecutablePath().c_str(), 1);
    // Directory copies the text into out, so the folder buffer can be freed right after. It is
    // owned here and has to be released with MEM_FREE.
    Directory(out, folder);
    MEM_FREE(folder);
    return true;
}

bool GetInstanceCount(QFLObject*, int32_t, RValue* out)
{
    return Real(out, Run_Room != nullptr ? Run_Room->m_activeInstances.count : -1);
}
bool GetInstanceId(QFLObject*, int32_t index, RValue* out)
{
    // ARRAY_INDEX_NONE is negative as an int32_t, so a read without an index ends here too and
    // gives -4.
    if (Run_Room == nullptr || index < 0 || index >= Run_Room->m_activeInstances.count)
        return Real(out, VARIABLE_TARGET_NOONE);
    // The active instances form a linked list, so index n takes n steps from the first one. A
    // script that reads every index in turn does quadratic work. The null test ends the walk if
    // the list is shorter than its count.
    Instance* i = Run_Room->m_activeInstances.first;
    for (int32_t n = 0; n < index && i != nullptr; ++n)
        i = i->nextActive;
    return Real(out, i != nullptr ? i->m_id : VARIABLE_TARGET_NOONE);
}

// The field is a template argument, so each room variable gets its own plain function for the
// table. Without a room these read as -1, and the matching setters change nothing but still report
// success.
template <int32_t CRoom::*Field> bool GetRoomInt(QFLObject*, int32_t, RValue* out)
{
    return Real(out, Run_Room != nullptr ? Run_Room->*Field : -1);
}
template <int32_t CRoom::*Field> bool SetRoomInt(QFLObject*, int32_t, const RValue* value)
{
    if (Run_Room != nullptr) Run_Room->*Field = Rounded(value);
    return true;
}
template <bool CRoom::*Field> bool GetRoomFlag(QFLObject*, int32_t, RValue* out)
{
    // Three results are possible: -1 without a room, else 1 or 0. A script that takes any nonzero
    // value as true has to allow for the -1.
    return Real(out, Run_Room == nullptr ? -1 : (Run_Room->*Field ? 1 : 0));
}
template <bool CRoom::*Field> bool SetRoomFlag(QFLObject*, int32_t, const RValue* value)
{
    if (Run_Room != nullptr) Run_Room->*Field = Flag(value);
    return true;
}
bool GetRoomCaption(QFLObject*, int32_t, RValue* out)
{
    return Text(out, Run_Room != nullptr ? Run_Room->m_caption.c_str() : "");
}
bool SetRoomCaption(QFLObject*, int32_t, const RValue* value)
{
    if (Run_Room == nullptr) return true;
    // Only a string is taken as it is. A number is not converted to text; it empties the caption.
    Run_Room->m_caption = value->Kind() == VALUE_STRING ? RValue_StringText(value) : "";
    return true;
}
bool GetRoomSpeed(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_FrameRate.Get());
}
bool SetRoomSpeed(QFLObject*, int32_t, const RValue* value)
{
    // The test uses the rounded value but Init gets the unrounded one: 0.5 rounds to 0 and is
    // refused, while 59.94 passes and keeps its fraction.
    if (Rounded(value) <= 0)
    {
        KQError("Trying to set the room speed to a value <= 0.");
        return false;
    }
    g_FrameRate.Init(Number(value));
    return true;
}

// ---- Views ----------------------------------------------------------------------------------------

// The view an array index picks: outside 0..7, or none, view 0.
CRoomView* PickedView(int32_t index)
{
    // Null means only that there is no room, since a bad index falls back to view 0: index 8 and a
    // missing index both give the first view. Callers have to test for null before using a field.
    if (Run_Room == nullptr) return nullptr;
    return &Run_Room->m_views[index >= 0 && index < ROOM_VIEW_COUNT ? index : 0];
}

bool GetViewCurrent(QFLObject*, int32_t, RValue* out)
{
    // The number comes from the run state, not from a view, so the index is ignored; the room only
    // decides whether it is shown or -1.
    return Real(out, Run_Room != nullptr ? g_RunState.viewCurrent : -1);
}
bool GetViewVisible(QFLObject*, int32_t index, RValue* out)
{
    const CRoomView* view = PickedView(index);
    return Real(out, view == nullptr ? -1 : (view->visible ? 1 : 0));
}
bool SetViewVisible(QFLObject*, int32_t index, const RValue* value)
{
    if (CRoomView* view = PickedView(index)) view->visible = Flag(value);
    return true;
}
// A view rectangle, port or angle: the write marks the views changed, with or without a room.
template <float CRoomView::*Field> bool GetViewFloat(QFLObject*, int32_t index, RValue* out)
{
    const CRoomView* view = PickedView(index);
    return Real(out, view != nullptr ? view->*Field : -1);
}
template <float CRoomView::*Field> bool SetViewFloat(QFLObject*, int32_t index, const RValue* value)
{
    // The field is a float, so a written 0.1 reads back as about 0.1000000015.
    if (CRoomView* view = PickedView(index)) view->*Field = static_cast<float>(Number(value));
    GR_View_SetChanged();
    return true;
}
template <int32_t CRoomView::*Field> bool GetViewInt(QFLObject*, int32_t index, RValue* out)
{
    const CRoomView* view = PickedView(index);
    return Real(out, view != nullptr ? view->*Field : -1);
}
template <int32_t CRoomView::*Field> bool SetViewPort(QFLObject*, int32_t index, const RValue* value)
{
    if (CRoomView* view = PickedView(index)) view->*Field = Rounded(value);
    GR_View_SetChanged();
    return true;
}
// Differs from SetViewPort only in not marking the views changed. The borders, speeds, followed
// object and camera id use it; a field whose change has to reach GR_View_SetChanged needs the
// other one.
template <int32_t CRoomView::*Field> bool SetViewInt(QFLObject*, int32_t index, const RValue* value)
{
    if (CRoomView* view = PickedView(index)) view->*Field = Rounded(value);
    return true;
}
bool GetViewSurfaceId(QFLObject*, int32_t index, RValue* out)
{
    const CRoomView* view = PickedView(index);
    return Ref(out, kRefSurface, view != nullptr ? view->surfaceId : -1);
}
bool SetViewSurfaceId(QFLObject*, int32_t index, const RValue* value)
{
    // The value is converted before the view is looked up, so the conversion runs even when there
    // is no room to store the result in.
    const int32_t id = KQGetRefValidated(value, 0, kRefSurface, nullptr, false, false);
    if (CRoomView* view = PickedView(index)) view->surfaceId = id;
    return true;
}
bool GetViewCamera(QFLObject*, int32_t index, RValue* out)
{
    const CRoomView* view = PickedView(index);
    // Without a room this gives 0, where the other view fields read as -1.
    return Real(out, view != nullptr ? view->cameraID : 0);
}

// ---- Input ----------------------------------------------------------------------------------------

bool GetMouseX(QFLObject*, int32_t, RValue* out)
{
    // The mouse variables here pass a fixed 0 to the input calls and ignore the array index, so
    // they cannot be used to read another device.
    return Real(out, Window_GetDeviceMouseRoomX(0));
}
bool GetMouseY(QFLObject*, int32_t, RValue* out)
{
    return Real(out, Window_GetDeviceMouseRoomY(0));
}
bool GetMouseButton(QFLObject*, int32_t, RValue* out)
{
    return Real(out, IO_GetButton(0));
}
bool SetMouseButton(QFLObject*, int32_t, const RValue* value)
{
    IO_SetButton(Rounded(value), 0);
    return true;
}
bool GetMouseLastButton(QFLObject*, int32_t, RValue* out)
{
    return Real(out, IO_GetLastButton(0));
}
bool SetMouseLastButton(QFLObject*, int32_t, const RValue* value)
{
    IO_SetLastButton(Rounded(value), 0);
    return true;
}
bool GetKeyboardKey(QFLObject*, int32_t, RValue* out)
{
    return Real(out, IO_GetKey());
}
bool SetKeyboardKey(QFLObject*, int32_t, const RValue* value)
{
    IO_SetKey(Rounded(value));
    return true;
}
bool GetKeyboardLastKey(QFLObject*, int32_t, RValue* out)
{
    return Real(out, IO_GetLastKey());
}
bool SetKeyboardLastKey(QFLObject*, int32_t, const RValue* value)
{
    IO_SetLastKey(Rounded(value));
    return true;
}
bool GetKeyboardLastChar(QFLObject*, int32_t, RValue* out)
{
    // The encoder moves end past the bytes it wrote, and the terminator goes there; a UTF-8
    // character takes at most four bytes, so eight are enough. A last character of 0 reads as an
    // empty string.
    char text[8] = {};
    char* end = text;
    UTF8_EncodeChar(&end, static_cast<uint32_t>(IO_GetLastChar()));
    *end = '\0';
    return Text(out, text);
}
bool SetKeyboardLastChar(QFLObject*, int32_t, const RValue* value)
{
    const char* text = value->Kind() == VALUE_STRING ? RValue_StringTextOrNull(value) : nullptr;
    // A value that is not a string leaves the last character as it was and still succeeds. An
    // empty string stores 0, its terminator.
    if (text != nullptr) IO_SetLastChar(static_cast<signed char>(text[0]));
    return true;
}
bool GetKeyboardString(QFLObject*, int32_t, RValue* out)
{
    return Text(out, IO_GetKeyboardString());
}
bool SetKeyboardString(QFLObject*, int32_t, const RValue* value)
{
    IO_SetKeyboardString(value->Kind() == VALUE_STRING ? RValue_StringTextOrNull(value) : nullptr);
    // The text is read back from the input module, not taken from the value, so the platform
    // receives what is stored after the call above. The order matters: sent earlier, it would be
    // the old string.
    IO_SendKeyboardStringToPlatform(IO_GetKeyboardString());
    return true;
}

// ---- Score, lives and health display --------------------------------------------------------------

bool GetCursorSprite(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunState.cursorSprite);
}
bool SetCursorSprite(QFLObject*, int32_t, const RValue* value)
{
    g_RunState.cursorSprite = Rounded(value);
    return true;
}
template <bool RunState::*Field> bool GetShown(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunState.*Field ? 1 : 0);
}
// The flag to change is the template argument. The value passes through Flag, so 0.5 hides the
// display and 1 shows it.
template <bool RunState::*Field> bool SetShown(QFLObject*, int32_t, const RValue* value)
{
    g_RunState.*Field = Flag(value);
    return true;
}
bool SetShowScore(QFLObject* self, int32_t index, const RValue* value)
{
    // The score has its own setter because of this mark, which is set on every write, also on one
    // that turns the display off.
    g_RunState.scoreCaptionMark = true;
    return SetShown<&RunState::showScore>(self, index, value);
}
template <RValue RunState::*Field> bool GetCaption(QFLObject*, int32_t, RValue* out)
{
    return Text(out, Run_CaptionText(&(g_RunState.*Field)));
}
template <RValue RunState::*Field> bool SetCaption(QFLObject*, int32_t, const RValue* value)
{
    // Captions are stored as RValues, so both directions go through the run module's helpers, and
    // a read always yields a string made from the stored value.
    Run_SetCaption(&(g_RunState.*Field), value);
    return true;
}

// ---- Clocks, dates, events, errors and handles ----------------------------------------------------

bool GetFps(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_Fps);
}
bool GetFpsReal(QFLObject*, int32_t, RValue* out)
{
    return Real(out, static_cast<double>(DebugOverlay_GetFpsReal()));
}
bool GetCurrentTime(QFLObject*, int32_t, RValue* out)
{
    // The division comes before the conversion to double, so with an integer clock the remainder
    // is dropped: 1234567 reads as 1234.
    return Real(out, static_cast<double>(Timing_GetTime() / 1000));
}
// Offset turns the std::tm conventions into calendar numbers: tm_year counts from 1900, so 125
// reads as 2025, and tm_mon starts at 0, so January reads as 1. The weekday stays as it is, with
// Sunday as 0. Each variable fetches the time again, so an hour and a minute read one after the
// other can fall on different sides of a full hour.
template <int std::tm::*Field, int Offset> bool GetDateField(QFLObject*, int32_t, RValue* out)
{
    const std::tm now = Date_GetCurrentTm();
    return Real(out, now.*Field + Offset);
}
// The type, number and object getters read the same g_RunningEvent record, so together they
// describe one event.
bool GetEventType(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunningEvent.type);
}
bool GetEventNumber(QFLObject*, int32_t, RValue* out)
{
    return Real(out, g_RunningEvent.number);
}
bool GetEventObject(QFLObject*, int32_t, RValue* out)
{
    return Ref(out, kRefObject, g_RunningEvent.object);
}
bool GetErrorOccurred(QFLObject*, int32_t, RValue* out)
{
    return Real(out, Error_GetOccurred() ? 1 : 0);
}
bool SetErrorOccurred(QFLObject*, int32_t, const RValue* value)
{
    // The threshold differs from Flag: 0.5 is true here, while Flag rounds it to 0 and takes it as
    // false.
    Error_SetOccurred(Number(value) >= 0.5);
    return true;
}
bool GetErrorLast(QFLObject*, int32_t, RValue* out)
{
    // A read gives text, whereas the setter hands over the value itself, so a number written here
    // comes back as a string.
    return Text(out, Error_GetLastText());
}
bool SetErrorLast(QFLObject*, int32_t, const RValue* value)
{
    Error_SetLastValue(value);
    return true;
}
bool GetApplicationSurface(QFLObject*, int32_t, RValue* out)
{
    return Ref(out, kRefSurface, g_ApplicationSurface.id);
}
// Gives an int64, while the other numeric getters here give reals. The setter converts with
// KQGetInt32 and does not use Rounded.
bool GetFontTexturePageSize(QFLObject*, int32_t, RValue* out)
{
    *out = RValue::MakeInt64(g_FontTexturePageSize);
    return true;
}
bool SetFontTexturePageSize(QFLObject*, int32_t, const RValue* value)
{
    g_FontTexturePageSize = KQGetInt32(value, 0);
    return true;
}
bool GetAudioBusMain(QFLObject*, int32_t, RValue* out)
{
    QFLObject* bus = Audio_BusGetMain();
    if (bus == nullptr) return Undefined(out);
    // The fields are set one by one without clearing out first. This relies on out holding nothing
    // that needs releasing, which Variable_BuiltIn_Get ensures by clearing it before it calls a
    // getter.
    out->pObj = bus;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
    return true;
}

// One row of the table below, registered from top to bottom. With N instance variables,
// argument_relative gets slot N, argument N + 1, argument0 N + 2 and argument15 N + 17. A row
// inserted in the middle shifts the slot id of each row after it, which matters to code that holds
// such ids.
struct GlobalVariableRow
{
    const char* name;
    BuiltinVariableGetter getter;
    // Null makes the variable read-only, since Variable_BuiltIn_Add derives the settable flag from
    // it.
    BuiltinVariableSetter setter;
};

// clang-format off
#define QF_ARGUMENT(n) {"argument" #n, &GetArgumentN<n>, &SetArgumentN<n>}
// clang-format on

const GlobalVariableRow kGlobalVariables[] = {
    {"argument_relative", &GetArgumentRelative, nullptr},
    {"argument", &GetArgument, &SetArgument},
    QF_ARGUMENT(0),
    QF_ARGUMENT(1),
    QF_ARGUMENT(2),
    QF_ARGUMENT(3),
    QF_ARGUMENT(4),
    QF_ARGUMENT(5),
    QF_ARGUMENT(6),
    QF_ARGUMENT(7),
    QF_ARGUMENT(8),
    QF_ARGUMENT(9),
    QF_ARGUMENT(10),
    QF_ARGUMENT(11),
    QF_ARGUMENT(12),
    QF_ARGUMENT(13),
    QF_ARGUMENT(14),
    QF_ARGUMENT(15),
    {"argument_count", &GetArgumentCount, nullptr},
    {"debug_mode", &GetDebugMode, nullptr},
    {"pointer_invalid", &GetPointerInvalid, nullptr},
    {"pointer_null", &GetPointerNull, nullptr},
    {"undefined", &GetUndefined, nullptr},
    {"NaN", &GetBitPattern<0x7FF8000000000000ull>, nullptr},
    {"infinity", &GetBitPattern<0x7FF0000000000000ull>, nullptr},
    {"room", &GetRoom, &SetRoom},
    {"room_first", &GetRoomFirst, nullptr},
    {"room_last", &GetRoomLast, nullptr},
    {"transition_kind", &GetTransitionKind, &SetTransitionKind},
    {"transition_steps", &GetZero, &SetIgnored},
    {"score", &GetScore, &SetScore},
    {"lives", &GetLives, &SetLives},
    {"health", &GetHealth, &SetHealth},
    {"game_id", &GetGameId, nullptr},
    {"game_display_name", &GetGameDisplayName, nullptr},
    {"game_project_name", &GetGameProjectName, nullptr},
    {"game_save_id", &GetGameSaveId, nullptr},
    {"working_directory", &GetWorkingDirectory, nullptr},
    {"temp_directory", &GetTempDirectory, nullptr},
    {"cache_directory", &GetCacheDirectory, nullptr},
    {"program_directory", &GetProgramDirectory, nullptr},
    {"instance_count", &GetInstanceCount, nullptr},
    {"instance_id", &GetInstanceId, nullptr},
    {"room_width", &GetRoomInt<&CRoom::m_width>, &SetRoomInt<&CRoom::m_width>},
    {"room_height", &GetRoomInt<&CRoom::m_height>, &SetRoomInt<&CRoom::m_height>},
    {"room_caption", &GetRoomCaption, &SetRoomCaption},
    {"room_speed", &GetRoomSpeed, &SetRoomSpeed},
    {"room_persistent", &GetRoomFlag<&CRoom::m_persistent>, &SetRoomFlag<&CRoom::m_persistent>},
    {"view_enabled", &GetRoomFlag<&CRoom::m_enableViews>, &SetRoomFlag<&CRoom::m_enableViews>},
    {"view_current", &GetViewCurrent, nullptr},
    {"view_visible", &GetViewVisible, &SetViewVisible},
    {"view_xview", &GetViewFloat<&CRoomView::xview>, &SetViewFloat<&CRoomView::xview>},
    {"view_yview", &GetViewFloat<&CRoomView::yview>, &SetViewFloat<&CRoomView::yview>},
    {"view_wview", &GetViewFloat<&CRoomView::wview>, &SetViewFloat<&CRoomView::wview>},
    {"view_hview", &GetViewFloat<&CRoomView::hview>, &SetViewFloat<&CRoomView::hview>},
    {"view_xport", &GetViewInt<&CRoomView::xport>, &SetViewPort<&CRoomView::xport>},
    {"view_yport", &GetViewInt<&CRoomView::yport>, &SetViewPort<&CRoomView::yport>},
    {"view_wport", &GetViewInt<&CRoomView::wport>, &SetViewPort<&CRoomView::wport>},
    {"view_hport", &GetViewInt<&CRoomView::hport>, &SetViewPort<&CRoomView::hport>},
    {"view_angle", &GetViewFloat<&CRoomView::angle>, &SetViewFloat<&CRoomView::angle>},
    {"view_hborder", &GetViewInt<&CRoomView::hborder>, &SetViewInt<&CRoomView::hborder>},
    {"view_vborder", &GetViewInt<&CRoomView::vborder>, &SetViewInt<&CRoomView::vborder>},
    {"view_hspeed", &GetViewInt<&CRoomView::hspeed>, &SetViewInt<&CRoomView::hspeed>},
    {"view_vspeed", &GetViewInt<&CRoomView::vspeed>, &SetViewInt<&CRoomView::vspeed>},
    {"view_object", &GetViewInt<&CRoomView::object>, &SetViewInt<&CRoomView::object>},
    {"view_surface_id", &GetViewSurfaceId, &SetViewSurfaceId},
    {"view_camera", &GetViewCamera, &SetViewInt<&CRoomView::cameraID>},
    {"mouse_x", &GetMouseX, nullptr},
    {"mouse_y", &GetMouseY, nullptr},
    {"mouse_button", &GetMouseButton, &SetMouseButton},
    {"mouse_lastbutton", &GetMouseLastButton, &SetMouseLastButton},
    {"keyboard_key", &GetKeyboardKey, &SetKeyboardKey},
    {"keyboard_lastkey", &GetKeyboardLastKey, &SetKeyboardLastKey},
    {"keyboard_lastchar", &GetKeyboardLastChar, &SetKeyboardLastChar},
    {"keyboard_string", &GetKeyboardString, &SetKeyboardString},
    {"cursor_sprite", &GetCursorSprite, &SetCursorSprite},
    {"show_score", &GetShown<&RunState::showScore>, &SetShowScore},
    {"show_lives", &GetShown<&RunState::showLives>, &SetShown<&RunState::showLives>},
    {"show_health", &GetShown<&RunState::showHealth>, &SetShown<&RunState::showHealth>},
    {"caption_score", &GetCaption<&RunState::captionScore>, &SetCaption<&RunState::captionScore>},
    {"caption_lives", &GetCaption<&RunState::captionLives>, &SetCaption<&RunState::captionLives>},
    {"caption_health", &GetCaption<&RunState::captionHealth>, &SetCaption<&RunState::captionHealth>},
    {"fps", &GetFps, nullptr},
    {"fps_real", &GetFpsReal, nullptr},
    {"current_time", &GetCurrentTime, nullptr},
    {"current_year", &GetDateField<&std::tm::tm_year, 1900>, nullptr},
    {"current_month", &GetDateField<&std::tm::tm_mon, 1>, nullptr},
    {"current_day", &GetDateField<&std::tm::tm_mday, 0>, nullptr},
    {"current_weekday", &GetDateField<&std::tm::tm_wday, 0>, nullptr},
    {"current_hour", &GetDateField<&std::tm::tm_hour, 0>, nullptr},
    {"current_minute", &GetDateField<&std::tm::tm_min, 0>, nullptr},
    {"current_second", &GetDateField<&std::tm::tm_sec, 0>, nullptr},
    {"event_type", &GetEventType, nullptr},
    {"event_number", &GetEventNumber, nullptr},
    {"event_object", &GetEventObject, nullptr},
    {"event_action", &GetZero, nullptr},
    {"error_occurred", &GetErrorOccurred, &SetErrorOccurred},
    {"error_last", &GetErrorLast, &SetErrorLast},
    {"application_surface", &GetApplicationSurface, nullptr},
    {"font_texture_page_size", &GetFontTexturePageSize, &SetFontTexturePageSize},
    {"audio_bus_main", &GetAudioBusMain, nullptr},
};

#undef QF_ARGUMENT
} // namespace globalvar
} // namespace

void Variable_BuiltIn_InitGlobal()
{
    // Variable_BuiltIn_Init has just set the same boundary, and nothing is registered in between,
    // so the second call leaves it unchanged. It has to stay ahead of the loop: after it, the
    // global variables would count as instance variables.
    Variable_BuiltIn_EndInstance();
    // The returned index is not looked at: once the table is full, each further row shows the
    // error message and is left out. The last argument has no effect in Variable_BuiltIn_Add.
    for (const globalvar::GlobalVariableRow& row : globalvar::kGlobalVariables)
        Variable_BuiltIn_Add(row.name, row.getter, row.setter, row.setter != nullptr);
}
