// The skeleton built-ins: animation control and queries on the calling instance's skeleton state,
// attachments, skins, bones and slots, bounds, the lists of a skeleton sprite's data, and the
// draw_skeleton family. Each reads its arguments, finds the skeleton state (or the sprite's
// skeleton data) and forwards to one operation of the skeleton classes; an instance whose sprite
// is not a skeleton sprite has no state, and the built-in then gives its preset result.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_GraphicFamily.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Sprite/Sprite_Main.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Support/DS_Tables.h"

namespace
{
// Reference kind handed to KQGetRef together with g_NumberOfSprites and g_Sprites wherever a
// built-in here takes a sprite argument.
constexpr int32_t kSkeletonSpriteRef = 0x1000001;
// Default colour of draw_skeleton_instance. Its value, 16777215, fits a signed 32-bit integer, so
// it passes through SkeletonIntOr unchanged.
constexpr uint32_t kSkeletonWhite = 0xFFFFFF;

// Narrows self to an Instance by its kind tag. The static_cast checks nothing itself, so the tag
// test has to come first; null and other object kinds both give null.
Instance* SkeletonSelf(QFLObject* self)
{
    return self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<Instance*>(self)
                                                                         : nullptr;
}

// The calling instance's skeleton state: raises outside an instance; null without state.
CSkeletonInstance* SkeletonState(QFLObject* self)
{
    // The context check runs before the lookup, so a call from outside an instance raises instead
    // of quietly returning the preset. Callers still have to test for null, which is the normal
    // answer for an instance without skeleton state.
    Code_RequireInstanceContext(self);
    Instance* instance = SkeletonSelf(self);
    return instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
}

// Used both for the preset and for the final value. A built-in may call it twice, because the
// earlier value is cleared before the new one is stored.
void SkeletonReal(RValue* result, double value)
{
    // Clear comes before the assignment so that a string or array already held by the result is
    // released rather than just overwritten.
    result->Clear();
    *result = RValue::MakeReal(value);
}

// A new string as the result, releasing the preset.
void SkeletonString(RValue* result, const char* text)
{
    // The old value goes before text is read, so text must not point into the string that result
    // itself holds.
    result->Clear();
    RValue_SetString(result, text);
}

// Boolean counterpart of SkeletonReal, for the queries that answer true or false; it may likewise
// replace a preset.
void SkeletonBool(RValue* result, bool value)
{
    result->Clear();
    *result = RValue::MakeBool(value);
}

// Text of a string argument; null for any other kind (an absent name).
const char* SkeletonOptionalName(const RValue* args, int32_t argc, int32_t i)
{
    // The index test stands first because args[i] may only be read when i is below argc. Numbers
    // and undefined also yield null, so a script can pass either to mean that no name is given.
    if (i >= argc || args[i].Kind() != VALUE_STRING) return nullptr;
    return KQGetString(args, i);
}

// Arguments that may be missing (draw_skeleton_instance reads more than its registered count):
// a missing one takes its default.
float SkeletonFloatOr(const RValue* args, int32_t argc, int32_t i, float missing)
{
    // An explicit undefined counts as missing. With argc 4, index 3 is read from the arguments
    // while index 4 takes the default without touching args.
    return i < argc && args[i].Kind() != VALUE_UNDEFINED ? KQGetFloat(args, i) : missing;
}

// Integer version of SkeletonFloatOr, with the same treatment of short argument lists and
// undefined.
int32_t SkeletonIntOr(const RValue* args, int32_t argc, int32_t i, int32_t missing)
{
    return i < argc && args[i].Kind() != VALUE_UNDEFINED ? KQGetInt32(args, i) : missing;
}

// ---- animation control ---------------------------------------------------------------------------

// Track 0 changed without mixing: the instance starts the animation from its first frame.
void SkeletonRestartTrack0(Instance* instance, CSkeletonInstance* state)
{
    // The instance's own frame fields and the state's track 0 are reset together. Resetting only
    // one side would leave the instance and the skeleton on different frames.
    instance->image_index = 0;
    instance->pendingFrameAdvance = 0;
    state->SetFrame(0, 0);
}

// Always works on track 0. The result is 0 without skeleton state and 1 otherwise, whichever way
// SetAnimationExt returned.
GRAPHIC_BUILTIN(F_SkeletonAnimationSet)
{
    SkeletonReal(result, 0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    Instance* instance = SkeletonSelf(self);
    const char* name = KQGetString(args, 0);
    // Looping is the default: only an explicit second argument that converts to false plays the
    // animation once.
    const bool loop = argc >= 2 ? KQGetBool(args, 1) : true;
    // A false return means the animation was changed without mixing, so the frame is rewound. On
    // true, image_index is left as it is.
    if (!state->SetAnimationExt(name, 0, loop, instance)) SkeletonRestartTrack0(instance, state);
    SkeletonReal(result, 1);
}

// As skeleton_animation_set, but with a chosen track and -1 as the result without state.
GRAPHIC_BUILTIN(F_SkeletonAnimationSetExt)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    Instance* instance = SkeletonSelf(self);
    const char* name = KQGetString(args, 0);
    const int32_t track = KQGetInt32(args, 1);
    const bool loop = argc >= 3 ? KQGetBool(args, 2) : true;
    // Only track 0 is tied to the instance's image_index, so a change on track 1 or higher must
    // not rewind it. The call to SetAnimationExt stands first in the condition and therefore runs
    // for every track.
    if (!state->SetAnimationExt(name, track, loop, instance) && track == 0)
        SkeletonRestartTrack0(instance, state);
    SkeletonReal(result, 1);
}

// skeleton_animation_get and skeleton_animation_get_ext: the track is read only when exactly one
// argument is passed.
GRAPHIC_BUILTIN(F_SkeletonAnimationGet)
{
    RValue_SetString(result, "");
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t track = argc == 1 ? KQGetInt32(args, 0) : 0;
    SkeletonString(result, state->GetAnimationName(track));
}

// The result is 0 in all cases, so it does not tell whether a track was cleared.
GRAPHIC_BUILTIN(F_SkeletonAnimationClear)
{
    SkeletonReal(result, 0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t track = KQGetInt32(args, 0);
    // With the track alone, the call becomes ClearTrack(track, false, 0). The two optional
    // arguments are positional, so a duration can only be given along with the reset flag.
    const bool reset = argc >= 2 ? KQGetBool(args, 1) : false;
    const float duration = argc >= 3 ? KQGetFloat(args, 2) : 0.0f;
    state->ClearTrack(track, reset, duration);
}

GRAPHIC_BUILTIN(F_SkeletonAnimationMix)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const char* from = KQGetString(args, 0);
    const char* to = KQGetString(args, 1);
    // The order of the names matters: the mix time is set for going from the first animation to
    // the second. The reverse direction needs its own call.
    state->SetMix(from, to, KQGetFloat(args, 2));
    SkeletonReal(result, 1);
}

GRAPHIC_BUILTIN(F_SkeletonAnimationGetDuration)
{
    SkeletonReal(result, 0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    // The preset 0 is replaced by whatever the state reports for the named animation; no track is
    // involved, so the animation need not be playing.
    SkeletonReal(result, state->GetAnimationDuration(KQGetString(args, 0)));
}

GRAPHIC_BUILTIN(F_SkeletonAnimationGetFrames)
{
    SkeletonReal(result, 0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    SkeletonReal(result, state->GetAnimationFrames(KQGetString(args, 0)));
}

GRAPHIC_BUILTIN(F_SkeletonAnimationGetFrame)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t track = KQGetInt32(args, 0);
    // The state is synchronised with the instance before the frame is read. Reading first would
    // return the frame from before the synchronisation.
    state->SyncWithInstance(SkeletonSelf(self));
    SkeletonReal(result, state->GetFrame(track));
}

// The frame is a float and is passed on unrounded. The result stays at the preset 0 after a
// successful call too.
GRAPHIC_BUILTIN(F_SkeletonAnimationSetFrame)
{
    SkeletonReal(result, 0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t track = KQGetInt32(args, 0);
    state->SetFrame(track, KQGetFloat(args, 1));
}

// The whole number of frames of the track's animation at the instance's sprite's rate.
int32_t SkeletonFrameCount(const CSkeletonInstance* state, const Instance* instance, int32_t track)
{
    const float count = state->GetAnimationFrameCount(Sprite_Data(instance->sprite_index), track);
    // Guards the cast to int32_t, which is undefined for NaN, infinity or values out of range.
    // 2147483520 is the largest float below 2^31, so what passes the test fits. 29.7 frames become
    // 29, and 0.5 becomes 0, which callers treat as having no frames.
    return std::isfinite(count) && count > 0 && count < 2147483520.0f ? static_cast<int32_t>(count) : 0;
}

// Turns the current frame of a track into a fraction from 0 to 1; -1 means that there is no state
// or the animation has no whole frame.
GRAPHIC_BUILTIN(F_SkeletonAnimationGetPosition)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    Instance* instance = SkeletonSelf(self);
    const int32_t track = KQGetInt32(args, 0);
    // Has to precede both the count and the frame, so that the two describe the same synchronised
    // state.
    state->SyncWithInstance(instance);
    const int32_t count = SkeletonFrameCount(state, instance, track);
    // Leaves the preset -1 in place and keeps the division below from dividing by zero.
    if (count == 0) return;
    // The fraction is dropped before dividing, so the position moves in whole frames: frame 7.6 of
    // 30 gives 7 / 30, about 0.233.
    const double position = std::trunc(static_cast<double>(state->GetFrame(track))) / count;
    // A frame outside the animation still gives a valid fraction: frame -1 of 30 would be about
    // -0.033 and becomes 0, and frame 31 becomes 1.
    SkeletonReal(result, std::clamp(position, 0.0, 1.0));
}

} // namespace

// The frame a position (a fraction of the animation, its whole part dropped) selects on `count`
// frames; `count` above 0.
int32_t Skeleton_FrameOfPosition(float position, int32_t count)
{
    // Keeps only the fraction, with its sign: 2.25 becomes 0.25 and -0.25 stays -0.25. A position
    // of exactly 1 becomes 0 and so selects the first frame, not the last.
    float f = std::isnan(position) ? position : position - std::trunc(position);
    // Negative positions count back from the end: -0.25 becomes 0.75, which on 30 frames gives
    // 22.5 and so frame 22.
    if (f < 0) f += 1;
    const double frame = std::trunc(static_cast<double>(f) * count);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // at frame 0. An infinite position turns into NaN in the subtraction above and takes the same
    // way out.
    if (!(frame >= 0)) return 0;
    // The cap matters when a tiny negative position is rounded up to exactly 1 by the addition
    // above: on 30 frames that gives 30, which is cut to the last frame, 29.
    return static_cast<int32_t>(std::min<double>(frame, count - 1));
}

namespace
{
// Counterpart of skeleton_animation_get_position, going from a fraction to a whole frame. The
// result is 0 whether or not the frame was set.
GRAPHIC_BUILTIN(F_SkeletonAnimationSetPosition)
{
    SkeletonReal(result, 0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t track = KQGetInt32(args, 0);
    const float position = KQGetFloat(args, 1);
    const int32_t count = SkeletonFrameCount(state, SkeletonSelf(self), track);
    // Skeleton_FrameOfPosition requires a count above 0; with 0 its cap would be frame -1.
    if (count == 0) return;
    // A position of 0.5 on 30 frames sets frame 15. The frame is an integer by now, so the track
    // never lands between two frames here.
    state->SetFrame(track, static_cast<float>(Skeleton_FrameOfPosition(position, count)));
}

GRAPHIC_BUILTIN(F_SkeletonAnimationIsLooping)
{
    SkeletonBool(result, false);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    SkeletonBool(result, state->IsLooping(KQGetInt32(args, 0)));
}

GRAPHIC_BUILTIN(F_SkeletonAnimationIsFinished)
{
    SkeletonBool(result, false);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t track = KQGetInt32(args, 0);
    // Whether a track has finished depends on how far it has played, so the state is synchronised
    // before it is asked. The looping query above needs no such step.
    state->SyncWithInstance(SkeletonSelf(self));
    SkeletonBool(result, state->IsFinished(track));
}

GRAPHIC_BUILTIN(F_SkeletonAnimationGetEventFrames)
{
    // The preset is an array with the single element -1, so the script can index the result even
    // when there is no state or no matching event.
    Array_CreateFromReals(result, 1, -1.0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const char* animation = KQGetString(args, 0);
    const char* event = KQGetString(args, 1);
    const std::vector<float> frames = state->GetEventFrames(animation, event);
    // Returning here keeps the [-1] preset, which sets "no such event" apart from a real list of
    // frames.
    if (frames.empty()) return;
    // The array builder takes doubles, so the floats are copied into a second vector that lives
    // until the array has been made.
    const std::vector<double> reals(frames.begin(), frames.end());
    Array_CreateFromRealList(result, static_cast<int32_t>(reals.size()), reals.data());
}

// ---- attachments and skins -----------------------------------------------------------------------

GRAPHIC_BUILTIN(F_SkeletonAttachmentSet)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const char* slot = KQGetString(args, 0);
    // The kind of the second argument picks one of three forms: a string names an attachment, a
    // numeric -1 passes a null name to the slot, and anything else is read as a sprite.
    const RValue& attachment = args[1];
    const uint32_t kind = attachment.Kind();
    if (kind == VALUE_STRING)
        state->SetAttachment(slot, KQGetString(args, 1), false);
    else if ((kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) && KQGetReal(args, 1) == -1)
        state->SetAttachment(slot, nullptr, false);
    else
    {
        // Other numbers arrive here as well, so 5 means sprite 5. An index without a sprite is
        // caught by the null check below and returns -1 with the slot untouched.
        const int32_t index = KQGetRef(args, 1, kSkeletonSpriteRef, g_NumberOfSprites,
                                       reinterpret_cast<void* const*>(g_Sprites), false, false);
        const CSprite* sprite = Sprite_Data(index);
        if (sprite == nullptr) return;
        const char* name = Sprite_GetName(index);
        // The sprite's name doubles as the attachment's name. An attachment already found under it
        // is used as it stands; otherwise one is made from subimage 0 with the sprite's own
        // origin, scale 1, no rotation and alpha 1.
        if (state->FindAttachment(slot, name, false) == nullptr)
            state->CreateAttachmentFromSprite(name, sprite, 0, 0xFFFFFFFFu, false,
                                              static_cast<float>(sprite->xOrigin),
                                              static_cast<float>(sprite->yOrigin), 1, 1, 0, 1);
        // Runs after the creation step, so the name refers to an attachment that has just been
        // found or made.
        state->SetAttachment(slot, name, false);
    }
    SkeletonReal(result, 1);
}

GRAPHIC_BUILTIN(F_SkeletonAttachmentGet)
{
    RValue_SetString(result, "");
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    // GetAttachment gets the slot name, not an attachment name, and its answer replaces the preset
    // string.
    SkeletonString(result, state->GetAttachment(KQGetString(args, 0)));
}

// The create and replace forms, with or without a colour.
void SkeletonAttachmentCreate(RValue* result, QFLObject* self, const RValue* args, bool replace,
                              bool coloured)
{
    // The -1 covers every refusal below: no state, no sprite, a negative subimage or a sprite that
    // is not a bitmap. Only reaching the end gives 1.
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const char* name = KQGetString(args, 0);
    const int32_t index = KQGetRef(args, 1, kSkeletonSpriteRef, g_NumberOfSprites,
                                   reinterpret_cast<void* const*>(g_Sprites), false, false);
    const int32_t subimg = KQGetInt32(args, 2);
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr || subimg < 0) return;
    // Checked before the remaining arguments are read. Skeleton sprites and other non-bitmap types
    // are reported on the console and the script carries on.
    if (sprite->type != SPRITE_TYPE_BITMAP)
    {
        g_ConsoleOutput.Output(
            "ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
            Sprite_GetName(index));
        return;
    }
    const float xOrigin = KQGetFloat(args, 3), yOrigin = KQGetFloat(args, 4);
    const float xscale = KQGetFloat(args, 5), yscale = KQGetFloat(args, 6), rotation = KQGetFloat(args, 7);
    // Arguments 8 and 9 are read only for the coloured forms, because the plain forms end at
    // argument 7. Without them the attachment gets a colour with all bits set and alpha 1.
    const uint32_t colour = coloured ? static_cast<uint32_t>(KQGetInt32(args, 8)) : 0xFFFFFFFFu;
    const float alpha = coloured ? KQGetFloat(args, 9) : 1.0f;
    state->CreateAttachmentFromSprite(name, sprite, subimg, colour, replace, xOrigin, yOrigin, xscale, yscale,
                                      rotation, alpha);
    SkeletonReal(result, 1);
}

// The four create and replace built-ins differ only in the two flags: the first tells whether to
// replace, the second whether colour and alpha are passed.
GRAPHIC_BUILTIN(F_SkeletonAttachmentCreate)
{
    SkeletonAttachmentCreate(result, self, args, false, false);
}

GRAPHIC_BUILTIN(F_SkeletonAttachmentCreateColour)
{
    SkeletonAttachmentCreate(result, self, args, false, true);
}

GRAPHIC_BUILTIN(F_SkeletonAttachmentReplace)
{
    SkeletonAttachmentCreate(result, self, args, true, false);
}

GRAPHIC_BUILTIN(F_SkeletonAttachmentReplaceColour)
{
    SkeletonAttachmentCreate(result, self, args, true, true);
}

GRAPHIC_BUILTIN(F_SkeletonAttachmentDestroy)
{
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const char* name = KQGetString(args, 0);
    // A name that cannot be destroyed only produces a console message, so destroying the same
    // attachment twice does not stop the script.
    if (!state->DestroyAttachment(name))
        g_ConsoleOutput.Output(
            "skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n", name);
}

GRAPHIC_BUILTIN(F_SkeletonAttachmentExists)
{
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    // The null slot makes this a lookup by attachment name alone, whereas skeleton_attachment_set
    // looks in a named slot.
    SkeletonBool(result, state->FindAttachment(nullptr, KQGetString(args, 0), false) != nullptr);
}

GRAPHIC_BUILTIN(F_SkeletonSkinSet)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const RValue& skin = args[0];
    // The tests build on each other: pObj is meaningful only for VALUE_OBJECT, and the cast below
    // is valid only for OBJECT_KIND_SKIN. Whatever fails them is read as a skin name.
    if (skin.Kind() == VALUE_OBJECT && skin.pObj != nullptr && skin.pObj->m_objectKind == OBJECT_KIND_SKIN)
    {
        state->SetSkinObject(static_cast<SkeletonSkinObject*>(skin.pObj));
        return;
    }
    state->SetSkin(KQGetString(args, 0));
    SkeletonReal(result, 1);
}

GRAPHIC_BUILTIN(F_SkeletonSkinGet)
{
    RValue_SetString(result, "");
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    SkeletonString(result, state->GetSkinName());
}

// Combines the named skins into a new skin and returns it as an object, which skeleton_skin_set
// accepts. Both arguments are checked before the state is looked up, so a wrong type is reported
// even for an instance without a skeleton.
GRAPHIC_BUILTIN(F_SkeletonSkinCreate)
{
    Code_RequireInstanceContext(self);
    const char* name = KQGetString(args, 0);
    RValue* skins = &args[1];
    // An array value with a null pointer is rejected along with the wrong kinds, since the loop
    // below dereferences pArray.
    if (skins->Kind() != VALUE_ARRAY || skins->pArray == nullptr)
    {
        KQError("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array",
                RValue_KindName(skins));
        return;
    }
    // Holds pointers, not copies of the text, so the strings in the script's array have to stay
    // alive until CreateSkin has run.
    std::vector<const char*> names;
    for (int32_t i = 0; i < skins->pArray->GetLength(); ++i)
    {
        RValue* element = skins->pArray->GetElement(i);
        if (element->Kind() != VALUE_STRING)
        {
            KQError(
                "skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String",
                i, RValue_KindName(element));
            // A bad element is left out, so names never receives an entry for a value that is not
            // a string and may end up shorter than the array.
            continue;
        }
        names.push_back(KQGetString(element, 0));
    }
    Instance* instance = SkeletonSelf(self);
    CSkeletonInstance* state = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    if (state == nullptr) return;
    // The count is that of the collected names. For an empty array it is 0, and data() may then be
    // null, so the pointer must not be read without the count.
    QFLObject* skin = state->CreateSkin(name, names.data(), static_cast<int32_t>(names.size()));
    if (skin == nullptr) return;
    // The old value is cleared first, then pointer and kind are set by hand. They have to be set
    // together, because the kind decides how pObj is read.
    result->Clear();
    result->pObj = skin;
    result->kind = VALUE_OBJECT;
}

// ---- bones, slots and bounds ---------------------------------------------------------------------

template <typename Operation>
void SkeletonBone(RValue* result, QFLObject* self, const RValue* args, Operation op)
{
    // Shared body of the four bone built-ins, giving three outcomes: -1 without state, 0 when the
    // operation fails and 1 when it succeeds.
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const char* bone = KQGetString(args, 0);
    // The map id is passed on as a plain number; this function does not check that such a map
    // exists.
    const int32_t map = KQGetInt32(args, 1);
    SkeletonReal(result, op(state, SkeletonSelf(self), bone, map) ? 1 : 0);
}

GRAPHIC_BUILTIN(F_SkeletonBoneDataGet)
{
    // The two data forms ignore the instance, while the two state forms further down pass it on.
    // The helper hands it to every operation so that one template serves both.
    SkeletonBone(result, self, args,
                 [](CSkeletonInstance* s, Instance*, const char* bone, int32_t map)
                 { return s->GetBoneData(bone, map); });
}

GRAPHIC_BUILTIN(F_SkeletonBoneDataSet)
{
    SkeletonBone(result, self, args,
                 [](CSkeletonInstance* s, Instance*, const char* bone, int32_t map)
                 { return s->SetBoneData(bone, map); });
}

GRAPHIC_BUILTIN(F_SkeletonBoneStateGet)
{
    // The instance goes along because the bone state, unlike the bone data, is asked for in
    // relation to the instance that owns the skeleton.
    SkeletonBone(result, self, args,
                 [](CSkeletonInstance* s, Instance* i, const char* bone, int32_t map)
                 { return s->GetBoneState(i, bone, map); });
}

GRAPHIC_BUILTIN(F_SkeletonBoneStateSet)
{
    SkeletonBone(result, self, args,
                 [](CSkeletonInstance* s, Instance* i, const char* bone, int32_t map)
                 { return s->SetBoneState(i, bone, map); });
}

GRAPHIC_BUILTIN(F_SkeletonSlotColourSet)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const char* slot = KQGetString(args, 0);
    // The cast from signed to unsigned keeps the bit pattern, so a colour given as a negative
    // number still arrives with the same 32 bits.
    const auto colour = static_cast<uint32_t>(KQGetInt32(args, 1));
    const float alpha = KQGetFloat(args, 2);
    // Colour and alpha go through separate setters with the same slot name, matching the two
    // separate getters below. The result is 1 once both have run.
    state->SetSlotColour(slot, colour);
    state->SetSlotAlpha(slot, alpha);
    SkeletonReal(result, 1);
}

