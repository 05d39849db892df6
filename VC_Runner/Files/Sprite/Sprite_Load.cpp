/*
 * Turns the records of the SPRT chunk into sprites in the table. SPRT_Load walks the offset list,
 * has a new CSprite read each record and hands it to its slot; a record that fails costs only that
 * slot, not the load. LoadFromChunk reads the fixed header, passes the data behind it to the
 * bitmap, vector or skeleton reader, and then takes up the optional sequence and nine-slice. The
 * readers share one SprtFile, whose Fail writes the reason into the caller's buffer and returns
 * false. Frame entries are not copied: sprites point into the loaded file, which has to outlive
 * them.
 */
#include "Sprite/Sprite_Load.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Animation/Runtime/SkelMemory.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_GC.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "Sequence/Sequence_Load.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Sprite/Sprite_Table.h"

namespace
{
// Reads of the loaded file, every one checked against its size.
struct SprtFile
{
    const uint8_t* base;
    uint32_t size;
    char* error;
    size_t errorBytes;

    // Written so that nothing can wrap: `at` is compared first, so size - at does not go below
    // zero. In a file of 100 bytes, 4 bytes at 96 fit, 4 bytes at 97 do not (only 3 are left), and
    // 0 bytes at 100 do.
    bool Fits(uint64_t at, uint64_t length) const { return at <= size && length <= size - at; }
    // The implicit this counts as argument 1, so the format is argument 2 and its values start at
    // 3. The result is false in every case, which lets a caller write `return f.Fail(...)` or `ok
    // = read || f.Fail(...)`. A message longer than the buffer is cut.
    bool Fail(const char* format, ...) const __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(error, errorBytes, format, args);
        va_end(args);
        return false;
    }
    bool U32(uint64_t at, uint32_t* out) const
    {
        if (!Fits(at, 4)) return false;
        // Copied rather than read through a cast pointer, because an offset from the file need not
        // be aligned for a 32-bit read.
        std::memcpy(out, base + at, 4);
        return true;
    }
    bool I32(uint64_t at, int32_t* out) const
    {
        uint32_t v;
        if (!U32(at, &v)) return false;
        std::memcpy(out, &v, 4);
        return true;
    }
    bool F32(uint64_t at, float* out) const
    {
        uint32_t v;
        if (!U32(at, &v)) return false;
        std::memcpy(out, &v, 4);
        return true;
    }
    // The NUL-terminated text at `at`, null when it does not end inside the file.
    const char* Text(uint32_t at) const
    {
        if (at == 0 || at >= size) return nullptr;
        const void* end = std::memchr(base + at, 0, size - at);
        return end != nullptr ? reinterpret_cast<const char*>(base + at) : nullptr;
    }
};

// The frame list at `at` (u32 count, count TPAG offsets) into the sprite; *next is the first byte
// after it.
bool SprtReadFrames(const SprtFile& f, uint64_t at, CSprite* s, uint32_t* count, uint64_t* next)
{
    if (!f.U32(at, count)) return f.Fail("its frame count lies outside the file");
    // Checked before the assign below, so that a count the file cannot hold does not decide the
    // size of an allocation. The product is 64-bit: 0x40000000 * 4 would be 0 in 32 bits and would
    // pass.
    if (!f.Fits(at + 4, static_cast<uint64_t>(*count) * 4))
        return f.Fail("its %u frame offsets do not fit the file", *count);
    s->frameItems.assign(*count, nullptr);
    for (uint32_t i = 0; i < *count; ++i)
    {
        uint32_t offset = 0;
        // The result needs no test, since the whole list was checked above.
        f.U32(at + 4 + 4ull * i, &offset);
        // A zero offset leaves a null entry in its place, so the frames after it keep their
        // numbers. Code that walks frameItems has to expect nulls.
        if (offset == 0) continue;
        if (!f.Fits(offset, sizeof(TPageEntry)))
            return f.Fail("frame %u points outside the file (offset %u)", i, offset);
        // The loaded file is the engine's own copy: the TXTR reader rewrites the entries' page fields.
        s->frameItems[i] = reinterpret_cast<TPageEntry*>(const_cast<uint8_t*>(f.base) + offset);
    }
    *next = at + 4 + 4ull * *count;
    return true;
}

