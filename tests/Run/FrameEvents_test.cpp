// The event phases of the frame: alarms, the steps and the pass stamps, animation, path ends, the
// room and view boundary events, and the asynchronous phase with its request list.
#include "FrameGame.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Graphics/Graphics_Camera.h"
#include "Networking/Networking.h"
#include "Object/JS_Object.h"
#include "Platform/Mutex.h"
#include "Run/Run_Phases.h"
#include "Room/Layer.h"
#include "Run/Run_Command.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"
#include "Variable/Variable_BuiltIn.h"
#include "ScriptTest.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_FrameRate.h"

using namespace framegame;

namespace
{

// Fixture for tests that run a whole small game. A test fills the object table, describes one
// room, calls Start() and then steps with Frames(n). What the events did is read back through
// TakeLog(), which also empties the log, so each call sees only the events since the one before.
class FrameEvents : public FrameTest
{
  protected:
    // Replaces the whole room table with this single room, so a second call does not add a room.
    // The tests call it before Start(), once the object table that the placed instances refer to
    // by index is set.
    void OneRoom(std::vector<datafile::RoomInstance> instances, int32_t width = 640, int32_t height = 480)
    {
        datafile::RoomEntry r;
        r.name = "rm_events";
        r.width = width;
        r.height = height;
        r.instances = std::move(instances);
        m_room = r;
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    }
    std::optional<datafile::RoomEntry> m_room;
};

// The id kFirst is 100001, which is how the first placed instance shows up in the log lines. The
// log compared here has no create line, although the Create event has set both alarms by then.
TEST_F(FrameEvents, AlarmOneFiresInTheNextFrameAndAlarmZeroNever)
{
    datafile::ObjectEntry o = Object("o_alarms", {{EVENT_CREATE, 0, "create",
                                                   [](Instance* s, Instance*) {
                                                       s->SetAlarm(0, 1);
                                                       // Zero is the edge case: alarm 0 goes from 1 to 0
                                                       // and fires, while an alarm already at 0 has no such
                                                       // step to make and must stay silent.
                                                       s->SetAlarm(1, 0);
                                                   }},
                                                  {EVENT_ALARM, 0, "alarm 0"},
                                                  {EVENT_ALARM, 1, "alarm 1"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    Frames(1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"alarm 0 100001"});
    Frames(3);
    EXPECT_TRUE(TakeLog().empty());
    // Both alarms rest at -1 afterwards, the one that fired and the one that was set to 0, so
    // neither can fire again without being set anew.
    EXPECT_EQ(Find(kFirst)->GetAlarm(0), -1);
    EXPECT_EQ(Find(kFirst)->GetAlarm(1), -1);
}

// The alarm phase takes alarm 0 to 11 in turn, counting each down before it fires: an alarm set in
// the event of a lower one is counted down in the same phase, one set in the event of a higher one
// only from the next frame.
TEST_F(FrameEvents, AnAlarmSetByALowerAlarmIsCountedDownInTheSamePhase)
{
    // Traced by frame: in frame 1 alarm 0 goes 1 to 0, fires and sets alarm 1 to 2, which the same
    // phase takes to 1. In frame 2 alarm 1 fires and sets alarm 0 to 2, too late for that frame's
    // countdown. Frame 3 only takes alarm 0 to 1, and frame 4 fires it.
    datafile::ObjectEntry o =
        Object("o_alarms", {{EVENT_CREATE, 0, "create", [](Instance* s, Instance*) { s->SetAlarm(0, 1); }},
                            {EVENT_ALARM, 0, "alarm 0", [](Instance* s, Instance*) { s->SetAlarm(1, 2); }},
                            {EVENT_ALARM, 1, "alarm 1", [](Instance* s, Instance*) { s->SetAlarm(0, 2); }}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    // Whatever Start() logged is dropped here, so that the first entry of frames holds the first
    // frame alone.
    TakeLog();
    std::vector<std::vector<std::string>> frames;
    for (int i = 0; i < 4; ++i)
    {
        Frames(1);
        frames.push_back(TakeLog());
    }
    const std::vector<std::vector<std::string>> expected = {
        {"alarm 0 100001"}, {"alarm 1 100001"}, {}, {"alarm 0 100001"}};
    EXPECT_EQ(frames, expected);
}

TEST_F(FrameEvents, AnInstanceCreatedInStepGetsEndStepButNotStep)
{
    datafile::ObjectEntry maker = Object("o_maker", {{EVENT_STEP, EVENT_STEP_NORMAL, "maker step",
                                                      [](Instance*, Instance*) {
                                                          // The first instance made while the game runs gets
                                                          // id 200001. Looking it up keeps the maker from
                                                          // creating another one in each frame, which would
                                                          // add more lines to the second frame's log.
                                                          if (Instance_From(InstanceIdMap_Find(200001)) == nullptr)
                                                              Command_InstanceCreateDepth(1, 0, nullptr, nullptr, 0, 0);
                                                      }}});
    datafile::ObjectEntry made = Object("o_made", {{EVENT_STEP, EVENT_STEP_NORMAL, "step"},
                                                   {EVENT_STEP, EVENT_STEP_END, "end step"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{maker, made};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    Frames(1);
    // The new instance misses the Step phase in which it was made, but it is already present when
    // the End Step phase of the same frame goes through the instances.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"maker step 100001", "end step 200001"}));
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"maker step 100001", "step 200001", "end step 200001"}));
}

// Each case runs as a game of its own. The flags say in which frames Animation End must be logged,
// and their number is also the number of frames to run.
TEST_F(FrameEvents, AnimationEndFiresWhenTheImageWrapsEitherWay)
{
    struct Case
    {
        const char* what;
        float speed;
        std::vector<bool> endsPerFrame;
        // Forwards, the wraps in frames 2 and 4 each take 2 off the index, giving 4. Backwards,
        // the wraps in frames 1 and 3 each add 2, giving -4. At half speed the index reaches 2
        // only in frame 4, giving 2.
        float pendingAdvance; // the frames the wraps took off (or added), for a draw to use
    };
    const Case cases[] = {
        {"forwards through 2 frames", 1, {false, true, false, true}, 4},
        {"backwards from frame 0", -1, {true, false, true, false}, -4},
        {"half speed through 2 frames", 0.5f, {false, false, false, true}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture is torn down and set up again by hand, because gtest does so only between
        // tests and the cases share one test. Without it the sprite and the instances of the last
        // case would still be there.
        TearDown();
        SetUp();
        Sprite_Add(Square(2, 1));
        // A local copy, so that the Create lambda captures a plain float by value and does not
        // depend on the loop's reference when Start() runs it.
        const float speed = c.speed;
        datafile::ObjectEntry o = Object(
            "o_anim", {{EVENT_CREATE, 0, "create", [speed](Instance* s, Instance*) { s->image_speed = speed; }},
                       {EVENT_OTHER, EVENT_OTHER_ANIMATION_END, "animation end"}});
        o.sprite = 0;
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
        OneRoom({Placed(0, kFirst)});
        ASSERT_TRUE(Start());
        for (size_t f = 0; f < c.endsPerFrame.size(); ++f)
        {
            Frames(1);
            EXPECT_EQ(!TakeLog().empty(), c.endsPerFrame[f]) << "frame " << f + 1;
        }
        Instance* instance = Find(kFirst);
        const float index = instance->image_index;
        // Whichever way it wraps, the index must come back into the half-open range from 0 to the
        // number of images. Going backwards from 0, it becomes 1 and not -1.
        EXPECT_TRUE(index >= 0 && index < 2) << index;
        EXPECT_EQ(instance->pendingFrameAdvance, c.pendingAdvance);
        // A negative result means that the name is not in the table yet, so the table is filled
        // only when no earlier code has done so.
        if (Variable_BuiltIn_Find("image_index") < 0) Variable_BuiltIn_Init();
        RValue zero = RValue::MakeReal(0);
        // The value is set through the built-in variable, as a script would set it, and not by
        // writing the field. Clearing the pending advance belongs to that setter, so a plain field
        // write would not test it.
        ASSERT_TRUE(Variable_BuiltIn_Set(instance, Variable_BuiltIn_Find("image_index"), ARRAY_INDEX_NONE, &zero));
        EXPECT_EQ(instance->pendingFrameAdvance, 0) << "setting image_index clears it";
    }
}

// A sprite whose own sequence plays its frames: four keyframes of one frame each (images 0 to 3)
// in a looping sequence of length 4.
Sequence* FourFrameSequence()
{
    // Builds the sequence on the heap and returns it to the caller. The tests hand it to a sprite
    // with SetFrameSequence and detach it again with a null pointer as their last step.
    auto* sequence = new Sequence();
    sequence->loopmode = 1;
    sequence->length = 4;
    auto* track = new SequenceTrack(SEQUENCE_TRACK_SPRITE_FRAMES);
    // Image k is shown from frame k up to k + 1, so the position of the head and the image index
    // are the same number. The tests rely on this when they expect 3.5 for both.
    for (int32_t k = 0; k < 4; ++k)
    {
        SequenceIntPtrMap* channels = SequenceChannels_New();
        auto* data = new SequenceSpriteFramesKeyframeData();
        data->channel = 0;
        data->imageIndex = k;
        SequenceChannels_Insert(channels, data);
        track->keyframeStore->AddKeyframe(false, channels, static_cast<float>(k), 1);
    }
    sequence->AddTrackAtHead(track);
    return sequence;
}

// Covers the second way to animate, where the head of the sprite's sequence drives image_index.
// The sprite moves one frame a game frame and image_speed halves that, so each step is 0.5.
TEST_F(FrameEvents, AFrameSequenceSpritePlaysItsHeadAndEndsTheAnimationOnAWrap)
{
    Sprite_Add(Square(4, 1));
    Sprite_Data(0)->SetFrameSequence(FourFrameSequence());
    datafile::ObjectEntry o = Object(
        "o_anim", {{EVENT_CREATE, 0, "create", [](Instance* s, Instance*) { s->image_speed = 0.5f; }},
                   {EVENT_OTHER, EVENT_OTHER_ANIMATION_END, "animation end"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    Instance* instance = Find(kFirst);
    Frames(1);
    EXPECT_FLOAT_EQ(instance->sequenceFrame[0], 0.5f) << "half a frame a frame";
    EXPECT_FLOAT_EQ(instance->image_index, 0.5f) << "between the images of keyframes 0 and 1";
    EXPECT_TRUE(TakeLog().empty());
    // The head stood at 0.5 before this write. Ending at 3.5 after the next frame shows that the
    // step started from the written index and not from the old head.
    instance->image_index = 3; // a script moves the animation: the head goes to keyframe 3
    Frames(1);
    EXPECT_FLOAT_EQ(instance->sequenceFrame[0], 3.5f);
    EXPECT_FLOAT_EQ(instance->sequenceFrame[1], 3) << "the head before this frame's step";
    EXPECT_FLOAT_EQ(instance->image_index, 3.5f);
    EXPECT_TRUE(TakeLog().empty());
    // The head goes from 3.5 to 4, which equals the length. Frame 4 is therefore already past the
    // end: the head loops to 0 and Animation End is raised in this same frame.
    Frames(1);
    EXPECT_FLOAT_EQ(instance->sequenceFrame[0], 0) << "looped at the length";
    EXPECT_FLOAT_EQ(instance->image_index, 0);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"animation end " + std::to_string(kFirst)});
    Sprite_Data(0)->SetFrameSequence(nullptr);
}

// A message keyframe at `frame` of the sequence's message-event store.
void AddMessages(Sequence* sequence, float frame, std::vector<const char*> messages)
{
    // All the messages go into one keyframe on channel 0, so a head that crosses it raises each of
    // them, in the order of the vector. Separate calls make separate keyframes.
    SequenceIntPtrMap* channels = SequenceChannels_New();
    auto* data = new SequenceMessageEventKeyframeData();
    data->channel = 0;
    data->SetEvents(messages.data(), static_cast<int32_t>(messages.size()));
    SequenceChannels_Insert(channels, data);
    // The last argument, the length, is 0: a message marks a point in time, unlike the image
    // keyframes, which last one frame each.
    sequence->messageEventKeyframes->AddKeyframe(false, channels, frame, 0);
}

// The text of a key of the event map event_data names, "" when none.
std::string EventDataText(const char* key)
{
    // The lock is held until the return, because both the map pointer and the entry found in it
    // are used right up to the last line.
    DsMutexScope lock;
    CDsMap* map = DS_GetMap(g_EventMaps.eventData);
    if (map == nullptr) return "";
    const RValue k = Str(key);
    const DsMapEntry* e = map->Find(&k);
    if (e == nullptr) return "";
    // A number is cut to a whole one first, so that an element id reads as "12" and not as
    // "12.000000" and can be compared with std::to_string of the integer id. Other values are
    // returned as text.
    return e->value.IsNumber() ? std::to_string(static_cast<int64_t>(RValue_ToReal(&e->value))) : TextOf(e->value);
}

// Checks two orders at once: messages go out in the order in which the head crosses them, and each
// message reaches all listeners before the next message starts.
TEST_F(FrameEvents, CrossedMessageKeyframesAreBroadcastInOrderAcrossAWrap)
{
    Sequence* sequence = SequenceManager::CreateSequence();
    sequence->loopmode = 1;
    sequence->length = 10;
    // With type 1 the speed counts in sequence frames per game frame, so the head moves 4 a frame
    // whatever the game speed is.
    sequence->playbackSpeed = 4;
    sequence->playbackSpeedType = 1;
    AddMessages(sequence, 1, {"a", "b", "c"});
    AddMessages(sequence, 9, {"e"});
    // The first instance makes another on the first message it hears: that one hears only the later
    // messages.
    datafile::ObjectEntry o = Object(
        "o_listener", {{EVENT_OTHER, SEQUENCE_EVENT_BROADCAST_MESSAGE, "broadcast", [](Instance* self, Instance*) {
                            Log().push_back(EventDataText("event_type") + " " + EventDataText("element_id") + " " +
                                            EventDataText("message") + (self->m_id == kFirst ? " first" : " made"));
                            // Being static, the flag keeps its value from one event to the next,
                            // so that only the very first message makes an instance. The lambda
                            // has no captures in which to keep it.
                            static bool made = false;
                            if (self->m_id == kFirst && !made)
                            {
                                made = true;
                                Command_InstanceCreateDepth(0, 0, nullptr, nullptr, 0, 0);
                            }
                        }}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    CLayer* layer = Layer_Create(Run_Room, 0, "sequences");
    auto* element = static_cast<CLayerSequenceElement*>(Layer_NewElement(LAYER_ELEMENT_SEQUENCE));
    element->seq_id = sequence->index;
    // Adding the element to the layer gives it its place in the room. Its id and instanceIndex are
    // read only after this call.
    Layer_AddElement(Run_Room, layer, element, true);
    const std::string id = std::to_string(element->id);
    auto line = [&id](const char* message, const char* who) {
        return std::string("sequence event ") + id + " " + message + " " + who;
    };
    // The lines the listener wrote (the fixture also logs each event it runs).
    auto heard = [this] {
        std::vector<std::string> lines;
        // Taking the log empties it, so each call to heard gives the messages since the last call.
        // The lines that do not start with the wanted text are thrown away for good.
        for (std::string& l : TakeLog())
            if (l.rfind("sequence event", 0) == 0) lines.push_back(std::move(l));
        return lines;
    };

    Frames(1); // 0 -> 4
    // There is no "a" line for the made instance: it was created while "a" was being delivered.
    // From "b" on it is found as a listener, although "b" belongs to the same keyframe.
    EXPECT_EQ(heard(), (std::vector<std::string>{line("a", "first"), line("b", "first"), line("b", "made"),
                                                   line("c", "first"), line("c", "made")}));
    EXPECT_EQ(g_EventMaps.eventData, -1) << "the map lives only for its message";
    Frames(1); // 4 -> 8
    EXPECT_TRUE(heard().empty());
    Frames(1); // 8 -> 12, wrapped to 2: the end of the sequence first, then its start
    EXPECT_EQ(heard(), (std::vector<std::string>{line("e", "first"), line("e", "made"), line("a", "first"),
                                                   line("a", "made"), line("b", "first"), line("b", "made"),
                                                   line("c", "first"), line("c", "made")}));
    SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    ASSERT_NE(instance, nullptr);
    // Pausing acts on the playing instance and not on the sequence. At 4 frames a step, two frames
    // from 2 would reach 10 and cross the keyframe at 9, so the silence is due to the pause.
    instance->paused = true;
    Frames(2);
    EXPECT_TRUE(heard().empty()) << "a paused instance queues nothing";
    // The element goes first, since it refers to the sequence by index and the playing instance
    // depends on it. Only then is the sequence itself destroyed.
    Layer_RemoveElement(Run_Room, element->id, false, false);
    SequenceManager::DestroySequence(sequence);
}

// A sequence playing backwards reports the keyframes it crossed from the higher frame down.
TEST_F(FrameEvents, MessageKeyframesCrossedBackwardsAreBroadcastFromTheHigherFrameDown)
{
    // The sequence does not loop here, and the step is chosen so that one frame crosses both
    // keyframes without reaching either end: 8 - 7 = 1, past 5 and then 2.
    Sequence* sequence = SequenceManager::CreateSequence();
    sequence->length = 10;
    sequence->playbackSpeed = 7;
    sequence->playbackSpeedType = 1;
    AddMessages(sequence, 2, {"two"});
    // Two messages in one keyframe show that only the keyframes are taken in reverse. Within a
    // keyframe the messages keep the order they were written in, so "five" still comes before
    // "five again".
    AddMessages(sequence, 5, {"five", "five again"});
    datafile::ObjectEntry o = Object(
        "o_listener", {{EVENT_OTHER, SEQUENCE_EVENT_BROADCAST_MESSAGE, "broadcast", [](Instance*, Instance*) {
                            Log().push_back("heard " + EventDataText("message"));
                        }}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    CLayer* layer = Layer_Create(Run_Room, 0, "sequences");
    auto* element = static_cast<CLayerSequenceElement*>(Layer_NewElement(LAYER_ELEMENT_SEQUENCE));
    element->seq_id = sequence->index;
    Layer_AddElement(Run_Room, layer, element, true);
    SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    ASSERT_NE(instance, nullptr);
    // The head and its direction belong to the playing instance, so they can be set only after the
    // element has been added, and before the first frame moves the head.
    instance->headPosition = 8;
    instance->headDirection = -1;
    TakeLog();
    Frames(1); // 8 -> 1
    std::vector<std::string> heard;
    for (std::string& l : TakeLog())
        if (l.rfind("heard", 0) == 0) heard.push_back(std::move(l));
    EXPECT_EQ(heard, (std::vector<std::string>{"heard five", "heard five again", "heard two"}));
    Layer_RemoveElement(Run_Room, element->id, false, false);
    SequenceManager::DestroySequence(sequence);
}

// An instance whose sprite plays its own sequence raises that sequence's message keyframes its
// animation crosses as sprite events of its layer element, in the frame it crosses them.
TEST_F(FrameEvents, AnAnimatedInstanceBroadcastsTheMessagesItsSpriteSequenceCrosses)
{
    Sprite_Add(Square(4, 1));
    Sequence* frames = FourFrameSequence();
    // This keyframe lies on a whole frame, and the head lands on it exactly because it moves by
    // 0.5. That makes the test decide which end of a step counts.
    AddMessages(frames, 1, {"hi", "there"});
    Sprite_Data(0)->SetFrameSequence(frames);
    datafile::ObjectEntry o = Object(
        "o_anim", {{EVENT_CREATE, 0, "create", [](Instance* s, Instance*) { s->image_speed = 0.5f; }},
                   {EVENT_OTHER, SEQUENCE_EVENT_BROADCAST_MESSAGE, "broadcast", [](Instance*, Instance*) {
                        Log().push_back(EventDataText("event_type") + " " + EventDataText("element_id") + " " +
                                        EventDataText("message"));
                    }}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    Instance* instance = Find(kFirst);
    // The event names the layer element and not the instance, so the element has to be looked up:
    // the walk goes along the instance's layer until an instance element points back at it. A
    // layer that is not found leaves -1, which the assertion below stops at.
    int32_t elementId = -1;
    const CLayer* layer = Layer_GetFromID(Run_Room, instance->layer);
    for (const CLayerElement* e = layer != nullptr ? layer->firstElement : nullptr; e != nullptr; e = e->next)
        if (e->type == LAYER_ELEMENT_INSTANCE && static_cast<const CLayerInstanceElement*>(e)->instance == instance)
            elementId = e->id;
    ASSERT_NE(elementId, -1);
    auto heard = [this] {
        std::vector<std::string> lines;
        for (std::string& l : TakeLog())
            if (l.rfind("sprite event", 0) == 0) lines.push_back(std::move(l));
        return lines;
    };
    // The second step ends exactly on 1 and nothing is heard yet. A step counts the keyframe at
    // its start and not the one at its end, so a head that stops on a keyframe cannot raise it
    // twice.
    Frames(2); // 0 -> 0.5 -> 1
    EXPECT_TRUE(heard().empty());
    Frames(1); // 1 -> 1.5: the keyframe at 1, counted where a step starts
    const std::string id = std::to_string(elementId);
    EXPECT_EQ(heard(), (std::vector<std::string>{"sprite event " + id + " hi", "sprite event " + id + " there"}));
    Frames(1); // 1.5 -> 2
    EXPECT_TRUE(heard().empty()) << "a crossed keyframe is heard once";
    Sprite_Data(0)->SetFrameSequence(nullptr);
}

// A sequence's graphic track showing a sprite that plays its own sequence raises the message
// keyframes of that sequence its frames cross, as sprite events of the sequence instance.
TEST_F(FrameEvents, AGraphicTrackBroadcastsTheMessagesOfItsSpritesOwnSequence)
{
    // Three things are nested here: the room's sequence element plays a sequence, its graphic
    // track shows sprite 0, and that sprite has a frame sequence with the message. The outer
    // sequence holds no messages, so whatever is heard comes from the inner one.
    Sprite_Add(Square(4, 1));
    Sequence* frames = FourFrameSequence();
    frames->playbackSpeed = 60; // the sprite's frames move as fast as the playing sequence's
    AddMessages(frames, 1, {"hi"});
    Sprite_Data(0)->SetFrameSequence(frames);
    Sequence* sequence = SequenceManager::CreateSequence();
    sequence->loopmode = 1;
    sequence->length = 10;
    sequence->playbackSpeed = 60; // a frame a game frame at game speed 60
    auto* graphic = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
    auto* data = new SequenceGraphicKeyframeData();
    data->channel = 0;
    data->spriteIndex = 0;
    SequenceIntPtrMap* channels = SequenceChannels_New();
    SequenceChannels_Insert(channels, data);
    // The one graphic keyframe starts at 0 and lasts 10, the whole length of the outer sequence,
    // so the sprite is shown at each position the head takes.
    graphic->keyframeStore->AddKeyframe(false, channels, 0, 10);
    sequence->AddTrackAtHead(graphic);
    datafile::ObjectEntry o = Object(
        "o_listener", {{EVENT_OTHER, SEQUENCE_EVENT_BROADCAST_MESSAGE, "broadcast", [](Instance*, Instance*) {
                            Log().push_back(EventDataText("event_type") + " " + EventDataText("element_id") + " " +
                                            EventDataText("message"));
                        }}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    // Both playback speeds are 60 and give one frame a game frame only at this game speed. At
    // another speed the steps traced below would not hold.
    ASSERT_EQ(g_FrameRate.Get(), 60);
    CLayer* layer = Layer_Create(Run_Room, 0, "sequences");
    auto* element = static_cast<CLayerSequenceElement*>(Layer_NewElement(LAYER_ELEMENT_SEQUENCE));
    element->seq_id = sequence->index;
    Layer_AddElement(Run_Room, layer, element, true);
    const SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    ASSERT_NE(instance, nullptr);
    auto heard = [this] {
        std::vector<std::string> lines;
        for (std::string& l : TakeLog())
            if (l.rfind("sprite event", 0) == 0) lines.push_back(std::move(l));
        return lines;
    };
    Frames(1); // 0 -> 1
    EXPECT_TRUE(heard().empty());
    Frames(1); // 1 -> 2: the keyframe at 1
    // The id in the event is that of the playing sequence instance and not that of the layer
    // element, unlike the events of a sprite element or of an animated object instance.
    EXPECT_EQ(heard(), std::vector<std::string>{"sprite event " + std::to_string(instance->id) + " hi"});
    Frames(1);
    EXPECT_TRUE(heard().empty());
    Layer_RemoveElement(Run_Room, element->id, false, false);
    SequenceManager::DestroySequence(sequence);
    Sprite_Data(0)->SetFrameSequence(nullptr);
}

// A sprite element whose sprite plays its own sequence raises the message keyframes its head
// crosses in the room's pre-step, as sprite events of the element.
TEST_F(FrameEvents, ASpriteElementBroadcastsTheMessagesItsSpriteSequenceCrosses)
{
    // No instance uses the sprite here. The element added to the layer moves its own head, and the
    // placed object is only there to hear the message.
    Sprite_Add(Square(4, 1)); // a frame a game frame
    Sequence* frames = FourFrameSequence();
    AddMessages(frames, 2, {"two"});
    Sprite_Data(0)->SetFrameSequence(frames);
    datafile::ObjectEntry o = Object(
        "o_listener", {{EVENT_OTHER, SEQUENCE_EVENT_BROADCAST_MESSAGE, "broadcast", [](Instance*, Instance*) {
                            Log().push_back(EventDataText("event_type") + " " + EventDataText("element_id") + " " +
                                            EventDataText("message"));
                        }}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    CLayer* layer = Layer_Create(Run_Room, 0, "sprites");
    auto* element = static_cast<CLayerSpriteElement*>(Layer_NewElement(LAYER_ELEMENT_SPRITE));
    element->sprite_index = 0;
    Layer_AddElement(Run_Room, layer, element, true);
    auto heard = [this] {
        std::vector<std::string> lines;
        for (std::string& l : TakeLog())
            if (l.rfind("sprite event", 0) == 0) lines.push_back(std::move(l));
        return lines;
    };
    // After two frames the head stands on 2, the keyframe's own position, and the message still
    // waits for the step that leaves it.
    Frames(2); // 0 -> 1 -> 2
    EXPECT_TRUE(heard().empty());
    Frames(1); // 2 -> 3: the keyframe at 2
    EXPECT_EQ(heard(), std::vector<std::string>{"sprite event " + std::to_string(element->id) + " two"});
    Layer_RemoveElement(Run_Room, element->id, false, false);
    Sprite_Data(0)->SetFrameSequence(nullptr);
}

TEST_F(FrameEvents, EndOfPathFiresWhenThePathIsDone)
{
    const int32_t path = Path_Add();
    // The path is left open, so it ends at its second point, 10 pixels from the first. The walker
    // moves 4 a frame and would be at 12 in the third frame, past the end.
    Path_Data(path)->SetClosed(false);
    Path_Data(path)->AddPoint(0, 0, 100);
    Path_Data(path)->AddPoint(10, 0, 100);
    datafile::ObjectEntry o = Object(
        "o_walker", {{EVENT_CREATE, 0, "create", [path](Instance* s, Instance*) { s->StartPath(path, false, 0, 4, 1, 0); }},
                     {EVENT_OTHER, EVENT_OTHER_END_OF_PATH, "end of path"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    Frames(2);
    EXPECT_TRUE(TakeLog().empty()) << "4 and 8 of 10 pixels";
    Frames(1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"end of path 100001"});
    // Two more frames catch an event that is repeated while the instance rests at the end of its
    // path.
    Frames(2);
    EXPECT_TRUE(TakeLog().empty()) << "a stopped path ends once";
}

// The two events differ in kind: Outside Room marks the change from inside to outside, while the
// boundary event depends only on where the box is now. The latter therefore goes on in frames 4
// and 5, when the box is wholly outside.
TEST_F(FrameEvents, OutsideRoomFiresOncePerExitAndIntersectBoundaryEveryFrameWhileStraddling)
{
    Sprite_Add(Square(1, 0));
    // o_runner starts inside, moves right 12 a frame; 16 wide in a room 40 wide.
    datafile::ObjectEntry o = Object(
        "o_runner", {{EVENT_CREATE, 0, "create", [](Instance* s, Instance*) { s->SetHSpeed(12); }},
                     {EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, "outside"},
                     {EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, "boundary"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    OneRoom({Placed(0, kFirst, 4, 4)}, 40, 40);
    ASSERT_TRUE(Start());
    // x after each frame: 16 (inside), 28 (straddles), 40 (straddles: box right 55 > 40, left 40 <= 40),
    // 52 (outside), 64 (outside).
    const std::vector<std::vector<std::string>> expected = {
        {}, {"boundary 100001"}, {"boundary 100001"}, {"outside 100001", "boundary 100001"}, {"boundary 100001"}};
    for (size_t f = 0; f < expected.size(); ++f)
    {
        Frames(1);
        EXPECT_EQ(TakeLog(), expected[f]) << "frame " << f + 1;
    }
    // Back inside, then out again: a second Outside Room.
    Find(kFirst)->SetHSpeed(0);
    // The frame run at this position lets the phase see the instance inside again. Without it the
    // move to 100 would go from outside to outside and raise no second Outside Room.
    Find(kFirst)->SetPosition(4, 4);
    Frames(1);
    TakeLog();
    Find(kFirst)->SetPosition(100, 4);
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"outside 100001", "boundary 100001"}));
}

TEST_F(FrameEvents, TheViewEventsFollowARotatedView)
{
    // View 0 shows (0, 0, 100, 100) turned by 45 degrees about its centre (50, 50). Three 16 x 16
    // boxes: across the unturned square's corner (-8, -8), at the centre, across its right edge.
    Sprite_Add(Square(1, 0));
    // The centre box, instance 100002, has both events as well. It lies inside the view at both
    // angles, so its absence from the logs is part of the check.
    datafile::ObjectEntry o = Object("o_seen", {{EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW, "outside view 0"},
                                                {EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW, "boundary view 0"}});
    o.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    datafile::RoomEntry r;
    r.name = "rm_view";
    r.flags |= 1;
    datafile::RoomView v;
    v.enabled = 1;
    v.viewWidth = v.viewHeight = 100;
    r.views = {v};
    r.instances = {Placed(0, kFirst, -8, -8), Placed(0, kFirst + 1, 42, 42), Placed(0, kFirst + 2, 100, 42)};
    m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    ASSERT_TRUE(Start());
    // The camera is looked up after Start(), through the running room's first view, because the
    // room entry filled in above describes only the view's position and size.
    CCamera* camera = CCameraManager::GetCamera(Run_Room->m_views[0].cameraID);
    ASSERT_NE(camera, nullptr);

    Frames(1);
    // The log is grouped by event and not by instance: the outside line of 100003 comes before the
    // boundary line of 100001. The edge box starts at x = 100, exactly the view's right edge, and
    // that counts as outside.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"outside view 0 100003", "boundary view 0 100001"}))
        << "unturned: the corner box straddles the view, the edge box touches it from outside";
    // Turned, the view reaches 50 from its centre along each diagonal. The corner box comes no
    // nearer than about 42 * 1.414 = 59, so it is outside. The edge box starts at (50, 0) from the
    // centre, only 35 along a diagonal, while its far corner lies beyond 50.
    camera->angle = 45;
    Frames(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"outside view 0 100001", "boundary view 0 100003"}))
        << "turned: the corner box lies beyond an edge, the edge box straddles one";
}

// Tests the geometry alone, without a game. The view turns about its centre, and the four bounds
// enclose the turned corners.
TEST(RunViewArea, ARotatedViewsCornersAndBounds)
{
    const RunViewArea plain = Run_ViewArea(0, 0, 100, 50, 0);
    EXPECT_EQ(plain.left, 0);
    EXPECT_EQ(plain.top, 0);
    EXPECT_EQ(plain.right, 100);
    EXPECT_EQ(plain.bottom, 50);
    const RunViewArea turned = Run_ViewArea(0, 0, 100, 100, 90);
    // A quarter turn of a square maps it onto itself: the corner at the left of the bottom edge
    // (0, 100) comes to (0, 0).
    EXPECT_NEAR(turned.cornerX[0], 0, 1e-3);
    EXPECT_NEAR(turned.cornerY[0], 0, 1e-3);
    EXPECT_EQ(turned.right, 100);
    const RunViewArea diamond = Run_ViewArea(0, 0, 100, 100, 45);
    // Half the diagonal of the square is 70.71, so the true bounds are 50 - 70.71 = -20.71 and
    // 120.71. They are cut towards zero, to -20 and 120; rounding down would give -21 on the left.
    EXPECT_EQ(diamond.left, -20);
    EXPECT_EQ(diamond.right, 120);
}

// ---- The asynchronous phase ----------------------------------------------------------------------

class AsyncPhase : public FrameEvents
{
  protected:
    // The base set-up runs first, and then the game is started, so each test begins in a running
    // room. The one listener has a handler for each subtype that the tests use.
    void SetUp() override
    {
        FrameEvents::SetUp();
        datafile::ObjectEntry o = Object("o_listener", {{EVENT_OTHER, 62, "http",
                                                         [this](Instance*, Instance*) {
                                                             // The status is read inside the event, since the map
                                                             // that async_load names is gone once the event is
                                                             // over. The test compares the collected values
                                                             // later.
                                                             m_status.push_back(MapReal("status"));
                                                         }},
                                                        {EVENT_OTHER, 60, "async 60"},
                                                        {EVENT_OTHER, 64, "async 64"},
                                                        {EVENT_OTHER, 65, "async 65"},
                                                        {EVENT_OTHER, 76, "async 76"},
                                                        {EVENT_OTHER, 80, "async 80"}});
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
        OneRoom({Placed(0, kFirst)});
        ASSERT_TRUE(Start());
    }
    // The real under the key of the map that async_load names; NaN without one.
    static double MapReal(const char* key)
    {
        DsMutexScope lock;
        CDsMap* map = DS_GetMap(g_EventMaps.asyncLoad);
        // NaN equals nothing, not even itself, so a missing map or key can never pass for an
        // expected status, as a 0 could.
        if (map == nullptr) return std::nan("");
        RValue k;
        RValue_SetString(&k, key);
        const DsMapEntry* e = map->Find(&k);
        // The key is only needed for the lookup, so its string is released here. The entry belongs
        // to the map and stays readable under the lock.
        k.Release();
        return e != nullptr ? e->value.val : std::nan("");
    }
    std::vector<double> m_status;
};

struct RecordCalls
{
    // The clean-up callback captures nothing and so cannot reach a local of the test. The count
    // lives in a static instead, and because that outlasts a test it has to be set to 0 before
    // use.
    static int& Cleanups()
    {
        static int n = 0;
        return n;
    }
};

TEST_F(AsyncPhase, AFinishedRequestBelowSixtyIsRemovedWithItsCleanUpAndNoEvent)
{
    RecordCalls::Cleanups() = 0;
    auto* request = new HTTP_REQ_CONTEXT("http://example.invalid/a", 1);
    request->state = HTTP_REQ_FINISHED;
    request->process = [](HTTP_REQ_CONTEXT*, void*, int32_t* map) {
        *map = DsMap_CreateFromTriples(1, "status", 0.0, nullptr);
        // The value returned is the subtype of the event to raise. At 50, below 60, there is no
        // event, but the map the callback made must still be disposed of, which the last check of
        // the test looks at.
        return 50;
    };
    request->cleanup = [](HTTP_REQ_CONTEXT*) { ++RecordCalls::Cleanups(); };
    // From here on the list holds the request. Being finished, it is taken off during the next
    // frame, so the test does not touch the pointer again.
    Http_AddRequest(request);
    Frames(1);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(RecordCalls::Cleanups(), 1);
    EXPECT_EQ(Http_RequestListHead(), nullptr);
    EXPECT_EQ(g_EventMaps.asyncLoad, -1);
}

TEST_F(AsyncPhase, ARequestInProgressGivesHttpEveryFrameWithStatusOne)
{
    auto* request = new HTTP_REQ_CONTEXT("http://example.invalid/b", 2);
    // The state is never set to finished and the callback leaves the map argument alone. The
    // status of 1 that the listener reads is therefore supplied by the phase itself.
    request->process = [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 62; };
    request->contentLength = 100;
    Http_AddRequest(request);
    Frames(3);
    EXPECT_EQ(TakeLog().size(), 3u);
    EXPECT_EQ(m_status, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(g_EventMaps.asyncLoad, -1) << "the map lives only during its event";
    EXPECT_EQ(Http_RequestListHead(), request) << "it stays listed while it runs";
}

// The phase takes finished records off wherever they stand; appends after that still land last.
TEST_F(AsyncPhase, RequestsKeepTheirOrderAfterTheLastOneIsTakenOff)
{
    auto listedIds = []
    {
        std::vector<int32_t> ids;
        // The walk holds the same mutex that guards the list when requests are added, so the next
        // pointers cannot change under it.
        MutexLock lock(Http_Mutex());
        for (const HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->next)
            ids.push_back(r->id);
        return ids;
    };
    auto* finished = new HTTP_REQ_CONTEXT(nullptr, 11);
    finished->state = HTTP_REQ_FINISHED;
    // A result of 0 raises no event, but the request is finished and is taken off all the same. It
    // stands last, behind request 10, which is the case under test.
    finished->process = [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 0; };
    Http_AddRequest(new HTTP_REQ_CONTEXT(nullptr, 10));
    Http_AddRequest(finished);
    Frames(1);
    EXPECT_EQ(listedIds(), std::vector<int32_t>{10});
    // If the list still took the removed record for its end, 12 would be linked behind something
    // no longer listed and be lost. Then 13 goes in front and 14 at the back, giving 13, 10, 12,
    // 14.
    Http_AddRequest(new HTTP_REQ_CONTEXT(nullptr, 12));
    Http_PushRequestFront(new HTTP_REQ_CONTEXT(nullptr, 13));
    Http_AddRequest(new HTTP_REQ_CONTEXT(nullptr, 14));
    EXPECT_EQ(listedIds(), (std::vector<int32_t>{13, 10, 12, 14}));
    Http_FreeAll();
    // Appending to a list that was just emptied must make the new request both its first and its
    // last.
    Http_AddRequest(new HTTP_REQ_CONTEXT(nullptr, 15));
    EXPECT_EQ(listedIds(), std::vector<int32_t>{15});
}

TEST_F(AsyncPhase, OnlyTheDeliveredSubtypesArePerformed)
{
    // The listener has handlers for all five numbers, so the silence for 65 and 76 comes from
    // Run_PerformAsyncEvent turning them down and not from a missing event.
    for (int32_t subtype : {60, 64, 65, 76, 80})
        Run_PerformAsyncEvent(subtype);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"async 60 100001", "async 64 100001", "async 80 100001"}));
}

TEST_F(AsyncPhase, EventCodeMayWaitForAWorkerThatPostsUnderTheRequestLock)
{
    auto* request = new HTTP_REQ_CONTEXT("http://example.invalid/c", 3);
    request->state = HTTP_REQ_FINISHED;
    request->process = [](HTTP_REQ_CONTEXT*, void*, int32_t*) {
        // A worker posting a new request takes "HttpMutex"; this waits for it.
        std::thread worker([] { Http_AddRequest(new HTTP_REQ_CONTEXT("http://example.invalid/d", 4)); });
        // The callback waits for a thread that needs the request mutex. If the phase held that
        // mutex while calling it, the worker could never finish and the join would hang the test
        // for ever.
        worker.join();
        return 60;
    };
    Http_AddRequest(request);
    Frames(1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"async 60 100001"});
    // Request 3 was finished and has been removed. Request 4, added while the phase was busy with
    // 3, must have survived that removal and now be the head.
    ASSERT_NE(Http_RequestListHead(), nullptr);
    EXPECT_EQ(Http_RequestListHead()->id, 4);
}

QFLObject* g_methodSelf = nullptr;
// A native method body with the argument list that methods are called with. It notes self in a
// global, since it has no captures, and hands back the result slot it was given.
RValue* RecordMethodSelf(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    g_methodSelf = self;
    return result;
}

TEST_F(AsyncPhase, QueuedMethodCallsRunWithTheGlobalObjectAsSelf)
{
    QFLObject* saved = g_pGlobal;
    // A fresh struct stands in as the global object, so that there is a known pointer to compare
    // self with. The earlier global is put back at the end for the tests that follow.
    JS_SetGlobal(QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    RValue method;
    // The method is bound to nothing, which is why the call has to find a self elsewhere and takes
    // the global object.
    RValue_NewMethod(&method, RecordMethodSelf, nullptr);
    g_methodSelf = nullptr;
    Run_QueueMethodCall(&method, "payload");
    Run_ProcessAsync();
    EXPECT_EQ(g_methodSelf, g_pGlobal);
    // Cleared so that a second run of the same queued call would show up as a pointer that is no
    // longer null.
    g_methodSelf = nullptr;
    Run_ProcessAsync();
    EXPECT_EQ(g_methodSelf, nullptr) << "the queue is empty after one phase";
    method.Release();
    JS_SetGlobal(saved);
}

// The first queued call collects everything; the second's method and the struct bound to it are held
// by the queue alone, before the phase and while it runs.
RValue* CollectEverything(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    GC_CollectFull();
    return result;
}
double g_boundMember = 0;
// Runs as the second queued call, with self being the struct the method was bound to. It also
// checks that the text given when queueing arrives as the one argument.
RValue* ReadBoundMember(QFLObject* self, QFLObject*, RValue* result, int32_t argc, RValue** args)
{
    g_boundMember = RValue_ToReal(self->GetMemberForRead(Code_Variable_FindOrAdd("kept")));
    EXPECT_EQ(argc, 1);
    EXPECT_STREQ(RValue_StringText(args[0]), "second");
    return result;
}

TEST_F(AsyncPhase, QueuedMethodsAndTheirBoundStructsLiveThroughCollections)
{
    // The collector's setting is shared by all tests, so it is remembered here and restored at the
    // end.
    const bool wasEnabled = g_GCEnabled;
    GC_SetEnabled(true);
    {
        // Each method is made in a block of its own, so that no local value of the test still
        // refers to it when the collections run.
        RValue collect;
        RValue_NewMethod(&collect, CollectEverything, nullptr);
        Run_QueueMethodCall(&collect, "first");
    }
    {
        // The struct is reachable only through the method bound to it, and the method only through
        // the queue. The queue must therefore keep the method alive and, through it, the struct
        // and its member.
        QFLObject* bound = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_InitPlain(bound);
        RValue kept = RValue::MakeReal(42);
        bound->SetMemberValue("kept", &kept, 7);
        RValue read;
        RValue_NewMethod(&read, ReadBoundMember, bound);
        Run_QueueMethodCall(&read, "second");
    }
    // This covers the time before the phase. The second collection comes from the first call
    // inside Run_ProcessAsync, while the other call is still waiting its turn.
    GC_CollectFull(); // between the queueing and the phase
    // Reset just before the phase, so that the 42 can only come from the second call having read a
    // struct that is still intact.
    g_boundMember = 0;
    Run_ProcessAsync();
    EXPECT_EQ(g_boundMember, 42);
    GC_CollectFull(); // the calls have run: nothing of theirs is held any more
    GC_SetEnabled(wasEnabled);
}
} // namespace
