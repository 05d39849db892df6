// Sequence elements drawn through their evaluated nodes: the track walk and its node slots, the
// element's placement and colour, clip masks through the stencil buffer, one mask and two nested
// ones, with the render states left as they were found, and the instances of instance tracks.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Code/Code_GC.h"
#include "DataFile/DataFileWriter.h"
#include "ConsoleCapture.h"
#include "DrawTest.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Text.h"
#include "Room/Layer.h"
#include "Room/Layer_Draw.h"
#include "Instance/Instance.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "TextureGroupGame.h"

namespace sequence_draw
{
// Red sits in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red. The same
// values colour the texture pages and serve as the expected pixels.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu,
                   kClear = 0x00000000u, kBlack = 0xFF000000u;
// The values are sprite indices, so their order must match the colours array in SetUp: RED is
// sprite 0 and CLEAR, the fully transparent one, is sprite 4.
enum SpriteOf : int32_t
{
    RED,
    GREEN,
    BLUE,
    WHITE,
    CLEAR
};

// Loads a small game of five one-colour sprites and keeps track of what the tests build on it.
// Make and Element record each sequence and element they create, and TearDown destroys them, so a
// test must not free those itself.
class SequenceDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        m_wasOn = g_GCEnabled;
        // The tests hold their sequences and tracks through plain C++ pointers, so collection
        // stays off until TearDown has destroyed them; the setting found here is put back
        // afterwards.
        GC_SetEnabled(false);
        datafile::Writer w;
        w.GEN8({});
        const uint32_t colours[] = {kRed, kGreen, kBlue, kWhite, kClear};
        std::vector<datafile::TexturePageItem> items;
        std::vector<std::optional<datafile::SpriteEntry>> sprites;
        std::vector<datafile::TextureEntry> pages;
        for (int16_t i = 0; i < 5; ++i)
        {
            datafile::TexturePageItem item;
            item.sourceWidth = item.sourceHeight = item.targetWidth = item.targetHeight = 16;
            item.boundingWidth = item.boundingHeight = 16;
            // Each sprite has a page of its own, filled to the edges with one colour, so a pixel
            // read anywhere inside a drawn square has that exact colour.
            item.page = i;
            items.push_back(item);
            datafile::SpriteEntry s;
            s.name = "spr_" + std::to_string(i);
            s.width = s.height = 16;
            // The box's right and bottom edges are inclusive: 15 is the last column and row of a
            // 16-pixel sprite.
            s.bboxRight = s.bboxBottom = 15;
            s.frames = {w.ItemRef(static_cast<uint32_t>(i))};
            sprites.push_back(s);
            datafile::TextureEntry page;
            page.image = texgroup::Png(colours[i], 16, 16);
            pages.push_back(page);
        }
        w.TPAG(items);
        w.SPRT(sprites);
        w.TXTR(pages);
        m_file = w.Finish();
        ASSERT_TRUE(testgame::Load(m_file, testgame::Textures | testgame::Sprites));
        // The view starts at (0, 0) and has the size of the frame, so room coordinates and frame
        // pixels are the same numbers. The probes rely on that.
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        // Instances go before the sequences they name by index, so no instance is left naming a
        // destroyed sequence.
        for (CLayerSequenceElement* e : m_elements)
        {
            SequenceManager::DestroyInstance(e->instanceIndex);
            delete e;
        }
        for (Sequence* s : m_sequences)
            SequenceManager::DestroySequence(s);
        GC_SetEnabled(m_wasOn);
        testgame::Remove();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }

    // A sequence of the tracks given (in list order) that does not advance.
    Sequence* Make(std::initializer_list<SequenceTrack*> tracks, float length = 10)
    {
        Sequence* s = SequenceManager::CreateSequence();
        s->loopmode = 0;
        s->length = length;
        // With no playback speed the head stays where Element puts it, so each case draws exactly
        // the frame it asks for.
        s->playbackSpeed = 0;
        // Adding at the head reverses the order, so the tracks are added last to first: for {A,
        // B}, B goes in and then A in front of it, which gives A, B.
        for (auto it = std::rbegin(tracks); it != std::rend(tracks); ++it)
            s->AddTrackAtHead(*it);
        m_sequences.push_back(s);
        return s;
    }

    // Links the three parts a draw needs: the element names its instance by id, and the instance
    // names the sequence by index. The head position is in frames of the sequence.
    CLayerSequenceElement* Element(Sequence* s, float head = 0)
    {
        auto* e = new CLayerSequenceElement();
        e->type = LAYER_ELEMENT_SEQUENCE;
        e->id = static_cast<int32_t>(m_elements.size()) + 1;
        SequenceInstance* instance = SequenceManager::CreateInstance();
        instance->sequence = s->index;
        instance->headPosition = head;
        e->instanceIndex = instance->id;
        m_elements.push_back(e);
        return e;
    }

    // Makes a value track with one key and one channel for each number, so {10, 20} puts 10 in
    // channel 0 and 20 in channel 1. The key runs over frames 0 to 100, well past the default
    // length of 10, so the value holds for the whole sequence.
    static SequenceRealTrack* Parameter(const char* name, std::initializer_list<float> rows)
    {
        auto* track = new SequenceRealTrack();
        track->SetName(name);
        // The subtype is worked out from the name, so the name has to be set first.
        SequenceTrack::SetSubTypeFromName(track);
        SequenceIntPtrMap* channels = SequenceChannels_New();
        int32_t row = 0;
        for (float v : rows)
        {
            auto* data = new SequenceRealKeyframeData();
            data->channel = row++;
            data->value = v;
            SequenceChannels_Insert(channels, data);
        }
        track->keyframeStore->AddKeyframe(false, channels, 0, 100);
        return track;
    }

    // Keeps the given order by adding in reverse, as Make does. A second call on the same parent
    // puts its children in front of the earlier ones.
    static void Children(SequenceTrack* parent, std::initializer_list<SequenceTrack*> children)
    {
        for (auto it = std::rbegin(children); it != std::rend(children); ++it)
            parent->AddChildAtHead(*it);
    }

    // A graphic track showing `sprite` (16 × 16) as the square (x, y, size) over frames [key, key + length).
    static SequenceTrack* Square(int32_t sprite, float x, float y, float size, float key = 0, float length = 10,
                                 bool stretch = false)
    {
        auto* track = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
        SequenceIntPtrMap* channels = SequenceChannels_New();
        auto* data = new SequenceGraphicKeyframeData();
        data->channel = 0;
        data->spriteIndex = sprite;
        SequenceChannels_Insert(channels, data);
        track->keyframeStore->AddKeyframe(stretch, channels, key, length);
        // The scale is relative to the 16-pixel sprite: a size of 32 gives 2 and a size of 8 gives
        // 0.5.
        Children(track, {Parameter("position", {x, y}), Parameter("scale", {size / 16, size / 16})});
        return track;
    }

    // Builds the shape a clip mask needs: one parent with a mask track and then a subject track,
    // each wrapping the content given. Because the result is itself a track, it can be the subject
    // of another clip.
    static SequenceTrack* Clip(SequenceTrack* mask, SequenceTrack* subject)
    {
        auto* clip = new SequenceTrack(SEQUENCE_TRACK_CLIP_MASK);
        auto* maskTrack = new SequenceTrack(SEQUENCE_TRACK_CLIP_MASK_MASK);
        auto* subjectTrack = new SequenceTrack(SEQUENCE_TRACK_CLIP_MASK_SUBJECT);
        Children(maskTrack, {mask});
        Children(subjectTrack, {subject});
        Children(clip, {maskTrack, subjectTrack});
        return clip;
    }

    host::FrameImage Draw(CLayerSequenceElement* e)
    {
        // Evaluation fills the nodes that drawing reads, so it has to come first. The clear then
        // removes what an earlier case left, so the returned frame shows this draw alone.
        Sequence_Evaluate(e, 0);
        GR_Clear(kBlack, 0, 7, 1.0);
        Layer_DrawSequence(GR_View_GetCullRect(), nullptr, e);
        return DrawTest_Frame();
    }

    std::vector<Sequence*> m_sequences;
    std::vector<CLayerSequenceElement*> m_elements;
    std::vector<uint8_t> m_file;
    bool m_wasOn = false;
};

