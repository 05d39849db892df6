/*
 * Builds skeleton data from JSON text. ReadSkeletonData parses the text into a json-c tree, and
 * the readers walk it section by section, looking up names among the objects that earlier sections
 * added, so the order of the sections matters. The readers share one JsonRead, return false on
 * failure and leave the first message in the reader's error buffer; the data built so far is then
 * disposed of. Strings taken from the tree are borrowed and have to be copied before the tree is
 * freed. Positions and distances are multiplied by the reader's scale as they are read, while
 * angles, factors and shares are not.
 */
#include "SkelJson.h"

#include <json-c/json.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SkelAnimation.h"
#include "SkelAtlas.h"
#include "SkelAttachment.h"
#include "SkelSkeletonData.h"

namespace
{
// One read: the text's parse tree, the data being built and the first failure.
// A linked mesh waiting for its parent, which may come in a later skin: resolved once every skin is
// read.
struct JsonLinkedMesh
{
    // Not retained here: the skin the mesh was read into holds it until the links are resolved.
    SkelMeshAttachment* mesh;
    const char* skin;   // the parent's skin (null: the default skin); text of the JSON document
    const char* parent; // the parent mesh's name in that skin, under the same slot
    int slotIndex;
    bool inheritDeform;
};

// Shared by the readers of a single ReadSkeletonData call. A reader that returns false has already
// recorded why, so callers pass the false on without a message of their own.
struct JsonRead
{
    SkelJson* json;
    SkelSkeletonData* data;
    int majorVersion; // of the producer; 4 and later keep Bezier control points in absolute terms
    bool failed = false;
    SkelArray<JsonLinkedMesh> linkedMeshes;

    // Answers false so that a reader can write "return r.Fail(...)". Later calls leave the text
    // alone, which keeps the message closest to the cause. The format attribute counts the hidden
    // this as argument 1, hence 2 and 3.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (failed) return false;
        failed = true;
        va_list args;
        va_start(args, format);
        std::vsnprintf(json->error, sizeof(json->error), format, args);
        va_end(args);
        return false;
    }
};

// Null stands for three cases: the parent is no object (or is null itself), the key is absent, or
// its value is JSON null, which json-c represents as a null pointer. Callers can therefore look up
// members of an absent section and get their defaults.
json_object* JsonGet(json_object* object, const char* key)
{
    json_object* value = nullptr;
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return nullptr;
    if (!json_object_object_get_ex(object, key, &value)) return nullptr;
    return value;
}

// Strings that look like numbers do not count, although json-c would convert them. A null value
// answers false.
bool JsonIsNumber(json_object* value)
{
    return json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int);
}

// A number member (default when absent); a member that is not a finite number fails the read.
bool JsonFloat(JsonRead& r, json_object* object, const char* key, float fallback, float* out)
{
    json_object* value = JsonGet(object, key);
    if (value == nullptr || json_object_is_type(value, json_type_null))
    {
        *out = fallback;
        return true;
    }
    // json_object_get_double would also convert a string such as "1.5", so the type is tested
    // before d is used. The bound of 3.0e38 lies just under the largest float, so the cast below
    // cannot overflow to infinity.
    double d = json_object_get_double(value);
    if (!JsonIsNumber(value) || !std::isfinite(d) || std::fabs(d) > 3.0e38)
        return r.Fail("\"%s\" is not a number", key);
    *out = static_cast<float>(d);
    return true;
}

bool JsonInt(JsonRead& r, json_object* object, const char* key, int fallback, int* out)
{
    json_object* value = JsonGet(object, key);
    if (value == nullptr || json_object_is_type(value, json_type_null))
    {
        *out = fallback;
        return true;
    }
    double d = json_object_get_double(value);
    // Written as a negated range so that NaN, for which both comparisons are false, fails too. The
    // range has to hold before the cast, because converting a double outside int is undefined.
    if (!JsonIsNumber(value) || !(d >= INT_MIN && d <= INT_MAX)) return r.Fail("\"%s\" is not a whole number", key);
    *out = static_cast<int>(d);
    return true;
}

// A boolean member (default when absent); a member of another kind fails the read.
bool JsonBool(JsonRead& r, json_object* object, const char* key, bool fallback, bool* out)
{
    json_object* value = JsonGet(object, key);
    if (value == nullptr || json_object_is_type(value, json_type_null))
    {
        *out = fallback;
        return true;
    }
    if (!json_object_is_type(value, json_type_boolean)) return r.Fail("\"%s\" is not true or false", key);
    *out = json_object_get_boolean(value) != 0;
    return true;
}

// A string member; null when absent or JSON null. A member of another kind fails the read.
bool JsonString(JsonRead& r, json_object* object, const char* key, const char** out)
{
    // The text handed out belongs to the JSON tree and lives as long as it does; whoever keeps it
    // past the read has to copy it.
    json_object* value = JsonGet(object, key);
    *out = nullptr;
    if (value == nullptr || json_object_is_type(value, json_type_null)) return true;
    if (!json_object_is_type(value, json_type_string)) return r.Fail("\"%s\" is not a string", key);
    *out = json_object_get_string(value);
    return true;
}

// An array member, or a failure when `key` holds something else; null when absent.
bool JsonArray(JsonRead& r, json_object* object, const char* key, json_object** out)
{
    json_object* value = JsonGet(object, key);
    *out = nullptr;
    if (value == nullptr || json_object_is_type(value, json_type_null)) return true;
    if (!json_object_is_type(value, json_type_array)) return r.Fail("\"%s\" is not an array", key);
    *out = value;
    return true;
}

bool JsonObjectMember(JsonRead& r, json_object* object, const char* key, json_object** out)
{
    json_object* value = JsonGet(object, key);
    *out = nullptr;
    if (value == nullptr || json_object_is_type(value, json_type_null)) return true;
    if (!json_object_is_type(value, json_type_object)) return r.Fail("\"%s\" is not an object", key);
    *out = value;
    return true;
}

// A whole number in [0, limit) read from a number value.
bool JsonIndex(json_object* value, int limit, int* out)
{
    if (value == nullptr || !JsonIsNumber(value)) return false;
    double d = json_object_get_double(value);
    // The negated range turns away NaN, and the floor comparison turns away fractions: with limit
    // 4, 3 passes while 4, -1 and 2.5 do not. A limit of 0 lets nothing through. There is no
    // message here, as the callers know what the index was for.
    if (!(d >= 0 && d < limit) || d != std::floor(d)) return false;
    *out = static_cast<int>(d);
    return true;
}