// The frame list at `at` (its count first), then the mask block.
bool SprtReadBitmap(const SprtFile& f, uint64_t at, CSprite* s)
{
    uint32_t count = 0;
    uint64_t next = 0;
    if (!SprtReadFrames(f, at, s, &count, &next)) return false;
    s->frameCount = static_cast<int32_t>(count > INT32_MAX ? INT32_MAX : count);
    uint32_t masks = 0;
    if (!f.U32(next, &masks)) return f.Fail("its mask count lies outside the file");
    const int32_t maskCount = static_cast<int32_t>(masks > INT32_MAX ? INT32_MAX : masks);
    if (masks >= 1)
    {
        // Both edges belong to the box, so right equal to left is still one pixel wide and passes;
        // only an edge lying before its opposite is refused. The test comes before the mask size
        // is used in the bounds check.
        if (s->bboxRight < s->bboxLeft || s->bboxBottom < s->bboxTop)
            return f.Fail("it stores %u masks for an empty bounding box", masks);
        const uint64_t maskBytes = static_cast<uint64_t>(s->MaskSize());
        if (!f.Fits(next + 4, maskBytes * masks))
            return f.Fail("its %u masks of %llu bytes do not fit the file", masks,
                          static_cast<unsigned long long>(maskBytes));
    }
    // The masks were made for the entry's box.
    const auto boxSide = [](float from, float to)
    {
        // The 1 is added because both edges are inside: 0 to 31 is 32 wide. An inverted box such
        // as 5 to 3 gives -1 and is clamped to 0. The work is done in double and clamped so that
        // extreme edges cannot overflow the conversion to int32_t.
        const double side = static_cast<double>(to) - static_cast<double>(from) + 1.0;
        return static_cast<int32_t>(std::clamp(side, 0.0, static_cast<double>(INT32_MAX)));
    };
    s->SetMasksFromChunk(masks >= 1 ? f.base + next + 4 : nullptr, maskCount,
                         boxSide(s->bboxLeft, s->bboxRight), boxSide(s->bboxTop, s->bboxBottom));
    s->boundingRadius = CSprite::BoundingRadiusOf(s->width, s->height, s->xOrigin, s->yOrigin);
    return true;
}

// Behind the frame list stand a version, a word that is passed over, the two text lengths, and
// then extra words that depend on the version. A skeleton that does not load is reported on the
// console but does not fail the sprite; false is returned only for data that does not fit the
// file.
bool SprtReadSkeleton(const SprtFile& f, uint64_t at, CSprite* s, const char* spriteName)
{
    uint32_t count = 0;
    uint64_t next = 0;
    if (!SprtReadFrames(f, at, s, &count, &next)) return false;
    uint32_t version = 0, jsonLength = 0, atlasLength = 0;
    if (!f.U32(next, &version) || !f.U32(next + 8, &jsonLength) || !f.U32(next + 12, &atlasLength))
        return f.Fail("its skeleton block lies outside the file");
    next += 16;
    uint32_t words[3] = {0, 0, 0};
    // Versions 0 and 1 carry three more words, 2 and 3 carry one (the number of page records),
    // later ones none.
    const uint32_t extra = version <= 1 ? 3 : version <= 3 ? 1 : 0;
    for (uint32_t i = 0; i < extra; ++i)
        if (!f.U32(next + 4ull * i, &words[i])) return f.Fail("its skeleton block lies outside the file");
    next += 4ull * extra;
    if (extra > 0 && !f.Fits(next, static_cast<uint64_t>(jsonLength) + atlasLength))
        return f.Fail("its skeleton texts of %u and %u bytes do not fit the file", jsonLength, atlasLength);
    // The count is handed on as a signed number, so one with the top bit set is refused first. The
    // records follow the two texts at 12 bytes each: 3 pages need 36 more bytes.
    if (version >= 2 && version <= 3 &&
        (static_cast<int32_t>(words[0]) < 0 ||
         !f.Fits(next + static_cast<uint64_t>(jsonLength) + atlasLength, 12ull * words[0])))
        return f.Fail("its %u skeleton page records do not fit the file", words[0]);
    const uint8_t* data = f.base + next;
    // A version above 3 creates no skeleton and so ends in the error report below.
    if (version <= 1)
        s->skeleton = new CSkeletonSprite(data, jsonLength, atlasLength, words[0], words[1], words[2]);
    else if (version <= 3)
        s->skeleton = new CSkeletonSprite(data, jsonLength, atlasLength, static_cast<int32_t>(words[0]), s);
    // Replaces any link to the number of stored entries: every frame number from 0 up to this
    // limit counts as valid, and CSprite::GetTexture tests the entry list separately.
    s->frameCount = INT32_MAX;
    if (s->skeleton == nullptr || !s->skeleton->IsValid())
    {
        // Formatted into a buffer of its own: the runtime's error text is one of the arguments.
        char message[1024];
        std::snprintf(message, sizeof message, "Spine Error Detected: %s - %s\n", spriteName,
                      Skel_GetError());
        Skel_SetError("%s", message);
        SkeletonAnimation_RecordLoadError(message);
        char bar[78];
        std::memset(bar, '!', 77);
        bar[77] = 0;
        g_ConsoleOutput.Output("%s\n", bar);
        g_ConsoleOutput.Output("%s\n", bar);
        g_ConsoleOutput.Output("%s", message);
        g_ConsoleOutput.Output("%s\n", bar);
        g_ConsoleOutput.Output("%s\n", bar);
    }
    return true;
}