GRAPHIC_BUILTIN(F_SkeletonSlotColourGet)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    SkeletonReal(result, state->GetSlotColour(KQGetString(args, 0)));
}

GRAPHIC_BUILTIN(F_SkeletonSlotAlphaGet)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    SkeletonReal(result, state->GetSlotAlpha(KQGetString(args, 0)));
}

GRAPHIC_BUILTIN(F_SkeletonSlotDataInstance)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t list = KQGetInt32(args, 0);
    // The list has to exist before anything is written to it; an unknown id leaves -1 as the
    // result.
    if (DS_GetList(list) == nullptr) return;
    state->ListSlotMaps(list);
    SkeletonReal(result, 1);
}

// Puts the slots found at a point into a list. It works from the sprite's skeleton data, so an
// instance whose skeleton state is null is still searched.
GRAPHIC_BUILTIN(F_SkeletonFindSlot)
{
    Code_RequireInstanceContext(self);
    const float x = KQGetFloat(args, 0), y = KQGetFloat(args, 1);
    const int32_t list = KQGetInt32(args, 2);
    Instance* instance = SkeletonSelf(self);
    if (DS_GetList(list) == nullptr || instance == nullptr) return;
    CSprite* sprite = Sprite_Data(instance->sprite_index);
    // Sprites of other types are turned away before skeleton is used, and the null test covers a
    // skeleton sprite that has no data.
    if (sprite == nullptr || sprite->type != SPRITE_TYPE_SKELETON || sprite->skeleton == nullptr) return;
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    float frame = instance->image_index;
    // With a state, image_index is wrapped using the frame count of track 0; without one it is
    // passed on as it is.
    if (state != nullptr) frame = WrapFloat(frame, state->GetAnimationFrameCount(sprite, 0));
    // The instance's position, scale and angle place the skeleton; the point being tested comes
    // last. Swapping the two pairs of coordinates would still compile.
    sprite->skeleton->FindSlotsAtPoint(instance, nullptr, nullptr, list, frame, instance->x, instance->y,
                                       instance->image_xscale, instance->image_yscale, instance->image_angle,
                                       x, y);
}

