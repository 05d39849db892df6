/*
 * Keeps the table of virtual keys and turns pending touches into key and button states.
 * VirtualKey_Process collects this step's hits as bits and compares them with the last step's to
 * tell a press, a hold and a release apart. Loading fills a separate table and swaps it in only
 * after the whole block was read. Without slots the table is empty: lookups fail and the loops
 * over it do nothing.
 */
#include "IO/IO_VirtualKey.h"

#include <bitset>
#include <cstring>
#include <vector>

#include "Buffer/Buffer_Record.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "IO/IO_Main.h"
#include "Room/Room_ApplicationSurface.h"

namespace
{
constexpr int32_t kVirtualKeyTriangleList = 4;
// The state word is signed, so it is cast to unsigned before this bit is tested.
constexpr uint32_t kVirtualKeyPending = 0x80000000u;

struct VirtualKeyTable
{
    std::vector<VirtualKey> slots; // empty until the input start-up makes them
    // Bit i: slot i was hit this step / in the last step (every slot can be hit).
    std::bitset<VK_SLOT_COUNT> hit, lastHit;
    VirtualKeyDrawHook begin = nullptr, end = nullptr;
};
VirtualKeyTable g_virtualKeys;
PendingTouchRecord g_pendingTouchRecords[VK_PENDING_TOUCH_RECORDS];

bool VirtualKeySlotValid(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(g_virtualKeys.slots.size());
}

// The key's effect on the tables for this step's hit and the last step's.
void VirtualKeyApply(const VirtualKey& k, bool now, bool before)
{
    // A key code takes precedence; the button counts only when the code is 0.
    if (k.keyCode != 0)
    {
        if (now)
            IO_MarkKey(k.keyCode, true, !before, false);
        else if (before)
            IO_MarkKey(k.keyCode, false, false, true);
        return;
    }
    // Buttons differ from keys on the first step of a hit: a key gets true, true, false, a button
    // false, true, false. The button's first flag follows from the second step on.
    if (k.button != 0) IO_MarkButton(k.button, 0, now && before, now && !before, !now && before);
}

// A GUI-pixel edge in window pixels: over the application surface's place in the window.
float VirtualKeyScreen(int32_t edge, float gui, float window, float offset)
{
    // The same offset is taken off both sides. Edge 160 of 320 GUI pixels in a window of 660 with
    // offset 10 gives 0.5 * 640 + 10 = 330. The caller must pass a nonzero GUI size.
    return static_cast<float>(edge) / gui * (window - 2 * offset) + offset;
}
} // namespace

void VirtualKey_CreateSlots()
{
    g_virtualKeys.slots.assign(VK_SLOT_COUNT, VirtualKey{});
    // The hit bits are addressed through this index, so it must equal the slot's position.
    for (int32_t i = 0; i < VK_SLOT_COUNT; ++i)
        g_virtualKeys.slots[static_cast<size_t>(i)].index = static_cast<uint16_t>(i);
    g_virtualKeys.hit.reset();
    g_virtualKeys.lastHit.reset();
}

void VirtualKey_FreeSlots()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<VirtualKey>().swap(g_virtualKeys.slots);
    g_virtualKeys.hit.reset();
    g_virtualKeys.lastHit.reset();
}

int32_t VirtualKey_SlotCount()
{
    return static_cast<int32_t>(g_virtualKeys.slots.size());
}

VirtualKey* VirtualKey_Slot(int32_t index)
{
    // The pointer goes stale when the slots are made anew, freed or replaced by a load.
    return VirtualKeySlotValid(index) ? &g_virtualKeys.slots[static_cast<size_t>(index)] : nullptr;
}

int32_t VirtualKey_FindFree()
{
    for (const VirtualKey& k : g_virtualKeys.slots)
        if ((k.flags & VK_FLAG_IN_USE) == 0) return k.index;
    return -1;
}

