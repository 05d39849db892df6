// Skeleton sprites over the skeletal-animation runtime: the skeleton data and atlas of a sprite
// (CSkeletonSprite, read from the SPRT skeleton block or from an ".atlas"/".json" file pair, with
// every atlas page bound to an engine texture), one posable animated copy of it (CSkeletonInstance:
// frames to animation time, tracks, events to script code, skins, custom attachments, slots and
// bones), and the drawing, bounds and collision tests of posed skeletons. Main thread only; every
// entry point switches the runtime to y-down poses first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Object/QFLObject.h"

class CSprite;
class CSkeletonInstance;
class Instance;
struct SkelAtlas;
struct SkelAtlasPage;
struct SkelAttachment;
struct SkelAnimation;
struct SkelAnimationState;
struct SkelAnimationStateData;
struct SkelBounds;
struct SkelClipper;
struct SkelJson;
struct SkelSkeleton;
struct SkelSkeletonData;
struct SkelSkin;
struct TPageEntry;

// The one-byte seed of the descrambling of the stored skeleton texts: each text byte has a key
// byte subtracted, the key starting at the seed and becoming k + k * k after each byte.
constexpr uint8_t SKELETON_TEXT_SEED = 0x5B;

// What an atlas page keeps as its renderer object: the sprite's frame entry that holds its pixels,
// or a texture page of its own (borrowed: owned by someone else, as for custom attachments).
struct SkeletonPageTexture
{
    TPageEntry* entry = nullptr;
    int32_t texture = -1;
    bool borrowed = false;
};
// The texture page id of a page record: the entry's page when bound to an entry; -1 for null.
int32_t SkeletonPageTexture_GetTexture(const SkeletonPageTexture* record);

// Installs the engine's allocator and page hooks into the runtime and the sprite module's skeleton
// draw (Sprite_Init calls it).
void SkeletonAnimation_Install();

// Load errors recorded while sprites are read (the count, the last text); cleared by Sprite_Init.
void SkeletonAnimation_RecordLoadError(const char* text);
int32_t SkeletonAnimation_GetLoadErrorCount();
const char* SkeletonAnimation_GetLastLoadError();
void SkeletonAnimation_ClearLoadErrors();

// Use each slot's blend mode when drawing (draw_enable_skeleton_blendmodes); false at start.
extern bool g_SkeletonBlendModes;

class CSkeletonSprite
{
  public:
    // From an SPRT skeleton block of version 2 or 3: `data` points at the JSON text, the atlas text
    // follows it, then `pageCount` page records of 12 bytes; the pages are `sprite`'s frame entries.
    // The texts are descrambled into a private copy: the file image is never written.
    CSkeletonSprite(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, int32_t pageCount,
                    CSprite* sprite);
    // From an SPRT skeleton block of version 0 or 1: one page of width value1 and height value2,
    // bound to no frame entry (such pages draw nothing).
    CSkeletonSprite(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t value0,
                    uint32_t value1, uint32_t value2);
    // From files: `path` names the skeleton JSON file (its atlas beside it, same name). This build's
    // texture loader hands skeleton requests over at their build step on the main thread, so a
    // request id loads at once too.
    CSkeletonSprite(const char* path, int32_t requestId);
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    bool IsValid() const { return json != nullptr && skeletonData != nullptr && atlas != nullptr; }
    bool IsPremultiplied() const { return premultiplied; }
    int32_t GetAtlasPageCount() const;
    // Page n's texture page id (n <= 0 or past the last page: page 0); -1 without one.
    int32_t GetAtlasPageTexture(int32_t n) const;
    // Append one string per animation, skin, bone or slot, in data order, to ds_list `list`.
    void ListAnimationNames(int32_t list) const;
    void ListSkinNames(int32_t list) const;
    void ListBoneNames(int32_t list) const;
    void ListSlotNames(int32_t list) const;
    // Appends a new ds_map {"name", "bone", "attachment" or "(none)"} per slot to ds_list `list`.
    void ListSlotData(int32_t list) const;
    // Every attachment name any skin holds for the slot, sorted by bytes, without duplicates.
    std::vector<std::string> GetSlotAttachmentNames(const char* slotName) const;

    bool LoadFromFiles(const char* name, const char* directory);
    // For texture load request `requestId`: the texts are read and the parse queued on a job worker;
    // false when the request is gone.
    bool LoadFromFilesAsync(const char* name, const char* directory, int32_t requestId);