GRAPHIC_BUILTIN(F_SkeletonGetMinmax)
{
    // The preset has four zeros, so the script can read all four elements whatever happens next.
    Array_CreateFromReals(result, 4, 0.0, 0.0, 0.0, 0.0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    float box[4] = {0, 0, 0, 0};
    // False leaves the zeros in place, so a box of zeros can also mean that no bounds were
    // available.
    if (!state->GetMinMax(box)) return;
    Array_CreateFromReals(result, 4, static_cast<double>(box[0]), static_cast<double>(box[1]),
                          static_cast<double>(box[2]), static_cast<double>(box[3]));
}

GRAPHIC_BUILTIN(F_SkeletonGetNumBounds)
{
    SkeletonReal(result, 0);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    // The count gives the script its range of indices for skeleton_get_bounds.
    SkeletonReal(result, state->GetBoundsCount());
}

// [point count, name, x1, y1, ...]: an array of numbers with the name as its one string.
void SkeletonBoundsArray(RValue* result, const char* name, const std::vector<float>& points)
{
    // Points holds x and y in turn. For the name "box" and the values 10, 20, 30, 40 the array
    // becomes [2, "box", 10, 20, 30, 40].
    result->Clear();
    RValue_SetArray(result, Array_Create());
    const RValue count = RValue::MakeReal(static_cast<double>(points.size() / 2));
    Array_PushValue(result, &count);
    RValue text;
    RValue_SetString(&text, name != nullptr ? name : "");
    // The push has to come before the release below, which gives up the local's own hold on the
    // string.
    Array_PushValue(result, &text);
    text.Release();
    // Testing i + 1 drops an unpaired last value: with 5 floats the loop stops after two points,
    // which agrees with the count 5 / 2 = 2 written at the front.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
    {
        const RValue px = RValue::MakeReal(points[i]), py = RValue::MakeReal(points[i + 1]);
        Array_PushValue(result, &px);
        Array_PushValue(result, &py);
    }
}

GRAPHIC_BUILTIN(F_SkeletonGetBounds)
{
    // The preset already has the full shape, a count of 0 followed by a name, so elements 0 and 1
    // exist even for an index without bounds.
    SkeletonBoundsArray(result, "", {});
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    const int32_t index = KQGetInt32(args, 0);
    std::string name;
    int32_t pointCount = 0;
    std::vector<float> points;
    // GetBounds also fills pointCount, but the count in the array is derived from the points
    // themselves and so always matches the pairs that follow.
    if (state->GetBounds(index, &name, &pointCount, &points)) SkeletonBoundsArray(result, name.c_str(), points);
}

GRAPHIC_BUILTIN(F_SkeletonCollisionDrawSet)
{
    SkeletonReal(result, -1);
    CSkeletonInstance* state = SkeletonState(self);
    if (state == nullptr) return;
    // A flag on this instance's state, so other instances with the same sprite are not affected.
    state->drawCollision = KQGetBool(args, 0);
    SkeletonReal(result, 1);
}

// ---- lists of a skeleton sprite's data -----------------------------------------------------------

// The skeleton data of the sprite argument and the list argument; null (after the error of `name`)
// when the sprite is no skeleton sprite or the list does not exist.
const CSkeletonSprite* SkeletonListArgs(const char* name, const RValue* args, int32_t* list)
{
    // The sprite is checked before the list argument is read, so with both wrong the error is
    // about the sprite.
    const int32_t index = KQGetRef(args, 0, kSkeletonSpriteRef, g_NumberOfSprites,
                                   reinterpret_cast<void* const*>(g_Sprites), false, false);
    const CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr || sprite->type != SPRITE_TYPE_SKELETON || sprite->skeleton == nullptr)
    {
        KQError("%s: Sprite is not a Skeleton", name);
        return nullptr;
    }
    *list = KQGetInt32(args, 1);
    // An unknown list gives null without raising; only the sprite check raises. The id has been
    // stored in *list by then, so callers must go by the returned pointer.
    return DS_GetList(*list) != nullptr ? sprite->skeleton : nullptr;
}

