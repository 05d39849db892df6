/*
 * Answers skeleton calls for a state that carries little more than a pointer to its sprite's
 * skeleton data. Create makes the state, Clone copies it, and the remaining methods neither read
 * nor change its fields. The collision tests all depend on HasBounds, whose constant false decides
 * them. Duration, frame and event queries by animation name log a warning before they return zero
 * or an empty list.
 */
#include "Sprite/Sprite_Skeleton.h"

#include "Platform/ConsoleOutput.h"
#include "Sprite/Sprite_Main.h"

bool g_SkeletonBlendModes = false;

CSkeletonInstance* CSkeletonInstance::Create(const CSprite* sprite)
{
    // Callers have to expect null, which is the normal answer for a sprite drawn from frames. A
    // state that is returned belongs to the caller.
    if (sprite == nullptr || sprite->skeleton == nullptr) return nullptr;
    CSkeletonInstance* state = new CSkeletonInstance();
    // Borrowed from the sprite: the class never deletes it, so the state must not be used after
    // that skeleton data is gone.
    state->data = sprite->skeleton;
    return state;
}

// A memberwise copy: both states share the same `data`, while frame and drawCollision can then
// differ. The caller owns the copy.
CSkeletonInstance* CSkeletonInstance::Clone() const
{
    return new CSkeletonInstance(*this);
}

bool CSkeletonInstance::CollidePoint(float, float) const
{
    return HasBounds();
}

bool CSkeletonInstance::CollideLine(float, float, float, float) const
{
    return HasBounds();
}

bool CSkeletonInstance::CollideRectangle(float, float, float, float) const
{
    return HasBounds();
}

bool CSkeletonInstance::CollideEllipse(float, float, float, float) const
{
    return HasBounds();
}

// Both sides need bounds, and the null test comes first because `other` is dereferenced last.
bool CSkeletonInstance::CollideSkeleton(const CSkeletonInstance* other) const
{
    return other != nullptr && HasBounds() && other->HasBounds();
}

// A sprite without frames has no mask to hit, so it is ruled out before the bounds count.
bool CSkeletonInstance::CollideMask(const CSprite* other, const uint8_t*, const float*, int32_t, float, float, float,
                                    float, float) const
{
    return other != nullptr && other->frameCount > 0 && HasBounds();
}

// ---- The operations of a state without a skeleton ------------------------------------------------

namespace
{
// A null name is printed as empty text, because passing null to %s is undefined.
void SkeletonStateNoAnimation(const char* name)
{
    g_ConsoleOutput.Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
}
} // namespace

// The short form works on track 0.
bool CSkeletonInstance::SetAnimation(const char* name, bool loop, Instance* instance)
{
    return SetAnimationExt(name, 0, loop, instance);
}

bool CSkeletonInstance::SetAnimationExt(const char*, int32_t, bool, Instance*)
{
    return false;
}

const char* CSkeletonInstance::GetAnimationName(int32_t) const
{
    return "";
}

void CSkeletonInstance::ClearTrack(int32_t, bool, float) {}

void CSkeletonInstance::SetMix(const char*, const char*, float) {}

double CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    SkeletonStateNoAnimation(name);
    return 0;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const
{
    SkeletonStateNoAnimation(name);
    return 0;
}

std::vector<float> CSkeletonInstance::GetEventFrames(const char* animation, const char*) const
{
    SkeletonStateNoAnimation(animation);
    return {};
}

float CSkeletonInstance::GetAnimationFrameCount(const CSprite*, int32_t) const
{
    return 0;
}

float CSkeletonInstance::GetFrame(int32_t) const
{
    return 0;
}

void CSkeletonInstance::SetFrame(int32_t, float) {}

bool CSkeletonInstance::IsLooping(int32_t) const
{
    return false;
}

bool CSkeletonInstance::IsFinished(int32_t) const
{
    return false;
}

bool CSkeletonInstance::SyncWithInstance(Instance*)
{
    return false;
}

void CSkeletonInstance::SetSkin(const char*) {}

void CSkeletonInstance::SetSkinObject(QFLObject*) {}

const char* CSkeletonInstance::GetSkinName() const
{
    return "";
}

// Logs one line for each of the `count` names, so `skins` must hold that many valid strings; a
// count of 0 logs nothing.
QFLObject* CSkeletonInstance::CreateSkin(const char*, const char* const* skins, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        g_ConsoleOutput.Output("Skin %s not found in skeleton\n", skins[i]);
    return nullptr;
}

// The two names print differently when null: the attachment as "(null)", the slot as empty text.
void CSkeletonInstance::SetAttachment(const char* slot, const char* attachment, bool)
{
    g_ConsoleOutput.Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                           attachment != nullptr ? attachment : "(null)", slot != nullptr ? slot : "");
}

const char* CSkeletonInstance::GetAttachment(const char*) const
{
    return "";
}

const char* CSkeletonInstance::FindAttachment(const char*, const char*, bool) const
{
    return nullptr;
}

bool CSkeletonInstance::CreateAttachmentFromSprite(const char*, const CSprite*, int32_t, uint32_t, bool, float, float,
                                                   float, float, float, float)
{
    return false;
}

bool CSkeletonInstance::DestroyAttachment(const char*)
{
    return false;
}

void CSkeletonInstance::SetSlotColour(const char*, uint32_t) {}

void CSkeletonInstance::SetSlotAlpha(const char*, float) {}

// All bits set, so a caller that multiplies by this colour leaves the image unchanged.
uint32_t CSkeletonInstance::GetSlotColour(const char*) const
{
    return 0xFFFFFFFFu;
}

float CSkeletonInstance::GetSlotAlpha(const char*) const
{
    return 1;
}

void CSkeletonInstance::ListSlotMaps(CDsList*) const {}

bool CSkeletonInstance::GetBoneData(const char*, int32_t) const
{
    return false;
}

bool CSkeletonInstance::SetBoneData(const char*, int32_t)
{
    return false;
}

bool CSkeletonInstance::GetBoneState(Instance*, const char*, int32_t)
{
    return false;
}

bool CSkeletonInstance::SetBoneState(Instance*, const char*, int32_t)
{
    return false;
}

// The box is zeroed even though the answer is false, so a caller that ignores the result does not
// read uninitialised values.
bool CSkeletonInstance::GetMinMax(float box[4])
{
    box[0] = box[1] = box[2] = box[3] = 0;
    return false;
}

int32_t CSkeletonInstance::GetBoundsCount()
{
    return 0;
}

// Both outputs must be non-null. They are reset on failure too, so a vector reused between calls
// does not keep the points of an earlier box.
bool CSkeletonInstance::GetBounds(int32_t, const char** name, std::vector<float>* points)
{
    *name = "";
    points->clear();
    return false;
}
