// The sprite table: sprite index -> CSprite, with the size, origin, bounding box, frames, type,
// collision kind, playback speed and nine-slice setting that instances read, and the name map.
// Sprites come from the SPRT chunk (Sprite_Load.cpp), from image files and downloads at run time
// (Sprite_Add, Sprite_AddExt), and as copies of others (Sprite_Duplicate, Sprite_Assign).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CBitmap32;
class CGLTexture;
struct Matrix;
struct SWFDisplayObject;
struct SWFItem;
struct SpriteVectorData;
class TBitmap;
class TBitmapImage;
class CNineSliceData;
class CSkeletonSprite;
class CSkeletonInstance;
class Sequence;
class Instance;
class NineSliceHolder;
struct SpriteAddRequest;
struct TPageEntry;

// Sprite types.
constexpr int32_t SPRITE_TYPE_BITMAP = 0;
constexpr int32_t SPRITE_TYPE_VECTOR = 1;
constexpr int32_t SPRITE_TYPE_SKELETON = 2;
constexpr int32_t SPRITE_TYPE_SVG = 3;

// Collision kinds: 1 precise (per-pixel masks), 3 skeleton; the others test the bounding box.
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_SKELETON = 3;

// A rectangle {left, top, right, bottom} in room coordinates, for the sprite collision tests.
struct SpriteRect
{
    float left, top, right, bottom;
};

// The tile tests' view of a tilemap cell: its corners in room coordinates (top-left, top-right,
// bottom-right, bottom-left), and the points of the tileset sprite's image that go onto them, with
// the tile's mirror, flip and quarter turns applied.
struct SpriteTilePoint
{
    float x, y;
};
struct SpriteTileCell
{
    SpriteTilePoint corner[4];
};
struct SpriteTileQuad
{
    SpriteTilePoint p[4];
};

// The CPU frames of a sprite: owned bitmaps, copied with the list.
struct SpriteBitmaps : std::vector<CBitmap32*>
{
    SpriteBitmaps() = default;
    SpriteBitmaps(const SpriteBitmaps& other);
    SpriteBitmaps& operator=(const SpriteBitmaps& other);
    ~SpriteBitmaps();
    void Free();
};

// An ownership flag that a copy does not inherit: a copied sprite borrows what its source owns.
struct SpriteOwnership
{
    bool value = false;
    SpriteOwnership() = default;
    SpriteOwnership(const SpriteOwnership&) {}
    SpriteOwnership& operator=(const SpriteOwnership&) { return *this; }
    SpriteOwnership& operator=(bool v)
    {
        value = v;
        return *this;
    }
    operator bool() const { return value; }
};

class CSprite
{
  public:
    CSprite() = default;
    // Clear: what the sprite owns goes with it. A copy (a record built in code and added with
    // Sprite_Add) gets the bitmaps copied and borrows the frame entries and textures of its source.
    virtual ~CSprite();
    CSprite(const CSprite&) = default;

    // ---- Record, chunk and copies (Sprite_Main.cpp, Sprite_Load.cpp) -----------------------------
    // Releases what the sprite owns and restores the defaults: size 1 x 1, box 0, transparent,
    // preload, collision kind 1, no frames. The playback speed, fromDataFile, the stored masks and
    // the bounding radius stay.
    void Clear();
    // Fills the sprite from the SPRT entry at `entryOffset` of the loaded file (`base`, `fileSize`
    // bytes). False, with the reason in `error` (at most `errorBytes`), when the entry or anything it
    // points at lies outside the file; the sprite is then cleared again.
    bool LoadFromChunk(const uint8_t* base, uint32_t fileSize, uint32_t entryOffset, char* error, size_t errorBytes);
    // (Re)creates one texture per bitmap (raw: from the pixels with creation flag 0x80); nothing for
    // a sprite whose frames are borrowed.
    void CreateTextures(bool raw);
    // (Re)creates the owned frame entries, one per bitmap, on the textures.
    void CreateFrameEntries();
    // Frees every texture the sprite made; the slots become -1.
    void FreeTextures();
    // Makes this sprite a copy of a bitmap sprite; other types change nothing.
    void Assign(const CSprite* source);
    // The frame's entry (as a pointer value), its texture id without entries, or -1; the frame wraps.
    intptr_t GetTexture(int32_t frame) const;
    // The visible rectangle of frame `frame` (no wrapping): left, top, right, bottom; zeros outside.
    void GetFrameBounds(int32_t frame, float out[4]) const;
    // The largest distance from the origin to a frame corner, rounded up.
    static int32_t BoundingRadiusOf(int32_t width, int32_t height, int32_t xOrigin, int32_t yOrigin);
    // Applies a decoded sprite_add_ext request (main thread): the request's page and entries.
    bool ApplyLoadRequest(SpriteAddRequest* request);