// The name lists: -1 always; the skeleton's names go into the list argument when both are valid.
void SkeletonNameList(RValue* result, const char* name, const RValue* args,
                      void (CSkeletonSprite::*fill)(int32_t) const)
{
    SkeletonReal(result, -1);
    int32_t list = -1;
    // The built-ins for animations, skins, bones and slots differ only in the member function
    // passed as fill, which is called on the skeleton with the list id.
    if (const CSkeletonSprite* skeleton = SkeletonListArgs(name, args, &list)) (skeleton->*fill)(list);
}

GRAPHIC_BUILTIN(F_SkeletonAnimationList)
{
    SkeletonNameList(result, "skeleton_animation_list", args, &CSkeletonSprite::ListAnimationNames);
}

GRAPHIC_BUILTIN(F_SkeletonSkinList)
{
    SkeletonNameList(result, "skeleton_skin_list", args, &CSkeletonSprite::ListSkinNames);
}

GRAPHIC_BUILTIN(F_SkeletonBoneList)
{
    SkeletonNameList(result, "skeleton_bone_list", args, &CSkeletonSprite::ListBoneNames);
}

GRAPHIC_BUILTIN(F_SkeletonSlotList)
{
    SkeletonNameList(result, "skeleton_slot_list", args, &CSkeletonSprite::ListSlotNames);
}

