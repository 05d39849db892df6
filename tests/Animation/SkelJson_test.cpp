// The skeletal-animation runtime's JSON reader: a text read by its length, the data it gives
// (bones, slots, both skin forms, events, animations and their timelines), finds by name, and texts
// that fail a check (bad JSON, unknown names, indices and counts out of range) giving no data.
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "SkelRuntimeTest.h"

namespace
{
using SkelJsonTest = SkelRuntimeTest;

TEST_F(SkelJsonTest, ReadsByLengthFromAnUnterminatedBuffer)
{
    std::string text = skeleton_samples::kSkeleton;
    // The length is taken before the extra bytes are added, so it marks the exact end of the JSON
    // value within the larger buffer.
    size_t length = text.size();
    // Other bytes follow the value and no terminator ends it within the length.
    std::vector<char> buffer(text.begin(), text.end());
    // Looping over a std::string leaves out the literal's terminating zero, so the buffer does not
    // end in one either.
    for (char c : std::string("{\"bones\": [ garbage"))
        buffer.push_back(c);
    // The reader looks up attachment regions in the atlas, so the atlas has to exist first. The
    // steps are written out here because the test passes its own buffer and length.
    atlas_ = ReadAtlas();
    json_ = SkelJson::Create(atlas_);
    data_ = json_->ReadSkeletonData(buffer.data(), length);
    ASSERT_NE(data_, nullptr) << json_->error;
    EXPECT_EQ(data_->bones.Size(), 4);
    // The whole buffer reads the same: the reader stops at the end of the value.
    SkelSkeletonData* again = json_->ReadSkeletonData(buffer.data(), buffer.size());
    ASSERT_NE(again, nullptr) << json_->error;
    // The fixture's data_ keeps the first result; this second one has no other owner and is
    // disposed of here.
    SkelSkeletonData::Dispose(again);
    // A length that ends before the value's last byte reads nothing past it, though more follows.
    EXPECT_EQ(json_->ReadSkeletonData(buffer.data(), length - 1), nullptr);
    // The value's last byte is still in memory just past the given length, so a reader that looked
    // beyond it would succeed instead of reporting this error.
    EXPECT_STREQ(json_->error, "Invalid JSON: the text ends inside the value");
}

TEST_F(SkelJsonTest, ReadsBoneAndSlotData)
{
    ASSERT_NE(ReadData(), nullptr) << json_->error;
    EXPECT_STREQ(data_->version, "3.8.99");
    EXPECT_STREQ(data_->hash, "h1");
    EXPECT_FLOAT_EQ(data_->width, 60);
    SkelBoneData* arm = data_->FindBone("arm");
    ASSERT_NE(arm, nullptr);
    // The index is the bone's position in the file's list, counted from 0. Weighted vertices name
    // their bones by this number.
    EXPECT_EQ(arm->index, 2);
    EXPECT_EQ(arm->parent, data_->FindBone("hip"));
    EXPECT_FLOAT_EQ(arm->length, 12);
    EXPECT_FLOAT_EQ(arm->x, 5);
    EXPECT_FLOAT_EQ(arm->y, 0);
    EXPECT_FLOAT_EQ(arm->rotation, 45);
    EXPECT_FLOAT_EQ(arm->scaleX, 2);
    EXPECT_FLOAT_EQ(arm->scaleY, 0.5f);
    EXPECT_EQ(data_->FindBone("root")->parent, nullptr);
    // Setup values are the embedder's to write.
    arm->x = 9;
    EXPECT_FLOAT_EQ(data_->FindBone("arm")->x, 9);

    SkelSlotData* body = data_->FindSlot("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->index, 0);
    EXPECT_STREQ(body->name, "body");
    EXPECT_EQ(body->boneData, data_->FindBone("hip"));
    EXPECT_STREQ(body->attachmentName, "body");
    EXPECT_FLOAT_EQ(body->color.r, 1);
    // The slot's colour is the text "ff8040c0": two hex digits each for red, green, blue and
    // alpha, divided by 255. Green is 0x80 / 255, about 0.502.
    EXPECT_FLOAT_EQ(body->color.g, 0x80 / 255.f);
    EXPECT_FLOAT_EQ(body->color.b, 0x40 / 255.f);
    EXPECT_FLOAT_EQ(body->color.a, 0xc0 / 255.f);
    EXPECT_TRUE(body->hasDarkColor);
    EXPECT_FLOAT_EQ(body->darkColor.b, 0x30 / 255.f);
    EXPECT_EQ(body->blendMode, SKEL_BLEND_ADDITIVE);
    SkelSlotData* empty = data_->FindSlot("empty");
    // A slot without a setup attachment has a null name, so code that uses attachmentName must
    // check it first.
    EXPECT_EQ(empty->attachmentName, nullptr);
    EXPECT_FALSE(empty->hasDarkColor);
    EXPECT_EQ(empty->blendMode, SKEL_BLEND_NORMAL);
    EXPECT_FLOAT_EQ(empty->color.a, 1);
}

TEST_F(SkelJsonTest, FindsBySlotSkinAndAnimationName)
{
    ASSERT_NE(ReadData(), nullptr) << json_->error;
    EXPECT_EQ(data_->FindSlot("clip"), data_->slots[6]);
    EXPECT_EQ(data_->FindSkin("red"), data_->skins[1]);
    EXPECT_EQ(data_->FindAnimation("jump"), data_->animations[1]);
    // "Body" differs from the slot "body" only in case, so the lookup has to be case-sensitive.
    for (const char* name : {"", "Body", "nothing"})
    {
        EXPECT_EQ(data_->FindSlot(name), nullptr);
        EXPECT_EQ(data_->FindSkin(name), nullptr);
        EXPECT_EQ(data_->FindAnimation(name), nullptr);
    }
    // A null name is allowed and finds nothing.
    EXPECT_EQ(data_->FindSlot(nullptr), nullptr);
}

// Name, slot index and kind of every entry of a skin.
std::vector<std::string> SkinEntryList(const SkelSkin* skin)
{
    std::vector<std::string> list;
    for (int i = 0; i < skin->EntryCount(); ++i)
    {
        const SkelSkinEntry& e = skin->Entry(i);
        // An entry reads as slot:name:type, so "3:link:2" is the mesh "link" in slot 3. The type
        // is the enum's number: 0 region, 1 bounding box, 2 mesh, 3 clipping, 4 point. Reordering
        // that enum changes the expected lists.
        list.push_back(std::to_string(e.slotIndex) + ":" + e.name + ":" + std::to_string(e.attachment->type));
    }
    return list;
}

TEST_F(SkelJsonTest, ReadsSkinsInTheArrayFormWithTheDefaultSkin)
{
    ASSERT_NE(ReadData(), nullptr) << json_->error;
    ASSERT_EQ(data_->skins.Size(), 2);
    EXPECT_EQ(data_->defaultSkin, data_->skins[0]);
    // The linked mesh is a mesh of its own beside its parent.
    EXPECT_EQ(SkinEntryList(data_->defaultSkin),
              (std::vector<std::string>{"0:body:0", "1:head:0", "2:arm:0", "3:cape:2", "3:link:2", "4:flag:2",
                                        "5:hitbox:1", "6:clip:3", "7:point:4"}));
    // A skin lists its own entries alone; the default skin's attachments are not copied into it.
    EXPECT_EQ(SkinEntryList(data_->skins[1]), (std::vector<std::string>{"1:head:0", "2:arm2:0"}));
    auto* head = static_cast<SkelRegionAttachment*>(data_->skins[1]->GetAttachment(1, "head"));
    // The entry is called "head" but its path is "walk", and it is the path that picks the atlas
    // region.
    EXPECT_EQ(head->rendererObject, atlas_->FindRegion("walk"));
    EXPECT_STREQ(head->path, "walk");
    auto* clip = static_cast<SkelClippingAttachment*>(data_->defaultSkin->GetAttachment(6, "clip"));
    // The end slot's name from the file is resolved to the slot data while reading, so the clipper
    // can compare slots and needs no lookup by name.
    EXPECT_EQ(clip->endSlot, data_->FindSlot("hitbox"));
}

TEST_F(SkelJsonTest, ReadsSkinsInTheObjectForm)
{
    ASSERT_NE(ReadData(skeleton_samples::kSkeletonNewer), nullptr) << json_->error;
    ASSERT_EQ(data_->skins.Size(), 2);
    EXPECT_STREQ(data_->skins[0]->name, "default");
    EXPECT_EQ(data_->defaultSkin, data_->skins[0]);
    EXPECT_EQ(SkinEntryList(data_->defaultSkin), (std::vector<std::string>{"0:tip:1"}));
    EXPECT_STREQ(data_->skins[1]->name, "spare");
    // A skin without attachments is kept, as a skin with no entries.
    EXPECT_EQ(data_->skins[1]->EntryCount(), 0);
}

TEST_F(SkelJsonTest, ReadsMeshesWeightedAndUnweighted)
{
    ASSERT_NE(ReadData(), nullptr) << json_->error;
    auto* cape = static_cast<SkelMeshAttachment*>(data_->defaultSkin->GetAttachment(3, "cape"));
    // An empty bones array marks an unweighted mesh, whose vertices are plain x, y pairs.
    EXPECT_EQ(cape->bones.Size(), 0);
    EXPECT_EQ(cape->worldVerticesLength, 8);
    EXPECT_EQ(cape->triangles.Size(), 6);
    // The file's hull of 4 counts vertices, while hullLength counts floats, hence 8.
    // worldVerticesLength counts floats as well.
    EXPECT_EQ(cape->hullLength, 8);
    // The region "body" lies at (40, 0) 32 x 48 on a 128 x 64 page.
    EXPECT_FLOAT_EQ(cape->uvs[4], 72 / 128.f);
    // Mesh uvs run from 0 to 1 within the region and are mapped to the whole page. Vertex 2 has
    // (1, 1), the region's far corner: u = (40 + 32) / 128 and v = (0 + 48) / 64.
    EXPECT_FLOAT_EQ(cape->uvs[5], 48 / 64.f);
    auto* flag = static_cast<SkelMeshAttachment*>(data_->defaultSkin->GetAttachment(4, "flag"));
    EXPECT_EQ(flag->worldVerticesLength, 6);
    // For each vertex the array holds a bone count and then that many bone indices: [1: 1], [2: 1,
    // 2], [1: 3]. That makes 7 numbers for three vertices.
    const int bones[] = {1, 1, 2, 1, 2, 1, 3};
    ASSERT_EQ(flag->bones.Size(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(flag->bones[i], bones[i]) << i;
    // Each bone of a vertex takes three floats, x, y and weight. The three vertices have 1 + 2 + 1
    // = 4 bone entries, so 12 floats.
    EXPECT_EQ(flag->vertices.Size(), 12);
}

TEST_F(SkelJsonTest, ReadsEventsWithTheirDefaults)
{
    ASSERT_NE(ReadData(), nullptr) << json_->error;
    ASSERT_EQ(data_->events.Size(), 2);
    SkelEventData* step = data_->FindEvent("step");
    EXPECT_EQ(step->intValue, 3);
    EXPECT_FLOAT_EQ(step->floatValue, 0.5f);
    EXPECT_STREQ(step->stringValue, "left");
    SkelEventData* shout = data_->FindEvent("shout");
    EXPECT_EQ(shout->intValue, 0);
    // An event without a string gives null, not an empty text.
    EXPECT_EQ(shout->stringValue, nullptr);
}

TEST_F(SkelJsonTest, ReadsTimelinesOfEachKind)
{
    ASSERT_NE(ReadData(), nullptr) << json_->error;
    SkelAnimation* walk = data_->FindAnimation("walk");
    EXPECT_FLOAT_EQ(walk->duration, 1);
    std::vector<int> kinds;
    for (SkelTimeline* t : walk->timelines) kinds.push_back(t->type);
    // The kinds are sorted because the order of the timelines is not under test. The expected list
    // must therefore stand in the enum's ascending order.
    std::sort(kinds.begin(), kinds.end());
    // The empty deform and IK blocks give no timeline; a draw-order key without offsets is one.
    EXPECT_EQ(kinds, (std::vector<int>{SKEL_TIMELINE_ROTATE, SKEL_TIMELINE_ROTATE, SKEL_TIMELINE_TRANSLATE,
                                       SKEL_TIMELINE_SCALE, SKEL_TIMELINE_ATTACHMENT, SKEL_TIMELINE_COLOR,
                                       SKEL_TIMELINE_TWO_COLOR, SKEL_TIMELINE_EVENT, SKEL_TIMELINE_SHEAR,
                                       SKEL_TIMELINE_DRAW_ORDER}));
    const SkelTimeline* events = nullptr;
    for (SkelTimeline* t : walk->timelines)
        if (t->type == SKEL_TIMELINE_EVENT) events = t;
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->frameCount, 3);
    // The first key has the default values of the event "step", the second has values of its own,
    // and the third shows an event whose defaults are zero and null.
    const struct
    {
        float time;
        const char* name;
        int intValue;
        float floatValue;
        const char* stringValue;
    } keys[] = {{0.2f, "step", 3, 0.5f, "left"}, {0.6f, "step", 7, 1.5f, "right"}, {0.9f, "shout", 0, 0, nullptr}};
    for (int i = 0; i < 3; ++i)
    {
        const SkelEvent* e = events->events[i];
        EXPECT_FLOAT_EQ(events->FrameTime(i), keys[i].time);
        // The time is held twice, in the timeline's frames and in the event itself, and the two
        // must agree.
        EXPECT_FLOAT_EQ(e->time, keys[i].time);
        EXPECT_STREQ(e->data->name, keys[i].name);
        EXPECT_EQ(e->intValue, keys[i].intValue);
        EXPECT_FLOAT_EQ(e->floatValue, keys[i].floatValue);
        // EXPECT_STREQ takes null pointers and treats two nulls as equal, which the "shout" key
        // relies on.
        EXPECT_STREQ(e->stringValue, keys[i].stringValue);
    }
}

TEST_F(SkelJsonTest, TextsThatFailAChecksGiveNoDataAndTheErrorText)
{
    // Apart from the first and third cases, each text is this valid sample cut or changed in one
    // place, so the error can only come from that change.
    const std::string base = skeleton_samples::kSkeleton;
    // Offsets in JSON errors count from 0: in the first text the stray closing brace is character
    // 11. The parent "hand" does exist, but later in the list, and a parent is only found among
    // the bones already read.
    const struct
    {
        const char* what;
        // Several cases sit just past a limit. The cape has 4 vertices, so triangle index 3 is the
        // last valid one and 4 fails, as does a hull of 5; with 4 bones, a weight on bone 4 fails.
        std::string text;
        // The error names the check that fails first, which may not be the obvious one. With a
        // vertexCount of 5 the hitbox should have 10 floats but has 8, so its vertices are read as
        // weighted, and the first number, -5, is refused as a bone count.
        const char* error;
    } cases[] = {
        {"not JSON", "{\"bones\": [}", "Invalid JSON: unexpected character at offset 11"},
        {"cut short", base.substr(0, 200), "Invalid JSON: the text ends inside the value"},
        {"not an object", "[1, 2]", "Invalid JSON: the text is not an object"},
        {"unknown parent", SkelReplaced(base, "\"parent\": \"hip\"", "\"parent\": \"knee\""),
         "Parent bone not found: knee"},
        {"parent after child", SkelReplaced(base, "\"parent\": \"root\"", "\"parent\": \"hand\""),
         "Parent bone not found: hand"},
        {"unknown slot bone", SkelReplaced(base, "\"bone\": \"hand\"", "\"bone\": \"foot\""), "Slot bone not found: foot"},
        {"region missing from the atlas", SkelReplaced(base, "\"path\": \"walk\"", "\"path\": \"run\""),
         "Region not found in atlas: run (region attachment: head)"},
        {"mesh region missing", SkelReplaced(base, "\"path\": \"body\"", "\"path\": \"torso\""),
         "Region not found in atlas: torso (mesh attachment: cape)"},
        {"triangle index past the vertices", SkelReplaced(base, "[0, 1, 2, 2, 3, 0]", "[0, 1, 2, 2, 4, 0]"),
         "Mesh cape has a triangle index out of range"},
        {"negative triangle index", SkelReplaced(base, "[0, 1, 2, 2, 3, 0]", "[0, 1, 2, 2, -1, 0]"),
         "Mesh cape has a triangle index out of range"},
        {"partial triangle", SkelReplaced(base, "[0, 1, 2, 2, 3, 0]", "[0, 1, 2, 2, 3]"),
         "Mesh cape has a partial triangle"},
        {"odd uv count", SkelReplaced(base, "[0, 0, 1, 0, 1, 1, 0, 1]", "[0, 0, 1, 0, 1, 1, 0]"),
         "Mesh cape has an odd number of uvs"},
        {"weighted bone index out of range", SkelReplaced(base, "[1, 1, 2, 3, 1,", "[1, 4, 2, 3, 1,"),
         "Attachment flag weights a vertex to a bone that does not exist"},
        {"weighted bone count past the array", SkelReplaced(base, "1, 3, 0, 5, 1]", "3, 3, 0, 5, 1]"),
         "Attachment flag has too few weighted vertices"},
        {"weighted vertices past the count", SkelReplaced(base, "1, 3, 0, 5, 1]", "1, 3, 0, 5, 1, 0]"),
         "Attachment flag has more vertices than its count"},
        {"box vertex count", SkelReplaced(base, "\"vertexCount\": 4", "\"vertexCount\": 5"),
         "Attachment hitbox has an invalid vertex bone count"},
        {"negative vertex count", SkelReplaced(base, "\"vertexCount\": 4", "\"vertexCount\": -4"),
         "Attachment hitbox has an invalid vertex count"},
        {"hull past the vertices", SkelReplaced(base, "\"hull\": 4", "\"hull\": 5"), "Mesh cape has an invalid hull"},
        {"unknown clipping end", SkelReplaced(base, "\"end\": \"hitbox\"", "\"end\": \"hat\""),
         "Clipping end slot not found: hat"},
        {"unknown skin slot", SkelReplaced(base, "\"body\": {\"body\":", "\"torso\": {\"body\":"),
         "Skin slot not found: torso"},
        {"unknown attachment type", SkelReplaced(base, "\"type\": \"point\"", "\"type\": \"sphere\""),
         "Unknown attachment type: sphere"},
        {"unknown timeline bone", SkelReplaced(base, "\"arm\": {\"rotate\"", "\"leg\": {\"rotate\""),
         "Animation bone not found: leg"},
        {"unknown timeline slot", SkelReplaced(base, "\"head\": {\"attachment\"", "\"hat\": {\"attachment\""),
         "Animation slot not found: hat"},
        {"unknown event", SkelReplaced(base, "\"name\": \"shout\"", "\"name\": \"whisper\""), "Event not found: whisper"},
        {"number of the wrong kind", SkelReplaced(base, "\"x\": 10, \"y\": 20", "\"x\": \"ten\", \"y\": 20"),
         "\"x\" is not a number"},
        {"bad colour", SkelReplaced(base, "\"ff8040c0\"", "\"ff80zz\""), "Invalid colour \"ff80zz\""},
        {"short curve", SkelReplaced(base, "\"curve\": 0.25, \"c2\": 0, \"c3\": 0.75, \"c4\": 1", "\"curve\": [0.25]"),
         "A curve has too few control points"},
    };
    for (const auto& c : cases)
    {
        // Names the case in any failure message, as all cases share the same expectations.
        SCOPED_TRACE(c.what);
        // The error behind Skel_GetError outlives a single read. Clearing it first ensures that
        // the text checked below was set by this case.
        Skel_ClearError();
        EXPECT_EQ(ReadData(c.text), nullptr);
        EXPECT_STREQ(json_->error, c.error);
        // A failed read reports the same text in two places, the reader's own error and the
        // runtime's global one, and callers may use either.
        EXPECT_STREQ(Skel_GetError(), c.error);
    }
}
} // namespace