struct Probe
{
    int32_t x, y;
    uint32_t colour;
};

void ExpectProbes(const host::FrameImage& frame, std::initializer_list<Probe> probes, const char* what)
{
    for (const Probe& p : probes)
        EXPECT_EQ(frame.Pixel(p.x, p.y), p.colour) << what << " at (" << p.x << ", " << p.y << ")";
}

TEST_F(SequenceDraw, TracksTakeTheirNodesAndTheElementPlacesAndTintsThem)
{
    struct Case
    {
        const char* what;
        // A function rather than a finished list, so the tracks are created when the case runs and
        // go straight into a sequence that TearDown will destroy.
        std::vector<SequenceTrack*> (*tracks)();
        float head, x, y, scale;
        int32_t blend;
        float alpha;
        std::initializer_list<Probe> probes;
    };
    // In the placement case the square at (10, 10), 16 wide, is doubled and moved by (100, 50), so
    // it covers x 120 to 152 and y 70 to 102: (150, 100) is inside and (160, 110) outside. In the
    // keyframe cases a key at 5 of length 3 does not cover head 2, a key at 5 of length 5 ends at
    // 10 and must still show with the head at 10, and a stretched key at 2 still shows at head 9.
    // A blend of -1 leaves the colours as they are.
    const Case cases[] = {
        {"one square", [] { return std::vector<SequenceTrack*>{Square(RED, 10, 10, 16)}; }, 0, 0, 0, 1, -1, 1,
         {{12, 12, kRed}, {30, 30, kBlack}, {5, 5, kBlack}}},
        {"the element's position and scale place the content",
         [] { return std::vector<SequenceTrack*>{Square(RED, 10, 10, 16)}; }, 0, 100, 50, 2, -1, 1,
         {{125, 75, kRed}, {150, 100, kRed}, {160, 110, kBlack}, {12, 12, kBlack}}},
        {"a value track takes no node",
         [] { return std::vector<SequenceTrack*>{Parameter("rotation", {0}), Square(GREEN, 40, 0, 16)}; }, 0, 0, 0,
         1, -1, 1, {{44, 4, kGreen}}},
        {"an invisible track keeps its node, the next one draws with its own",
         []
         {
             // If the evaluating walk and the drawing walk disagreed on whether a hidden track
             // uses up a node, the green square would read the wrong one and miss (44, 4).
             SequenceTrack* hidden = Square(RED, 0, 0, 16);
             hidden->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_HIDDEN);
             return std::vector<SequenceTrack*>{hidden, Square(GREEN, 40, 0, 16)};
         },
         0, 0, 0, 1, -1, 1, {{4, 4, kBlack}, {44, 4, kGreen}}},
        {"a disabled track takes no node",
         []
         {
             // The picture expected is the same as for the hidden track, but here the green square
             // must find its values in the first node, not the second.
             SequenceTrack* off = Square(RED, 0, 0, 16);
             off->SetAttribute(SEQUENCE_TRACK_ATTRIBUTE_DISABLED);
             return std::vector<SequenceTrack*>{off, Square(GREEN, 40, 0, 16)};
         },
         0, 0, 0, 1, -1, 1, {{4, 4, kBlack}, {44, 4, kGreen}}},
        {"the element's blend tints", [] { return std::vector<SequenceTrack*>{Square(WHITE, 0, 0, 16)}; }, 0, 0, 0,
         1, 0x00FF00, 1, {{4, 4, kGreen}}},
        {"outside its keyframe a track draws nothing",
         [] { return std::vector<SequenceTrack*>{Square(RED, 0, 0, 16, 5, 3)}; }, 2, 0, 0, 1, -1, 1,
         {{4, 4, kBlack}}},
        {"a head at the length still shows a key ending there",
         [] { return std::vector<SequenceTrack*>{Square(RED, 0, 0, 16, 5, 5)}; }, 10, 0, 0, 1, -1, 1,
         {{4, 4, kRed}}},
        {"a stretched last key lasts to the end",
         [] { return std::vector<SequenceTrack*>{Square(RED, 0, 0, 16, 2, 1, true)}; }, 9, 0, 0, 1, -1, 1,
         {{4, 4, kRed}}},
    };
    for (const Case& c : cases)
    {
        std::vector<SequenceTrack*> tracks = c.tracks();
        // Make takes an initializer list, which cannot be built from a vector, so the sequence
        // starts empty and the tracks are added here, again in reverse.
        Sequence* s = Make({});
        for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
            s->AddTrackAtHead(*it);
        CLayerSequenceElement* e = Element(s, c.head);
        e->x = c.x, e->y = c.y;
        e->image_xscale = e->image_yscale = c.scale;
        e->image_blend = c.blend;
        e->image_alpha = c.alpha;
        // Drawing places the content by the element's position and scale; a matrix left behind
        // would shift whatever is drawn next, so all 16 entries are compared.
        Matrix before;
        GR_Transform_GetMatrix(MATRIX_WORLD, &before);
        ExpectProbes(Draw(e), c.probes, c.what);
        Matrix after;
        GR_Transform_GetMatrix(MATRIX_WORLD, &after);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(after[i], before[i]) << c.what << ": the world matrix is back";
    }
}