// Replaces the contents of out with the array's numbers times scale. Callers whose array mixes
// positions with counts or shares pass 1 and scale the positions themselves. On failure out may be
// partly filled, so its contents must not be used.
bool JsonFloats(JsonRead& r, json_object* array, const char* what, float scale, SkelArray<float>* out)
{
    size_t n = json_object_array_length(array);
    // The cap of 16,777,216 entries comes before the resize and keeps the size_t to int casts
    // exact.
    if (n > (1u << 24)) return r.Fail("Too many %s", what);
    out->Resize(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
    {
        json_object* v = json_object_array_get_idx(array, i);
        // An entry of the wrong kind becomes NaN, so the finite test below catches both wrong
        // kinds and bad numbers.
        double d = JsonIsNumber(v) ? json_object_get_double(v) : NAN;
        if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return r.Fail("Invalid number in %s", what);
        (*out)[static_cast<int>(i)] = static_cast<float>(d) * scale;
    }
    return true;
}

// Answers 0 to 15, or -1 for a character that is no hex digit, including a minus sign or a space.
int JsonHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" or "rrggbb" (alpha kept); false for anything else.
bool JsonParseColor(const char* text, SkelColor* color)
{
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Starts from the present colour, so six digits leave the alpha as the caller set it: "ff8000"
    // gives red 1, green 128 / 255 = 0.502, blue 0. The result is stored after the loop, so a bad
    // digit leaves the colour untouched.
    float channels[4] = {color->r, color->g, color->b, color->a};
    for (size_t i = 0; i < n / 2; ++i)
    {
        int high = JsonHexDigit(text[i * 2]), low = JsonHexDigit(text[i * 2 + 1]);
        if (high < 0 || low < 0) return false;
        channels[i] = (high * 16 + low) / 255.0f;
    }
    *color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// An absent member is a success that leaves the caller's colour in place, which makes that colour
// the default. A caller to whom absence matters passes present.
bool JsonColor(JsonRead& r, json_object* object, const char* key, SkelColor* color, bool* present = nullptr)
{
    const char* text = nullptr;
    if (!JsonString(r, object, key, &text)) return false;
    if (present != nullptr) *present = text != nullptr;
    if (text == nullptr) return true;
    if (!JsonParseColor(text, color)) return r.Fail("Invalid colour \"%s\"", text);
    return true;
}

// ---- bones, slots, events ----

// A bone's "transform" name; an absent or unknown one is the normal mode.
SkelTransformMode JsonTransformMode(const char* name)
{
    if (name == nullptr) return SKEL_TRANSFORM_NORMAL;
    if (std::strcmp(name, "onlyTranslation") == 0) return SKEL_TRANSFORM_ONLY_TRANSLATION;
    if (std::strcmp(name, "noRotationOrReflection") == 0) return SKEL_TRANSFORM_NO_ROTATION_OR_REFLECTION;
    if (std::strcmp(name, "noScale") == 0) return SKEL_TRANSFORM_NO_SCALE;
    if (std::strcmp(name, "noScaleOrReflection") == 0) return SKEL_TRANSFORM_NO_SCALE_OR_REFLECTION;
    return SKEL_TRANSFORM_NORMAL;
}

// A parent is searched among the bones read so far, so the list has to name parents before their
// children. That also means a bone can never be its own ancestor, and that walking the bones in
// array order meets a parent first.
bool JsonReadBones(JsonRead& r, json_object* root)
{
    json_object* bones = nullptr;
    // JsonArray answers true with a null array when the section is absent and false when it is of
    // the wrong kind. !r.failed tells the two apart: an absent section is a success with nothing
    // to read. The other section readers start in the same way.
    if (!JsonArray(r, root, "bones", &bones) || bones == nullptr) return !r.failed;
    float s = r.json->scale;
    for (size_t i = 0; i < json_object_array_length(bones); ++i)
    {
        json_object* map = json_object_array_get_idx(bones, i);
        const char* name = nullptr;
        const char* parentName = nullptr;
        if (!JsonString(r, map, "name", &name) || !JsonString(r, map, "parent", &parentName)) return false;
        if (name == nullptr) return r.Fail("Bone %zu has no name", i);
        SkelBoneData* parent = nullptr;
        // No "parent" leaves the bone a root; a name that is not found fails, instead of making a
        // second root without notice.
        if (parentName != nullptr && (parent = r.data->FindBone(parentName)) == nullptr)
            return r.Fail("Parent bone not found: %s", parentName);
        SkelBoneData* bone = SkelNew<SkelBoneData>();
        // Taken before the push, so it equals the bone's place in the array. Bone timelines store
        // it as their target and weighted vertices refer to bones by the same number.
        bone->index = r.data->bones.Size();
        bone->name = Skel_CopyString(name);
        bone->parent = parent;
        // The data receives the bone before its numbers are read. If one of them fails, the bone
        // goes with the data that ReadSkeletonData disposes of, and nothing has to be freed here.
        r.data->bones.Push(bone);
        if (!JsonFloat(r, map, "length", 0, &bone->length) || !JsonFloat(r, map, "x", 0, &bone->x) ||
            !JsonFloat(r, map, "y", 0, &bone->y) || !JsonFloat(r, map, "rotation", 0, &bone->rotation) ||
            !JsonFloat(r, map, "scaleX", 1, &bone->scaleX) || !JsonFloat(r, map, "scaleY", 1, &bone->scaleY) ||
            !JsonFloat(r, map, "shearX", 0, &bone->shearX) || !JsonFloat(r, map, "shearY", 0, &bone->shearY))
            return false;
        // Lengths and positions take the scale; rotation, scale and shear have no unit of
        // distance. At scale 0.5 a bone at x 100 with scaleX 2 ends at x 50, still with scaleX 2.
        bone->length *= s, bone->x *= s, bone->y *= s;
        const char* transform = nullptr;
        // The mode is found under either of two keys; "inherit" is taken when both are there.
        if (!JsonString(r, map, JsonGet(map, "inherit") != nullptr ? "inherit" : "transform", &transform)) return false;
        bone->transformMode = JsonTransformMode(transform);
    }
    return true;
}

// Slots come after the bones, since a slot has to name one. The order of the array becomes the
// slot index, which skins, timelines and draw orders use from here on.
bool JsonReadSlots(JsonRead& r, json_object* root)
{
    json_object* slots = nullptr;
    if (!JsonArray(r, root, "slots", &slots) || slots == nullptr) return !r.failed;
    for (size_t i = 0; i < json_object_array_length(slots); ++i)
    {
        json_object* map = json_object_array_get_idx(slots, i);
        const char *name = nullptr, *boneName = nullptr, *attachment = nullptr, *blend = nullptr;
        if (!JsonString(r, map, "name", &name) || !JsonString(r, map, "bone", &boneName) ||
            !JsonString(r, map, "attachment", &attachment) || !JsonString(r, map, "blend", &blend))
            return false;
        if (name == nullptr) return r.Fail("Slot %zu has no name", i);
        SkelBoneData* bone = r.data->FindBone(boneName);
        // boneName is null when the member is absent, and null must not reach %s, so the message
        // falls back to empty text.
        if (bone == nullptr) return r.Fail("Slot bone not found: %s", boneName != nullptr ? boneName : "");
        SkelSlotData* slot = SkelNew<SkelSlotData>();
        slot->index = r.data->slots.Size();
        slot->name = Skel_CopyString(name);
        slot->boneData = bone;
        slot->attachmentName = Skel_CopyString(attachment);
        // Set before the colours are read, because JsonColor keeps what is there: a six-digit
        // "dark" colour ends with alpha 1, and an absent one stays black.
        slot->darkColor = {0, 0, 0, 1};
        r.data->slots.Push(slot);
        // hasDarkColor becomes true when the text was present, which tells a slot given black
        // apart from a slot given nothing.
        if (!JsonColor(r, map, "color", &slot->color) || !JsonColor(r, map, "dark", &slot->darkColor, &slot->hasDarkColor))
            return false;
        // A name outside these three, such as the one for ordinary blending, leaves the mode the
        // slot data starts with.
        if (blend != nullptr)
        {
            if (std::strcmp(blend, "additive") == 0) slot->blendMode = SKEL_BLEND_ADDITIVE;
            else if (std::strcmp(blend, "multiply") == 0) slot->blendMode = SKEL_BLEND_MULTIPLY;
            else if (std::strcmp(blend, "screen") == 0) slot->blendMode = SKEL_BLEND_SCREEN;
        }
    }
    return true;
}

// Events are an object keyed by event name, unlike the arrays of bones and slots. They are read
// before the animations because event keys look them up by name and take their values as defaults.
bool JsonReadEvents(JsonRead& r, json_object* root)
{
    json_object* events = nullptr;
    if (!JsonObjectMember(r, root, "events", &events) || events == nullptr) return !r.failed;
    json_object_object_foreach(events, name, map)
    {
        SkelEventData* event = SkelNew<SkelEventData>();
        event->name = Skel_CopyString(name);
        r.data->events.Push(event);
        const char *text = nullptr, *audio = nullptr;
        if (!JsonInt(r, map, "int", 0, &event->intValue) || !JsonFloat(r, map, "float", 0, &event->floatValue) ||
            !JsonString(r, map, "string", &text) || !JsonString(r, map, "audio", &audio) ||
            !JsonFloat(r, map, "volume", 1, &event->volume) || !JsonFloat(r, map, "balance", 0, &event->balance))
            return false;
        // Copied because the texts belong to the JSON tree, which is freed at the end of the read.
        event->stringValue = Skel_CopyString(text);
        event->audioPath = Skel_CopyString(audio);
    }
    return true;
}

// ---- constraints ----

bool JsonReadIkConstraints(JsonRead& r, json_object* root)
{
    json_object* constraints = nullptr;
    if (!JsonArray(r, root, "ik", &constraints) || constraints == nullptr) return !r.failed;
    float s = r.json->scale;
    for (size_t i = 0; i < json_object_array_length(constraints); ++i)
    {
        json_object* map = json_object_array_get_idx(constraints, i);
        const char *name = nullptr, *targetName = nullptr;
        json_object* bones = nullptr;
        // The kind is checked first so that the message names the place in the list; JsonGet would
        // treat a wrong kind as an object without members and report a missing name.
        if (!json_object_is_type(map, json_type_object)) return r.Fail("IK constraint %zu is not an object", i);
        if (!JsonString(r, map, "name", &name) || !JsonString(r, map, "target", &targetName) ||
            !JsonArray(r, map, "bones", &bones))
            return false;
        if (name == nullptr) return r.Fail("IK constraint %zu has no name", i);
        // Animations find a constraint by name, so a second one of the same name could not be
        // reached by a timeline.
        if (r.data->FindIkConstraint(name) != nullptr) return r.Fail("IK constraint %s is listed twice", name);
        SkelIkConstraintData* ik = SkelNew<SkelIkConstraintData>();
        ik->name = Skel_CopyString(name);
        r.data->ikConstraints.Push(ik);
        size_t boneCount = bones != nullptr ? json_object_array_length(bones) : 0;
        if (boneCount != 1 && boneCount != 2) return r.Fail("IK constraint %s has %zu bones (1 or 2)", name, boneCount);
        for (size_t b = 0; b < boneCount; ++b)
        {
            json_object* boneName = json_object_array_get_idx(bones, b);
            // An entry that is no string becomes null text and ends in the message below with an
            // empty name.
            const char* text = json_object_is_type(boneName, json_type_string) ? json_object_get_string(boneName) : nullptr;
            SkelBoneData* bone = r.data->FindBone(text);
            if (bone == nullptr) return r.Fail("IK bone not found: %s", text != nullptr ? text : "");
            ik->bones.Push(bone);
        }
        // Two bones have to be a parent and its direct child, listed in that order; a grandchild
        // fails, since a bone between them would not be part of the constraint.
        if (boneCount == 2 && ik->bones[1]->parent != ik->bones[0])
            return r.Fail("IK constraint %s: bone %s is not a child of %s", name, ik->bones[1]->name, ik->bones[0]->name);
        ik->target = r.data->FindBone(targetName);
        if (ik->target == nullptr) return r.Fail("IK target bone not found: %s", targetName != nullptr ? targetName : "");
        bool bendPositive = true;
        if (!JsonInt(r, map, "order", 0, &ik->order) || !JsonFloat(r, map, "mix", 1, &ik->mix) ||
            !JsonFloat(r, map, "softness", 0, &ik->softness) || !JsonBool(r, map, "bendPositive", true, &bendPositive) ||
            !JsonBool(r, map, "compress", false, &ik->compress) || !JsonBool(r, map, "stretch", false, &ik->stretch) ||
            !JsonBool(r, map, "uniform", false, &ik->uniform))
            return false;
        // Softness is a distance and takes the scale; the mix is a share and does not.
        ik->softness *= s;
        // The flag becomes a sign, 1 or -1. IK timelines store the same sign as the first of their
        // three flags.
        ik->bendDirection = bendPositive ? 1 : -1;
    }
    return true;
}

// The bones of a constraint, by name, into `out`; none is a failure.
bool JsonConstraintBones(JsonRead& r, json_object* map, const char* kind, const char* name,
                         SkelArray<SkelBoneData*>* out)
{
    // Shared by transform and path constraints; kind goes into the messages and has no other
    // effect. Bones are added in the order listed, and the same bone listed twice is added twice.
    json_object* bones = nullptr;
    if (!JsonArray(r, map, "bones", &bones)) return false;
    size_t count = bones != nullptr ? json_object_array_length(bones) : 0;
    // Here an absent list and an empty one are the same failure, as a constraint without bones has
    // nothing to move.
    if (count == 0) return r.Fail("%s constraint %s has no bones", kind, name);
    for (size_t b = 0; b < count; ++b)
    {
        json_object* boneName = json_object_array_get_idx(bones, b);
        const char* text = json_object_is_type(boneName, json_type_string) ? json_object_get_string(boneName) : nullptr;
        SkelBoneData* bone = r.data->FindBone(text);
        if (bone == nullptr) return r.Fail("%s bone not found: %s", kind, text != nullptr ? text : "");
        out->Push(bone);
    }
    return true;
}

bool JsonReadTransformConstraints(JsonRead& r, json_object* root)
{
    json_object* constraints = nullptr;
    if (!JsonArray(r, root, "transform", &constraints) || constraints == nullptr) return !r.failed;
    float s = r.json->scale;
    for (size_t i = 0; i < json_object_array_length(constraints); ++i)
    {
        json_object* map = json_object_array_get_idx(constraints, i);
        const char *name = nullptr, *targetName = nullptr;
        if (!json_object_is_type(map, json_type_object)) return r.Fail("Transform constraint %zu is not an object", i);
        if (!JsonString(r, map, "name", &name) || !JsonString(r, map, "target", &targetName)) return false;
        if (name == nullptr) return r.Fail("Transform constraint %zu has no name", i);
        // Names have to be unique within the transform constraints, since timelines refer to them
        // by name; an IK or path constraint may carry the same name.
        if (r.data->FindTransformConstraint(name) != nullptr) return r.Fail("Transform constraint %s is listed twice", name);
        SkelTransformConstraintData* t = SkelNew<SkelTransformConstraintData>();
        t->name = Skel_CopyString(name);
        r.data->transformConstraints.Push(t);
        if (!JsonConstraintBones(r, map, "Transform", name, &t->bones)) return false;
        t->target = r.data->FindBone(targetName);
        if (t->target == nullptr)
            return r.Fail("Transform target bone not found: %s", targetName != nullptr ? targetName : "");
        // Older data names one mix per part ("rotateMix", "translateMix", "scaleMix", "shearMix").
        float rotateMix, translateMix, scaleMix, shearMix;
        // Each value read serves as the default of a later one, so the order of this chain
        // matters: the older part mixes come first, then mixX before mixY and mixScaleX before
        // mixScaleY. With "translateMix" 0.5 alone, mixX and mixY are both 0.5; with "mixX" 0.8
        // added, both become 0.8. With no mix at all, they are 1.
        if (!JsonInt(r, map, "order", 0, &t->order) || !JsonFloat(r, map, "rotateMix", 1, &rotateMix) ||
            !JsonFloat(r, map, "translateMix", 1, &translateMix) || !JsonFloat(r, map, "scaleMix", 1, &scaleMix) ||
            !JsonFloat(r, map, "shearMix", 1, &shearMix) || !JsonFloat(r, map, "mixRotate", rotateMix, &t->mixRotate) ||
            !JsonFloat(r, map, "mixX", translateMix, &t->mixX) || !JsonFloat(r, map, "mixY", t->mixX, &t->mixY) ||
            !JsonFloat(r, map, "mixScaleX", scaleMix, &t->mixScaleX) ||
            !JsonFloat(r, map, "mixScaleY", t->mixScaleX, &t->mixScaleY) ||
            !JsonFloat(r, map, "mixShearY", shearMix, &t->mixShearY) ||
            !JsonFloat(r, map, "rotation", 0, &t->offsetRotation) || !JsonFloat(r, map, "x", 0, &t->offsetX) ||
            !JsonFloat(r, map, "y", 0, &t->offsetY) || !JsonFloat(r, map, "scaleX", 0, &t->offsetScaleX) ||
            !JsonFloat(r, map, "scaleY", 0, &t->offsetScaleY) || !JsonFloat(r, map, "shearY", 0, &t->offsetShearY) ||
            !JsonBool(r, map, "relative", false, &t->relative) || !JsonBool(r, map, "local", false, &t->local))
            return false;
        // The offsets of position are distances and take the scale; those of rotation, scale and
        // shear stay as read.
        t->offsetX *= s, t->offsetY *= s;
    }
    return true;
}

// A mode's name among `names` (its index), `fallback` when absent; an unknown name fails the read.
bool JsonMode(JsonRead& r, json_object* map, const char* key, const char* const* names, int count, int fallback,
              int* out)
{
    // Answers the place of the text in names, which callers cast to an enum. The list must
    // therefore keep the enum's order, and a new mode is added at the same place in both.
    const char* text = nullptr;
    if (!JsonString(r, map, key, &text)) return false;
    *out = fallback;
    // With the member absent, out already holds the fallback. A misspelt mode fails instead of
    // falling back, unlike the names of transform and blend modes.
    if (text == nullptr) return true;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(text, names[i]) == 0)
        {
            *out = i;
            return true;
        }
    return r.Fail("Unknown %s: %s", key, text);
}

bool JsonReadPathConstraints(JsonRead& r, json_object* root)
{
    json_object* constraints = nullptr;
    if (!JsonArray(r, root, "path", &constraints) || constraints == nullptr) return !r.failed;
    // The indices of these three lists are cast to the position, spacing and rotate enums below,
    // so their order is tied to those enums.
    static const char* const kPositionModes[] = {"fixed", "percent"};
    static const char* const kSpacingModes[] = {"length", "fixed", "percent", "proportional"};
    static const char* const kRotateModes[] = {"tangent", "chain", "chainScale"};
    float s = r.json->scale;
    for (size_t i = 0; i < json_object_array_length(constraints); ++i)
    {
        json_object* map = json_object_array_get_idx(constraints, i);
        const char *name = nullptr, *targetName = nullptr;
        if (!json_object_is_type(map, json_type_object)) return r.Fail("Path constraint %zu is not an object", i);
        if (!JsonString(r, map, "name", &name) || !JsonString(r, map, "target", &targetName)) return false;
        if (name == nullptr) return r.Fail("Path constraint %zu has no name", i);
        if (r.data->FindPathConstraint(name) != nullptr) return r.Fail("Path constraint %s is listed twice", name);
        SkelPathConstraintData* p = SkelNew<SkelPathConstraintData>();
        p->name = Skel_CopyString(name);
        r.data->pathConstraints.Push(p);
        if (!JsonConstraintBones(r, map, "Path", name, &p->bones)) return false;
        // A path constraint targets a slot, where the other two kinds target a bone: the path is
        // an attachment, and the slot is what shows it.
        p->target = r.data->FindSlot(targetName);
        if (p->target == nullptr)
            return r.Fail("Path target slot not found: %s", targetName != nullptr ? targetName : "");
        int positionMode, spacingMode, rotateMode;
        // Older data names the mixes "rotateMix" and "translateMix".
        float rotateMix, translateMix;
        // As with transform constraints, the older mixes are read first and serve as defaults, and
        // mixX has to be read before mixY. The mode results stay plain ints until the whole chain
        // has succeeded.
        if (!JsonInt(r, map, "order", 0, &p->order) ||
            !JsonMode(r, map, "positionMode", kPositionModes, 2, SKEL_POSITION_PERCENT, &positionMode) ||
            !JsonMode(r, map, "spacingMode", kSpacingModes, 4, SKEL_SPACING_LENGTH, &spacingMode) ||
            !JsonMode(r, map, "rotateMode", kRotateModes, 3, SKEL_ROTATE_TANGENT, &rotateMode) ||
            !JsonFloat(r, map, "rotation", 0, &p->offsetRotation) || !JsonFloat(r, map, "position", 0, &p->position) ||
            !JsonFloat(r, map, "spacing", 0, &p->spacing) || !JsonFloat(r, map, "rotateMix", 1, &rotateMix) ||
            !JsonFloat(r, map, "translateMix", 1, &translateMix) ||
            !JsonFloat(r, map, "mixRotate", rotateMix, &p->mixRotate) ||
            !JsonFloat(r, map, "mixX", translateMix, &p->mixX) || !JsonFloat(r, map, "mixY", p->mixX, &p->mixY))
            return false;
        p->positionMode = static_cast<SkelPositionMode>(positionMode);
        p->spacingMode = static_cast<SkelSpacingMode>(spacingMode);
        p->rotateMode = static_cast<SkelRotateMode>(rotateMode);
        // A fixed position is a distance along the path, a percent position a share of it. At
        // scale 0.5 a fixed 100 becomes 50, while a percent 0.25 stays 0.25. Position timelines
        // follow the same rule and look at the mode stored here.
        if (p->positionMode == SKEL_POSITION_FIXED) p->position *= s;
        // Length and fixed spacing are distances; percent and proportional spacing are shares and
        // stay as read.
        if (p->spacingMode == SKEL_SPACING_LENGTH || p->spacingMode == SKEL_SPACING_FIXED) p->spacing *= s;
    }
    return true;
}

// ---- attachments ----

// An attachment's "sequence" ({"count", "start", "digits", "setup"}): null when it has none.
bool JsonReadSequence(JsonRead& r, json_object* map, const char* name, SkelSequence** out)
{
    *out = nullptr;
    json_object* value = nullptr;
    // Absent is a success with a null sequence, which makes the attachment one with a single
    // image.
    if (!JsonObjectMember(r, map, "sequence", &value) || value == nullptr) return !r.failed;
    int count = 0, start = 1, digits = 0, setup = 0;
    if (!JsonInt(r, value, "count", 0, &count) || !JsonInt(r, value, "start", 1, &start) ||
        !JsonInt(r, value, "digits", 0, &digits) || !JsonInt(r, value, "setup", 0, &setup))
        return false;
    // Checked before the resize, so a count that is zero, negative or huge allocates nothing. An
    // absent count is read as 0 and fails here too.
    if (count < 1 || count > 65536) return r.Fail("Sequence of %s has an invalid count", name);
    if (start < 0 || start > 100000000 || digits < 0 || digits > 16)
        return r.Fail("Sequence of %s has an invalid start or digit count", name);
    // setup is an index from 0, independent of start: with count 4 and start 1, setup 3 means the
    // image numbered 4.
    if (setup < 0 || setup >= count) return r.Fail("Sequence of %s has its setup image out of range", name);
    // Allocated after the last check that can fail, so no failure path has to free it. The regions
    // stay to be found by the attachment loader, which takes the sequence over.
    SkelSequence* sequence = SkelNew<SkelSequence>();
    sequence->regions.Resize(count);
    sequence->start = start, sequence->digits = digits, sequence->setupIndex = setup;
    *out = sequence;
    return true;
}

// Reads the vertices of a vertex attachment that has `vertexCount` vertices: plain x, y pairs when
// the array holds exactly that, else weighted (per vertex: bone count, then bone index, x, y, weight).
bool JsonReadVertices(JsonRead& r, json_object* map, const char* name, SkelVertexAttachment* a, int vertexCount)
{
    json_object* array = nullptr;
    if (!JsonArray(r, map, "vertices", &array)) return false;
    if (array == nullptr)
    {
        // A mesh takes its count from its texture coordinates, the other kinds from "vertexCount";
        // the array may be left out when that count is 0.
        if (vertexCount != 0) return r.Fail("Attachment %s has no vertices", name);
        return true;
    }
    SkelArray<float> values;
    // Read with scale 1 because a weighted array mixes positions with bone counts, bone indices
    // and weights, which must not be scaled. The scale is applied to x and y further down.
    if (!JsonFloats(r, array, "vertices", 1, &values)) return false;
    float s = r.json->scale;
    // Counts the floats of the placed vertices, two per vertex, in both layouts; it does not
    // depend on how many weights there are.
    a->worldVerticesLength = vertexCount * 2;
    // The size alone tells the layouts apart. Four vertices are plain with 8 numbers; with one
    // bone per vertex they take 4 * (1 + 4) = 20.
    if (values.Size() == vertexCount * 2)
    {
        a->vertices.Resize(values.Size());
        for (int i = 0; i < values.Size(); ++i) a->vertices[i] = values[i] * s;
        return true;
    }
    int boneCount = r.data->bones.Size();
    int at = 0;
    for (int vertex = 0; vertex < vertexCount; ++vertex)
    {
        if (at >= values.Size()) return r.Fail("Attachment %s has too few weighted vertices", name);
        float countValue = values[at++];
        // The negated range catches NaN and the floor test catches fractions, so the cast below is
        // exact. A vertex with no bones is accepted.
        if (!(countValue >= 0 && countValue <= boneCount) || countValue != std::floor(countValue))
            return r.Fail("Attachment %s has an invalid vertex bone count", name);
        int n = static_cast<int>(countValue);
        // A weight takes four numbers. Testing the whole vertex here keeps the reads of the inner
        // loop inside the array: with 9 numbers left, 2 weights fit and 3 fail.
        if (n > (values.Size() - at) / 4) return r.Fail("Attachment %s has too few weighted vertices", name);
        a->bones.Push(n);
        for (int i = 0; i < n; ++i, at += 4)
        {
            float index = values[at];
            if (!(index >= 0 && index < boneCount) || index != std::floor(index))
                return r.Fail("Attachment %s weights a vertex to a bone that does not exist", name);
            // bones and vertices grow side by side: one index here for three floats there. Deform
            // timelines rely on that when they take the number of weights as vertices.Size() / 3.
            a->bones.Push(static_cast<int>(index));
            a->vertices.Push(values[at + 1] * s);
            a->vertices.Push(values[at + 2] * s);
            // The weight is a share of the bone's influence, so it is the one number of the three
            // that is not scaled.
            a->vertices.Push(values[at + 3]);
        }
    }
    // Leftover numbers mean the layout was read differently from how it was written, so they fail
    // instead of being dropped.
    if (at != values.Size()) return r.Fail("Attachment %s has more vertices than its count", name);
    return true;
}

// An absent count is read as 0. The upper limit keeps vertexCount * 2 far from the limit of an int
// and bounds what the vertex reader goes through.
bool JsonVertexCount(JsonRead& r, json_object* map, const char* name, int* count)
{
    if (!JsonInt(r, map, "vertexCount", 0, count)) return false;
    if (*count < 0 || *count > 65536) return r.Fail("Attachment %s has an invalid vertex count", name);
    return true;
}

// The texture coordinates come first because they fix the vertex count, two numbers per vertex.
// Vertices, triangles, hull and edges are then checked against that count, so they cannot be read
// earlier. The caller has already created the mesh and releases it if this answers false.
bool JsonReadMesh(JsonRead& r, json_object* map, const char* name, SkelMeshAttachment* mesh)
{
    float s = r.json->scale;
    json_object *uvs = nullptr, *triangles = nullptr, *edges = nullptr;
    if (!JsonColor(r, map, "color", &mesh->color) || !JsonFloat(r, map, "width", 0, &mesh->width) ||
        !JsonFloat(r, map, "height", 0, &mesh->height) || !JsonArray(r, map, "uvs", &uvs) ||
        !JsonArray(r, map, "triangles", &triangles) || !JsonArray(r, map, "edges", &edges))
        return false;
    mesh->width *= s, mesh->height *= s;
    if (uvs == nullptr) return r.Fail("Mesh %s has no uvs", name);
    if (!JsonFloats(r, uvs, "uvs", 1, &mesh->regionUVs)) return false;
    if (mesh->regionUVs.Size() % 2 != 0) return r.Fail("Mesh %s has an odd number of uvs", name);
    int vertexCount = mesh->regionUVs.Size() / 2;
    // Triangles store 16-bit indices. With 65536 vertices the highest index is 65535, which still
    // fits.
    if (vertexCount > 65536) return r.Fail("Mesh %s has too many vertices", name);
    if (!JsonReadVertices(r, map, name, mesh, vertexCount)) return false;
    if (triangles != nullptr)
    {
        size_t n = json_object_array_length(triangles);
        // Three indices make a triangle, so a list whose length is not a multiple of three fails
        // before anything is stored.
        if (n % 3 != 0) return r.Fail("Mesh %s has a partial triangle", name);
        for (size_t i = 0; i < n; ++i)
        {
            int index = 0;
            if (!JsonIndex(json_object_array_get_idx(triangles, i), vertexCount, &index))
                return r.Fail("Mesh %s has a triangle index out of range", name);
            mesh->triangles.Push(static_cast<uint16_t>(index));
        }
    }
    int hull = 0;
    if (!JsonInt(r, map, "hull", 0, &hull)) return false;
    if (hull < 0 || hull > vertexCount) return r.Fail("Mesh %s has an invalid hull", name);
    // The data counts the hull in vertices, the field in floats: a hull of 4 is stored as 8.
    mesh->hullLength = hull * 2;
    if (edges != nullptr)
        for (size_t i = 0; i < json_object_array_length(edges); ++i)
        {
            int index = 0;
            // The limit is vertexCount * 2, not vertexCount: edge entries count in floats like
            // hullLength. For 4 vertices the values 0 to 7 pass.
            if (!JsonIndex(json_object_array_get_idx(edges, i), vertexCount * 2, &index))
                return r.Fail("Mesh %s has an edge index out of range", name);
            mesh->edges.Push(index);
        }
    // Turns the coordinates over the region into coordinates on the page. It needs both the
    // region, which the loader set, and regionUVs, so it comes after they have been read.
    mesh->UpdateUVs();
    return true;
}

// The attachment a skin holds under `skinName` for the slot; *out stays null for kinds that are
// read over.
bool JsonReadAttachment(JsonRead& r, json_object* map, SkelSkin* skin, int slotIndex, const char* skinName,
                        SkelAttachment** out)
{
    *out = nullptr;
    if (!json_object_is_type(map, json_type_object)) return r.Fail("Attachment %s is not an object", skinName);
    const char *name = nullptr, *path = nullptr, *type = nullptr;
    if (!JsonString(r, map, "name", &name) || !JsonString(r, map, "path", &path) || !JsonString(r, map, "type", &type))
        return false;
    // The names fall back in a chain: the path defaults to the name, and the name to the key in
    // the skin. Under the key "head", a member "name" of "head-a" and no path look up the image
    // "head-a"; without either member the image is "head".
    if (name == nullptr) name = skinName;
    if (path == nullptr) path = name;
    if (type == nullptr) type = "region";
    SkelAtlasAttachmentLoader* loader = r.json->loader;
    float s = r.json->scale;
    if (std::strcmp(type, "region") == 0)
    {
        SkelSequence* sequence = nullptr;
        // The sequence is read before the attachment exists, because the loader needs it to find
        // the images and then owns it.
        if (!JsonReadSequence(r, map, name, &sequence)) return false;
        SkelRegionAttachment* region = loader->NewRegionAttachment(skin, name, path, sequence);
        // The loader's text is passed as an argument and not as the format, since it may contain
        // names with a percent sign. From the next line on the region is in out, so a later
        // failure leaves its release to the caller.
        if (region == nullptr) return r.Fail("%s", loader->error);
        *out = region;
        if (!JsonFloat(r, map, "x", 0, &region->x) || !JsonFloat(r, map, "y", 0, &region->y) ||
            !JsonFloat(r, map, "scaleX", 1, &region->scaleX) || !JsonFloat(r, map, "scaleY", 1, &region->scaleY) ||
            !JsonFloat(r, map, "rotation", 0, &region->rotation) || !JsonFloat(r, map, "width", 32, &region->width) ||
            !JsonFloat(r, map, "height", 32, &region->height) || !JsonColor(r, map, "color", &region->color))
            return false;
        // Scaled after the defaults are in, so a region without a size gets 32 times the scale: 16
        // at scale 0.5.
        region->x *= s, region->y *= s, region->width *= s, region->height *= s;
        // The corner offsets depend on the size, scale, rotation and position just read, so this
        // has to be the last step.
        region->UpdateOffset();
        return true;
    }
    if (std::strcmp(type, "mesh") == 0)
    {
        SkelSequence* sequence = nullptr;
        if (!JsonReadSequence(r, map, name, &sequence)) return false;
        SkelMeshAttachment* mesh = loader->NewMeshAttachment(skin, name, path, sequence);
        if (mesh == nullptr) return r.Fail("%s", loader->error);
        *out = mesh;
        // The mesh is already in out, so the caller drops the reference whether the reading
        // succeeds or fails.
        return JsonReadMesh(r, map, name, mesh);
    }
    if (std::strcmp(type, "boundingbox") == 0)
    {
        // Bounding boxes, clipping polygons, points and paths show no image; their path is not
        // looked up and creating them has no failure to check for.
        SkelBoundingBoxAttachment* box = loader->NewBoundingBoxAttachment(skin, name);
        *out = box;
        int count = 0;
        return JsonVertexCount(r, map, name, &count) && JsonReadVertices(r, map, name, box, count) &&
               JsonColor(r, map, "color", &box->color);
    }
    if (std::strcmp(type, "clipping") == 0)
    {
        SkelClippingAttachment* clip = loader->NewClippingAttachment(skin, name);
        *out = clip;
        const char* end = nullptr;
        int count = 0;
        if (!JsonString(r, map, "end", &end) || !JsonVertexCount(r, map, name, &count) ||
            !JsonReadVertices(r, map, name, clip, count) || !JsonColor(r, map, "color", &clip->color))
            return false;
        // Slots are complete before the skins are read, so an end slot may come anywhere in the
        // list. Without "end" the field stays null.
        if (end != nullptr && (clip->endSlot = r.data->FindSlot(end)) == nullptr)
            return r.Fail("Clipping end slot not found: %s", end);
        return true;
    }
    if (std::strcmp(type, "point") == 0)
    {
        SkelPointAttachment* point = loader->NewPointAttachment(skin, name);
        *out = point;
        if (!JsonFloat(r, map, "x", 0, &point->x) || !JsonFloat(r, map, "y", 0, &point->y) ||
            !JsonFloat(r, map, "rotation", 0, &point->rotation) || !JsonColor(r, map, "color", &point->color))
            return false;
        // The rotation stays in degrees as read; the position takes the scale like that of a
        // region.
        point->x *= s, point->y *= s;
        return true;
    }
    if (std::strcmp(type, "linkedmesh") == 0)
    {
        SkelSequence* sequence = nullptr;
        if (!JsonReadSequence(r, map, name, &sequence)) return false;
        SkelMeshAttachment* mesh = loader->NewMeshAttachment(skin, name, path, sequence);
        if (mesh == nullptr) return r.Fail("%s", loader->error);
        *out = mesh;
        // The parent may be in a skin that has not been read yet, so its names are noted here and
        // the shape is filled in by JsonLinkMeshes. Until then the mesh has an image but no
        // vertices.
        const char *parentSkin = nullptr, *parent = nullptr;
        bool inherit = true;
        if (!JsonColor(r, map, "color", &mesh->color) || !JsonFloat(r, map, "width", 0, &mesh->width) ||
            !JsonFloat(r, map, "height", 0, &mesh->height) || !JsonString(r, map, "skin", &parentSkin) ||
            !JsonString(r, map, "parent", &parent) ||
            !JsonBool(r, map, JsonGet(map, "timelines") != nullptr ? "timelines" : "deform", true, &inherit))
            return false;
        if (parent == nullptr) return r.Fail("Linked mesh %s has no parent", name);
        mesh->width *= s, mesh->height *= s;
        // slotIndex is stored because the parent is searched under the same slot as the linked
        // mesh.
        r.linkedMeshes.Push(JsonLinkedMesh{mesh, parentSkin, parent, slotIndex, inherit});
        return true;
    }
    if (std::strcmp(type, "path") == 0)
    {
        SkelPathAttachment* p = loader->NewPathAttachment(skin, name);
        *out = p;
        int count = 0;
        json_object* lengths = nullptr;
        if (!JsonBool(r, map, "closed", false, &p->closed) ||
            !JsonBool(r, map, "constantSpeed", true, &p->constantSpeed) || !JsonVertexCount(r, map, name, &count))
            return false;
        // Knots of three vertices: a before handle, the point, an after handle.
        if (count % 3 != 0) return r.Fail("Path %s has a vertex count that is not whole knots", name);
        if (!JsonReadVertices(r, map, name, p, count) || !JsonColor(r, map, "color", &p->color) ||
            !JsonArray(r, map, "lengths", &lengths))
            return false;
        // Path lengths are distances and take the scale, so they keep matching the vertices, which
        // JsonReadVertices scaled.
        if (lengths != nullptr && !JsonFloats(r, lengths, "path lengths", s, &p->lengths)) return false;
        // One length per knot, for closed and open paths alike: a count of 9 vertices needs 3
        // lengths. A path that lists none passes just when it has no knots.
        if (p->lengths.Size() != count / 3) return r.Fail("Path %s has %d lengths for %d knots", name, p->lengths.Size(), count / 3);
        return true;
    }
    return r.Fail("Unknown attachment type: %s", type);
}

// A skin's attachments: {slot name: {attachment name: attachment}}.
bool JsonReadSkinAttachments(JsonRead& r, SkelSkin* skin, json_object* slots)
{
    if (slots == nullptr) return true;
    if (!json_object_is_type(slots, json_type_object)) return r.Fail("Skin %s attachments are not an object", skin->name);
    json_object_object_foreach(slots, slotName, attachments)
    {
        // Slot names are resolved to indices here, and the skin stores its attachments by slot
        // index and key. A name without a slot fails the read.
        SkelSlotData* slot = r.data->FindSlot(slotName);
        if (slot == nullptr) return r.Fail("Skin slot not found: %s", slotName);
        if (!json_object_is_type(attachments, json_type_object))
            return r.Fail("Skin %s slot %s is not an object", skin->name, slotName);
        json_object_object_foreach(attachments, attachmentName, map)
        {
            SkelAttachment* attachment = nullptr;
            bool ok = JsonReadAttachment(r, map, skin, slot->index, attachmentName, &attachment);
            // A failed read can still hand out a half-filled attachment, so the reference is
            // dropped in both cases, and the failure is returned after that. Returning first would
            // leak it.
            if (attachment != nullptr)
            {
                // The skin takes its own reference; the loader's goes.
                if (ok) skin->SetAttachment(slot->index, attachmentName, attachment);
                SkelAttachment_Release(attachment);
            }
            if (!ok) return false;
        }
    }
    return true;
}

// The skin joins the data before its attachments are read, so a failure part-way leaves it to be
// disposed of with the data.
SkelSkin* JsonAddSkin(JsonRead& r, const char* name)
{
    SkelSkin* skin = SkelSkin::Create(name);
    r.data->skins.Push(skin);
    // Linked meshes that name no skin search this one. If no skin is called "default", defaultSkin
    // stays as the data was created.
    if (std::strcmp(skin->name, "default") == 0) r.data->defaultSkin = skin;
    return skin;
}

bool JsonReadSkins(JsonRead& r, json_object* root)
{
    // Fetched without a kind check because two layouts are accepted: an array of objects with
    // "name" and "attachments", or an object whose keys are skin names and whose values are the
    // attachments themselves.
    json_object* skins = JsonGet(root, "skins");
    if (skins == nullptr || json_object_is_type(skins, json_type_null)) return true;
    if (json_object_is_type(skins, json_type_array))
    {
        for (size_t i = 0; i < json_object_array_length(skins); ++i)
        {
            json_object* map = json_object_array_get_idx(skins, i);
            const char* name = nullptr;
            if (!JsonString(r, map, "name", &name)) return false;
            if (name == nullptr) return r.Fail("Skin %zu has no name", i);
            SkelSkin* skin = JsonAddSkin(r, name);
            // A skin without "attachments" gives null here and stays empty, which is a success.
            if (!JsonReadSkinAttachments(r, skin, JsonGet(map, "attachments"))) return false;
        }
        return true;
    }
    if (!json_object_is_type(skins, json_type_object)) return r.Fail("\"skins\" is neither an array nor an object");
    json_object_object_foreach(skins, name, slots)
    {
        SkelSkin* skin = JsonAddSkin(r, name);
        if (!JsonReadSkinAttachments(r, skin, slots)) return false;
    }
    return true;
}

// Every linked mesh takes its parent's shape. The parent is a mesh of its skin under the same slot;
// a linked mesh is never a parent (a chain could close on itself).
bool JsonLinkMeshes(JsonRead& r)
{
    // Runs once, after the last skin and before the animations: deform timelines size their keys
    // by a mesh's vertices, which a linked mesh does not have until now. It also has to run before
    // the JSON tree is freed, as the skin and parent names are still its text.
    for (const JsonLinkedMesh& link : r.linkedMeshes)
    {
        SkelSkin* skin = link.skin != nullptr ? r.data->FindSkin(link.skin) : r.data->defaultSkin;
        if (skin == nullptr) return r.Fail("Skin not found: %s", link.skin != nullptr ? link.skin : "default");
        SkelAttachment* parent = skin->GetAttachment(link.slotIndex, link.parent);
        bool linked = false;
        // Compares the candidate with the noted meshes, so the check does not depend on which
        // links have been resolved so far. With no parent found, linked stays false and the null
        // test below catches it.
        for (const JsonLinkedMesh& other : r.linkedMeshes) linked = linked || other.mesh == parent;
        // The type has to be tested before the cast that follows; an attachment of another kind
        // under that name is reported like a missing one.
        if (parent == nullptr || parent->type != SKEL_ATTACHMENT_MESH || linked)
            return r.Fail("Parent mesh not found: %s", link.parent);
        auto* mesh = static_cast<SkelMeshAttachment*>(parent);
        link.mesh->SetParentMesh(mesh);
        // An inheriting mesh names its parent as deform owner and so moves with the parent's
        // deform keys; otherwise it names itself and needs keys of its own.
        link.mesh->deformAttachment = link.inheritDeform ? mesh : link.mesh;
    }
    return true;
}

// ---- animations ----

SkelTimeline* JsonAddTimeline(SkelAnimation* animation, SkelTimelineType type, int target, int mask, int channels,
                              int frameCount)
{
    // frames holds one row per key, the time followed by the channel values: 3 keys of 2 channels
    // take 9 floats, and key 2 starts at float 6. With 0 channels it is a plain list of times.
    // mask tells which parts of the target the channels stand for, and target is an index whose
    // meaning depends on the type.
    SkelTimeline* t = SkelNew<SkelTimeline>();
    t->type = type;
    t->target = target;
    t->channelMask = mask;
    t->channels = channels;
    t->frameCount = frameCount;
    t->frames.Resize(frameCount * (channels + 1));
    t->curveTypes.Resize(frameCount);
    // The animation takes the timeline before its keys are filled in, so a reader that fails
    // part-way has nothing to free.
    animation->timelines.Push(t);
    return t;
}

// The curve from key `frame` to the next: "stepped", absolute control points (4 per channel, 4.x),
// or control points relative to the keys (c1..c4 as an array or as "curve", "c2", "c3", "c4").
bool JsonReadCurve(JsonRead& r, json_object* key, SkelTimeline* t, int frame)
{
    // A curve leads to the following key, and the last key has none, so whatever it says is passed
    // over.
    if (frame + 1 >= t->frameCount) return true;
    json_object* curve = JsonGet(key, "curve");
    if (curve == nullptr || json_object_is_type(curve, json_type_null)) return true;
    if (json_object_is_type(curve, json_type_string))
    {
        // Text other than "stepped" is accepted and leaves the curve type as the timeline was
        // created.
        if (std::strcmp(json_object_get_string(curve), "stepped") == 0) t->curveTypes[frame] = SKEL_CURVE_STEPPED;
        return true;
    }
    float c[4];
    bool relative = true;
    int stride = t->channels + 1;
    if (json_object_is_type(curve, json_type_array))
    {
        size_t n = json_object_array_length(curve);
        // In an array the version decides the meaning. Before 4, four numbers are shared by the
        // channels and are relative to the two keys; from 4 on there are four absolute numbers per
        // channel, so a timeline of 2 channels needs 8.
        relative = r.majorVersion < 4;
        if (n < (relative ? 4u : 4u * static_cast<unsigned>(t->channels)))
            return r.Fail("A curve has too few control points");
        if (relative)
        {
            SkelArray<float> values;
            if (!JsonFloats(r, curve, "curve", 1, &values)) return false;
            for (int i = 0; i < 4; ++i) c[i] = values[i];
        }
    }
    else if (JsonIsNumber(curve))
    {
        // The form spread over members: "curve" is the first number and the rest default to 0, 1
        // and 1. Its numbers are relative whatever the version.
        if (!JsonFloat(r, key, "curve", 0, &c[0]) || !JsonFloat(r, key, "c2", 0, &c[1]) ||
            !JsonFloat(r, key, "c3", 1, &c[2]) || !JsonFloat(r, key, "c4", 1, &c[3]))
            return false;
    }
    else
        return r.Fail("A curve is neither \"stepped\" nor control points");
    t->curveTypes[frame] = SKEL_CURVE_BEZIER;
    // Room for four floats per key and channel, made when the first Bezier key is met; later keys
    // ask for the same size. A timeline without Bezier keys leaves curves empty, so the curve type
    // has to be looked at before this array.
    t->curves.Resize(t->frameCount * t->channels * 4);
    SkelArray<float> absolute;
    if (!relative && !JsonFloats(r, curve, "curve", 1, &absolute)) return false;
    // Both keys have to be in frames by now, the next one included, which is why
    // JsonReadCurveTimeline reads curves in a second pass.
    const float* k0 = &t->frames[frame * stride];
    const float* k1 = k0 + stride;
    for (int ch = 0; ch < t->channels; ++ch)
    {
        float* out = &t->curves[(frame * t->channels + ch) * 4];
        if (relative)
        {
            // Relative points are stretched over the box between the keys. From time 0, value 10
            // to time 2, value 30, the numbers 0.25, 0.1, 0.75, 1 become (0.5, 12) and (1.5, 30).
            // This way both forms are stored as absolute times and values.
            float t0 = k0[0], dt = k1[0] - k0[0], v0 = k0[1 + ch], dv = k1[1 + ch] - k0[1 + ch];
            out[0] = t0 + c[0] * dt, out[1] = v0 + c[1] * dv, out[2] = t0 + c[2] * dt, out[3] = v0 + c[3] * dv;
        }
        else
            for (int i = 0; i < 4; ++i) out[i] = absolute[ch * 4 + i];
        // A deform's curve gives the share of the way (0..1); its channel counts keys.
        if (!relative && t->type == SKEL_TIMELINE_DEFORM) out[1] += static_cast<float>(frame), out[3] += static_cast<float>(frame);
    }
    return true;
}

// Takes the time of the last key and does not search for the largest, so it counts on the keys
// being listed in time order. A timeline without keys lasts 0.
float JsonTimelineDuration(const SkelTimeline* t)
{
    return t->frameCount > 0 ? t->FrameTime(t->frameCount - 1) : 0;
}

// Keys carrying `channels` numbers: each value read by `read` (key, channel, out).
template <typename ReadValues>
bool JsonReadCurveTimeline(JsonRead& r, json_object* keys, SkelTimeline* t, ReadValues read)
{
    // read gets a pointer just past the key's time, so values[-1] is the start of the row. The
    // deform and IK readers use that to work out which key they are filling, so the row layout and
    // this call have to stay in step.
    int stride = t->channels + 1;
    for (int i = 0; i < t->frameCount; ++i)
    {
        json_object* key = json_object_array_get_idx(keys, i);
        if (!json_object_is_type(key, json_type_object)) return r.Fail("A key is not an object");
        float* frame = &t->frames[i * stride];
        if (!JsonFloat(r, key, "time", 0, &frame[0]) || !read(key, frame + 1)) return false;
    }
    // A second pass, because a curve needs the values of the key after it.
    for (int i = 0; i < t->frameCount; ++i)
        if (!JsonReadCurve(r, json_object_array_get_idx(keys, i), t, i)) return false;
    return true;
}

// Checks the kind and the number of keys before a timeline is sized. At most 1,048,576 keys pass,
// which keeps the products of keys and channels within an int for the small channel counts used
// here. An empty list is a success, and callers add no timeline for it.
bool JsonKeys(JsonRead& r, json_object* value, const char* what, int* count)
{
    if (!json_object_is_type(value, json_type_array)) return r.Fail("Timeline %s is not an array", what);
    size_t n = json_object_array_length(value);
    if (n > (1u << 20)) return r.Fail("Timeline %s has too many keys", what);
    *count = static_cast<int>(n);
    return true;
}

bool JsonReadBoneTimelines(JsonRead& r, json_object* bones, SkelAnimation* animation)
{
    if (bones == nullptr) return true;
    if (!json_object_is_type(bones, json_type_object)) return r.Fail("Animation %s bones are not an object", animation->name);
    float s = r.json->scale;
    json_object_object_foreach(bones, boneName, timelines)
    {
        // Animations refer to bones by name; the timeline keeps the index. A name that does not
        // exist fails the read, while an unknown kind of timeline below is passed over.
        SkelBoneData* bone = r.data->FindBone(boneName);
        if (bone == nullptr) return r.Fail("Animation bone not found: %s", boneName);
        if (!json_object_is_type(timelines, json_type_object)) return r.Fail("Animation bone %s is not an object", boneName);
        json_object_object_foreach(timelines, kind, keys)
        {
            int count = 0;
            // mask has bit 1 for x and bit 2 for y, so "translatey" is the translate type with
            // mask 2 and one channel. fallback is the value of a key that leaves a component out:
            // 1 for scale, 0 for the rest.
            SkelTimelineType type;
            int mask;
            float fallback;
            if (std::strcmp(kind, "rotate") == 0) type = SKEL_TIMELINE_ROTATE, mask = 1, fallback = 0;
            else if (std::strcmp(kind, "translate") == 0) type = SKEL_TIMELINE_TRANSLATE, mask = 3, fallback = 0;
            else if (std::strcmp(kind, "translatex") == 0) type = SKEL_TIMELINE_TRANSLATE, mask = 1, fallback = 0;
            else if (std::strcmp(kind, "translatey") == 0) type = SKEL_TIMELINE_TRANSLATE, mask = 2, fallback = 0;
            else if (std::strcmp(kind, "scale") == 0) type = SKEL_TIMELINE_SCALE, mask = 3, fallback = 1;
            else if (std::strcmp(kind, "scalex") == 0) type = SKEL_TIMELINE_SCALE, mask = 1, fallback = 1;
            else if (std::strcmp(kind, "scaley") == 0) type = SKEL_TIMELINE_SCALE, mask = 2, fallback = 1;
            else if (std::strcmp(kind, "shear") == 0) type = SKEL_TIMELINE_SHEAR, mask = 3, fallback = 0;
            else if (std::strcmp(kind, "shearx") == 0) type = SKEL_TIMELINE_SHEAR, mask = 1, fallback = 0;
            else if (std::strcmp(kind, "sheary") == 0) type = SKEL_TIMELINE_SHEAR, mask = 2, fallback = 0;
            else continue; // other kinds are read over
            // Comes after the kind test, so an unknown kind may hold something other than an array
            // without failing.
            if (!JsonKeys(r, keys, kind, &count)) return false;
            if (count == 0) continue;
            // Mask 3 stands for x and y together and takes two channels; the other masks have a
            // single part.
            int channels = mask == 3 ? 2 : 1;
            SkelTimeline* t = JsonAddTimeline(animation, type, bone->index, mask, channels, count);
            // Translation alone is a distance, so the other types are multiplied by 1.
            float unit = type == SKEL_TIMELINE_TRANSLATE ? s : 1;
            bool ok = JsonReadCurveTimeline(r, keys, t, [&](json_object* key, float* values) {
                // A rotation key names its number "value" or "angle"; without either it is 0.
                if (type == SKEL_TIMELINE_ROTATE)
                    return JsonFloat(r, key, JsonGet(key, "value") != nullptr ? "value" : "angle", 0, &values[0]);
                // The comma expression scales after a successful read and then yields true, so a
                // failed read is passed on before the unit is applied.
                if (mask != 3) return JsonFloat(r, key, "value", fallback, &values[0]) && (values[0] *= unit, true);
                return JsonFloat(r, key, "x", fallback, &values[0]) && JsonFloat(r, key, "y", fallback, &values[1]) &&
                       (values[0] *= unit, values[1] *= unit, true);
            });
            if (!ok) return false;
            // Older data turns each rotation the short way to the next key: make the keys say so.
            if (type == SKEL_TIMELINE_ROTATE && r.majorVersion < 4)
                for (int i = 1; i < count; ++i)
                {
                    // The previous key is the one already adjusted, so turns add up over the keys:
                    // 170, -170, -160 become 170, 190, 200. For the second key the difference is
                    // -340, which is raised by 360 to 20. A row is two floats here, the time and
                    // the angle.
                    float previous = t->frames[(i - 1) * 2 + 1];
                    float delta = std::fmod(t->frames[i * 2 + 1] - previous, 360.0f);
                    if (delta > 180) delta -= 360;
                    if (delta < -180) delta += 360;
                    t->frames[i * 2 + 1] = previous + delta;
                }
            // The animation lasts as long as the longest of its timelines; each reader raises the
            // duration in this way after its keys are in.
            animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
        }
    }
    return true;
}

bool JsonReadSlotTimelines(JsonRead& r, json_object* slots, SkelAnimation* animation)
{
    if (slots == nullptr) return true;
    if (!json_object_is_type(slots, json_type_object)) return r.Fail("Animation %s slots are not an object", animation->name);
    json_object_object_foreach(slots, slotName, timelines)
    {
        SkelSlotData* slot = r.data->FindSlot(slotName);
        if (slot == nullptr) return r.Fail("Animation slot not found: %s", slotName);
        if (!json_object_is_type(timelines, json_type_object)) return r.Fail("Animation slot %s is not an object", slotName);
        json_object_object_foreach(timelines, kind, keys)
        {
            int count = 0;
            // Unlike the bone timelines, the keys are checked before the kind is looked at, so a
            // slot timeline of an unknown kind still has to be an array.
            if (!JsonKeys(r, keys, kind, &count)) return false;
            if (count == 0) continue;
            if (std::strcmp(kind, "attachment") == 0)
            {
                // No channels, so frames is a list of times with key i at frames[i]; the names are
                // kept beside it under the same index.
                SkelTimeline* t = JsonAddTimeline(animation, SKEL_TIMELINE_ATTACHMENT, slot->index, 0, 0, count);
                t->attachmentNames.Resize(count);
                for (int i = 0; i < count; ++i)
                {
                    json_object* key = json_object_array_get_idx(keys, i);
                    const char* name = nullptr;
                    if (!json_object_is_type(key, json_type_object)) return r.Fail("A key is not an object");
                    if (!JsonFloat(r, key, "time", 0, &t->frames[i]) || !JsonString(r, key, "name", &name)) return false;
                    t->attachmentNames[i] = Skel_CopyString(name);
                }
                animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
                continue;
            }
            // Colour keys: the light colour (rgba, rgb or alpha alone), then for the two-colour
            // kinds the dark colour's red, green and blue.
            int mask;
            // mask has one bit per component of the light colour: 7 for red, green and blue, 8 for
            // alpha, 15 for the four together. It does not cover the dark colour, which two stands
            // for.
            bool two = false;
            if (std::strcmp(kind, "color") == 0 || std::strcmp(kind, "rgba") == 0) mask = 15;
            else if (std::strcmp(kind, "rgb") == 0) mask = 7;
            else if (std::strcmp(kind, "alpha") == 0) mask = 8;
            else if (std::strcmp(kind, "twoColor") == 0 || std::strcmp(kind, "rgba2") == 0) mask = 15, two = true;
            else if (std::strcmp(kind, "rgb2") == 0) mask = 7, two = true;
            else continue;
            // Counts the floats the reader below writes: "rgba2" has 4 + 3 = 7, "rgb2" 3 + 3 = 6,
            // "alpha" 1. The two have to agree, or a key would write into the row of the next.
            int channels = (mask == 15 ? 4 : mask == 7 ? 3 : 1) + (two ? 3 : 0);
            SkelTimeline* t = JsonAddTimeline(animation, two ? SKEL_TIMELINE_TWO_COLOR : SKEL_TIMELINE_COLOR, slot->index,
                                              mask, channels, count);
            bool ok = JsonReadCurveTimeline(r, keys, t, [&](json_object* key, float* values) {
                // An alpha key holds a plain number, not a colour text, and is opaque when the
                // number is left out.
                if (mask == 8) return JsonFloat(r, key, "value", 1, &values[0]);
                // Both start from a default, so a key without its colour text takes that default
                // and not the colour of the key before it.
                SkelColor light, dark{0, 0, 0, 1};
                // The light colour is called "light" in two-colour keys and "color" otherwise.
                if (!JsonColor(r, key, two ? "light" : "color", &light)) return false;
                if (two && !JsonColor(r, key, "dark", &dark)) return false;
                int at = 0;
                // The order is fixed: light red, green, blue, then alpha if the mask has it, then
                // the dark colour. at closes the gap when alpha is left out, so the dark red of
                // "rgb2" is at place 3 and that of "rgba2" at place 4.
                values[at++] = light.r, values[at++] = light.g, values[at++] = light.b;
                if (mask == 15) values[at++] = light.a;
                if (two) values[at++] = dark.r, values[at++] = dark.g, values[at++] = dark.b;
                return true;
            });
            if (!ok) return false;
            animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
        }
    }
    return true;
}

// An animation has at most one event timeline. Its target is 0 because events belong to the
// animation as a whole and not to a bone or slot.
bool JsonReadEventTimeline(JsonRead& r, json_object* keys, SkelAnimation* animation)
{
    if (keys == nullptr) return true;
    int count = 0;
    if (!JsonKeys(r, keys, "events", &count)) return false;
    if (count == 0) return true;
    SkelTimeline* t = JsonAddTimeline(animation, SKEL_TIMELINE_EVENT, 0, 0, 0, count);
    for (int i = 0; i < count; ++i)
    {
        json_object* key = json_object_array_get_idx(keys, i);
        const char *name = nullptr, *text = nullptr;
        if (!json_object_is_type(key, json_type_object)) return r.Fail("An event key is not an object");
        if (!JsonString(r, key, "name", &name)) return false;
        SkelEventData* data = r.data->FindEvent(name);
        if (data == nullptr) return r.Fail("Event not found: %s", name != nullptr ? name : "");
        SkelEvent* event = SkelNew<SkelEvent>();
        event->data = data;
        // Handed to the timeline before the rest is read, so a failing key leaves the event with
        // the data and nothing is lost.
        t->events.Push(event);
        // The event's own values serve as defaults, so a key lists just what differs: with a
        // volume of 0.5 in the event and none in the key, the key plays at 0.5.
        if (!JsonFloat(r, key, "time", 0, &event->time) || !JsonInt(r, key, "int", data->intValue, &event->intValue) ||
            !JsonFloat(r, key, "float", data->floatValue, &event->floatValue) || !JsonString(r, key, "string", &text) ||
            !JsonFloat(r, key, "volume", data->volume, &event->volume) ||
            !JsonFloat(r, key, "balance", data->balance, &event->balance))
            return false;
        // The text comes either from the JSON tree or from the event data; copying it gives this
        // event a string that does not depend on either.
        event->stringValue = Skel_CopyString(text != nullptr ? text : data->stringValue);
        // The time is stored twice, in the event and in frames, where the duration and other
        // timeline code look for it.
        t->frames[i] = event->time;
    }
    animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
    return true;
}

// The deform keys of one vertex attachment: each key's vertices (from "offset" on) over the setup
// vertices (plain) or over no offsets (weighted).
bool JsonReadDeformKeys(JsonRead& r, json_object* keys, SkelAnimation* animation, const SkelSlotData* slot,
                        SkelAttachment* attachment, const char* name)
{
    int count = 0;
    if (!JsonKeys(r, keys, "deform", &count)) return false;
    if (count == 0) return true;
    // Regions and points have no vertices, and treating one as a vertex attachment would read past
    // it, so the type is tested before the cast.
    if (attachment->type != SKEL_ATTACHMENT_MESH && attachment->type != SKEL_ATTACHMENT_BOUNDING_BOX &&
        attachment->type != SKEL_ATTACHMENT_CLIPPING && attachment->type != SKEL_ATTACHMENT_PATH)
        return r.Fail("Deformed attachment %s has no vertices", name);
    auto* vertex = static_cast<SkelVertexAttachment*>(attachment);
    bool weighted = vertex->bones.Size() > 0;
    // A weighted attachment is deformed per weight: its vertices hold x, y and weight, and the
    // deform has x and y. With 12 floats there are 4 weights and 8 deform floats. A plain
    // attachment takes as many floats as it has.
    int length = weighted ? vertex->vertices.Size() / 3 * 2 : vertex->vertices.Size();
    // The single channel holds the key's own number, so a value between two keys tells how far the
    // way from one to the next has gone. The vertices themselves are in deformValues, length
    // floats per key.
    SkelTimeline* t = JsonAddTimeline(animation, SKEL_TIMELINE_DEFORM, slot->index, 0, 1, count);
    t->attachment = attachment;
    t->deformLength = length;
    t->deformValues.Resize(count * length);
    float s = r.json->scale;
    bool ok = JsonReadCurveTimeline(r, keys, t, [&](json_object* key, float* values) {
        // Works the key number out of the address: a row is two floats, so the time of key 3 is
        // float 6 and 6 / 2 = 3. Key counts stay far below the point where a float stops holding
        // whole numbers exactly.
        values[0] = static_cast<float>(&values[-1] - t->frames.Data()) / 2;
        float* out = &t->deformValues[static_cast<int>(values[0]) * length];
        // Written over the full length first, because a key may list just a run of the floats. A
        // key without "vertices" ends here and means the undeformed shape.
        for (int i = 0; i < length; ++i) out[i] = weighted ? 0 : vertex->vertices[i];
        json_object* array = nullptr;
        int offset = 0;
        if (!JsonArray(r, key, "vertices", &array) || !JsonInt(r, key, "offset", 0, &offset)) return false;
        if (array == nullptr) return true;
        SkelArray<float> keyed;
        if (!JsonFloats(r, array, "deform vertices", s, &keyed)) return false;
        // offset is checked first, so length - offset cannot be negative; comparing the size with
        // that difference avoids adding two large ints.
        if (offset < 0 || offset > length || keyed.Size() > length - offset)
            return r.Fail("Deform of %s: %d vertices from %d do not fit its %d", name, keyed.Size(), offset, length);
        // offset counts floats, not vertices: with offset 2 and two numbers, the second vertex of
        // a plain attachment moves. Plain keys are stored as finished positions, weighted ones as
        // movements.
        for (int i = 0; i < keyed.Size(); ++i) out[offset + i] = weighted ? keyed[i] : out[offset + i] + keyed[i];
        return true;
    });
    if (!ok) return false;
    animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
    return true;
}

// The sequence keys of an attachment with a sequence: per key a mode (by name), an image index and a delay.
bool JsonReadSequenceKeys(JsonRead& r, json_object* keys, SkelAnimation* animation, const SkelSlotData* slot,
                          SkelAttachment* attachment, const char* name)
{
    int count = 0;
    if (!JsonKeys(r, keys, "sequence", &count)) return false;
    if (count == 0) return true;
    const SkelSequence* sequence = nullptr;
    // Regions and meshes are the two kinds with a sequence field; another kind leaves the pointer
    // null and fails below.
    if (attachment->type == SKEL_ATTACHMENT_REGION) sequence = static_cast<SkelRegionAttachment*>(attachment)->sequence;
    if (attachment->type == SKEL_ATTACHMENT_MESH) sequence = static_cast<SkelMeshAttachment*>(attachment)->sequence;
    if (sequence == nullptr) return r.Fail("Sequence timeline of %s, which has no sequence", name);
    // The index found in this list is cast to the sequence mode enum below, so the two have to
    // keep the same order.
    static const char* const kModes[] = {"hold", "once", "loop", "pingpong", "onceReverse", "loopReverse", "pingpongReverse"};
    SkelTimeline* t = JsonAddTimeline(animation, SKEL_TIMELINE_SEQUENCE, slot->index, 0, 0, count);
    t->attachment = attachment;
    t->sequenceModes.Resize(count);
    t->sequenceIndices.Resize(count);
    t->sequenceDelays.Resize(count);
    for (int i = 0; i < count; ++i)
    {
        json_object* key = json_object_array_get_idx(keys, i);
        if (!json_object_is_type(key, json_type_object)) return r.Fail("A sequence key is not an object");
        int mode = SKEL_SEQUENCE_HOLD;
        if (!JsonFloat(r, key, "time", 0, &t->frames[i]) || !JsonMode(r, key, "mode", kModes, 7, SKEL_SEQUENCE_HOLD, &mode) ||
            !JsonInt(r, key, "index", 0, &t->sequenceIndices[i]) || !JsonFloat(r, key, "delay", 0, &t->sequenceDelays[i]))
            return false;
        // The image index counts from 0 within the sequence, so a negative one names no image.
        if (t->sequenceIndices[i] < 0) return r.Fail("Sequence key of %s has a negative index", name);
        t->sequenceModes[i] = static_cast<SkelSequenceMode>(mode);
    }
    animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
    return true;
}

// Deform timelines: {skin: {slot: {attachment: keys}}}, or in newer data {skin: {slot: {attachment:
// {"deform": keys, "sequence": keys}}}} under "attachments".
bool JsonReadDeformTimelines(JsonRead& r, json_object* skins, SkelAnimation* animation, bool nested)
{
    // The skins have been read and linked by now, so attachments are found directly and linked
    // meshes already have their vertices.
    if (skins == nullptr) return true;
    if (!json_object_is_type(skins, json_type_object)) return r.Fail("Animation %s deforms are not an object", animation->name);
    json_object_object_foreach(skins, skinName, slots)
    {
        SkelSkin* skin = r.data->FindSkin(skinName);
        if (skin == nullptr) return r.Fail("Deform skin not found: %s", skinName);
        if (!json_object_is_type(slots, json_type_object)) return r.Fail("Deform skin %s is not an object", skinName);
        json_object_object_foreach(slots, slotName, attachments)
        {
            SkelSlotData* slot = r.data->FindSlot(slotName);
            if (slot == nullptr) return r.Fail("Deform slot not found: %s", slotName);
            if (!json_object_is_type(attachments, json_type_object)) return r.Fail("Deform slot %s is not an object", slotName);
            json_object_object_foreach(attachments, attachmentName, value)
            {
                // Looked up under the skin's key for the attachment, which may differ from the
                // attachment's own name.
                SkelAttachment* attachment = skin->GetAttachment(slot->index, attachmentName);
                if (attachment == nullptr) return r.Fail("Deform attachment not found: %s", attachmentName);
                json_object* keys = value;
                if (nested)
                {
                    if (!json_object_is_type(value, json_type_object))
                        return r.Fail("Attachment timelines of %s are not an object", attachmentName);
                    // In the nested form one attachment can have both kinds of keys. They become
                    // separate timelines, and an attachment with "sequence" alone is finished
                    // after this step.
                    json_object* sequence = JsonGet(value, "sequence");
                    if (sequence != nullptr &&
                        !JsonReadSequenceKeys(r, sequence, animation, slot, attachment, attachmentName))
                        return false;
                    keys = JsonGet(value, "deform");
                    if (keys == nullptr) continue;
                }
                if (!JsonReadDeformKeys(r, keys, animation, slot, attachment, attachmentName)) return false;
            }
        }
    }
    return true;
}

// The draw order keys: per key the slots that move ({"slot", "offset"} in slot order); the rest
// keep their order in the places left.
bool JsonReadDrawOrderTimeline(JsonRead& r, json_object* keys, SkelAnimation* animation)
{
    if (keys == nullptr) return true;
    int count = 0;
    if (!JsonKeys(r, keys, "drawOrder", &count)) return false;
    if (count == 0) return true;
    int slotCount = r.data->slots.Size();
    SkelTimeline* t = JsonAddTimeline(animation, SKEL_TIMELINE_DRAW_ORDER, 0, 0, 0, count);
    // One row per key with a place for each slot. A skeleton without slots still gets one place
    // per key, because the marker below is written to the first place.
    t->drawOrders.Resize(count * (slotCount > 0 ? slotCount : 1));
    SkelArray<int> unchanged;
    unchanged.Resize(slotCount);
    for (int k = 0; k < count; ++k)
    {
        json_object* key = json_object_array_get_idx(keys, k);
        json_object* offsets = nullptr;
        if (!json_object_is_type(key, json_type_object)) return r.Fail("A draw order key is not an object");
        if (!JsonFloat(r, key, "time", 0, &t->frames[k]) || !JsonArray(r, key, "offsets", &offsets)) return false;
        int* order = &t->drawOrders[k * (slotCount > 0 ? slotCount : 1)];
        if (offsets == nullptr || slotCount == 0)
        {
            // A key without offsets means the setup order. The -1 in the first place marks it,
            // which cannot be mistaken for a full row, as that holds slot numbers from 0 up.
            order[0] = -1;
            continue;
        }
        // -1 marks a free place while the row is being filled; the test for places taken twice and
        // the final fill both depend on it.
        for (int i = 0; i < slotCount; ++i) order[i] = -1;
        // original walks the slots in setup order, and unchanged collects those that no entry
        // moves. With 4 slots and slot 0 moved by 2, slot 0 goes to place 2 and 1, 2, 3 are
        // collected; filling the free places gives 1, 2, 0, 3.
        int original = 0, kept = 0;
        for (size_t o = 0; o < json_object_array_length(offsets); ++o)
        {
            json_object* entry = json_object_array_get_idx(offsets, o);
            const char* slotName = nullptr;
            int offset = 0;
            if (!JsonString(r, entry, "slot", &slotName) || !JsonInt(r, entry, "offset", 0, &offset)) return false;
            SkelSlotData* slot = r.data->FindSlot(slotName);
            if (slot == nullptr) return r.Fail("Draw order slot not found: %s", slotName != nullptr ? slotName : "");
            // The walk goes forward only, so entries have to rise by slot index. The same slot
            // listed twice fails here as well, since original has already passed it. Without this
            // test the loop below would run past the slot and not stop.
            if (slot->index < original) return r.Fail("Draw order offsets are not in slot order at %s", slotName);
            while (original != slot->index) unchanged[kept++] = original++;
            long place = static_cast<long>(original) + offset;
            // The place has to be in the row and still free; two slots sent to one place would
            // leave a slot without any.
            if (place < 0 || place >= slotCount || order[place] != -1)
                return r.Fail("Draw order offset %d of %s is out of place", offset, slotName);
            order[place] = original++;
        }
        while (original < slotCount) unchanged[kept++] = original++;
        // Runs from the back because the collected slots are taken from the end; that way they
        // keep their order among themselves.
        for (int i = slotCount - 1; i >= 0; --i)
            if (order[i] == -1)
            {
                if (kept == 0) return r.Fail("Draw order key %d leaves a place empty", k);
                order[i] = unchanged[--kept];
            }
    }
    animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
    return true;
}

// IK timelines: {constraint: keys of mix, softness, bendPositive, compress, stretch}.
bool JsonReadIkTimelines(JsonRead& r, json_object* constraints, SkelAnimation* animation)
{
    if (constraints == nullptr) return true;
    if (!json_object_is_type(constraints, json_type_object)) return r.Fail("Animation %s IK is not an object", animation->name);
    float s = r.json->scale;
    json_object_object_foreach(constraints, name, keys)
    {
        SkelIkConstraintData* ik = r.data->FindIkConstraint(name);
        if (ik == nullptr) return r.Fail("IK constraint not found: %s", name);
        int count = 0;
        if (!JsonKeys(r, keys, name, &count)) return false;
        if (count == 0) continue;
        // The target is the constraint's place among the IK constraints, not its order value.
        int index = r.data->ikConstraints.IndexOf(ik);
        // Two channels, mix and softness, change smoothly between keys; the three on-off settings
        // go to ikFlags, three ints per key.
        SkelTimeline* t = JsonAddTimeline(animation, SKEL_TIMELINE_IK, index, 3, 2, count);
        t->ikFlags.Resize(count * 3);
        bool ok = JsonReadCurveTimeline(r, keys, t, [&](json_object* key, float* values) {
            // A row is three floats (time, mix, softness), so the distance from the start of
            // frames divided by 3 is the key number: key 2 starts at float 6.
            int k = static_cast<int>((&values[-1] - t->frames.Data()) / 3);
            bool bend = true, compress = false, stretch = false;
            if (!JsonFloat(r, key, "mix", 1, &values[0]) || !JsonFloat(r, key, "softness", 0, &values[1]) ||
                !JsonBool(r, key, "bendPositive", true, &bend) || !JsonBool(r, key, "compress", false, &compress) ||
                !JsonBool(r, key, "stretch", false, &stretch))
                return false;
            // Scaled like the softness of the constraint itself, so a key and the setup value are
            // in the same unit.
            values[1] *= s;
            // The bend is stored as a sign, 1 or -1, as in the constraint; the other two become 0
            // or 1.
            t->ikFlags[k * 3] = bend ? 1 : -1, t->ikFlags[k * 3 + 1] = compress, t->ikFlags[k * 3 + 2] = stretch;
            return true;
        });
        if (!ok) return false;
        animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
    }
    return true;
}

// Transform-constraint timelines: {constraint: keys of mixRotate, mixX, mixY (mixX when absent),
// mixScaleX, mixScaleY (mixScaleX when absent), mixShearY}; older data keys one mix per part, as the
// constraints do.
bool JsonReadTransformTimelines(JsonRead& r, json_object* constraints, SkelAnimation* animation)
{
    if (constraints == nullptr) return true;
    if (!json_object_is_type(constraints, json_type_object))
        return r.Fail("Animation %s transform is not an object", animation->name);
    json_object_object_foreach(constraints, name, keys)
    {
        SkelTransformConstraintData* constraint = r.data->FindTransformConstraint(name);
        if (constraint == nullptr) return r.Fail("Transform constraint not found: %s", name);
        int count = 0;
        if (!JsonKeys(r, keys, name, &count)) return false;
        if (count == 0) continue;
        int index = r.data->transformConstraints.IndexOf(constraint);
        // Six channels, and one mask bit for each: 0x3F has the lowest six bits set.
        SkelTimeline* t = JsonAddTimeline(animation, SKEL_TIMELINE_TRANSFORM, index, 0x3F, 6, count);
        bool ok = JsonReadCurveTimeline(r, keys, t, [&](json_object* key, float* values) {
            float rotateMix, translateMix, scaleMix, shearMix;
            // The channels are rotate, x, y, scale x, scale y, shear y. && runs from left to
            // right, so values[1] is ready when it serves as the default of values[2], and
            // values[3] for values[4]. A key with just "translateMix" 0.5 gives 1, 0.5, 0.5, 1, 1,
            // 1.
            return JsonFloat(r, key, "rotateMix", 1, &rotateMix) && JsonFloat(r, key, "translateMix", 1, &translateMix) &&
                   JsonFloat(r, key, "scaleMix", 1, &scaleMix) && JsonFloat(r, key, "shearMix", 1, &shearMix) &&
                   JsonFloat(r, key, "mixRotate", rotateMix, &values[0]) &&
                   JsonFloat(r, key, "mixX", translateMix, &values[1]) &&
                   JsonFloat(r, key, "mixY", values[1], &values[2]) &&
                   JsonFloat(r, key, "mixScaleX", scaleMix, &values[3]) &&
                   JsonFloat(r, key, "mixScaleY", values[3], &values[4]) &&
                   JsonFloat(r, key, "mixShearY", shearMix, &values[5]);
        });
        if (!ok) return false;
        animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
    }
    return true;
}

// Path-constraint timelines: {constraint: {"position": keys, "spacing": keys, "mix": keys}}; a
// position or spacing key gives "value" (older data names it after the timeline), a mix key
// mixRotate, mixX and mixY (mixX when absent), older data rotateMix and translateMix.
bool JsonReadPathTimelines(JsonRead& r, json_object* constraints, SkelAnimation* animation)
{
    if (constraints == nullptr) return true;
    if (!json_object_is_type(constraints, json_type_object))
        return r.Fail("Animation %s path is not an object", animation->name);
    float s = r.json->scale;
    json_object_object_foreach(constraints, name, timelines)
    {
        SkelPathConstraintData* constraint = r.data->FindPathConstraint(name);
        if (constraint == nullptr) return r.Fail("Path constraint not found: %s", name);
        if (!json_object_is_type(timelines, json_type_object)) return r.Fail("Path timelines of %s are not an object", name);
        int index = r.data->pathConstraints.IndexOf(constraint);
        json_object_object_foreach(timelines, kind, keys)
        {
            // Set in each branch that goes on; the last branch leaves the loop pass before type is
            // read.
            SkelTimelineType type;
            float unit = 1;
            if (std::strcmp(kind, "position") == 0)
            {
                type = SKEL_TIMELINE_PATH_POSITION;
                // The unit depends on the mode of the constraint, so the constraints have to be
                // read before the animations. Keys of a percent position are shares and keep unit
                // 1.
                if (constraint->positionMode == SKEL_POSITION_FIXED) unit = s;
            }
            else if (std::strcmp(kind, "spacing") == 0)
            {
                type = SKEL_TIMELINE_PATH_SPACING;
                if (constraint->spacingMode == SKEL_SPACING_LENGTH || constraint->spacingMode == SKEL_SPACING_FIXED) unit = s;
            }
            else if (std::strcmp(kind, "mix") == 0)
                type = SKEL_TIMELINE_PATH_MIX;
            else
                continue; // other kinds are read over
            int count = 0;
            if (!JsonKeys(r, keys, kind, &count)) return false;
            if (count == 0) continue;
            bool mix = type == SKEL_TIMELINE_PATH_MIX;
            // A mix timeline has three channels with mask 7, the others one channel with mask 1.
            SkelTimeline* t = JsonAddTimeline(animation, type, index, mix ? 7 : 1, mix ? 3 : 1, count);
            bool ok = JsonReadCurveTimeline(r, keys, t, [&](json_object* key, float* values) {
                if (!mix)
                    return JsonFloat(r, key, JsonGet(key, "value") != nullptr ? "value" : kind, 0, &values[0]) &&
                           (values[0] *= unit, true);
                float rotateMix, translateMix;
                return JsonFloat(r, key, "rotateMix", 1, &rotateMix) &&
                       JsonFloat(r, key, "translateMix", 1, &translateMix) &&
                       JsonFloat(r, key, "mixRotate", rotateMix, &values[0]) &&
                       JsonFloat(r, key, "mixX", translateMix, &values[1]) &&
                       JsonFloat(r, key, "mixY", values[1], &values[2]);
            });
            if (!ok) return false;
            animation->duration = std::fmax(animation->duration, JsonTimelineDuration(t));
        }
    }
    return true;
}

// Comes last in the read: the timelines refer to bones, slots, constraints, events, skins and the
// vertices of attachments. Within an animation the readers run one after another, and the first
// failure stops the chain.
bool JsonReadAnimations(JsonRead& r, json_object* root)
{
    json_object* animations = nullptr;
    if (!JsonObjectMember(r, root, "animations", &animations) || animations == nullptr) return !r.failed;
    json_object_object_foreach(animations, name, map)
    {
        // Starts with duration 0; the timeline readers raise it as they go, so an animation
        // without keys lasts 0.
        SkelAnimation* animation = SkelAnimation::Create(name, 0);
        r.data->animations.Push(animation);
        if (!json_object_is_type(map, json_type_object)) return r.Fail("Animation %s is not an object", name);
        json_object *events = nullptr, *drawOrder = nullptr;
        // A section that is absent arrives as null and its reader answers true at once. So the
        // flat "deform" and the nested "attachments" forms can both be asked for without knowing
        // which one the data uses.
        if (!JsonReadBoneTimelines(r, JsonGet(map, "bones"), animation) ||
            !JsonReadSlotTimelines(r, JsonGet(map, "slots"), animation) ||
            !JsonReadIkTimelines(r, JsonGet(map, "ik"), animation) ||
            !JsonReadTransformTimelines(r, JsonGet(map, "transform"), animation) ||
            !JsonReadPathTimelines(r, JsonGet(map, "path"), animation) ||
            !JsonReadDeformTimelines(r, JsonGet(map, "deform"), animation, false) ||
            !JsonReadDeformTimelines(r, JsonGet(map, "attachments"), animation, true) ||
            !JsonArray(r, map, JsonGet(map, "drawOrder") != nullptr ? "drawOrder" : "draworder", &drawOrder) ||
            !JsonReadDrawOrderTimeline(r, drawOrder, animation) || !JsonArray(r, map, "events", &events) ||
            !JsonReadEventTimeline(r, events, animation))
            return false;
    }
    return true;
}

// Fills the data section by section. The order is a chain of needs: slots name bones, constraints
// name bones and slots, clipping attachments name slots, linked meshes need the complete skins,
// and animations refer to the lot. The && chain stops at the first section that fails.
bool JsonReadSkeleton(JsonRead& r, json_object* root)
{
    json_object* skeleton = nullptr;
    // The section may be absent; the reads below then get a null object and fall back to their
    // defaults.
    if (!JsonObjectMember(r, root, "skeleton", &skeleton)) return false;
    const char *version = nullptr, *hash = nullptr;
    if (!JsonString(r, skeleton, "spine", &version) || !JsonString(r, skeleton, "hash", &hash) ||
        !JsonFloat(r, skeleton, "x", 0, &r.data->x) || !JsonFloat(r, skeleton, "y", 0, &r.data->y) ||
        !JsonFloat(r, skeleton, "width", 0, &r.data->width) || !JsonFloat(r, skeleton, "height", 0, &r.data->height))
        return false;
    r.data->version = Skel_CopyString(version != nullptr ? version : "");
    r.data->hash = Skel_CopyString(hash != nullptr ? hash : "");
    // atoi stops at the first character that is no digit, so "4.1.08" gives 4 and "3.8" gives 3.
    // Data without a version is read as 3, with relative curves and short-way rotations. It has to
    // be set before the animations are read.
    r.majorVersion = version != nullptr ? std::atoi(version) : 3;
    return JsonReadBones(r, root) && JsonReadSlots(r, root) && JsonReadIkConstraints(r, root) &&
           JsonReadTransformConstraints(r, root) && JsonReadPathConstraints(r, root) &&
           JsonReadEvents(r, root) && JsonReadSkins(r, root) && JsonLinkMeshes(r) && JsonReadAnimations(r, root);
}
} // namespace