int32_t VirtualKey_Add(int32_t x, int32_t y, int32_t width, int32_t height, int32_t keyCode)
{
    const int32_t index = VirtualKey_FindFree();
    if (index < 0) return -1;
    VirtualKey& k = g_virtualKeys.slots[static_cast<size_t>(index)];
    // VirtualKey_Delete clears the flags only, so what the former key left in the slot is wiped
    // here, and the index has to be set again.
    k = VirtualKey{};
    k.index = static_cast<uint16_t>(index);
    k.flags = VK_FLAG_IN_USE;
    k.x = x;
    k.y = y;
    k.width = width;
    k.height = height;
    // Added in 64 bits, since a signed 32-bit overflow would be undefined. The edge is exclusive:
    // x 10 and width 50 give 60, and 59 is the last column hit.
    k.right = static_cast<int32_t>(static_cast<int64_t>(x) + width);
    k.bottom = static_cast<int32_t>(static_cast<int64_t>(y) + height);
    k.keyCode = keyCode;
    // A handle is thus never 0; the functions taking an index want the handle less 1.
    return index + 1;
}

void VirtualKey_Delete(int32_t index)
{
    // Clears the shown flag along with the in-use flag.
    if (VirtualKeySlotValid(index)) g_virtualKeys.slots[static_cast<size_t>(index)].flags = 0;
}

void VirtualKey_SetShown(int32_t index, bool shown)
{
    if (!VirtualKeySlotValid(index)) return;
    uint16_t& flags = g_virtualKeys.slots[static_cast<size_t>(index)].flags;
    flags = static_cast<uint16_t>(shown ? flags | VK_FLAG_SHOWN : flags & ~VK_FLAG_SHOWN);
}

void VirtualKey_ClearAll()
{
    for (VirtualKey& k : g_virtualKeys.slots)
        k.flags = 0;
}

void VirtualKey_SetScreenSpaceHooks(VirtualKeyDrawHook begin, VirtualKeyDrawHook end)
{
    g_virtualKeys.begin = begin;
    g_virtualKeys.end = end;
}

void VirtualKey_Draw()
{
    int32_t shown = 0;
    for (const VirtualKey& k : g_virtualKeys.slots)
        if ((k.flags & VK_FLAG_SHOWN) != 0) ++shown;
    // Returns before the begin hook, so that the two hooks run as a pair or not at all.
    if (shown == 0) return;
    if (g_virtualKeys.begin != nullptr) g_virtualKeys.begin();
    auto* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(kVirtualKeyTriangleList, nullptr, 24, shown * 6));
    // When no vertices are to be had, only the drawing is skipped; the end hook still has to
    // follow begin.
    if (v != nullptr)
    {
        int32_t x1, y1, x2, y2;
        GR_AppSurface_GetPosition(&x1, &y1, &x2, &y2);
        const float ox = static_cast<float>(x1), oy = static_cast<float>(y1);
        const float w = static_cast<float>(GR_Window_GetWidth()), h = static_cast<float>(GR_Window_GetHeight());
        float gw, gh;
        GUI_GetSize(&gw, &gh);
        // These are divisors below: a GUI size of zero or less falls back to the window's, and
        // then to 1.
        if (gw <= 0) gw = w > 0 ? w : 1;
        if (gh <= 0) gh = h > 0 ? h : 1;
        for (const VirtualKey& k : g_virtualKeys.slots)
        {
            // Must be the same test as in the counting loop, because exactly six vertices were
            // allocated for each key counted there.
            if ((k.flags & VK_FLAG_SHOWN) == 0) continue;
            const float l = VirtualKeyScreen(k.x, gw, w, ox), r = VirtualKeyScreen(k.right, gw, w, ox);
            const float t = VirtualKeyScreen(k.y, gh, h, oy), b = VirtualKeyScreen(k.bottom, gh, h, oy);
            // Two triangles that share the diagonal from left top to right bottom.
            const float corners[6][2] = {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}};
            for (const auto& c : corners)
                *v++ = GRVertex24{c[0], c[1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
        }
    }
    if (g_virtualKeys.end != nullptr) g_virtualKeys.end();
}

bool VirtualKey_Serialise(IBuffer* buffer)
{
    BufferRecordWriter w(buffer);
    w.S32(VK_SAVE_MARKER);
    w.S32(VirtualKey_SlotCount());
    // Free slots are written as well, so that positions, and with them handles, survive. At 2 + 2
    // + 10 * 4 = 44 bytes a slot, 128 slots and the two leading values take 5640 bytes.
    for (const VirtualKey& k : g_virtualKeys.slots)
    {
        w.S16(static_cast<int16_t>(k.flags));
        w.S16(static_cast<int16_t>(k.index));
        for (int32_t value : {k.x, k.y, k.right, k.bottom, k.width, k.height, k.spare1, k.spare2, k.keyCode, k.button})
            w.S32(value);
    }
    return w.ok;
}

