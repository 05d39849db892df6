/*
 * Keeps the table of sprites by index and manages what each sprite owns. g_Sprites and
 * g_spriteNames are parallel arrays that grow together, and a map leads from a name to its index;
 * its keys are the strings of the name array, so an entry has to leave the map before its string
 * is freed. Created sprites enter through SpriteAppend, those of the data file through
 * Sprite_SetCount and Sprite_SetSlot. CSprite::Clear is the common teardown for the destructor,
 * Assign and the chunk reader; ownsFrames, ownsTextures and ownsFrameSequence tell it which
 * resources are the sprite's to free.
 */
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Table.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/Code_Variable.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Sprite/Sprite_Vector.h"

CSprite** g_Sprites = nullptr;
int32_t g_NumberOfSprites = 0;

namespace
{
int32_t g_spriteCapacity = 0;
// One owned name per slot (null for an empty data-file slot); a sprite's name points at it.
char** g_spriteNames = nullptr;
// name -> index. Keys are the strings of g_spriteNames.
HashMap<const char*, int32_t, StringHashTraits>& SpriteNameMap()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialization.
    static HashMap<const char*, int32_t, StringHashTraits> map;
    return map;
}

char* SpriteCopyName(const char* text)
{
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MEM_ALLOC(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

// Grows both arrays to `count` slots (the new ones empty) and makes it the count.
void SpriteResize(int32_t count)
{
    if (count > g_spriteCapacity)
    {
        // Starts at 8 and doubles: a first request for 20 slots allocates 32. Growing may move
        // both arrays, so a pointer to a slot must not be kept across a call; a pointer to a
        // sprite may.
        int32_t capacity = g_spriteCapacity == 0 ? 8 : g_spriteCapacity;
        while (capacity < count)
            capacity *= 2;
        g_Sprites =
            static_cast<CSprite**>(MEM_REALLOC(g_Sprites, sizeof(CSprite*) * static_cast<size_t>(capacity)));
        g_spriteNames =
            static_cast<char**>(MEM_REALLOC(g_spriteNames, sizeof(char*) * static_cast<size_t>(capacity)));
        g_spriteCapacity = capacity;
    }
    // Runs even when nothing was allocated, because a slot between count and capacity may hold old
    // values. A lower count frees nothing, so the sprites above it have to be gone already.
    for (int32_t i = g_NumberOfSprites; i < count; ++i)
    {
        g_Sprites[i] = nullptr;
        g_spriteNames[i] = nullptr;
    }
    g_NumberOfSprites = count;
}

void SpriteFreeOwnedEntries(CSprite* s)
{
    // Borrowed entries lie in the game data file and must not be deleted.
    if (!s->ownsFrames) return;
    for (TPageEntry* e : s->frameItems)
    {
        if (e == nullptr) continue;
        // Taken out of the registration before the delete, which mirrors SpriteNewEntry.
        GR_TPE_Unregister(e);
        delete e;
    }
    s->frameItems.clear();
    s->ownsFrames = false;
}

TPageEntry* SpriteNewEntry(const TPageEntry& from)
{
    TPageEntry* e = new TPageEntry(from);
    GR_TPE_Register(e);
    return e;
}
} // namespace

// --- the record -----------------------------------------------------------------------------------

CSprite::~CSprite()
{
    Clear();
}

// The base starts out empty and the assignment fills it with copies. The vector's own copy would
// share the pointers, and both objects would then delete the same bitmaps.
SpriteBitmaps::SpriteBitmaps(const SpriteBitmaps& other) : std::vector<CBitmap32*>()
{
    *this = other;
}

SpriteBitmaps& SpriteBitmaps::operator=(const SpriteBitmaps& other)
{
    // Without this test Free would delete the very bitmaps that are to be copied.
    if (&other == this) return *this;
    Free();
    // A null bitmap is copied as null, so the frame numbers stay the same.
    for (const CBitmap32* b : other)
        push_back(b != nullptr ? new CBitmap32(*b) : nullptr);
    return *this;
}

SpriteBitmaps::~SpriteBitmaps()
{
    Free();
}

void SpriteBitmaps::Free()
{
    for (CBitmap32* b : *this)
        delete b;
    clear();
}

// Returns the sprite to the empty state: one by one pixel, no frames, bitmap type. The order
// matters, because several releases read fields that are reset further down.
void CSprite::Clear()
{
    // These two depend on the type, which is why it is reset only at the end.
    if (type == SPRITE_TYPE_VECTOR) FreeVectorData();
    if (type == SPRITE_TYPE_SVG) FreeVectorData3();
    vectorData.reset();
    delete skeleton;
    skeleton = nullptr;
    // Has to come before frameItems.clear() below, which would only drop the pointers and lose the
    // owned entries.
    SpriteFreeOwnedEntries(this);
    bitmaps.Free();
    // The collector holder leaves the root set; the nine-slice belongs to the collector while it
    // runs, else to the sprite.
    if (collectorHolder != nullptr)
    {
        collectorHolder->Detach();
        collectorHolder = nullptr;
    }
    if (!g_GCEnabled) delete m_pNineSlice;
    m_pNineSlice = nullptr;
    // Reads ownsTextures and framePages, so both are reset only afterwards.
    FreeTextures();
    ownsTextures = false;
    framePages.clear();
    frameItems.clear();
    frameCount = 0;
    SetFrameSequence(nullptr);
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    width = height = 1;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = 0;
    collisionKind = SPRITE_COLLISION_PRECISE;
    xOrigin = yOrigin = 0;
    FreeRuntimeMasks();
    // Only let go, not freed: the string belongs to the table. A caller that clears a sprite
    // sitting in a slot has to set its name and index again, as Sprite_Duplicate and Sprite_Assign
    // do.
    name = nullptr;
    index = 0;
    type = SPRITE_TYPE_BITMAP;
}

// The distance from the origin to the farthest corner, rounded up. A 32 by 32 sprite with its
// origin at 16, 16 gives sqrt(512) = 22.6, so 23; with the origin at 0, 0 it is sqrt(2048) = 45.3,
// so 46.
int32_t CSprite::BoundingRadiusOf(int32_t w, int32_t h, int32_t x, int32_t y)
{
    // Integer squares, the root in single precision; sizes and origins from the file may be far
    // apart, so the sides are 64-bit and the radius is capped.
    double radius = 0;
    const int64_t x64 = x, y64 = y;
    // The two values are the distances to the left and right edge; an origin outside the sprite
    // makes one negative, and squaring removes the sign.
    for (int64_t dx : {x64, int64_t{w} - x64})
        for (int64_t dy : {y64, int64_t{h} - y64})
        {
            const double squares = static_cast<double>(dx) * static_cast<double>(dx) +
                                   static_cast<double>(dy) * static_cast<double>(dy);
            radius = std::max(radius, static_cast<double>(std::ceil(std::sqrt(static_cast<float>(squares)))));
        }
    return static_cast<int32_t>(std::min(radius, static_cast<double>(INT32_MAX)));
}

// Each freed page is set to -1, so a second call frees nothing twice. Sprite_FreeAll relies on
// this: it calls here and then deletes the sprite, whose Clear calls here again.
void CSprite::FreeTextures()
{
    if (!ownsTextures) return;
    for (int32_t& page : framePages)
        if (page >= 0)
        {
            GR_Texture_Free(page);
            page = -1;
        }
}

// Makes one texture for each bitmap. With `raw` the pixel buffer is uploaded as it stands,
// otherwise the texture is made from the bitmap object.
void CSprite::CreateTextures(bool raw)
{
    FreeTextures();
    // Borrowed entries already name their texture pages, so the sprite makes none of its own.
    if (!frameItems.empty() && !ownsFrames) return;
    // Every frame starts at -1 and a missing or invalid bitmap keeps it, so framePages stays
    // parallel to bitmaps.
    framePages.assign(bitmaps.size(), -1);
    ownsTextures = true;
    for (size_t i = 0; i < bitmaps.size(); ++i)
    {
        const CBitmap32* b = bitmaps[i];
        if (b == nullptr || !b->IsValid()) continue;
        int32_t page;
        if (raw)
        {
            int32_t bytes = 0;
            const uint32_t* pixels = b->GetPixelBuffer(&bytes);
            page = GR_Texture_Create(b->GetWidth(), b->GetHeight(), reinterpret_cast<const uint8_t*>(pixels),
                                     static_cast<uint32_t>(bytes), 6, 0x80);
        }
        else
            page = GR_Texture_CreateFromBitmap32(b);
        framePages[i] = page;
        if (page >= 0 && preload) GR_Texture_Preload(page);
    }
}

// Has to follow CreateTextures, since the page numbers are copied from framePages. Called the
// other way round, the entries would keep the old pages or -1.
void CSprite::CreateFrameEntries()
{
    if (!frameItems.empty() && !ownsFrames) return;
    SpriteFreeOwnedEntries(this);
    for (size_t i = 0; i < bitmaps.size(); ++i)
    {
        const CBitmap32* b = bitmaps[i];
        // Zeroed first, so the fields not set below, such as the target offset, are 0: the entry
        // covers the whole bitmap, with source, target and bounding size all equal.
        TPageEntry e{};
        e.sourceWidth = e.targetWidth = e.boundingWidth =
            static_cast<int16_t>(b != nullptr ? b->GetWidth() : 0);
        e.sourceHeight = e.targetHeight = e.boundingHeight =
            static_cast<int16_t>(b != nullptr ? b->GetHeight() : 0);
        e.texturePage = static_cast<int16_t>(i < framePages.size() ? framePages[i] : -1);
        frameItems.push_back(SpriteNewEntry(e));
    }
    ownsFrames = true;
}

// Copies bitmap sprites only; for another type, null or itself the sprite stays untouched. The
// frames go one of three ways: borrowed entries are shared, textures without bitmaps are copied
// page by page, and bitmaps are copied and get new textures and entries.
void CSprite::Assign(const CSprite* source)
{
    if (source == nullptr || source == this || source->type != SPRITE_TYPE_BITMAP) return;
    Clear();
    width = source->width;
    height = source->height;
    bboxLeft = source->bboxLeft;
    bboxTop = source->bboxTop;
    bboxRight = source->bboxRight;
    bboxBottom = source->bboxBottom;
    transparent = source->transparent;
    smooth = source->smooth;
    preload = source->preload;
    bboxMode = source->bboxMode;
    collisionKind = source->collisionKind;
    xOrigin = source->xOrigin;
    yOrigin = source->yOrigin;
    frameCount = source->frameCount;
    boundingRadius = source->boundingRadius;
    if (!source->ownsFrames)
    {
        // Borrowed entries (the game data file's) are shared, not copied.
        frameItems = source->frameItems;
        // ownsTextures stays false after Clear, so these shared page numbers are not freed with
        // this sprite.
        framePages = source->framePages;
    }
    else if (source->bitmaps.empty())
    {
        // Frames that exist only as textures: copy each texture from its pixels read back.
        const size_t first = AppendTextureCopies(source);
        for (const TPageEntry* e : source->frameItems)
        {
            if (e == nullptr)
            {
                frameItems.push_back(nullptr);
                continue;
            }
            TPageEntry copy = *e;
            // The entry keeps its geometry but has to name the copied texture; with the source's
            // page it would point at a texture that is freed together with the source.
            copy.texturePage = CopiedPageOf(source, e->texturePage, first, "CSprite::Assign()");
            frameItems.push_back(SpriteNewEntry(copy));
        }
        // Set only now that the lists are filled; from here on Clear frees both the entries and
        // the textures.
        ownsFrames = true;
        ownsTextures = true;
    }
    if (!source->ownsFrames || !source->bitmaps.empty())
    {
        bitmaps = source->bitmaps;
        // This call and the next return early when borrowed entries were taken over above.
        // Otherwise the textures come first, since the entries store their page numbers.
        CreateTextures(false);
        CreateFrameEntries();
    }
    // The masks are built anew and the nine-slice is copied, so neither is shared with the source.
    BuildRuntimeMasks();
    if (source->m_pNineSlice != nullptr) SetNineSlice(source->m_pNineSlice->Copy());
}

// The result is one of two things: the address of a TPageEntry when the sprite has entries, else a
// texture page number. -1 means there is no texture.
intptr_t CSprite::GetTexture(int32_t frame) const
{
    if (type == SPRITE_TYPE_VECTOR || type == SPRITE_TYPE_SVG || frameCount < 1) return -1;
    int32_t i = frame % frameCount;
    // The remainder takes the sign of the frame, so negative frames are moved up: with 4 frames, 5
    // becomes 1, and -1 becomes 3.
    if (i < 0) i += frameCount;
    if (!frameItems.empty())
        return static_cast<size_t>(i) < frameItems.size() ? reinterpret_cast<intptr_t>(frameItems[i]) : -1;
    return static_cast<size_t>(i) < framePages.size() ? static_cast<intptr_t>(framePages[i]) : -1;
}

// The result is left, top, right, bottom. Unlike in GetTexture the frame does not wrap: one
// outside the range gives four zeros, and so does a frame without data.
void CSprite::GetFrameBounds(int32_t frame, float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0;
    if (frame < 0 || frame >= frameCount) return;
    if (type == SPRITE_TYPE_VECTOR || type == SPRITE_TYPE_SVG)
    {
        // Vector boxes are kept as (min x, max x, min y, max y).
        const float* box = nullptr;
        // An SVG has one box for all its frames, an SWF timeline has one for each frame.
        if (vectorData != nullptr && type == SPRITE_TYPE_SVG && vectorData->svgShape != nullptr)
            box = vectorData->svgShape->bounds;
        else if (vectorData != nullptr && type == SPRITE_TYPE_VECTOR && vectorData->swfTimeline != nullptr &&
                 static_cast<size_t>(frame) < vectorData->swfTimeline->frames.size())
            box = vectorData->swfTimeline->frames[static_cast<size_t>(frame)].bounds;
        if (box != nullptr)
        {
            // Reordered for the caller: a stored (2, 10, 3, 7) comes out as (2, 3, 10, 7).
            out[0] = box[0];
            out[1] = box[2];
            out[2] = box[1];
            out[3] = box[3];
        }
        return;
    }
    if (static_cast<size_t>(frame) < frameItems.size())
    {
        if (const TPageEntry* e = frameItems[frame])
        {
            out[0] = e->targetX;
            out[1] = e->targetY;
            out[2] = static_cast<float>(e->targetX + e->sourceWidth);
            out[3] = static_cast<float>(e->targetY + e->sourceHeight);
        }
        return;
    }
    // Reached only when the entry list does not cover the frame; the box then comes from the
    // bitmap's alpha.
    if (static_cast<size_t>(frame) < bitmaps.size() && bitmaps[frame] != nullptr)
        bitmaps[frame]->GetAlphaBounds(&out[0], &out[1], &out[2], &out[3]);
}

// --- the table ------------------------------------------------------------------------------------

namespace
{
// Names slot `index` (freeing a name it held) and enters the name into the map when asked.
void SpriteSetSlotName(int32_t index, char* text, bool intoMap)
{
    if (char* old = g_spriteNames[index])
    {
        const int32_t* at = SpriteNameMap().Find(old);
        // Two slots can carry the same name while the map knows only one index for it. The entry
        // is removed only when it is this slot's, so that the other sprite can still be found.
        if (at != nullptr && *at == index) SpriteNameMap().Remove(old);
        MEM_FREE(old);
    }
    // The slot takes over `text`, which has to come from MEM_ALLOC because it is freed with
    // MEM_FREE. Null leaves the slot without a name.
    g_spriteNames[index] = text;
    if (text != nullptr && intoMap) SpriteNameMap().Insert(text, index);
    // The sprite shares the slot's string, so a caller has to place the sprite before naming the
    // slot.
    if (CSprite* s = g_Sprites[index]) s->name = text;
}

// Appends a slot holding a new empty sprite named "__newsprite%d"; the name enters the map when
// asked (the loads enter it on success only).
int32_t SpriteAppend(CSprite* sprite, bool nameIntoMap)
{
    // The new index is also the number in the name: in an empty table the first sprite is
    // "__newsprite0". The table takes over the sprite.
    const int32_t index = g_NumberOfSprites;
    SpriteResize(index + 1);
    char text[256];
    std::snprintf(text, sizeof text, "__newsprite%d", index);
    g_Sprites[index] = sprite;
    sprite->index = index;
    SpriteSetSlotName(index, SpriteCopyName(text), nameIntoMap);
    return index;
}
} // namespace

int32_t Sprite_Add(const CSprite& sprite)
{
    // The members reset below arrive as plain pointers. Left in place, they would be released by
    // both sprites.
    CSprite* copy = new CSprite(sprite);
    copy->skeleton = nullptr; // the record keeps its skeleton data
    // The record keeps its nine-slice; the copy gets one of its own.
    copy->m_pNineSlice = nullptr;
    copy->collectorHolder = nullptr;
    if (sprite.m_pNineSlice != nullptr) copy->SetNineSlice(sprite.m_pNineSlice->Copy());
    return SpriteAppend(copy, true);
}

int32_t Sprite_CreateNew()
{
    CSprite* s = new CSprite();
    s->Clear();
    return SpriteAppend(s, true);
}

// The slot appended last given up again: its sprite and name freed, the count lowered, so that the
// next creation takes the index.
void Sprite_DropLastSlot(int32_t index)
{
    // Only the last slot can be given up this way; lowering the count for another would cut off
    // the sprite at the end.
    if (index != g_NumberOfSprites - 1 || index < 0) return;
    delete g_Sprites[index];
    // Emptied before the name goes, because SpriteSetSlotName writes to the sprite it finds in the
    // slot, and this one is already deleted.
    g_Sprites[index] = nullptr;
    SpriteSetSlotName(index, nullptr, false);
    --g_NumberOfSprites;
}

// The later half of SpriteAppend for a caller that held the name back until its load succeeded.
void Sprite_EnterName(int32_t index)
{
    if (index >= 0 && index < g_NumberOfSprites && g_spriteNames[index] != nullptr)
        SpriteNameMap().Insert(g_spriteNames[index], index);
}

// The slot takes over the sprite, deletes the one it held and keeps its own copy of the text. An
// index past the end enlarges the table: 10 in a table of 4 makes 11 slots, with 4 to 9 empty.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* text)
{
    if (index < 0) return;
    if (index >= g_NumberOfSprites) SpriteResize(index + 1);
    delete g_Sprites[index];
    g_Sprites[index] = sprite;
    SpriteSetSlotName(index, text != nullptr ? SpriteCopyName(text) : nullptr, text != nullptr);
    if (sprite != nullptr) sprite->index = index;
}

void Sprite_SetCount(int32_t count)
{
    // Not a resize that keeps its content: the whole table is freed first, so every slot of the
    // new count starts out empty.
    Sprite_Init();
    SpriteResize(count < 0 ? 0 : count);
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Data(index) != nullptr;
}

// Null stands both for an index outside the table and for an empty slot, so callers need only this
// one test.
CSprite* Sprite_Data(int32_t index)
{
    return index >= 0 && index < g_NumberOfSprites ? g_Sprites[index] : nullptr;
}

const char* Sprite_GetName(int32_t index)
{
    if (!Sprite_Exists(index) || g_spriteNames[index] == nullptr) return "<undefined>";
    return g_spriteNames[index];
}

int32_t Sprite_Find(const char* text)
{
    if (text == nullptr) return -1;
    const int32_t* index = SpriteNameMap().Find(text);
    // The slot is tested again because a name may be in the map while its slot holds no sprite.
    return index != nullptr && Sprite_Exists(*index) ? *index : -1;
}

int32_t Sprite_CountLoaded()
{
    int32_t n = 0;
    for (int32_t i = 0; i < g_NumberOfSprites; ++i)
        n += g_Sprites[i] != nullptr ? 1 : 0;
    return n;
}

// Appends to the list and leaves what is already in it.
void Sprite_GetIds(std::vector<int32_t>* ids)
{
    for (int32_t i = 0; i < g_NumberOfSprites; ++i)
        if (g_Sprites[i] != nullptr) ids->push_back(i);
}

bool Sprite_Delete(int32_t index)
{
    if (!Sprite_Exists(index)) return false;
    // Cancelled while the sprite still exists, so that no pending texture request for this index
    // outlives it.
    if (TextureLoadManager* manager = TextureLoadManager_Get()) manager->CancelSpriteRequests(index);
    delete g_Sprites[index];
    g_Sprites[index] = nullptr;
    // The count stays as it is, so the other sprites keep their indices and this one becomes a
    // hole.
    SpriteSetSlotName(index, nullptr, false);
    return true;
}

namespace
{
// A copy without CPU frames (its source's frames are on texture pages) reads every frame back and
// gets textures and entries of its own. A frame whose page was stored smaller than it is drawn
// keeps drawing at its full size. When a frame cannot be read back the copy keeps what it shares.
void SpriteOwnFramesFromPages(CSprite* copy)
{
    if (!copy->GenerateAllBitmapData())
    {
        // Drops the frames that were read before the failure; the borrowed entries are still in
        // place and keep drawing.
        copy->bitmaps.Free();
        return;
    }
    std::vector<TPageEntry> kept;
    for (const TPageEntry* e : copy->frameItems)
        kept.push_back(e != nullptr ? *e : TPageEntry{});
    // CreateTextures and CreateFrameEntries both return early while borrowed entries are present,
    // so the list has to be emptied first. Nothing is deleted, and `kept` holds the old sizes by
    // value.
    copy->frameItems.clear();
    copy->CreateTextures(false);
    copy->CreateFrameEntries();
    for (size_t i = 0; i < kept.size() && i < copy->frameItems.size(); ++i)
    {
        TPageEntry* e = copy->frameItems[i];
        // Also keeps the division below from dividing by zero.
        if (kept[i].sourceWidth <= 0 || e->sourceWidth <= 0) continue;
        // The bitmaps are read back at the frame's size already; only a frame still smaller than
        // its entry's target grows.
        const int32_t factor = static_cast<int32_t>(static_cast<float>(kept[i].targetWidth) / e->sourceWidth);
        // The factor is whole: a target of 64 over a bitmap of 32 gives 2, while 40 over 32 gives
        // 1 and changes nothing. The width's factor is used for both sides.
        if (factor > 1)
        {
            e->targetWidth = static_cast<int16_t>(e->targetWidth * factor);
            e->targetHeight = static_cast<int16_t>(e->targetHeight * factor);
        }
        e->boundingWidth = e->targetWidth;
        e->boundingHeight = e->targetHeight;
    }
}
} // namespace

int32_t Sprite_Duplicate(int32_t index)
{
    const CSprite* source = Sprite_Data(index);
    if (source == nullptr) return -1;
    CSprite* copy = new CSprite();
    copy->Clear();
    // Appending may move the table's arrays, but `source` points at the sprite itself and stays
    // valid.
    const int32_t at = SpriteAppend(copy, true);
    copy->Assign(source);
    if (copy->bitmaps.empty() && copy->type == SPRITE_TYPE_BITMAP && !copy->frameItems.empty() &&
        !copy->ownsFrames)
        SpriteOwnFramesFromPages(copy);
    // Assign clears its target, which wipes the index and name that SpriteAppend had set.
    copy->index = at;
    copy->name = g_spriteNames[at];
    return at;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    if (destination < 0 || destination >= g_NumberOfSprites || !Sprite_Exists(source)) return false;
    // An empty slot inside the table is a valid destination and gets a sprite first; an index
    // outside the table is refused.
    if (g_Sprites[destination] == nullptr)
    {
        g_Sprites[destination] = new CSprite();
        g_Sprites[destination]->Clear();
    }
    CSprite* d = g_Sprites[destination];
    d->Assign(g_Sprites[source]);
    d->index = destination;
    d->name = g_spriteNames[destination];
    return true;
}

void Sprite_Init()
{
    Sprite_FreeAll();
    SkeletonAnimation_Install();
    SkeletonAnimation_ClearLoadErrors();
}

void Sprite_FreeAll()
{
    // The map's keys are the names freed below: empty it first.
    SpriteNameMap().Clear();
    for (int32_t i = 0; i < g_NumberOfSprites; ++i)
    {
        if (g_Sprites[i] != nullptr) g_Sprites[i]->FreeTextures();
        delete g_Sprites[i];
        if (g_spriteNames[i] != nullptr) MEM_FREE(g_spriteNames[i]);
    }
    MEM_FREE(g_Sprites);
    MEM_FREE(g_spriteNames);
    // Pointers, count and capacity are reset together, so the next SpriteResize allocates from
    // scratch.
    g_Sprites = nullptr;
    g_spriteNames = nullptr;
    g_NumberOfSprites = 0;
    g_spriteCapacity = 0;
}

// Brings a value into the range from 0 up to but not including n. For n = 4, -1 gives fmod(-1 + 4,
// 4) = 3, and 9 gives fmod(1 + 4, 4) = 1. With n zero or negative the value comes back unchanged.
float WrapFloat(float value, float n)
{
    if (n <= 0 || (value >= 0 && value < n)) return value;
    const float wrapped = std::fmod(std::fmod(value, n) + n, n);
    // fmod of a value just below zero can round up to n itself.
    return wrapped < n ? wrapped : 0.0f;
}

// Only the lookup by name ends; the slot and its sprite keep the string, and Sprite_EnterName can
// put it back.
void Sprite_DropNameFromMap(int32_t index)
{
    if (index < 0 || index >= g_NumberOfSprites || g_spriteNames[index] == nullptr) return;
    const int32_t* at = SpriteNameMap().Find(g_spriteNames[index]);
    if (at != nullptr && *at == index) SpriteNameMap().Remove(g_spriteNames[index]);
}

void CSprite::SetFrameSequence(Sequence* sequence)
{
    // Setting the same sequence again must do nothing, since the code below would release the one
    // that is to be kept.
    if (frameSequence == sequence) return;
    if (frameSequence != nullptr && ownsFrameSequence)
    {
        GC_RemoveRoot(frameSequence);
        if (!g_GCEnabled) QFLObject::Free(frameSequence, false);
    }
    frameSequence = sequence;
    ownsFrameSequence = sequence != nullptr;
    // While the collector runs, the root keeps the sequence alive; without the collector the
    // sprite frees it itself, as above.
    if (sequence != nullptr && g_GCEnabled) GC_AddRoot(sequence);
}