// Makes a loader of its own over the atlas and marks it as owned, so Dispose frees it with the
// reader.
SkelJson* SkelJson::Create(SkelAtlas* atlas)
{
    SkelJson* json = CreateWithLoader(SkelAtlasAttachmentLoader::Create(atlas));
    json->ownsLoader = true;
    return json;
}

// The loader remains the caller's: it has to outlive the reader's use of it, and Dispose leaves it
// alone as long as ownsLoader is not set.
SkelJson* SkelJson::CreateWithLoader(SkelAtlasAttachmentLoader* loader)
{
    SkelJson* json = SkelNew<SkelJson>();
    json->loader = loader;
    json->scale = 1;
    return json;
}

// Null is accepted. The ownership flag is read before the reader itself is deleted.
void SkelJson::Dispose(SkelJson* json)
{
    if (json == nullptr) return;
    if (json->ownsLoader) SkelAtlasAttachmentLoader::Dispose(json->loader);
    SkelDelete(json);
}

// Answers new data that the caller has to dispose of, or null with the reason both in this
// reader's error and in the library-wide error text. One reader can be used for several texts, one
// after another.
SkelSkeletonData* SkelJson::ReadSkeletonData(const char* text, size_t length)
{
    // Clears the message of an earlier read, so after a success the buffer is empty.
    error[0] = '\0';
    JsonRead r{this, nullptr, 3, false, {}};
    // json-c takes the length as an int, so a longer text is turned away before the cast below
    // could change the number.
    if (text == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX))
    {
        r.Fail("Invalid JSON: %s", length == 0 || text == nullptr ? "no text" : "the text is too long");
        Skel_SetError("%s", error);
        return nullptr;
    }
    // json-c's parse tree is its own (it has no allocator hooks); it is freed before returning.
    json_tokener* tokener = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tokener, text, static_cast<int>(length));
    // The status and the parse offset belong to the tokener, so they are read before it is freed.
    // A null root alone would not tell an error from a valid JSON null.
    json_tokener_error status = json_tokener_get_error(tokener);
    if (root == nullptr || status != json_tokener_success || !json_object_is_type(root, json_type_object))
    {
        // The tokener asks for more input when the text stops inside a value, which gets a message
        // of its own because no offset would help there.
        if (status == json_tokener_continue) r.Fail("Invalid JSON: the text ends inside the value");
        else if (status != json_tokener_success)
            r.Fail("Invalid JSON: %s at offset %zu", json_tokener_error_desc(status), json_tokener_get_parse_end(tokener));
        else
            r.Fail("Invalid JSON: the text is not an object");
        // json_object_put accepts null, so this path serves both a failed parse and a parsed value
        // of the wrong kind.
        json_object_put(root);
        json_tokener_free(tokener);
        Skel_SetError("%s", error);
        return nullptr;
    }
    json_tokener_free(tokener);
    r.data = SkelSkeletonData::Create();
    bool ok = JsonReadSkeleton(r, root);
    // Frees the tree on success and failure alike. From here on the texts taken from it are gone,
    // including the skin and parent names in r.linkedMeshes, so whatever the data keeps must have
    // been copied by now.
    json_object_put(root);
    if (!ok)
    {
        // Data filled in part-way is not handed out. This works because the readers add objects to
        // the data before filling them.
        SkelSkeletonData::Dispose(r.data);
        Skel_SetError("%s", error);
        return nullptr;
    }
    return r.data;
}