GRAPHIC_BUILTIN(F_SkeletonSlotData)
{
    SkeletonReal(result, -1);
    int32_t list = -1;
    const CSkeletonSprite* skeleton = SkeletonListArgs("skeleton_slot_map", args, &list);
    if (skeleton == nullptr) return;
    // Unlike the name lists, this one reports success: 1 after the list has been filled, -1
    // otherwise.
    skeleton->ListSlotData(list);
    SkeletonReal(result, 1);
}

// ---- drawing -------------------------------------------------------------------------------------

// The skeleton sprite of argument 0; null (nothing is drawn) for a missing or other sprite.
CSprite* SkeletonDrawSprite(const RValue* args, int32_t* index)
{
    *index = KQGetRef(args, 0, kSkeletonSpriteRef, g_NumberOfSprites,
                      reinterpret_cast<void* const*>(g_Sprites), false, false);
    // Unlike SkeletonListArgs, a wrong sprite raises no error here. The index goes back through
    // the pointer because draw_skeleton compares it with the instance's sprite.
    CSprite* sprite = Sprite_Data(*index);
    return sprite != nullptr && sprite->type == SPRITE_TYPE_SKELETON && sprite->skeleton != nullptr ? sprite
                                                                                                    : nullptr;
}

GRAPHIC_BUILTIN(F_DrawSkeleton)
{
    // Stays the result in every case, so -1 says nothing about whether something was drawn.
    SkeletonReal(result, -1);
    int32_t index = -1;
    CSprite* sprite = SkeletonDrawSprite(args, &index);
    if (sprite == nullptr) return;
    // A value that is not a string becomes a null name, which leaves the choice of animation or
    // skin to the drawing code.
    const char* animation = SkeletonOptionalName(args, argc, 1);
    const char* skin = SkeletonOptionalName(args, argc, 2);
    // Arguments 3 to 10 are read without looking at argc, so this built-in relies on being called
    // with all 11.
    const float frame = KQGetFloat(args, 3), x = KQGetFloat(args, 4), y = KQGetFloat(args, 5);
    const float xscale = KQGetFloat(args, 6), yscale = KQGetFloat(args, 7), rot = KQGetFloat(args, 8);
    const auto colour = static_cast<uint32_t>(KQGetInt32(args, 9));
    const float alpha = KQGetFloat(args, 10);
    Instance* instance = SkeletonSelf(self);
    // The calling instance is passed along only when it shows the very sprite being drawn. An
    // instance with sprite 4 that draws sprite 9 passes null, as does a caller that is no
    // instance.
    if (instance != nullptr && instance->sprite_index != index) instance = nullptr;
    sprite->skeleton->DrawSkeleton(animation, skin, colour, instance, sprite, frame, x, y, xscale, yscale,
                                   rot, alpha);
}