    // ---- run-time images (Sprite_Image.cpp) ------------------------------------------------------
    // The load options: `frames` images side by side in a strip (below 1: one); the collision kind
    // (0 box only, 1 precise); remove background (the bottom-left pixel's colour becomes
    // transparent) and smooth edges; keep alpha: the image's own alpha is kept and neither option
    // applies, else alpha is forced to 255 before they do. Each load ends with the textures, frame
    // entries, bounding box and run-time masks made again. On failure the sprite is as it was.

    // A skeleton ".json" (when it is a valid skeleton), else the file's bytes, save area first,
    // then bundle: ASTC, GIF, PNG or JPEG by the first bytes; false for anything else.
    bool LoadFromFile(const char* path, int32_t frames, int32_t kind, bool removeBackground, bool smoothEdges,
                      int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Decodes the image and loads it as LoadFromPixels does; false when decoding fails.
    bool LoadFromJPEGData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind, bool removeBackground,
                          bool smoothEdges, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromGIFData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind, bool removeBackground,
                         bool smoothEdges, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadFromPNGData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind, bool removeBackground,
                         bool smoothEdges, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // PNG, GIF or JPEG by the first bytes (a first byte FF not followed by D8 FF is no JPEG).
    bool LoadFromImageData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind, bool removeBackground,
                           bool smoothEdges, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Decoded RGBA pixels cut into a strip of frames. False for a size a frame entry cannot hold.
    bool LoadFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t frames, int32_t kind,
                        bool removeBackground, bool smoothEdges, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Image 0 cut into `frames` frames of width / frames (columns left over are not used; never
    // more frames than columns). The sprite is cleared first; no image: a console line.
    void LoadStrip(const TBitmapImage* image, bool removeBackground, bool smoothEdges, int32_t frames,
                   bool keepAlpha);
    // One frame per image of an animated image (alpha forced to 255).
    void LoadFromImageFrames(const TBitmapImage* image, bool removeBackground, bool smoothEdges);
    // An ASTC file: the CPU frame is the image decoded to RGBA, the texture the compressed blocks.
    // False for a header that does not match the bytes or blocks that do not decode.
    bool LoadFromASTC(const uint8_t* bytes, uint32_t size, int32_t kind, int32_t xOrigin, int32_t yOrigin);
    // One frame of the bitmap (a surface read back); name and index stay.
    bool LoadFromBitmap(TBitmap* bitmap, int32_t kind, bool removeBackground, bool smoothEdges, bool preloadTexture,
                        int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Appends the bitmap as a frame scaled to the sprite's size; false without CPU bitmaps.
    bool AddFrameFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha);
    // Appends the source's frames (sprite_merge); a data-file sprite raises a script error.
    void AddFromSprite(const CSprite* source);
    // Each pixel's alpha becomes min(alpha, grey of the source pixel) of source frame i modulo its
    // count; both need CPU bitmaps of their own, else a script error.
    void SetAlphaFromSprite(const CSprite* source);
    // Appends one copy per source texture page, read back (-1 where a page cannot be read), and
    // returns where the copies start in framePages.
    size_t AppendTextureCopies(const CSprite* source);
    // The page of this sprite's copy of the source's page `sourcePage`, or -1 (with the console
    // line of `who`) when the source does not hold it; the copies start at `first`.
    int16_t CopiedPageOf(const CSprite* source, int32_t sourcePage, size_t first, const char* who) const;
    // A skeleton from its ".json" file (for texture load request `requestId`, or -1); false, with
    // the sprite unchanged, when it is no valid skeleton.
    bool LoadSkeletonFile(const char* path, int32_t requestId);
    // Clears the sprite (keeping its slot) and makes it a skeleton sprite of `loaded`, which it takes.
    void SetSkeleton(CSkeletonSprite* loaded);
    // True when every frame has a CPU bitmap of this sprite's own.
    bool HasOwnBitmaps() const;
    // A new copy of frame `frame`'s CPU bitmap (the caller deletes it); null for a frame outside
    // 0 .. frameCount - 1, a frame without a bitmap, or a sprite that is not a bitmap sprite.
    CBitmap32* GetFrameBitmap(int32_t frame) const;

    // ---- Collision masks and tests (Sprite_Collision.cpp) ----------------------------------------
    // A mask covers the bounding box: one row per box row, each row (box width + 7) / 8 bytes, box
    // column 8k + i in bit 7 - i of byte k.
    int32_t MaskRowBytes() const;
    int32_t MaskRows() const;
    int32_t MaskSize() const;
    // The mask bits of a frame (wrapped into the frame range; mask 0 for every frame unless there is
    // one per frame), null when the sprite has none.
    const uint8_t* GetMaskData(int32_t frame) const;
    // The bit of frame pixel (x, y): false outside the box, true for a null mask.
    bool MaskBit(int32_t x, int32_t y, const uint8_t* mask) const;

    // The per-pixel tests of a shape against this sprite placed like an instance at (x, y) with
    // scales, an angle in degrees and a frame (the image index truncated toward zero); `box` is the
    // instance's bounding box in room coordinates {left, top, right, bottom}. The callers have
    // rejected disjoint boxes already. The Compat forms are the whole-pixel forms (positions and
    // shapes rounded by the caller, inclusive integer ranges); the others sample pixel centres. The
    // point, rectangle, ellipse and line tests answer false without frames and true without a mask.
    bool PreciseCollision(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB, const float* boxB,
                          float xA, float yA, float sxA, float syA, float angleA, float xB, float yB, float sxB,
                          float syB, float angleB) const;
    bool PreciseCollisionCompat(int32_t frameA, const float* boxA, const CSprite* b, int32_t frameB,
                                const float* boxB, float xA, float yA, float sxA, float syA, float angleA, float xB,
                                float yB, float sxB, float syB, float angleB) const;
    bool PointInMask(int32_t frame, float x, float y, float sx, float sy, float angle, float px, float py) const;
    bool PointInMaskCompat(int32_t frame, float x, float y, float px, float py, float sx, float sy,
                           float angle) const;
    bool RectInMask(int32_t frame, const float* box, const SpriteRect& rect, float x, float y, float sx, float sy,
                    float angle) const;
    bool RectInMaskCompat(int32_t frame, const float* box, float x, float y, const SpriteRect& rect, float sx,
                          float sy, float angle) const;
    bool EllipseInMask(int32_t frame, const float* box, float x, float y, const SpriteRect& ellipse, float sx,
                       float sy, float angle) const;
    // The segment is clipped to the box's horizontal range and ordered (x1 <= x2) by the caller.
    bool LineInMask(int32_t frame, const float* box, float x, float y, float sx, float sy, float angle, float x1,
                    float y1, float x2, float y2) const;
    bool LineInMaskCompat(int32_t frame, const float* box, float x, float y, float x1, float y1, float x2, float sx,
                          float sy, float angle, float y2) const;

    // The tile tests. A room point of the cell maps onto the image through the quad; it lies on the
    // tile when inside the box of P0, P1 and P2 (minimum included, maximum excluded), and with a tile
    // mask (the tileset sprite's frame-0 mask) its pixel must be set in the tileset sprite's box. A
    // cell of no width or height meets nothing. The sample walks are those of the shapes above.
    // This sprite placed like an instance (its frame, box and placement) against the tile of
    // `tileset`.
    bool MaskAgainstTile(int32_t frame, const float* box, const SpriteTileCell& cell, const SpriteTileQuad& quad,
                         const uint8_t* tileMask, const CSprite* tileset, float x, float y, float sx, float sy,
                         float angle) const;
    // This sprite is the tileset sprite.
    bool RectAgainstTile(const uint8_t* tileMask, const SpriteTileCell& cell, const SpriteTileQuad& quad, float left,
                         float top, float right, float bottom) const;
    bool EllipseAgainstTile(const uint8_t* tileMask, const SpriteTileCell& cell, const SpriteTileQuad& quad,
                            float left, float top, float right, float bottom) const;
    bool SegmentAgainstTile(const uint8_t* tileMask, const SpriteTileCell& cell, const SpriteTileQuad& quad, float x1,
                            float y1, float x2, float y2) const;
    // The ellipse inscribed in the box, and the segment, against the cell rectangle alone.
    static bool EllipseAgainstCell(const SpriteTileCell& cell, float left, float top, float right, float bottom);
    static bool SegmentAgainstCell(const SpriteTileCell& cell, float x1, float y1, float x2, float y2);

    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0; // frame pixels, inclusive
    int32_t frameCount = 0;
    int32_t width = 0, height = 0;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t index = -1;
    float playbackSpeed = 30;
    int32_t playbackSpeedType = 0; // 0 frames per second, 1 frames per game frame
    int32_t type = SPRITE_TYPE_BITMAP;
    int32_t collisionKind = 0;
    // Stored masks: maskCount masks of MaskSize() bytes end to end (inside the game data, not owned);
    // maskPerFrame when there is one per frame.
    const uint8_t* maskData = nullptr;
    int32_t maskCount = 0;
    bool maskPerFrame = false;
    // Skeleton data of a skeleton sprite; null when the sprite carries none.
    CSkeletonSprite* skeleton = nullptr;
    // The sequence that gives the sprite's frames (its first track the frame track); null when the
    // frames are the images in order. One the sprite owns (its own sequence, read with its entry)
    // stays a collector root while the sprite keeps it.
    Sequence* frameSequence = nullptr;
    bool ownsFrameSequence = false;
    // Takes `sequence` as the sprite's own frame sequence (null: none); the one it owned before is
    // released.
    void SetFrameSequence(Sequence* sequence);
    // The frames: texture-page items (in the game data file), or, for a sprite made of whole
    // pages, the page ids.
    std::vector<TPageEntry*> frameItems;
    std::vector<int32_t> framePages;

    // ---- record, table and copies ----------------------------------------------------------------
    // CPU copies of the frames of run-time sprites (owned), one per frame.
    SpriteBitmaps bitmaps;
    // The name the table owns (not a copy); null for a record not in the table.
    const char* name = nullptr;
    int32_t bboxMode = 0; // 0 automatic, 1 full image, 2 manual
    int32_t boundingRadius = 0; // culling radius
    bool transparent = true;    // the box and masks follow the alpha channel
    bool smooth = false;
    bool preload = false;
    bool fromDataFile = false;
    // The entries of frameItems, and the textures of framePages, belong to the sprite (run-time
    // sprites); else they are borrowed from the game data file or from another sprite.
    SpriteOwnership ownsFrames;
    SpriteOwnership ownsTextures;

    // nine-slice, bounding box and masks ------------------------------------------------------------
    // (Sprite_Collision.cpp, Sprite_NineSlice.cpp)

    // The box of the sprite drawn at the scales as offsets from the instance position: left, top,
    // right, bottom (right and bottom one less with whole-pixel collisions). True when the
    // nine-slice stretch moved the edges, false when the box was simply scaled.
    bool GetScaledBoundingBox(float xscale, float yscale, float* left, float* top, float* right,
                              float* bottom) const;
    // boundingRadius from the size and origin (BoundingRadiusOf).
    void ComputeBoundingRadius();
    // The bounding radius, then the box for the mode (0 automatic from the alpha of the frames,
    // 1 the full frame, 2 manual: kept).
    void ComputeBoundingBox();
    // Ignored above 2 or when unchanged; else stored and the box recomputed.
    void SetBoundingBoxMode(int32_t mode);
    // Manual mode only: the rectangle, put in order and limited to the frame, becomes the box; the
    // run-time masks are rebuilt when it changed.
    void SetBoundingBox(const SpriteRect& rect);
    // A skeleton sprite's box: the bounds of a temporary skeleton in its setup pose (the default
    // skin, else the first skin that gives any), posed y-down and kept in order; unchanged when no
    // skin gives bounds.
    void ComputeSkeletonBox();
    // The rounded width and height of the skeleton's bounds (the skins tried in turn as for the box);
    // false when no attachment gives any.
    bool GetSkeletonSize(CSkeletonInstance* skeletonInstance, int32_t* outWidth, int32_t* outHeight) const;
    // skeleton_find_slot: the slots of the instance's pose covering the point into ds_list `list`;
    // false for a sprite that is not a skeleton sprite, or without an instance.
    bool FindSkeletonSlots(Instance* instance, int32_t list, float x, float y);
    // One precise mask per frame from the CPU bitmaps (collision kind 1, transparent, own frames).
    void BuildRuntimeMasks();
    void FreeRuntimeMasks();
    // Mask kinds: 0 precise (alpha above the tolerance), 1 rectangle (no masks), 2 ellipse,
    // 3 diamond, 4 the skeleton kind (no masks for bitmap sprites). `tolerance` is 0..255 in the top
    // byte of the word. Sets collisionKind (0 for the rectangle, else 1) for bitmap sprites.
    void GenerateCollisionMask(bool separateMasks, int32_t mode, const SpriteRect& rect, int32_t kind,
                               uint32_t tolerance);
    // Fills `target` (a mask of the current box) from `bitmap` for the kind; ORs `unionMask` in.
    void MakeMask(const uint8_t* unionMask, uint8_t* target, const CBitmap32* bitmap, int32_t kind,
                  uint32_t tolerance) const;
    // A new bitmap of frame n read back from its texture page (RGBA8 pages only: another format
    // raises a script error), or null.
    CBitmap32* GenerateBitmapDataForFrame(int32_t frame) const;
    // Fills `bitmaps` frame by frame; true when every frame got one.
    bool GenerateAllBitmapData();
    // Stored masks handed over by the sprite reader: `count` masks of a `width` x `height` box (the
    // box the entry had when they were made), end to end, inside the game data.
    void SetMasksFromChunk(const uint8_t* masks, int32_t count, int32_t width, int32_t height);
    // Stores the nine-slice setting (null clears). With the collector on it belongs to the
    // collector and the sprite's NineSliceHolder keeps it reachable; with it off the previous one
    // is deleted here.
    void SetNineSlice(CNineSliceData* nineSlice);
    // True when a nine-slice setting is attached and enabled.
    bool NineSliceEnabled() const;

    // drawing (Sprite_Draw.cpp) -------------------------------------------------------------------
    // Each entry point draws one frame chosen from a real image index (floor, wrapped into the frame
    // range) and draws nothing for a sprite without frames, or for a negative index while a sequence
    // gives the frames (the two instance draws excepted). Draw failures are console lines naming the
    // sprite, never script errors; culled sprites draw and report nothing. Bitmap frames go to the
    // texture-quad draws, nine-slice frames to CNineSliceData::Draw; skeleton sprites go to their
    // skeleton road, and vector sprites to DrawSWF and DrawSVG. Colours are 0xBBGGRR,
    // angles degrees (counter-clockwise on screen), alpha 0..1.
    void Draw(uint32_t colour, float imageIndex, float x, float y, float xscale, float yscale, float angle,
              float alpha);
    // The default draw of the instance's own sprite, with its position, scales, angle, blend and alpha.
    void DrawInstance(Instance* instance);
    // The draw of an instance flagged untransformed: white, the draw alpha, translated only; the
    // frame is the index truncated toward zero.
    void DrawInstanceSimple(Instance* instance);
    // Untransformed at (x, y) less the origin, white with the draw alpha.
    void DrawSimple(float imageIndex, float x, float y);
    // The full frame's top-left at (x, y), scaled to width x height (the origin plays no part);
    // nothing for a size that is not positive.
    void DrawStretched(uint32_t colour, float imageIndex, float x, float y, float width, float height, float alpha);
    // The rectangle (left, top, width, height) of the full frame, clipped to the stored image, with
    // its top-left at (x, y). Bitmap sprites only; nine-slice sprites raise a script error.
    void DrawPart(uint32_t colour, float imageIndex, float left, float top, float width, float height, float x,
                  float y, float xscale, float yscale, float alpha);
    // DrawPart turned by `angle` about (x, y), with a colour per corner (top-left, top-right,
    // bottom-right, bottom-left).
    void DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float imageIndex, float left, float top,
                     float width, float height, float x, float y, float xscale, float yscale, float angle,
                     float alpha);
    // The frame's stored image mapped onto the quadrilateral (x1, y1) .. (x4, y4), clockwise from
    // the top-left; frame-entry sprites only.
    void DrawPos(uint32_t colour, float imageIndex, float x1, float y1, float x2, float y2, float x3, float y3,
                 float x4, float y4, float alpha);
    // Copies across and/or down: over the view for frame entries, over the rectangle for pages.
    void DrawTiled(bool across, bool down, uint32_t colour, float imageIndex, float x, float y, float xscale,
                   float yscale, float left, float top, float width, float height, float alpha);

    // ---- vector sprites (Sprite_VectorLoad.cpp, Sprite_VectorDraw.cpp) ---------------------------
    // The payloads of types 1 and 3 (`length` bytes; the reader never reads past them). False, with
    // a console line, for a null payload or one that is cut short or whose counts run past it; the
    // sprite's vector data is then unchanged. On success the size, box, frame count, radius and
    // (for a sprite not from the data file) origin, collision kind and masks come from the payload.
    bool LoadSWF(const uint8_t* payload, uint32_t length, int32_t xOrigin, int32_t yOrigin);
    bool LoadSVG(const uint8_t* payload, uint32_t length, int32_t xOrigin, int32_t yOrigin);
    // A ".kqs" file (an SWF payload), save area first, then bundle; the sprite becomes type 1.
    bool LoadVectorFile(const char* path, int32_t xOrigin, int32_t yOrigin);
    // Stored run-length masks of the bounding box (collision kind 1 only); run-time masks are freed
    // first.
    void LoadVectorMasks(const uint8_t* const* masks, const uint32_t* lengths, int32_t count);
    // The type-1 and the type-3 data (a copy of the sprite keeps what it shares).
    void FreeVectorData();
    void FreeVectorData3();
    // One frame of the timeline (reduced modulo its frame count), with its clip layers; the render
    // and sampler states are as found afterwards, also when a script error unwinds through it.
    void DrawSWF(int32_t frame, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xscale,
                 float yscale, float angle, float alpha);
    void DrawSVG(uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                 float angle, float alpha);
    // Copies over the rectangle on the tiled axes, one copy at (x, y) on the others.
    void DrawTiledSWF(int32_t frame, bool across, bool down, uint32_t colour, float x, float y, float xscale,
                      float yscale, float left, float top, float areaWidth, float areaHeight, float alpha);
    void DrawTiledSVG(bool across, bool down, uint32_t colour, float x, float y, float xscale, float yscale,
                      float left, float top, float areaWidth, float areaHeight, float alpha);
    // One display object under the parent matrix; body and fringe colours are {r, g, b, a} 0..255.
    void DrawSWFItem(const SWFDisplayObject* object, const Matrix& parent, const Matrix& gradientBase,
                     const int32_t body[4], const int32_t fringe[4], bool antiAlias);
    void DrawVectorShape(const SWFItem* shape, const Matrix& matrix, bool antiAlias, bool shader,
                         const Matrix& gradientBase, const int32_t body[4], const int32_t fringe[4],
                         float fringeWidth, float u, float v, const int32_t multiply[4], const int32_t add[4],
                         const int32_t fringeAdd[4], CGLTexture* texture);
    void DrawSVGShape(const Matrix& matrix, const Matrix& gradientBase, const int32_t body[4],
                      const int32_t fringe[4], bool antiAlias);
    // The shapes, bitmaps and timeline of a vector sprite; shared by its copies.
    std::shared_ptr<SpriteVectorData> vectorData;

    // The mask geometry of a box {left, top, right, bottom}: (width + 7) / 8 bytes a row.
    static int32_t MaskRowBytesOf(const float* box);
    static int32_t MaskRowsOf(const float* box);
    static int32_t MaskSizeOf(const float* box);

    // Run-time masks (one per frame, or one for all), each of the box they were built for, which
    // takes precedence over the stored masks.
    std::vector<std::vector<uint8_t>> runtimeMasks;
    float runtimeMaskBox[4] = {0, 0, 0, 0};
    // The box the stored masks were made for; width 0: the current box.
    int32_t storedMaskLeft = 0, storedMaskTop = 0, storedMaskWidth = 0, storedMaskHeight = 0;
    CNineSliceData* m_pNineSlice = nullptr;
    NineSliceHolder* collectorHolder = nullptr;
};

// The sprite table for reference checks (KQGetRef): g_Sprites[i] for i below g_NumberOfSprites.
extern CSprite** g_Sprites;
extern int32_t g_NumberOfSprites;

// Appends a copy of `sprite` (a record built in code) and returns its index; the slot is named
// "__newsprite%d".
int32_t Sprite_Add(const CSprite& sprite);
bool Sprite_Exists(int32_t index);
// The sprite at the index, null when none.
CSprite* Sprite_Data(int32_t index);
// Frees every sprite, every name and the table, and empties the name map.
void Sprite_FreeAll();

// ---- The table and its names -------------------------------------------------------------------

// Before the chunks are read: every sprite and name freed, the name map emptied.
void Sprite_Init();
// The slot's name, "<undefined>" for an index out of range or an empty slot.
const char* Sprite_GetName(int32_t index);
// The index of the sprite with that name, -1 when none.
int32_t Sprite_Find(const char* name);
int32_t Sprite_CountLoaded();
void Sprite_GetIds(std::vector<int32_t>* ids);
// Appends an empty sprite named "__newsprite%d"; returns its index.
int32_t Sprite_CreateNew();
// Makes a 64 x 64 image of a filled circle of radius 32 in the current draw colour (transparent
// around it) the sprite's only frame, drawn on a surface that is freed afterwards with the render
// target restored. The index; -1 (sprite unchanged) when the surface cannot be made the target or
// the sprite does not exist.
int32_t Sprite_SetPlaceholderImage(int32_t index);
// Empties the slot (cancelling its image loads) and removes its name; the count stays. False for
// an index out of range or an empty slot.
bool Sprite_Delete(int32_t index);
// A copy of the sprite in a new slot; -1 for a missing source.
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);