TEST_F(SequenceDraw, ClipMasksShowTheirSubjectOnlyInsideAndLeaveTheStatesAsFound)
{
    struct Case
    {
        const char* what;
        SequenceTrack* (*track)();
        std::initializer_list<Probe> probes;
        const char* png;
    };
    // The single mask covers 10 to 42 both ways and its subject 0 to 64, so (40, 40) shows the
    // subject while (50, 50), inside the subject but outside the mask, stays black.
    const Case cases[] = {
        {"one mask", [] { return Clip(Square(GREEN, 10, 10, 32), Square(RED, 0, 0, 64)); },
         {{20, 20, kRed}, {40, 40, kRed}, {5, 5, kBlack}, {50, 50, kBlack}},
         nullptr},
        {"a mask of alpha 0 shows nothing", [] { return Clip(Square(CLEAR, 0, 0, 64), Square(RED, 0, 0, 64)); },
         {{20, 20, kBlack}, {40, 40, kBlack}}, nullptr},
        {"two nested masks: the inner subject only where both cover it",
         []
         {
             // The inner mask covers 16 to 48 and the outer one 0 to 32, so blue may show from 16
             // to 32 only. (24, 24) is in both; (40, 40) is in the inner mask alone and stays
             // black. (12, 12) lies under the outer mask's green square but under no visible
             // subject, so black there shows that a mask's own colour does not reach the frame.
             SequenceTrack* inner = Clip(Square(GREEN, 16, 16, 32), Square(BLUE, 0, 0, 64));
             auto* subject = new SequenceTrack(SEQUENCE_TRACK_GROUP);
             // After the inner mask the outer subject goes on drawing inside the outer mask.
             Children(subject, {inner, Square(WHITE, 0, 0, 8)});
             return Clip(Square(GREEN, 0, 0, 32), subject);
         },
         {{24, 24, kBlue}, {4, 4, kWhite}, {12, 12, kBlack}, {40, 40, kBlack}, {12, 40, kBlack}},
         "sequence_two_clip_masks"},
    };
    for (const Case& c : cases)
    {
        CLayerSequenceElement* e = Element(Make({c.track()}));
        // Clipping works by changing render states, so every one is recorded before the draw and
        // compared after it. The stack depth is checked as well, since a save without its restore
        // could leave the values equal.
        uint32_t before[RENDERSTATE_COUNT];
        for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i)
            before[i] = g_RenderStateManager.GetRenderState(i);
        const int32_t stack = g_RenderStateManager.StackDepth();
        const host::FrameImage frame = Draw(e);
        ExpectProbes(frame, c.probes, c.what);
        if (c.png != nullptr) GLTest_WritePng(frame, c.png);
        for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i)
            EXPECT_EQ(g_RenderStateManager.GetRenderState(i), before[i]) << c.what << ": render state " << i;
        EXPECT_EQ(g_RenderStateManager.StackDepth(), stack) << c.what;
        // A depth left above 0 would make the next clip start as if it were nested.
        EXPECT_EQ(Sequence_ClipDepth(), 0) << c.what;
    }
}