    // ---- drawing (SkeletonAnimation_Draw.cpp); colour 0xBBGGRR, angle degrees, alpha 0..1 ----
    // The sprite draw: the drawing instance's skeleton state, else a temporary skeleton.
    void Draw(uint32_t colour, CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
              float angle, float alpha);
    void DrawSkeleton(const char* animation, const char* skin, uint32_t colour, Instance* instance,
                      CSprite* sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                      float alpha);
    void DrawSkeletonTime(const char* animation, const char* skin, uint32_t colour, float time, float x,
                          float y, float xscale, float yscale, float angle, float alpha);
    void DrawInstance(CSkeletonInstance* source, const char* animation, const char* skin, uint32_t colour,
                      float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    void DrawCollision(const char* animation, uint32_t colour, CSprite* sprite, float frame, float x, float y,
                       float xscale, float yscale, float angle);
    // The triangles of a posed skeleton, turned by `angle` about (cx, cy).
    void Render(SkelSkeleton* skeleton, uint32_t colour, float alpha, float angle, float cx, float cy);
    // Clears ds_list `list`, then appends the names of the slots whose attachment covers the point,
    // the slot drawn last first.
    void FindSlotsAtPoint(Instance* instance, const char* animation, const char* skin, int32_t list,
                          float frame, float x, float y, float xscale, float yscale, float angle, float px,
                          float py);

    SkelJson* json = nullptr;
    SkelSkeletonData* skeletonData = nullptr;
    SkelAtlas* atlas = nullptr;
    SkelClipper* clipper = nullptr;
    bool premultiplied = false;

  private:
    void ParseTexts(const char* jsonText, uint32_t jsonLength, const char* atlasText, uint32_t atlasLength);
};

// The steps of an asynchronous skeleton load (texture load request by id). The parse runs on a job
// worker and leaves the request in state 2 (its page files to read), 12 (no skeleton) or 13; once
// the page files are read (SkeletonLoad_OnPageFile) a prefetching request has its pages decoded on
// workers (state 4: SkeletonLoad_OnPageDecoded for each, then SkeletonLoad_DecodeDoneJob), any
// other goes straight on; its build on the main thread binds the pages to textures made from the
// decoded pixels or else from the files, and clears the atlas's link to the request.
struct SpriteAddRequest;
void SkeletonLoad_OnAtlasText(uint8_t* block, int32_t size, int32_t requestId);
void SkeletonLoad_OnJsonText(uint8_t* block, int32_t size, int32_t requestId);
void SkeletonLoad_ParseJob(void* requestId);
// A page file's bytes (a memory-manager block, taken over; freed when the request is gone).
void SkeletonLoad_OnPageFile(uint8_t* bytes, uint32_t size, int32_t requestId, int32_t page);
void SkeletonLoad_WaitPageFilesJob(void* requestId);
// A worker's decode of a page: `userData` packs the request id (high 32 bits) and the page. The
// pixels (a memory-manager block, null when the decode failed) are taken over.
void SkeletonLoad_OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, void* userData);
void SkeletonLoad_DecodeDoneJob(void* requestId);
bool SkeletonLoad_BindPages(int32_t requestId);
bool SkeletonLoad_BindPages(SpriteAddRequest* request);

// The outlines of the bounds' box and polygons in the draw colour.
void Skeleton_DrawBounds(const SkelBounds* bounds);
// Turns every polygon point by `angle` degrees about (cx, cy) and recomputes the box.
void SkeletonBounds_Rotate(SkelBounds* bounds, float angle, float cx, float cy);

// A skin made by a script (skeleton_skin_create): a collected object of kind 23, worn by any
// number of skeleton instances and a root of the collector while any wears it. Freeing its members
// deletes it; detaching its weak references disposes an owned skin.
class SkeletonSkinObject : public QFLObject
{
  public:
    SkeletonSkinObject(SkelSkin* skin, bool owned);
    ~SkeletonSkinObject() override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;
    void DetachWeakRefs() override;

    SkelSkin* skin = nullptr;
    bool owned = false;
    int32_t useCount = 0;
};