GRAPHIC_BUILTIN(F_DrawSkeletonTime)
{
    SkeletonReal(result, -1);
    int32_t index = -1;
    CSprite* sprite = SkeletonDrawSprite(args, &index);
    if (sprite == nullptr) return;
    const char* animation = SkeletonOptionalName(args, argc, 1);
    const char* skin = SkeletonOptionalName(args, argc, 2);
    // Same argument order as draw_skeleton, except that argument 3 is a time instead of a frame.
    // The calling instance plays no part in this form.
    const float time = KQGetFloat(args, 3), x = KQGetFloat(args, 4), y = KQGetFloat(args, 5);
    const float xscale = KQGetFloat(args, 6), yscale = KQGetFloat(args, 7), rot = KQGetFloat(args, 8);
    const auto colour = static_cast<uint32_t>(KQGetInt32(args, 9));
    const float alpha = KQGetFloat(args, 10);
    sprite->skeleton->DrawSkeletonTime(animation, skin, colour, time, x, y, xscale, yscale, rot, alpha);
}

// Registered with 4 arguments, it reads 11: the arguments not passed take their defaults (the
// instance's own animation and skin, frame 0, no offset, scale 1, no rotation, white, opaque).
GRAPHIC_BUILTIN(F_DrawSkeletonInstance)
{
    SkeletonReal(result, -1);
    const int32_t id = KQGetInt32(args, 0);
    QFLObject* found = InstanceIdMap_Find(id);
    // The id lookup returns a general object, so its kind is checked before the cast, as in
    // SkeletonSelf.
    Instance* instance = found != nullptr && found->m_objectKind == OBJECT_KIND_INSTANCE
                             ? static_cast<Instance*>(found)
                             : nullptr;
    // An unknown id is only reported on the console, so a script that draws an instance which is
    // already gone keeps running.
    if (instance == nullptr)
    {
        g_ConsoleOutput.Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    const CSprite* sprite = Sprite_Data(instance->sprite_index);
    // All three are needed below: the state is what gets drawn, and the sprite leads to the
    // skeleton that draws it.
    if (state == nullptr || sprite == nullptr || sprite->skeleton == nullptr)
    {
        g_ConsoleOutput.Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n",
                               id);
        return;
    }
    const char* animation = SkeletonOptionalName(args, argc, 1);
    const char* skin = SkeletonOptionalName(args, argc, 2);
    // Passing only an id, two names and frame 5 gives argc 4: the frame is 5, x and y are 0, both
    // scales are 1, the rotation is 0 and the colour is white at alpha 1.
    const float frame = SkeletonFloatOr(args, argc, 3, 0), x = SkeletonFloatOr(args, argc, 4, 0),
                y = SkeletonFloatOr(args, argc, 5, 0);
    const float xscale = SkeletonFloatOr(args, argc, 6, 1), yscale = SkeletonFloatOr(args, argc, 7, 1),
                rot = SkeletonFloatOr(args, argc, 8, 0);
    // SkeletonIntOr works with signed numbers, so the default is cast to signed and the result
    // back to unsigned.
    const auto colour =
        static_cast<uint32_t>(SkeletonIntOr(args, argc, 9, static_cast<int32_t>(kSkeletonWhite)));
    const float alpha = SkeletonFloatOr(args, argc, 10, 1);
    sprite->skeleton->DrawInstance(state, animation, skin, colour, frame, x, y, xscale, yscale, rot, alpha);
}