TEST_F(SequenceDraw, ATextTrackWrapsAndClipsToItsNodesFrameSize)
{
    // Counts the pixels that are not black in a rectangle, leaving alpha out. The right and bottom
    // bounds are exclusive.
    const auto lit = [](const host::FrameImage& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                n += (frame.Pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
        return n;
    };
    const auto textTrack = [](bool framed)
    {
        auto* track = new SequenceTrack(SEQUENCE_TRACK_TEXT);
        SequenceIntPtrMap* channels = SequenceChannels_New();
        auto* data = new SequenceTextKeyframeData();
        data->channel = 0;
        data->SetText("MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM MMMMMMMM");
        data->wrap = framed;
        SequenceChannels_Insert(channels, data);
        track->keyframeStore->AddKeyframe(false, channels, 0, 10);
        Children(track, {Parameter("position", {10, 10})});
        // The frame starts at (10, 10) and measures 20 by 12, so it ends at x 30 and y 22. The
        // checks below allow a pixel or so of slack: inside is counted up to 31 and 23, outside
        // from 32 and 24.
        if (framed) Children(track, {Parameter("frameSize", {20, 12})});
        return track;
    };
    // The unframed draw is the control: it proves that this text does reach the areas which must
    // be empty once the frame clips it.
    host::FrameImage frame = Draw(Element(Make({textTrack(false)})));
    EXPECT_GT(lit(frame, 32, 0, kWidth, kHeight) + lit(frame, 0, 24, kWidth, kHeight), 0)
        << "unwrapped without a frame size: not clipped";
    frame = Draw(Element(Make({textTrack(true)})));
    EXPECT_GT(lit(frame, 10, 10, 31, 23), 0) << "inside the node's frame";
    EXPECT_EQ(lit(frame, 32, 0, kWidth, kHeight), 0) << "right of the frame";
    EXPECT_EQ(lit(frame, 0, 24, kWidth, kHeight), 0) << "below the frame";
    GR_Text_Free();
}

TEST_F(SequenceDraw, ASequenceTrackLeadingBackIntoItsOwnSequenceDrawsNothingAndSaysSoOnce)
{
    Sequence* s = Make({Square(RED, 0, 0, 16)});
    auto* self = new SequenceTrack(SEQUENCE_TRACK_SEQUENCE);
    SequenceIntPtrMap* channels = SequenceChannels_New();
    auto* data = new SequenceSequenceKeyframeData();
    data->channel = 0;
    data->sequence = s->index;
    SequenceChannels_Insert(channels, data);
    self->keyframeStore->AddKeyframe(false, channels, 0, 10);
    // The track needs the sequence's index, so it can only be added once the sequence exists. It
    // goes in front of the red square, so the square shows only if the walk carries on past the
    // track that loops back.
    s->AddTrackAtHead(self);
    CLayerSequenceElement* e = Element(s);
    ConsoleCapture console;
    host::FrameImage frame = Draw(e);
    // The second draw meets the same loop again; the search below must find the message once over
    // both draws.
    frame = Draw(e);
    EXPECT_EQ(frame.Pixel(4, 4), kRed) << "the sequence's other tracks still draw";
    const std::string out = console.Output();
    const size_t first = out.find("leads back into a sequence");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("leads back into a sequence", first + 1), std::string::npos) << "one line per element";
}
// An instance track draws the instance its active keyframe bound, in room space, only while the
// instance is visible, drawn by its sequence, alive, active and not waiting to be destroyed.
TEST_F(SequenceDraw, AnInstanceTrackDrawsItsLiveInstanceInRoomSpace)
{
    auto* track = new SequenceTrack(SEQUENCE_TRACK_INSTANCE);
    auto* data = new SequenceInstanceKeyframeData();
    data->channel = 0;
    data->objectIndex = 0;
    SequenceIntPtrMap* channels = SequenceChannels_New();
    SequenceChannels_Insert(channels, data);
    track->keyframeStore->AddKeyframe(false, channels, 0, 10);
    Sequence* s = Make({track});
    CLayerSequenceElement* e = Element(s);
    e->x = 30; // moves the sequence's content, not the instances it drives
    SequenceInstance* instance = SequenceManager::GetInstance(e->instanceIndex);
    instance->initialised = true; // bound by hand below, not made from an object
    SequenceInstanceBinding binding;
    binding.data = data;
    binding.instanceID = 100001;
    // The binding is filed under the sequence, track, keyframe and data together, so all four must
    // be the very objects the draw walks through. The keyframe exists only after AddKeyframe
    // above.
    instance->instanceBindings.Insert({s, track, track->keyframeStore->keyframes[0], data}, binding);
    // The id is the one the binding names. At (20, 20) the 16-pixel sprite covers 20 to 36, so
    // (28, 28) is its middle.
    auto* bound = new Instance(100001, -1, false, 20, 20);
    bound->sprite_index = RED;

    struct Case
    {
        const char* what;
        uint32_t set, cleared;
        uint32_t colour;
    } cases[] = {
        {"drawn", 0, 0, kRed},
        {"dead", INSTANCE_DEAD, 0, kBlack},
        {"deactivated", INSTANCE_DEACTIVATED, 0, kBlack},
        {"destroy requested", INSTANCE_DEFERRED_DESTROY, 0, kBlack},
        {"drawn by its layer", 0, INSTANCE_DRAWN_BY_SEQUENCE, kBlack},
    };
    for (const Case& c : cases)
    {
        // Every row starts from a visible instance drawn by its sequence and, after the first row,
        // changes a single flag, so a black pixel can be put down to that flag.
        bound->m_instanceFlags = (INSTANCE_VISIBLE | INSTANCE_DRAWN_BY_SEQUENCE | c.set) & ~c.cleared;
        e->overrideMask = 1;
        const host::FrameImage frame = Draw(e);
        EXPECT_EQ(frame.Pixel(28, 28), c.colour) << c.what;
        // Moved by the element's x of 30, the instance would cover 50 to 66 and light this pixel.
        // Black here shows it is drawn at its own room position.
        EXPECT_EQ(frame.Pixel(58, 28), kBlack) << c.what;
    }
    // The instance was made by hand and is not in the fixture's lists, so TearDown would not free
    // it.
    QFLObject::Free(bound, false);
}
} // namespace sequence_draw