// The frame list is optional. The SWF kind has one from version 8 on, the SVG kind from version 1
// on; without it the payload starts right after the version word.
bool SprtReadVector(const SprtFile& f, uint64_t at, CSprite* s, const char* spriteName)
{
    uint32_t version = 0;
    if (!f.U32(at, &version)) return f.Fail("its vector data lies outside the file");
    const bool withFrames = s->type == SPRITE_TYPE_VECTOR ? version >= 8 : version >= 1;
    uint64_t next = at + 4;
    if (withFrames)
    {
        uint32_t count = 0;
        if (!SprtReadFrames(f, at + 4, s, &count, &next)) return false;
    }
    // The payload carries no length of its own: the reader is bounded by the end of the file.
    if (next > f.size) return f.Fail("its vector data lies outside the file");
    const uint8_t* payload = f.base + next;
    const uint32_t length = static_cast<uint32_t>(f.size - next);
    // The reader's console lines name the sprite; the table names it afterwards.
    const char* const tableName = s->name;
    s->name = spriteName;
    const bool loaded = s->type == SPRITE_TYPE_VECTOR ? s->LoadSWF(payload, length, s->xOrigin, s->yOrigin)
                                                      : s->LoadSVG(payload, length, s->xOrigin, s->yOrigin);
    // Put back after a failure as well: spriteName points into the file or at a literal, not at a
    // string the table owns.
    s->name = tableName;
    return loaded || f.Fail("its vector data does not read");
}
// The sprite's own sequence: the record after the 4-byte word at the offset, read into a sequence
// outside the table that the sprite keeps; the origin becomes the sequence's, truncated.
bool SprtReadSequence(const SprtFile& f, uint32_t offset, CSprite* s, const char* spriteName)
{
    const DataFile file(f.base, f.size);
    if (!file.Contains(offset, 4)) return f.Fail("its sequence lies outside the file");
    auto* sequence = new Sequence();
    SequenceReadCursor cursor;
    cursor.file = &file;
    cursor.at = offset + 4ull;
    cursor.chunk = "SPRT";
    cursor.owner = spriteName;
    if (!Sequence_ReadFromChunk(sequence, &cursor))
    {
        // With the collector running, a sequence that nobody took is left to it; otherwise it has
        // to be freed here.
        if (!g_GCEnabled) QFLObject::Free(sequence, false);
        return f.Fail("its sequence does not read: %s", file.Error().c_str());
    }
    // From here on the sprite owns the sequence and releases it in Clear.
    s->SetFrameSequence(sequence);
    s->xOrigin = static_cast<int32_t>(sequence->xorigin);
    s->yOrigin = static_cast<int32_t>(sequence->yorigin);
    // An earlier radius was worked out from the record's own origin, which the sequence has just
    // replaced.
    s->boundingRadius = CSprite::BoundingRadiusOf(s->width, s->height, s->xOrigin, s->yOrigin);
    return true;
}
} // namespace