GRAPHIC_BUILTIN(F_DrawSkeletonCollision)
{
    SkeletonReal(result, -1);
    int32_t index = -1;
    CSprite* sprite = SkeletonDrawSprite(args, &index);
    if (sprite == nullptr) return;
    const char* animation = SkeletonOptionalName(args, argc, 1);
    // There is no skin argument, so the numbers start at index 2, one earlier than in
    // draw_skeleton. There is no alpha either; the colour at index 8 is the last argument.
    const float frame = KQGetFloat(args, 2), x = KQGetFloat(args, 3), y = KQGetFloat(args, 4);
    const float xscale = KQGetFloat(args, 5), yscale = KQGetFloat(args, 6), rot = KQGetFloat(args, 7);
    const auto colour = static_cast<uint32_t>(KQGetInt32(args, 8));
    sprite->skeleton->DrawCollision(animation, colour, sprite, frame, x, y, xscale, yscale, rot);
}

GRAPHIC_BUILTIN(F_DrawEnableSkeletonBlendmodes)
{
    SkeletonReal(result, -1);
    // One global switch, shared with the getter below and not tied to any skeleton state, so it
    // needs no calling instance and affects more than one skeleton.
    g_SkeletonBlendModes = KQGetBool(args, 0);
}

GRAPHIC_BUILTIN(F_DrawGetEnableSkeletonBlendmodes)
{
    SkeletonReal(result, g_SkeletonBlendModes ? 1 : 0);
}

