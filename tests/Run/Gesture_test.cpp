// Touch gestures from scripted pointer input on the test clock: taps and double taps, drags and
// flicks, pinches and rotations, where their events go, the event maps they carry, and the
// settings built-ins.
#include "InputFrame.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "EngineReset.h"
#include "Function/Function_Gesture.h"
#include "Run/Run_Event.h"
#include "ScriptTest.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

using namespace framegame;

namespace
{
// What a gesture event's code saw: its map's keys in the order they were added, and the values.
struct SeenGesture
{
    std::string label;
    std::vector<std::string> keys;
    std::map<std::string, double> values;
};
std::vector<SeenGesture>& SeenGestures()
{
    static std::vector<SeenGesture> seen;
    return seen;
}

SeenGesture ReadEventData(const std::string& label)
{
    SeenGesture s;
    s.label = label;
    DsMutexScope lock;
    const CDsMap* map = g_EventMaps.eventData >= 0 ? DS_GetMap(g_EventMaps.eventData) : nullptr;
    if (map == nullptr) return s;
    std::vector<const DsMapEntry*> entries;
    for (const DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
        entries.push_back(e);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (const DsMapEntry* e : entries)
    {
        s.keys.push_back(TextOf(e->key));
        s.values[TextOf(e->key)] = e->value.val;
    }
    return s;
}

// A gesture event that records its map.
LoggedEvent Recorded(int32_t subtype, const char* label)
{
    return {EVENT_GESTURE, subtype, label,
            [label = std::string(label)](Instance*, Instance*) { SeenGestures().push_back(ReadEventData(label)); }};
}

constexpr uint32_t kDown = 1;

class Gestures : public inputframe::InputFrameTest
{
  protected:
    void SetUp() override
    {
        InputFrameTest::SetUp();
        SeenGestures().clear();
        Sprite_Add(Square(1, 0));
    }
    // An object with these gesture events, one instance of it at (100, 100) under the square.
    void Game(std::vector<LoggedEvent> events)
    {
        datafile::ObjectEntry o = Object("o_touch", std::move(events));
        o.sprite = 0;
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
        OneRoom({Placed(0, kFirst, 100, 100)});
        ASSERT_TRUE(Start());
    }
    // One frame with device 0 at (x, y); returns the labels its gesture events logged.
    std::vector<std::string> Frame(int32_t x, int32_t y, uint32_t buttons)
    {
        Pointer(0, x, y, buttons);
        SeenGestures().clear();
        Frames(1);
        std::vector<std::string> labels;
        for (const SeenGesture& s : SeenGestures())
            labels.push_back(s.label);
        return labels;
    }
    std::vector<SeenGesture> Seen() const { return SeenGestures(); }
};

TEST_F(Gestures, TapsAndDoubleTaps)
{
    struct Case
    {
        const char* what;
        bool tapCount;
        std::vector<uint32_t> buttons;     // device 0 per frame
        std::vector<std::string> expected; // "frame: label tapcount"
    };
    const Case cases[] = {
        {"a quick touch and release", true, {kDown, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"2: tap 1"}},
        {"two taps count up and add a double tap",
         true,
         {kDown, 0, kDown, 0, 0, 0, 0, 0, 0, 0},
         {"2: tap 1", "4: tap 2", "4: double tap"}},
        {"with tap counting off two taps are one double tap", false, {kDown, 0, kDown, 0, 0, 0, 0, 0, 0, 0},
         {"4: double tap"}},
        {"with tap counting off one tap waits out the double-tap time", false, {kDown, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"9: tap 1"}}, // the first frame more than 0.1 s after the release
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Game({Recorded(GESTURE_TAP, "tap"), Recorded(GESTURE_DOUBLE_TAP, "double tap")});
        Gesture_Settings().tapCount = c.tapCount;
        std::vector<std::string> got;
        for (size_t f = 0; f < c.buttons.size(); ++f)
        {
            Frame(105, 105, c.buttons[f]);
            for (const SeenGesture& s : Seen())
            {
                std::string line = std::to_string(f + 1) + ": " + s.label;
                if (s.values.count("tapcount") != 0) line += " " + std::to_string(static_cast<int>(s.values.at("tapcount")));
                got.push_back(line);
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(Gestures, HoldingStillStartsADragThatKeepsItsInstanceAndEndsInAFlick)
{
    Game({Recorded(GESTURE_DRAG_START, "drag start"), Recorded(GESTURE_DRAGGING, "dragging"),
          Recorded(GESTURE_DRAG_END, "drag end"), Recorded(GESTURE_FLICK, "flick")});
    const int64_t pressed = m_clock.Now();
    int32_t frames = 0;
    std::vector<std::string> labels;
    while (labels.empty() && frames < 30)
    {
        labels = Frame(105, 105, kDown);
        ++frames;
    }
    ASSERT_EQ(labels, std::vector<std::string>{"drag start"});
    EXPECT_GT(m_clock.Now() - pressed, 160000);
    EXPECT_EQ(Seen()[0].values.at("rawposX"), 105);
    EXPECT_EQ(Seen()[0].values.at("posY"), 105);
    // The finger leaves the instance fast; the drag's events still go to it.
    for (int32_t x : {145, 185, 225})
    {
        EXPECT_EQ(Frame(x, 105, kDown), std::vector<std::string>{"dragging"}) << x;
        EXPECT_EQ(Seen()[0].values.at("rawdiffX"), 40);
    }
    EXPECT_EQ(Frame(225, 105, 0), (std::vector<std::string>{"drag end", "flick"}));
    EXPECT_EQ(Seen()[0].values.at("isflick"), 1);
    EXPECT_TRUE(Frame(225, 105, 0).empty());
}

TEST_F(Gestures, ASlowReleaseIsNoFlick)
{
    Game({Recorded(GESTURE_DRAG_END, "drag end"), Recorded(GESTURE_FLICK, "flick")});
    for (int32_t f = 0; f < 12; ++f)
        Frame(105 + f, 105, kDown);
    EXPECT_EQ(Frame(116, 105, 0), std::vector<std::string>{"drag end"});
    EXPECT_EQ(Seen()[0].values.at("isflick"), 0);
}

TEST_F(Gestures, TwoFingersMovingApartPinchOut)
{
    Game({Recorded(GESTURE_PINCH_START + GESTURE_GLOBAL_OFFSET, "pinch start"),
          Recorded(GESTURE_PINCH_OUT + GESTURE_GLOBAL_OFFSET, "pinch out"),
          Recorded(GESTURE_PINCH_IN + GESTURE_GLOBAL_OFFSET, "pinch in"),
          Recorded(GESTURE_PINCH_END + GESTURE_GLOBAL_OFFSET, "pinch end")});
    std::vector<SeenGesture> seen;
    for (int32_t f = 0; f < 6; ++f)
    {
        Pointer(1, 340 + 12 * f, 240, kDown);
        Frame(300 - 12 * f, 240, kDown);
        for (const SeenGesture& s : Seen())
            seen.push_back(s);
    }
    Pointer(1, 0, 0, 0);
    Frame(0, 0, 0);
    for (const SeenGesture& s : Seen())
        seen.push_back(s);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().label, "pinch start");
    EXPECT_EQ(seen.front().values.at("relativescale"), 1);
    EXPECT_EQ(seen.back().label, "pinch end");
    for (size_t n = 1; n + 1 < seen.size(); ++n)
    {
        EXPECT_EQ(seen[n].label, "pinch out");
        EXPECT_GT(seen[n].values.at("relativescale"), 1);
        EXPECT_GE(seen[n].values.at("absolutescale"), seen[n].values.at("relativescale"));
    }
    EXPECT_EQ(seen.back().values.at("touch2"), 1);
}

TEST_F(Gestures, TurningFingersRotateInDegrees)
{
    Game({Recorded(GESTURE_ROTATE_START + GESTURE_GLOBAL_OFFSET, "rotate start"),
          Recorded(GESTURE_ROTATING + GESTURE_GLOBAL_OFFSET, "rotating"),
          Recorded(GESTURE_ROTATE_END + GESTURE_GLOBAL_OFFSET, "rotate end"),
          Recorded(GESTURE_PINCH_START + GESTURE_GLOBAL_OFFSET, "pinch start")});
    std::vector<SeenGesture> seen;
    // The finger angle turns back through 0 at the 16th frame, while the rotation runs.
    for (int32_t f = 0; f < 20; ++f)
    {
        const double a = (-30 - f * 4.0) * 3.14159265358979 / 180.0;
        const int32_t dx = static_cast<int32_t>(std::lround(80 * std::cos(a)));
        const int32_t dy = static_cast<int32_t>(std::lround(80 * std::sin(a)));
        Pointer(1, 320 - dx, 240 - dy, kDown);
        Frame(320 + dx, 240 + dy, kDown);
        for (const SeenGesture& s : Seen())
            seen.push_back(s);
    }
    Pointer(1, 0, 0, 0);
    Frame(0, 0, 0);
    for (const SeenGesture& s : Seen())
        seen.push_back(s);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().label, "rotate start");
    EXPECT_EQ(seen.back().label, "rotate end");
    double sum = 0;
    for (size_t n = 1; n + 1 < seen.size(); ++n)
    {
        EXPECT_EQ(seen[n].label, "rotating");
        EXPECT_NEAR(std::fabs(seen[n].values.at("relativeangle")), 4, 1.5) << n;
        sum += seen[n].values.at("relativeangle");
        EXPECT_NEAR(seen[n].values.at("absoluteangle"), sum, 0.01);
    }
    EXPECT_NEAR(seen.back().values.at("absoluteangle"), sum, 0.01);
}

TEST_F(Gestures, FingersOnOnePointDoNotHoldBackARotation)
{
    Game({Recorded(GESTURE_ROTATE_START + GESTURE_GLOBAL_OFFSET, "rotate start")});
    // Both fingers on one point for longer than the rotate window: those samples have no angle.
    for (int32_t f = 0; f < 12; ++f)
    {
        Pointer(1, 320, 240, kDown);
        Frame(320, 240, kDown);
    }
    int32_t started = -1;
    for (int32_t f = 0; f < 12 && started < 0; ++f)
    {
        const double a = f * 4.0 * 3.14159265358979 / 180.0;
        const int32_t dx = static_cast<int32_t>(std::lround(80 * std::cos(a)));
        const int32_t dy = static_cast<int32_t>(std::lround(80 * std::sin(a)));
        Pointer(1, 320 - dx, 240 - dy, kDown);
        if (!Frame(320 + dx, 240 + dy, kDown).empty()) started = f;
    }
    EXPECT_GE(started, 0);
    EXPECT_LE(started, 4) << "a turn of 5 degrees over the window is enough";
}

TEST_F(Gestures, NoTouchIsTrackedWithoutGestureEvents)
{
    Game({{EVENT_MOUSE, 0, "left"}});
    Frame(105, 105, kDown);
    Frame(105, 105, kDown);
    EXPECT_EQ(Gesture_TouchCount(), 0);
    EXPECT_EQ(Gesture_RecognizerCount(), 0);
}

TEST_F(Gestures, EventMapsHoldTheirKeysInOrderAndGoAtTheNextUpdate)
{
    const std::vector<std::string> single = {
        "gesture",  "touch",    "posX",     "posY",     "rawposX",      "rawposY",      "guiposX",
        "guiposY",  "diffX",    "diffY",    "rawdiffX", "rawdiffY",     "guidiffX",     "guidiffY",
        "rawstartposX", "rawstartposY", "guistartposX", "guistartposY", "viewstartposX", "viewstartposY"};
    Game({Recorded(GESTURE_TAP, "tap"), Recorded(GESTURE_DRAG_END, "drag end")});
    Frame(105, 105, kDown);
    ASSERT_EQ(Frame(105, 105, 0), std::vector<std::string>{"tap"});
    std::vector<std::string> tapKeys = single;
    tapKeys.push_back("tapcount");
    EXPECT_EQ(Seen()[0].keys, tapKeys);
    EXPECT_EQ(g_EventMaps.eventData, -1) << "outside the event";
    int32_t highest = 0, count = 0;
    EXPECT_EQ(DS_MapStats(&highest, &count), 1) << "the tap's map lives until the next update";
    Frame(105, 105, 0);
    EXPECT_EQ(DS_MapStats(&highest, &count), 0);

    for (int32_t f = 0; f < 12; ++f)
        Frame(105, 105, kDown);
    ASSERT_EQ(Frame(105, 105, 0), std::vector<std::string>{"drag end"});
    std::vector<std::string> dragKeys = single;
    dragKeys.push_back("isflick");
    EXPECT_EQ(Seen()[0].keys, dragKeys);
}

TEST_F(Gestures, APinchMapHoldsItsTwentyThreeKeys)
{
    Game({Recorded(GESTURE_PINCH_START + GESTURE_GLOBAL_OFFSET, "pinch start")});
    for (int32_t f = 0; f < 6 && Seen().empty(); ++f)
    {
        Pointer(1, 340 + 12 * f, 240, kDown);
        Frame(300 - 12 * f, 240, kDown);
    }
    ASSERT_EQ(Seen().size(), 1u);
    const std::vector<std::string> keys = {
        "gesture",      "touch1",       "touch2",       "posX1",        "posY1",        "rawposX1",
        "rawposY1",     "guiposX1",     "guiposY1",     "posX2",        "posY2",        "rawposX2",
        "rawposY2",     "guiposX2",     "guiposY2",     "midpointX",    "midpointY",    "rawmidpointX",
        "rawmidpointY", "guimidpointX", "guimidpointY", "relativescale", "absolutescale"};
    EXPECT_EQ(Seen()[0].keys, keys);
}

TEST_F(Gestures, AMapTheEventDestroyedIsNotDestroyedAgain)
{
    // The tap's code destroys its map and makes one of its own, which takes the same slot.
    int32_t gameMap = -1;
    Game({{EVENT_GESTURE, GESTURE_TAP, "tap", [&gameMap](Instance*, Instance*) {
               const int32_t mine = g_EventMaps.eventData;
               DsMap_Destroy(mine);
               gameMap = Ext_DsMapCreate();
               EXPECT_EQ(gameMap, mine);
           }}});
    Frame(105, 105, kDown);
    Frame(105, 105, 0);
    ASSERT_GE(gameMap, 0);
    Frame(105, 105, 0);
    {
        DsMutexScope lock;
        EXPECT_NE(DS_GetMap(gameMap), nullptr) << "the game's map survives the next update";
    }
    DsMap_Destroy(gameMap);
}

TEST(GestureSettingsBuiltins, SettersAndGettersRoundTrip)
{
    EngineReset reset;
    Gesture_ResetSettings();
    Gesture_RegisterFunctions();
    struct Case
    {
        const char* setter;
        const char* getter;
        double value, readBack;
    };
    const Case cases[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.25, 0.25},
        {"gesture_drag_time", "gesture_get_drag_time", 1e-7, 0},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.5, 0.5},
        {"gesture_flick_speed", "gesture_get_flick_speed", 3, 3},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.2, 0.2},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.25, 0.25},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.125, 0.125},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 30, 30},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 60, 60},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.5, 0.5},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 10, 10},
        {"gesture_tap_count", "gesture_get_tap_count", 0, 0},
        {"gesture_tap_count", "gesture_get_tap_count", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.value));
        Call(c.setter, {R(c.value)});
        EXPECT_EQ(Call(c.getter).val, c.readBack);
    }
    EXPECT_EQ(Gesture_Settings().dragTime, 0) << "1e-7 s stores 0 microseconds";
    Gesture_ResetSettings();
}
} // namespace