// ---- Run-time sprites --------------------------------------------------------------------------

// sprite_add: a local image file (save area first, then bundle) loaded at once, or an http(s) URL
// downloaded in the background (the sprite is 1 x 1 until then; event 60 reports the download).
// -1 when the name is null or the local file is missing or cannot be loaded: nothing is left
// behind and no event is posted.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool removeBackground, bool smoothEdges,
                   int32_t xOrigin, int32_t yOrigin, bool placeholder);
// sprite_add_ext: the image is read (or downloaded) and decoded in the background by the texture
// loader, which posts event 60 with the outcome. -1 (with an event for a missing or unreadable
// file) when nothing was started.
int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch);
// sprite_replace: slot `index` reloaded from a local image file (save area first, then bundle),
// its name and index kept and the instances showing it invalidated: 1 when loaded, 0 when the file
// is missing or cannot be loaded (the sprite is then as it was). An http(s) URL starts a download
// into the slot (event 60 reports it) and gives 0.
int32_t Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBackground,
                       bool smoothEdges, bool placeholder, int32_t xOrigin, int32_t yOrigin);
// Graphics start-up: the textures and frame entries of the run-time sprites.
void Sprite_InitTextures();
// The largest downloaded body that is handed to the image decoders (bytes); larger bodies are
// refused as undecodable. 64 MiB unless set.
void Sprite_SetMaxDownloadBytes(uint32_t bytes);
uint32_t Sprite_GetMaxDownloadBytes();
// Images wider or higher than this are refused (the frame entries hold 16-bit fields).
constexpr int32_t SPRITE_MAX_IMAGE_SIDE = 32767;