// Pairs each script name with its function. Several names share one: both spellings of colour, and
// skeleton_animation_get with its _ext form, which tells the two uses apart by argc. A new
// built-in needs an entry here to be part of the list returned below.
const GraphicBuiltin kSkeletonBuiltins[] = {
    {"skeleton_animation_set", F_SkeletonAnimationSet},
    {"skeleton_animation_get", F_SkeletonAnimationGet},
    {"skeleton_animation_mix", F_SkeletonAnimationMix},
    {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt},
    {"skeleton_animation_get_ext", F_SkeletonAnimationGet},
    {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration},
    {"skeleton_animation_get_frames", F_SkeletonAnimationGetFrames},
    {"skeleton_animation_clear", F_SkeletonAnimationClear},
    {"skeleton_skin_set", F_SkeletonSkinSet},
    {"skeleton_skin_get", F_SkeletonSkinGet},
    {"skeleton_skin_create", F_SkeletonSkinCreate},
    {"skeleton_attachment_set", F_SkeletonAttachmentSet},
    {"skeleton_attachment_get", F_SkeletonAttachmentGet},
    {"skeleton_attachment_create", F_SkeletonAttachmentCreate},
    {"skeleton_attachment_create_colour", F_SkeletonAttachmentCreateColour},
    {"skeleton_attachment_create_color", F_SkeletonAttachmentCreateColour},
    {"skeleton_attachment_replace", F_SkeletonAttachmentReplace},
    {"skeleton_attachment_replace_colour", F_SkeletonAttachmentReplaceColour},
    {"skeleton_attachment_replace_color", F_SkeletonAttachmentReplaceColour},
    {"skeleton_attachment_destroy", F_SkeletonAttachmentDestroy},
    {"skeleton_attachment_exists", F_SkeletonAttachmentExists},
    {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet},
    {"skeleton_bone_data_get", F_SkeletonBoneDataGet},
    {"skeleton_bone_data_set", F_SkeletonBoneDataSet},
    {"skeleton_bone_state_get", F_SkeletonBoneStateGet},
    {"skeleton_bone_state_set", F_SkeletonBoneStateSet},
    {"draw_skeleton", F_DrawSkeleton},
    {"draw_skeleton_time", F_DrawSkeletonTime},
    {"draw_skeleton_instance", F_DrawSkeletonInstance},
    {"draw_skeleton_collision", F_DrawSkeletonCollision},
    {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendmodes},
    {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes},
    {"skeleton_animation_list", F_SkeletonAnimationList},
    {"skeleton_skin_list", F_SkeletonSkinList},
    {"skeleton_bone_list", F_SkeletonBoneList},
    {"skeleton_slot_list", F_SkeletonSlotList},
    {"skeleton_slot_data", F_SkeletonSlotData},
    {"skeleton_slot_data_instance", F_SkeletonSlotDataInstance},
    {"skeleton_slot_colour_set", F_SkeletonSlotColourSet},
    {"skeleton_slot_color_set", F_SkeletonSlotColourSet},
    {"skeleton_slot_colour_get", F_SkeletonSlotColourGet},
    {"skeleton_slot_color_get", F_SkeletonSlotColourGet},
    {"skeleton_slot_alpha_get", F_SkeletonSlotAlphaGet},
    {"skeleton_animation_get_frame", F_SkeletonAnimationGetFrame},
    {"skeleton_animation_set_frame", F_SkeletonAnimationSetFrame},
    {"skeleton_animation_is_looping", F_SkeletonAnimationIsLooping},
    {"skeleton_animation_is_finished", F_SkeletonAnimationIsFinished},
    {"skeleton_animation_get_position", F_SkeletonAnimationGetPosition},
    {"skeleton_animation_set_position", F_SkeletonAnimationSetPosition},
    {"skeleton_animation_get_event_frames", F_SkeletonAnimationGetEventFrames},
    {"skeleton_get_minmax", F_SkeletonGetMinmax},
    {"skeleton_get_num_bounds", F_SkeletonGetNumBounds},
    {"skeleton_get_bounds", F_SkeletonGetBounds},
    {"skeleton_find_slot", F_SkeletonFindSlot},
};
} // namespace

// The way out of the unnamed namespace for the table, whose functions cannot be named from other
// source files.
GraphicBuiltinList GraphicSkeleton_Builtins()
{
    // The table has static storage, so the returned list may refer to it for as long as the
    // program runs.
    return GraphicList(kSkeletonBuiltins);
}