class CSkeletonInstance
{
  public:
    explicit CSkeletonInstance(const CSkeletonSprite* skeletonSprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // The state of `sprite`'s skeleton data (null when the sprite has none), and a copy of this one.
    static CSkeletonInstance* Create(const CSprite* sprite);
    CSkeletonInstance* Clone() const;
    // Deletes the instance, or, while one of its calls runs script code (events 58 and 59), once
    // that call has returned.
    static void Destroy(CSkeletonInstance* instance);

    void Init(SkelSkeletonData* data);
    void CopyFrom(const CSkeletonInstance* source);

    // ---- animation and frames ----
    bool SetAnimation(const char* name, bool loop, Instance* instance);
    bool SetAnimationExt(const char* name, int32_t track, bool loop, Instance* instance);
    const char* GetAnimationName(int32_t track) const;
    void ClearTrack(int32_t track, bool setEmpty, float mixDuration);
    void SetMix(const char* from, const char* to, float duration);
    double GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    // The event's frames in the animation (empty, with a console warning, when none).
    std::vector<float> GetEventFrames(const char* animation, const char* event) const;
    float GetAnimationFrameCount(const CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);
    bool IsLooping(int32_t track) const;
    bool IsFinished(int32_t track) const;
    bool Update(Instance* instance, const CSprite* sprite, float frame, float x, float y, float xscale,
                float yscale, float angle);
    bool SyncWithInstance(Instance* instance);

    // ---- bounds and collision (SkeletonAnimation_Draw.cpp) ----
    bool GetBoundingBox(float frame, float x, float y, float xscale, float yscale, float angle, float box[4]);
    bool GetMinMax(float box[4]);
    int32_t GetBoundsCount();
    bool GetBounds(int32_t index, std::string* name, int32_t* pointCount, std::vector<float>* points);
    bool CollidePoint(float frame, float x, float y, float xscale, float yscale, float angle, float px,
                      float py);
    bool CollideLine(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                     float y1, float x2, float y2);
    bool CollideRectangle(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                          float y1, float x2, float y2);
    bool CollideEllipse(float frame, float x, float y, float xscale, float yscale, float angle, float left,
                        float top, float right, float bottom);
    bool CollideSkeleton(float frame, float x, float y, float xscale, float yscale, float angle,
                         CSkeletonInstance* other, float otherFrame, float ox, float oy, float oxscale,
                         float oyscale, float oangle);
    bool CollideMask(float frame, float x, float y, float xscale, float yscale, float angle,
                     const CSprite* other, const uint8_t* mask, const float* otherBox, int32_t otherFrame,
                     float ox, float oy, float oxscale, float oyscale, float oangle);

    // ---- skins, attachments, slots, bones (SkeletonAnimation_Skin.cpp) ----
    void SetSkin(const char* name);
    void SetSkinObject(SkeletonSkinObject* object);
    const char* GetSkinName() const;
    SkeletonSkinObject* CreateSkin(const char* name, const char* const* names, int32_t count);
    void SetAttachment(const char* slot, const char* attachment, bool customOnly);
    const char* GetAttachment(const char* slot) const;
    const char* FindAttachment(const char* slot, const char* attachment, bool customOnly) const;
    void CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t subimage,
                                    uint32_t colour, bool replace, float xOrigin, float yOrigin, float xscale,
                                    float yscale, float rotation, float alpha);
    void CreateCustomAttachment(const char* name, const char* pageName, int32_t texture, int32_t regionWidth,
                                int32_t regionHeight, bool replace, float u, float v, float u2, float v2,
                                float x, float y, float xscale, float yscale, float rotation, float r,
                                float g, float b, float a);
    bool DestroyAttachment(const char* name);
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;
    void ListSlotMaps(int32_t list) const;
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(Instance* instance, const char* bone, int32_t map) const;
    bool SetBoneState(Instance* instance, const char* bone, int32_t map);

    // The first field is the frame, as the instance layer reads it.
    float frame = 0;
    int32_t direction = 0;
    bool drawCollision = false;
    bool dirty = false;
    float angle = 0;
    std::vector<SkelAttachment*> customAttachments;
    std::vector<SkelAtlas*> customAtlases;
    int32_t customCount = 0;
    SkelSkeleton* skeleton = nullptr;
    SkelBounds* bounds = nullptr;
    SkelAnimation* currentAnimation = nullptr;
    SkelAnimationState* state = nullptr;
    SkelAnimationStateData* stateData = nullptr;
    SkelSkeletonData* skeletonData = nullptr;
    SkeletonSkinObject* customSkin = nullptr;
    // The skeleton sprite this state was made from (null for a bare Init).
    const CSkeletonSprite* data = nullptr;

    // Calls running script code on this instance, and a Destroy asked for meanwhile.
    int32_t pins = 0;
    bool destroyPending = false;
    // Times the animation state was applied to the pose.
    uint32_t applyCount = 0;

    // Poses the skeleton's world transform and refreshes the bounds turned by -angle.
    void RefreshBounds();
    void AdvanceState(float seconds);
    void ResetSlotsToSetupPose();
};

// Holds a skeleton instance alive across calls that may run script code; Destroy during the hold
// deletes it when the outermost hold ends. Dead() tells whether that is pending.
class SkeletonInstancePin
{
  public:
    explicit SkeletonInstancePin(CSkeletonInstance* instance);
    ~SkeletonInstancePin();
    SkeletonInstancePin(const SkeletonInstancePin&) = delete;
    SkeletonInstancePin& operator=(const SkeletonInstancePin&) = delete;
    bool Dead() const { return m_instance == nullptr || m_instance->destroyPending; }

  private:
    CSkeletonInstance* m_instance;
};

// Appends a new ds_map {"name", "bone", "attachment"} (null attachment: "(none)") to ds_list `list`.
void SkeletonListAddSlotMap(int32_t list, const char* name, const char* bone, const char* attachment);

// One more skeleton instance wears the object (a collector root from the first), one fewer (no
// longer a root at 0; the collector frees it once nothing refers to it).
void SkeletonSkinObject_Wear(SkeletonSkinObject* object);
void SkeletonSkinObject_Release(SkeletonSkinObject* object);