// Whatever the sprite held before is dropped first. On false the reason is in `error` and the
// sprite is empty again. The name is used for messages only; the table sets the real one when the
// sprite gets its slot.
bool CSprite::LoadFromChunk(const uint8_t* base, uint32_t fileSize, uint32_t entry, char* error,
                            size_t errorBytes)
{
    const SprtFile f{base, fileSize, error, errorBytes};
    // The readers build on this state: the type is back to bitmap, and skeleton is null, which the
    // skeleton reader takes as "not created".
    Clear();
    fromDataFile = true;
    uint32_t nameOffset = 0;
    int32_t words[14];
    // The 60 bytes are the name offset and fourteen words (4 + 14 * 4), so after this one check
    // the reads of the header cannot fail and their results are ignored.
    if (!f.Fits(entry, SPRT_ENTRY_HEADER_BYTES))
        return f.Fail("its header lies outside the file (offset %u)", entry);
    f.U32(entry, &nameOffset);
    for (int i = 0; i < 14; ++i)
        f.I32(entry + 4 + 4u * static_cast<uint32_t>(i), &words[i]);
    const char* spriteName = f.Text(nameOffset);
    if (spriteName == nullptr) spriteName = "<unnamed>";
    width = words[0];
    height = words[1];
    // The file orders the box left, right, bottom, top.
    bboxLeft = static_cast<float>(words[2]);
    bboxRight = static_cast<float>(words[3]);
    bboxBottom = static_cast<float>(words[4]);
    bboxTop = static_cast<float>(words[5]);
    transparent = words[6] != 0;
    smooth = words[7] != 0;
    preload = words[8] != 0;
    bboxMode = words[9];
    collisionKind = words[10];
    xOrigin = words[11];
    yOrigin = words[12];
    frameCount = words[13];
    bool ok = true;
    uint32_t sequenceOffset = 0, nineSliceOffset = 0;
    // The last header word is either the frame count or the marker -1 for the extended form.
    if (frameCount == SPRT_EXTENDED_FORM)
    {
        uint32_t version = 0;
        if (!f.U32(entry + 60, &version) || !f.I32(entry + 64, &type) || !f.F32(entry + 68, &playbackSpeed) ||
            !f.I32(entry + 72, &playbackSpeedType))
            ok = f.Fail("its extended header lies outside the file");
        // The type's data starts after the fixed extended words, moved on by one word for version
        // 2 and by another for version 3: entry + 76 for version 1, + 80 for version 2, + 84 from
        // version 3 on.
        uint64_t dataAt = entry + 76ull;
        if (ok && version >= 2)
        {
            ok = f.U32(dataAt, &sequenceOffset) || f.Fail("its sequence offset lies outside the file");
            dataAt += 4;
        }
        if (ok && version >= 3)
        {
            ok = f.U32(dataAt, &nineSliceOffset) || f.Fail("its nine-slice offset lies outside the file");
            dataAt += 4;
        }
        // Removes the marker -1 before a reader sets the real count. A type not listed below keeps
        // 0 frames and still loads.
        frameCount = 0;
        if (ok) switch (type)
            {
                case SPRITE_TYPE_BITMAP:
                    ok = SprtReadBitmap(f, dataAt, this);
                    break;
                case SPRITE_TYPE_VECTOR:
                case SPRITE_TYPE_SVG:
                    ok = SprtReadVector(f, dataAt, this, spriteName);
                    break;
                case SPRITE_TYPE_SKELETON:
                    ok = SprtReadSkeleton(f, dataAt, this, spriteName);
                    break;
                default:
                    break;
            }
    }
    else
    {
        // This form has no type word. The last header word doubles as the head of the frame list,
        // which is why the bitmap reader gets an offset inside the header and reads the count
        // again.
        type = SPRITE_TYPE_BITMAP;
        // The count at 56, or, when that is 0, the one at 60.
        ok = SprtReadBitmap(f, frameCount == 0 ? entry + 60ull : entry + 56ull, this);
    }
    // Runs after the type's reader because it overrides the origin and radius set before.
    if (ok && sequenceOffset != 0) ok = SprtReadSequence(f, sequenceOffset, this, spriteName);
    if (ok && nineSliceOffset != 0)
    {
        // An offset past the end and a record the reader refuses both come out as null and fail
        // the sprite. The reader is told how many bytes are left up to the end of the file.
        CNineSliceData* nineSlice =
            nineSliceOffset < f.size
                ? NineSlice_ReadFromChunk(f.base + nineSliceOffset, f.size - nineSliceOffset)
                : nullptr;
        if (nineSlice == nullptr)
            ok = f.Fail("its nine-slice data lies outside the file");
        else
            SetNineSlice(nineSlice);
    }
    if (!ok)
    {
        // Nothing of a refused entry stays: no frames into the file, no masks.
        Clear();
        maskData = nullptr;
        maskCount = 0;
    }
    return ok;
}