namespace
{
// The block at the position read into a full table of slots; false (the position back where it
// was) for another marker, a count outside 0..128 or a block cut short.
bool VirtualKeyReadBlock(IBuffer* buffer, std::vector<VirtualKey>* slots)
{
    const int32_t start = buffer->m_position;
    BufferRecordReader r(buffer);
    const int32_t marker = r.S32();
    const int32_t count = r.S32();
    // A slot takes 44 bytes; the table never holds more than 128.
    if (!r.ok || marker != VK_SAVE_MARKER || count < 0 || count > VK_SLOT_COUNT || !r.Fits(count, 44))
    {
        buffer->Seek(0, start);
        return false;
    }
    // The table gets its full size whatever the stored count: after a block of 3 slots, slots 3 to
    // 127 are free.
    slots->assign(VK_SLOT_COUNT, VirtualKey{});
    for (int32_t i = 0; i < VK_SLOT_COUNT; ++i)
        (*slots)[static_cast<size_t>(i)].index = static_cast<uint16_t>(i);
    for (int32_t i = 0; i < count; ++i)
    {
        VirtualKey& k = (*slots)[static_cast<size_t>(i)];
        k.flags = static_cast<uint16_t>(r.S16());
        // A slot keeps its own position whatever the save says: handles are positions.
        r.S16();
        k.x = r.S32();
        k.y = r.S32();
        k.right = r.S32();
        k.bottom = r.S32();
        k.width = r.S32();
        k.height = r.S32();
        k.spare1 = r.S32();
        k.spare2 = r.S32();
        k.keyCode = r.S32();
        k.button = r.S32();
    }
    if (r.ok) return true;
    buffer->Seek(0, start);
    return false;
}
} // namespace

bool VirtualKey_CheckSerialised(IBuffer* buffer)
{
    // Read into a table that is thrown away; on success the position is left behind the block.
    std::vector<VirtualKey> slots;
    return VirtualKeyReadBlock(buffer, &slots);
}

bool VirtualKey_Deserialise(IBuffer* buffer)
{
    std::vector<VirtualKey> slots;
    if (!VirtualKeyReadBlock(buffer, &slots)) return false;
    g_virtualKeys.slots.swap(slots);
    // The old bits belong to the replaced keys and would otherwise release keys of the new table.
    g_virtualKeys.hit.reset();
    g_virtualKeys.lastHit.reset();
    return true;
}

PendingTouchRecord* VirtualKey_PendingTouchRecords()
{
    return g_pendingTouchRecords;
}

void VirtualKey_ClearPendingTouches()
{
    std::memset(g_pendingTouchRecords, 0, sizeof g_pendingTouchRecords);
}

void VirtualKey_Process()
{
    VirtualKeyTable& t = g_virtualKeys;
    if (t.slots.empty())
    {
        // Touches are taken even without slots, so that none left over hits a key made later.
        for (PendingTouchRecord& r : g_pendingTouchRecords)
            r.state = 0;
        return;
    }
    t.hit.reset();
    for (PendingTouchRecord& r : g_pendingTouchRecords)
    {
        if ((static_cast<uint32_t>(r.state) & kVirtualKeyPending) == 0) continue;
        float fx, fy;
        GUI_WindowToGUI(static_cast<float>(r.x), static_cast<float>(r.y), &fx, &fy);
        // Fractions are cut off: with a right edge of 100, 99.9 tests as 99 and hits, while 100.0
        // misses.
        const auto gx = static_cast<int32_t>(fx), gy = static_cast<int32_t>(fy);
        // The search goes on after a hit, so one touch works every key it overlaps.
        for (const VirtualKey& k : t.slots)
            if ((k.flags & VK_FLAG_IN_USE) != 0 && k.x <= gx && gx < k.right && k.y <= gy && gy < k.bottom)
                t.hit.set(k.index);
        r.state = 0;
    }
    for (const VirtualKey& k : t.slots)
    {
        if ((k.flags & VK_FLAG_IN_USE) == 0) continue;
        const bool now = t.hit.test(k.index), before = t.lastHit.test(k.index);
        // Keys hit in neither step are not marked at all, which leaves alone what other input set
        // for the same key code.
        if (now || before) VirtualKeyApply(k, now, before);
    }
    // Must come after the loop, which still needs the previous step's bits.
    t.lastHit = t.hit;
}
