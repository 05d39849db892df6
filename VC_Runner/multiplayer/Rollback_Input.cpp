/*
 * Turns the local devices into a compact block of bits and turns the players' blocks back into
 * structs that scripts can read. A definition, a list of labels and key codes sorted by code,
 * fixes which bits belong to which key, so the sampler and the reader must walk it in the same
 * order with the same widths. The definition comes first, then RollbackInput_Resize gives the
 * blocks their lengths. In a frame, the joined current block is filled from outside,
 * RollbackInput_Advance cuts it up by player, and RollbackInput_GetStruct decodes one player. All
 * of it shares one module record.
 */
#include "multiplayer/Rollback_Input.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "Code/Code_Error.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Graphics/Graphics_View.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_Main.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"

namespace
{
constexpr int32_t kMouseButtonLast = 5;
constexpr int32_t kPadButtonFirst = 32769;
// Both trigger codes lie inside the pad button range 32769..32784, so a test for triggers has to
// come before the one for buttons.
constexpr int32_t kPadTriggerLeft = 32775;
constexpr int32_t kPadTriggerRight = 32776;
constexpr int32_t kPadButtonLast = 32784;
constexpr int32_t kPadAxisFirst = 32785;
constexpr int32_t kPadAxisLast = 32788;
// The codes from here on stand for mouse positions and the wheel, well above the 0..255 that
// InputKeyHeld accepts as keys.
constexpr int32_t kRoomMouseX = 40960;
constexpr int32_t kRoomMouseY = 40961;
constexpr int32_t kWindowMouseX = 40962;
constexpr int32_t kWindowMouseY = 40963;
constexpr int32_t kWheelUp = 40964;
constexpr int32_t kWheelDown = 40965;

// A key code from a real: truncated, NaN as 0, out-of-range values at the nearest end.
int32_t InputKeyCodeOf(double d)
{
    // NaN has to be caught first: it fails both comparisons below and would reach a cast whose
    // result is undefined. An ordinary 87.9 becomes 87.
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (d >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(d);
}

// The class of a code decides its width, how it is sampled and how it is decoded. A new class
// needs a case in RollbackInput_KeyWidth, SampleInputEntry, RollbackInput_GetStruct and
// SetMockInputMembers alike.
enum class InputKeyClass
{
    MouseButton,
    PadButton,
    PadTrigger,
    PadAxis,
    InputRoomMouse,
    WindowMouse,
    Wheel,
    Key,
};

InputKeyClass InputKeyClassOf(int32_t code)
{
    if (code >= 1 && code <= kMouseButtonLast) return InputKeyClass::MouseButton;
    if (code == kPadTriggerLeft || code == kPadTriggerRight) return InputKeyClass::PadTrigger;
    if (code >= kPadButtonFirst && code <= kPadButtonLast) return InputKeyClass::PadButton;
    if (code >= kPadAxisFirst && code <= kPadAxisLast) return InputKeyClass::PadAxis;
    if (code == kRoomMouseX || code == kRoomMouseY) return InputKeyClass::InputRoomMouse;
    if (code == kWindowMouseX || code == kWindowMouseY) return InputKeyClass::WindowMouse;
    if (code == kWheelUp || code == kWheelDown) return InputKeyClass::Wheel;
    // Whatever fits no range above counts as a key, including 0 and negative codes; InputKeyHeld
    // then answers false for codes outside 0..255.
    return InputKeyClass::Key;
}

struct RollbackInputModule
{
    // Sorted by key code without duplicates; the position in this list fixes the position in the
    // block.
    std::vector<RollbackInputEntry> definition;
    // Bytes of one player's block: the widths of all entries added up and rounded up to whole
    // bytes.
    int32_t size = 0;
    // Lists by player id, read straight from the devices. They take no room in the block and don't
    // count towards size.
    std::unordered_map<int32_t, std::vector<RollbackInputEntry>> mocks;
    RollbackInputBuffer local;
    // The blocks of all players end to end, player i starting at byte i * size. The vectors
    // current and previous below hold the same data cut up by player.
    RollbackInputBuffer currentAll;
    RollbackInputBuffer previousAll;
    std::vector<RollbackInputBuffer> current;
    std::vector<RollbackInputBuffer> previous;
    int32_t players = 0;
};

RollbackInputModule& RollbackInputs()
{
    static RollbackInputModule state;
    return state;
}

bool InputKeyHeld(int32_t code)
{
    return code >= 0 && code <= 255 && IO_KeyDown(code);
}

bool InputPadPresent()
{
    return Gamepad_GetCount() > 0;
}

// Pad 0 is the one pad this module reads. Null means no pad is connected, and callers must test
// for it.
Gamepad* InputPadZero()
{
    return InputPadPresent() ? Gamepad_Get(0) : nullptr;
}

float InputPadButtonValue(int32_t code)
{
    Gamepad* pad = InputPadZero();
    return pad != nullptr ? pad->ButtonValue(Gamepad_MapButton(0, code)) : 0.0f;
}

float InputPadAxisValue(int32_t code)
{
    Gamepad* pad = InputPadZero();
    return pad != nullptr ? pad->AxisValue(Gamepad_MapAxis(0, code)) : 0.0f;
}

// The room position of the window point, through the view that holds it.
void InputRoomMouse(float windowX, float windowY, int32_t* roomX, int32_t* roomY)
{
    *roomX = 0;
    *roomY = 0;
    // Both results were set to 0 first, so they hold a defined value even if the call writes
    // nothing.
    GR_WindowToRoom(windowX, windowY, roomX, roomY);
}

// The value of one entry on the local devices, as the block stores it.
uint32_t SampleInputEntry(int32_t code)
{
    switch (InputKeyClassOf(code))
    {
        case InputKeyClass::MouseButton:
            return IO_ButtonDown(code, 0) ? 1 : 0;
        case InputKeyClass::PadButton:
        {
            Gamepad* pad = InputPadZero();
            return pad != nullptr && pad->ButtonDown(Gamepad_MapButton(0, code)) ? 1 : 0;
        }
        case InputKeyClass::PadTrigger:
            // A pressure of 0.5 is stored as 125, in steps of 1/250. The cast goes through a
            // signed integer because turning a negative float straight into an unsigned one is
            // undefined.
            return InputPadPresent() ? static_cast<uint32_t>(static_cast<int32_t>(InputPadButtonValue(code) * 250.0f)) : 0;
        case InputKeyClass::PadAxis:
            // Moves -1..1 to 0..500: a position of 0.5 gives 1.5 * 500 * 0.5 = 375.
            return InputPadPresent() ? static_cast<uint32_t>(static_cast<int32_t>((InputPadAxisValue(code) + 1.0f) * 500.0f * 0.5f))
                                : 0;
        case InputKeyClass::InputRoomMouse:
        {
            int32_t x = 0, y = 0;
            if (code == kRoomMouseX)
            {
                InputRoomMouse(static_cast<float>(Window_GetMouseX()), 0.0f, &x, &y);
                return static_cast<uint32_t>(x);
            }
            InputRoomMouse(0.0f, static_cast<float>(Window_GetMouseY()), &x, &y);
            return static_cast<uint32_t>(y);
        }
        case InputKeyClass::WindowMouse:
            return static_cast<uint32_t>(code == kWindowMouseX ? Window_GetMouseX() : Window_GetMouseY());
        case InputKeyClass::Wheel:
            return (code == kWheelUp ? IO_WheelUp(0) : IO_WheelDown(0)) ? 1 : 0;
        case InputKeyClass::Key:
            return InputKeyHeld(code) ? 1 : 0;
    }
    return 0;
}

// Sets a member of the struct to a real only when the map has no non-zero value for it yet.
void SetInputMemberOnce(QFLObject* object, std::unordered_map<std::string, float>& seen, const std::string& name, float value)
{
    // Several keys may share one label, and this joins them: with a label on keys 32 and 38, a 0
    // from the first gives way to a 1 from the second, while a 1 from the first stays whatever the
    // second says.
    auto found = seen.find(name);
    if (found != seen.end() && found->second != 0.0f) return;
    object->SetMemberReal(name.c_str(), value, 0);
    seen[name] = value;
}

// Reads the devices now and not a block, and sets the members without regard to their present
// value, so it replaces what RollbackInput_GetStruct decoded under the same label.
void SetMockInputMembers(QFLObject* object, const RollbackInputEntry& entry)
{
    const std::string& label = entry.label;
    const int32_t code = entry.keyCode;
    auto setBools = [&](bool held, bool pressed, bool released) {
        object->SetMemberBool(label.c_str(), held, 0);
        object->SetMemberBool((label + "_pressed").c_str(), pressed, 0);
        object->SetMemberBool((label + "_released").c_str(), released, 0);
    };
    switch (InputKeyClassOf(code))
    {
        case InputKeyClass::PadButton:
            // Without a pad nothing is set, so the decoded members stay. The axis and trigger
            // cases do likewise.
            if (Gamepad* pad = InputPadZero())
            {
                const int32_t index = Gamepad_MapButton(0, code);
                setBools(pad->ButtonDown(index), pad->ButtonPressed(index), pad->ButtonReleased(index));
            }
            return;
        case InputKeyClass::PadAxis:
            if (InputPadPresent()) object->SetMemberReal(label.c_str(), InputPadAxisValue(code), 0);
            return;
        case InputKeyClass::PadTrigger:
            if (InputPadPresent()) object->SetMemberReal(label.c_str(), InputPadButtonValue(code), 0);
            return;
        case InputKeyClass::InputRoomMouse:
        {
            int32_t x = 0, y = 0;
            InputRoomMouse(static_cast<float>(Window_GetMouseX()), static_cast<float>(Window_GetMouseY()), &x, &y);
            object->SetMemberReal(label.c_str(), code == kRoomMouseX ? x : y, 0);
            return;
        }
        case InputKeyClass::WindowMouse:
            object->SetMemberReal(label.c_str(), code == kWindowMouseX ? Window_GetMouseX() : Window_GetMouseY(), 0);
            return;
        case InputKeyClass::MouseButton:
            setBools(IO_ButtonDown(code, 0), IO_ButtonPressed(code, 0), IO_ButtonReleased(code, 0));
            return;
        case InputKeyClass::Wheel:
        case InputKeyClass::Key:
            setBools(IO_KeyDown(code), IO_KeyPressed(code), IO_KeyReleased(code));
            return;
    }
}

// Visits the used cells of the member table in table order, which is not the order in which the
// script wrote them. The table must not be null, and there is no early stop: visitors that fail
// set a flag and return at once on later calls.
template <typename F> void ForEachInputMember(QFLObject* object, F&& visit)
{
    QFLMemberHash* hash = object->m_members;
    for (int32_t i = 0; i < hash->capacity; ++i)
        if (hash->entries[i].hash != 0 && hash->entries[i].cell != nullptr)
            visit(static_cast<int32_t>(hash->entries[i].slot), hash->entries[i].cell);
}
} // namespace

void RollbackInputBuffer::Resize(int32_t length)
{
    if (length < 0) length = 0;
    // An equal length keeps the bytes; a different one clears them all, as old bits would have no
    // meaning in a new layout.
    if (Length() == length) return;
    bytes.assign(static_cast<size_t>(length), 0);
}

// The width in bits. Sampling and decoding both add these up to find the next entry, so a width
// changed here moves each later entry in the block.
int32_t RollbackInput_KeyWidth(int32_t keyCode)
{
    switch (InputKeyClassOf(keyCode))
    {
        case InputKeyClass::PadTrigger:
            return ROLLBACKINPUT_TRIGGER_BITS;
        case InputKeyClass::PadAxis:
            return ROLLBACKINPUT_AXIS_BITS;
        case InputKeyClass::InputRoomMouse:
            return ROLLBACKINPUT_ROOM_BITS;
        case InputKeyClass::WindowMouse:
            return ROLLBACKINPUT_WINDOW_BITS;
        default:
            return 1;
    }
}

// The highest bit of the value goes to the lowest position, and positions count from the low end
// of each byte. Writing 5 (binary 101) at 6 with width 3 sets bit 6 of byte 0, clears bit 7 and
// sets bit 0 of byte 1. The width must not exceed 32, the size of the value.
void RollbackInput_WriteBits(RollbackInputBuffer& block, int32_t at, int32_t width, uint32_t value)
{
    for (int32_t k = 0; k < width; ++k)
    {
        const int32_t p = at + k;
        // Positions outside the block are skipped, so a block shorter than the layout loses those
        // bits and memory beyond it stays untouched.
        if (p < 0 || p / 8 >= block.Length()) continue;
        const uint8_t mask = static_cast<uint8_t>(1u << (p % 8));
        if (((value >> (width - 1 - k)) & 1u) != 0)
            block.bytes[static_cast<size_t>(p / 8)] |= mask;
        else
            block.bytes[static_cast<size_t>(p / 8)] &= static_cast<uint8_t>(~mask);
    }
}

// The mirror of RollbackInput_WriteBits: the first position read ends up as the highest bit. A
// position outside the block counts as 0 but still shifts the value, so the other bits keep their
// places.
uint32_t RollbackInput_ReadBits(const RollbackInputBuffer& block, int32_t at, int32_t width)
{
    uint32_t value = 0;
    for (int32_t k = 0; k < width; ++k)
    {
        const int32_t p = at + k;
        uint32_t bit = 0;
        if (p >= 0 && p / 8 < block.Length()) bit = (block.bytes[static_cast<size_t>(p / 8)] >> (p % 8)) & 1u;
        value = (value << 1) | bit;
    }
    return value;
}

void RollbackInput_Define(QFLObject* definition)
{
    if (definition == nullptr || definition->m_members == nullptr)
    {
        KQError("Empty input definition.");
        return;
    }
    // The new list is built aside: an error keeps the old definition whole, so that the block size
    // always covers the entries the sampler writes.
    std::vector<RollbackInputEntry> list;
    // The members are collected and checked for type first; duplicates and size are judged
    // afterwards, over all labels together.
    std::vector<std::pair<std::string, int32_t>> codes;
    bool failed = false;
    ForEachInputMember(definition, [&](int32_t slot, const RValue* value) {
        if (failed) return;
        const std::string label = Code_Variable_GetName(slot);
        if ((value->kind & KIND_MASK) == VALUE_REAL)
        {
            codes.emplace_back(label, InputKeyCodeOf(value->val));
            return;
        }
        if ((value->kind & KIND_MASK) == VALUE_ARRAY)
        {
            const QFLArray* array = value->pArray;
            // A null or empty array counts as length 0 and adds no entry, without an error.
            const int32_t count = array != nullptr && array->items != nullptr ? array->length : 0;
            for (int32_t i = 0; i < count; ++i)
            {
                if ((array->items[i].kind & KIND_MASK) != VALUE_REAL)
                {
                    KQError("Input definition with label %s is not a real value or array of reals.", label.c_str());
                    failed = true;
                    return;
                }
                // Each element becomes an entry of its own under the same label, which is how one
                // label gets several keys.
                codes.emplace_back(label, InputKeyCodeOf(array->items[i].val));
            }
            return;
        }
        KQError("Input definition with label %s is not a real value or array of reals.", label.c_str());
        failed = true;
    });
    if (failed) return;
    std::unordered_set<int32_t> used;
    int32_t total = 0;
    for (const auto& [label, code] : codes)
    {
        // Compared after truncation and across labels, so 65.2 and 65.9 collide as 65.
        if (!used.insert(code).second)
        {
            KQError("Input definition contains constant %d twice which is not allowed.", code);
            return;
        }
        total += RollbackInput_KeyWidth(code);
        g_ConsoleOutput.Output("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label.c_str(), code,
                               total);
        list.push_back({label, code});
    }
    // Rounds bits up to bytes: 16 bits need 2, 17 need 3.
    const int32_t size = (total + 7) / 8;
    if (size > ROLLBACKINPUT_MAX_BYTES)
    {
        KQError("Input definition is larger than 30 bytes.");
        return;
    }
    // The member table gives no dependable order. Sorting by code makes the bit layout depend on
    // the set of codes alone, and since the codes are unique no two entries can tie.
    std::sort(list.begin(), list.end(),
              [](const RollbackInputEntry& a, const RollbackInputEntry& b) { return a.keyCode < b.keyCode; });
    RollbackInputModule& state = RollbackInputs();
    // The list and the size change together, after the last check. The blocks keep their old
    // lengths until RollbackInput_Resize runs.
    state.definition = std::move(list);
    state.size = size;
}

// Takes single reals only, no arrays. Codes may repeat and the order is left as found, since no
// bit layout depends on it. A second call for the same player replaces the first list, and an
// error leaves that list as it was.
void RollbackInput_DefineMock(int32_t playerId, QFLObject* definition)
{
    if (definition == nullptr || definition->m_members == nullptr)
    {
        KQError("Empty mock input definition for player_id %d.", playerId);
        return;
    }
    std::vector<RollbackInputEntry> list;
    bool failed = false;
    ForEachInputMember(definition, [&](int32_t slot, const RValue* value) {
        if (failed) return;
        if ((value->kind & KIND_MASK) != VALUE_REAL)
        {
            KQError("Mock definition contains non-real value.");
            failed = true;
            return;
        }
        const char* label = Code_Variable_GetName(slot);
        const int32_t code = InputKeyCodeOf(value->val);
        g_ConsoleOutput.Output("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label, code,
                               playerId);
        list.push_back({label, code});
    });
    if (failed) return;
    RollbackInputs().mocks[playerId] = std::move(list);
}

void RollbackInput_UseDefault()
{
    RollbackInputModule& state = RollbackInputs();
    // A definition that is already there wins, so the call does no harm after
    // RollbackInput_Define.
    if (!state.definition.empty()) return;
    state.definition = {{"w", 87},     {"a", 65},  {"s", 83},    {"d", 68},    {"z", 90},    {"x", 88},
                        {"c", 67},     {"space", 32}, {"up", 38}, {"left", 37}, {"down", 40}, {"right", 39}};
    std::sort(state.definition.begin(), state.definition.end(),
              [](const RollbackInputEntry& a, const RollbackInputEntry& b) { return a.keyCode < b.keyCode; });
    // The 12 is the number of entries above, each a key of one bit, which gives 2 bytes. It has to
    // change along with the list.
    state.size = (12 + 7) / 8;
}

const std::vector<RollbackInputEntry>& RollbackInput_Definition()
{
    return RollbackInputs().definition;
}

int32_t RollbackInput_Size()
{
    return RollbackInputs().size;
}

// Call after the definition or the player count changes. With 3 players and 2 bytes each, the
// joined blocks get 6 bytes and each player's block 2. Blocks whose length stays the same keep
// their contents.
void RollbackInput_Resize(int32_t players)
{
    RollbackInputModule& state = RollbackInputs();
    if (players < 0) players = 0;
    state.players = players;
    state.local.Resize(state.size);
    state.current.resize(static_cast<size_t>(players));
    state.previous.resize(static_cast<size_t>(players));
    for (RollbackInputBuffer& b : state.current) b.Resize(state.size);
    for (RollbackInputBuffer& b : state.previous) b.Resize(state.size);
    state.previousAll.Resize(players * state.size);
    state.currentAll.Resize(players * state.size);
}

int32_t RollbackInput_PlayerCount()
{
    return RollbackInputs().players;
}

RollbackInputBuffer& RollbackInput_SampleLocal()
{
    RollbackInputModule& state = RollbackInputs();
    // Clears the block so that the spare bits after the last entry are 0 and equal input gives
    // equal bytes.
    std::fill(state.local.bytes.begin(), state.local.bytes.end(), 0);
    int32_t at = 0;
    for (const RollbackInputEntry& entry : state.definition)
    {
        const int32_t width = RollbackInput_KeyWidth(entry.keyCode);
        RollbackInput_WriteBits(state.local, at, width, SampleInputEntry(entry.keyCode));
        at += width;
    }
    // The caller gets the module's own block, which the next sampling overwrites.
    return state.local;
}

RollbackInputBuffer& RollbackInput_CurrentAll()
{
    return RollbackInputs().currentAll;
}

RollbackInputBuffer& RollbackInput_PreviousAll()
{
    return RollbackInputs().previousAll;
}

// Call once for each new set of inputs, after the joined current block is filled. A second call on
// the same data would make previous equal to current, and the presses and releases would vanish.
void RollbackInput_Advance()
{
    RollbackInputModule& state = RollbackInputs();
    const size_t size = static_cast<size_t>(state.size);
    for (int32_t i = 0; i < state.players; ++i)
    {
        const size_t from = static_cast<size_t>(i) * size;
        RollbackInputBuffer& previous = state.previous[static_cast<size_t>(i)];
        RollbackInputBuffer& current = state.current[static_cast<size_t>(i)];
        // A player whose part doesn't fit the joined block, or whose own block has another length,
        // keeps its old bytes.
        if (from + size <= state.previousAll.bytes.size() && previous.bytes.size() == size)
            std::copy_n(state.previousAll.bytes.begin() + static_cast<std::ptrdiff_t>(from), size, previous.bytes.begin());
        if (from + size <= state.currentAll.bytes.size() && current.bytes.size() == size)
            std::copy_n(state.currentAll.bytes.begin() + static_cast<std::ptrdiff_t>(from), size, current.bytes.begin());
    }
    // Must come after the loop: copied earlier, the previous blocks would receive this frame's
    // input and no change could be seen.
    if (state.previousAll.bytes.size() == state.currentAll.bytes.size()) state.previousAll.bytes = state.currentAll.bytes;
}

// Null for a player outside the list. The pointer goes into a vector, so it must not be kept
// across RollbackInput_Resize or RollbackInput_Clear.
RollbackInputBuffer* RollbackInput_PlayerCurrent(int32_t playerId)
{
    RollbackInputModule& state = RollbackInputs();
    if (playerId < 0 || playerId >= static_cast<int32_t>(state.current.size())) return nullptr;
    return &state.current[static_cast<size_t>(playerId)];
}

RollbackInputBuffer* RollbackInput_PlayerPrevious(int32_t playerId)
{
    RollbackInputModule& state = RollbackInputs();
    if (playerId < 0 || playerId >= static_cast<int32_t>(state.previous.size())) return nullptr;
    return &state.previous[static_cast<size_t>(playerId)];
}

void RollbackInput_GetStruct(RValue* result, int32_t playerId, bool mock)
{
    result->Clear();
    // The struct is made before the player is checked, so the result holds an empty struct even
    // after the error.
    QFLObject* object = RValue_NewStruct(result);
    Struct_InitPlain(object);
    RollbackInputModule& state = RollbackInputs();
    if (playerId < 0 || playerId >= state.players)
    {
        KQError("Input player_id %d is out of range.", playerId);
        return;
    }
    const RollbackInputBuffer& current = state.current[static_cast<size_t>(playerId)];
    const RollbackInputBuffer& previous = state.previous[static_cast<size_t>(playerId)];
    std::unordered_map<std::string, float> seen;
    int32_t at = 0;
    for (const RollbackInputEntry& entry : state.definition)
    {
        const int32_t width = RollbackInput_KeyWidth(entry.keyCode);
        const uint32_t bits = RollbackInput_ReadBits(current, at, width);
        switch (InputKeyClassOf(entry.keyCode))
        {
            case InputKeyClass::InputRoomMouse:
            case InputKeyClass::WindowMouse:
                SetInputMemberOnce(object, seen, entry.label, static_cast<float>(static_cast<int32_t>(bits)));
                break;
            case InputKeyClass::PadTrigger:
                SetInputMemberOnce(object, seen, entry.label, static_cast<float>(bits) / 250.0f);
                break;
            case InputKeyClass::PadAxis:
                // Undoes the sampler's scaling: 375 / 500 * 2 - 1 = 0.5.
                SetInputMemberOnce(object, seen, entry.label, static_cast<float>(bits) / 500.0f * 2.0f - 1.0f);
                break;
            default:
            {
                const bool now = bits != 0;
                // These classes are one bit wide, so a single bit from the same place in the
                // previous block is enough to find the change: 0 then 1 is pressed, 1 then 0 is
                // released.
                const bool before = RollbackInput_ReadBits(previous, at, 1) != 0;
                SetInputMemberOnce(object, seen, entry.label, now ? 1.0f : 0.0f);
                SetInputMemberOnce(object, seen, entry.label + "_pressed", now && !before ? 1.0f : 0.0f);
                SetInputMemberOnce(object, seen, entry.label + "_released", before && !now ? 1.0f : 0.0f);
                break;
            }
        }
        // Moves on for each entry, even when its member was left alone, or the later entries would
        // be read from the wrong bits.
        at += width;
    }
    if (!mock) return;
    auto found = state.mocks.find(playerId);
    if (found == state.mocks.end()) return;
    // Comes last so that the mock values win over the decoded ones.
    for (const RollbackInputEntry& entry : found->second) SetMockInputMembers(object, entry);
}

// Ends the players' part and the mocks but keeps the definition and its size, so
// RollbackInput_Resize can set up the next game without a new definition.
void RollbackInput_Clear()
{
    RollbackInputModule& state = RollbackInputs();
    state.mocks.clear();
    state.current.clear();
    state.previous.clear();
    state.players = 0;
}

void RollbackInput_Free()
{
    // Unlike RollbackInput_Clear this drops the definition too; the size is 0 until
    // RollbackInput_Define or RollbackInput_UseDefault sets one.
    RollbackInputs() = RollbackInputModule{};
}