// Returns true even when the chunk is too short or records are skipped, so bad sprites do not stop
// the load. A sprite's index is its position in the offset list; a skipped record leaves a hole
// and the later sprites keep their indices.
bool SPRT_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    uint32_t count = 0;
    if (!chunk.ReadU32(0, &count))
    {
        g_ConsoleOutput.Output("SPRT: the chunk of %u bytes holds no sprite count\n", chunk.size);
        Sprite_SetCount(0);
        return true;
    }
    // The first 4 bytes are the count itself. A chunk of 18 bytes has room for (18 - 4) / 4 = 3
    // offsets; the last two bytes are ignored.
    const uint32_t fits = (chunk.size - 4) / 4;
    if (count > fits)
    {
        g_ConsoleOutput.Output("SPRT: %u sprites do not fit the chunk of %u bytes; %u are read\n", count,
                               chunk.size, fits);
        count = fits;
    }
    // Frees the sprites of an earlier load and makes all slots empty, so each `continue` below
    // simply leaves its slot as it is.
    Sprite_SetCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        chunk.ReadU32(4 + 4 * i, &offset);
        if (offset == 0) continue;
        // A record in another part of the file would be read from the chunks around this one (one
        // outside the file is the record reader's to report).
        if (offset < file.Size() && (offset < chunk.bodyOffset || offset >= chunk.BodyEnd()))
        {
            g_ConsoleOutput.Output("SPRT: sprite %u is skipped: its record at %u lies outside the chunk\n", i,
                                   offset);
            continue;
        }
        CSprite* sprite = new CSprite();
        char error[256] = "";
        if (!sprite->LoadFromChunk(file.Base(), file.Size(), offset, error, sizeof error))
        {
            g_ConsoleOutput.Output("SPRT: sprite %u is skipped: %s\n", i, error);
            // The sprite has not reached the table yet, so nothing else would free it.
            delete sprite;
            continue;
        }
        uint32_t nameOffset = 0;
        // Needs no check of its own: LoadFromChunk succeeded, so the whole header at this offset
        // lies in the file.
        std::memcpy(&nameOffset, file.Base() + offset, 4);
        const char* name = nullptr;
        if (nameOffset != 0 && nameOffset < file.Size() &&
            std::memchr(file.Base() + nameOffset, 0, file.Size() - nameOffset) != nullptr)
            name = reinterpret_cast<const char*>(file.Base() + nameOffset);
        // The slot takes over the sprite and copies the name. A missing or unterminated name is
        // stored as an empty string, not as the "<unnamed>" of the messages.
        Sprite_SetSlot(static_cast<int32_t>(i), sprite, name != nullptr ? name : "");
    }
    return true;
}

bool Sprite_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SPRT"), SPRT_Load);
}