// Marks every instance showing the sprite (as its sprite or mask) as needing a new bounding box.
void Sprite_InvalidateInstanceBBoxes(int32_t index);

struct SkelSkeleton;
// The box {min x, min y, max x, max y} of the posed skeleton's region and mesh attachments (world
// coordinates truncated toward zero); false when no attachment gave one.
bool Skeleton_GetBounds(const SkelSkeleton* skeleton, float bounds[4]);

// A frame position wrapped into [0, n): unchanged when n <= 0 or already inside, else
// fmod(fmod(value, n) + n, n).
float WrapFloat(float value, float n);

// ---- Drawing -----------------------------------------------------------------------------------

// The instance whose skeleton state a skeleton draw animates: set around the draws of an
// instance's own sprite, null otherwise.
extern Instance* g_DrawingInstance;

// The sphere test of the sprite culling: false when the sphere lies wholly behind one of the six
// planes (a, b, c, d), normalised, of the current view and projection.
bool Frustum_SphereVisible(const float (*planes)[4], float x, float y, float z, float radius);

// The skeleton road of the draws: colour, image index (unchanged, plus the wrapped frames for the
// instance draws), x, y, scales, angle in degrees, alpha. The skeleton module installs its draw;
// until one is installed skeleton sprites draw nothing.
using SpriteSkeletonDraw = void (*)(CSprite* sprite, uint32_t colour, float imageIndex, float x, float y,
                                    float xscale, float yscale, float angle, float alpha);
void Sprite_SetSkeletonDraw(SpriteSkeletonDraw draw);

// The states a vector draw changes, saved when the guard is made and set back when it goes, also
// when a script error thrown by a draw unwinds through it: sampler states 2 and 3 of stage 0, and
// the stencil reference, enable, function and pass operation, colour write mask and depth write.
class SpriteDrawStateGuard
{
  public:
    SpriteDrawStateGuard();
    ~SpriteDrawStateGuard();
    SpriteDrawStateGuard(const SpriteDrawStateGuard&) = delete;
    SpriteDrawStateGuard& operator=(const SpriteDrawStateGuard&) = delete;

  private:
    uint32_t m_samplers[2];
    uint32_t m_states[6];
};

// The frame an image index selects: floor, wrapped into [0, count) (count above 0).
int32_t Sprite_FrameOfIndex(float imageIndex, int32_t count);

// The whole part of an image index as a frame number (0 when not finite, limited to int32).
int32_t Sprite_WholeIndex(float imageIndex);
// The script error of the draws that cannot draw a nine-slice sprite.
constexpr const char* SPRITE_NINESLICE_REFUSED =
    "This function can't be used to draw sprites that have nine-slice drawing enabled";
