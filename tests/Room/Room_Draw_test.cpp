// The draw order of a frame from an event log: the draw events of the views, the layers and the
// GUI pass; views on but none visible; instances on no layer, deactivated and dying ones.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Room/Layer.h"
#include "Room/Room_Draw.h"

using namespace framegame;

namespace
{
using Log = std::vector<std::string>;

// A layer of type 2 lists the ids of its instances. The instances themselves, with object and
// position, stand in the room's own list, so an id must appear in both.
datafile::RoomLayer InstanceLayer(const char* name, int32_t id, int32_t depth, std::vector<int32_t> instances)
{
    datafile::RoomLayer layer;
    layer.name = name;
    layer.id = id;
    layer.type = 2;
    layer.depth = depth;
    layer.instances = std::move(instances);
    return layer;
}

class RoomDrawOrder : public FrameTest
{
  protected:
    // Object 0 logs every draw event; object 1 (on the GUI-in-GUI layer) Draw Begin, Draw, Draw End
    // and Draw GUI.
    void Game(uint32_t roomFlags, std::vector<datafile::RoomView> views)
    {
        datafile::ObjectEntry all = Object("o_all", {{EVENT_DRAW, DRAW_EVENT_PRE, "pre"},
                                                     {EVENT_DRAW, DRAW_EVENT_BEGIN, "begin"},
                                                     {EVENT_DRAW, DRAW_EVENT_NORMAL, "draw"},
                                                     {EVENT_DRAW, DRAW_EVENT_END, "end"},
                                                     {EVENT_DRAW, DRAW_EVENT_POST, "post"},
                                                     {EVENT_DRAW, DRAW_EVENT_GUI_BEGIN, "guibegin"},
                                                     {EVENT_DRAW, DRAW_EVENT_GUI, "gui"},
                                                     {EVENT_DRAW, DRAW_EVENT_GUI_END, "guiend"}});
        // On its layer Draw Begin, Draw and Draw End run in the GUI pass. The "hud-gui" entry
        // appears in no expected log, so a Draw GUI event sent to this layer fails the test.
        datafile::ObjectEntry hud = Object("o_hud", {{EVENT_DRAW, DRAW_EVENT_BEGIN, "hud-begin"},
                                                     {EVENT_DRAW, DRAW_EVENT_NORMAL, "hud-draw"},
                                                     {EVENT_DRAW, DRAW_EVENT_END, "hud-end"},
                                                     {EVENT_DRAW, DRAW_EVENT_GUI, "hud-gui"}});
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{all, hud};
        // World instance and hud instance get the ids 100001 and 100002, which is how the logs
        // tell them apart.
        datafile::RoomEntry room = RoomOf("rm_draw", {Placed(0, kFirst), Placed(1, kFirst + 1)});
        room.flags = 0x20000 | roomFlags;
        room.views = std::move(views);
        room.layers = {InstanceLayer("world", 1, 0, {kFirst}), InstanceLayer("hud_gui_gui_layer", 2, -10, {kFirst + 1})};
        Rooms({room});
    }
};

TEST_F(RoomDrawOrder, TheFrameRunsTheDrawEventsInTheirPasses)
{
    // The two kinds of layer alternate within the GUI pass: for begin, draw and end in turn, the
    // hud's plain event comes before the matching GUI event of the world instance.
    const Log gui = {"hud-begin 100002", "guibegin 100001", "hud-draw 100002", "gui 100001", "hud-end 100002",
                     "guiend 100001"};
    // Puts together a full frame from its view part. Pre, post and the GUI pass occur once
    // whatever the number of views, so the cases differ just in the middle.
    auto expect = [&](Log views)
    {
        Log all = {"pre 100001"};
        all.insert(all.end(), views.begin(), views.end());
        all.push_back("post 100001");
        all.insert(all.end(), gui.begin(), gui.end());
        return all;
    };
    const Log once = {"begin 100001", "draw 100001", "end 100001"};
    datafile::RoomView visible;
    visible.enabled = 1;
    struct Case
    {
        const char* what;
        uint32_t flags;
        std::vector<datafile::RoomView> views;
        Log log;
    };
    // Three views of which the middle one is hidden give two rounds of begin, draw and end. The
    // hidden one adds no entries and doesn't stop the one after it.
    Log twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    const Case cases[] = {
        {"views off: the room once", 0, {}, expect(once)},
        {"views on, none visible: no view pass", 1, {datafile::RoomView{}}, expect({})},
        {"two visible views", 1, {visible, datafile::RoomView{}, visible}, expect(twice)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game(c.flags, c.views);
        ASSERT_TRUE(Start());
        Frames(1);
        EXPECT_EQ(TakeLog(), c.log);
        // The current view is back at 0 after the frame, also when the last view drawn was number
        // 2.
        EXPECT_EQ(g_DrawViewCurrent, 0);
        // A fresh game for the next case. The final SetUp is matched by the TearDown that
        // GoogleTest calls itself.
        TearDown();
        SetUp();
    }
}

class RoomDrawInstances : public FrameTest
{
  protected:
    // Objects with only a Draw event: `objects` of them, instances kFirst.. placed as listed.
    void Game(int32_t objects, std::vector<datafile::RoomInstance> placed)
    {
        std::vector<std::optional<datafile::ObjectEntry>> entries;
        for (int32_t o = 0; o < objects; ++o)
            entries.push_back(Object(("o_" + std::to_string(o)).c_str(),
                                     {{EVENT_DRAW, DRAW_EVENT_NORMAL, "draw" + std::to_string(o)}}));
        m_game.objects = entries;
        std::vector<int32_t> ids;
        // Puts the placed instances on the one layer in the order given, so at the start none is
        // without a layer.
        for (const datafile::RoomInstance& p : placed)
            ids.push_back(p.id);
        datafile::RoomEntry room = RoomOf("rm_draw", placed);
        room.layers = {InstanceLayer("world", 1, 0, ids)};
        Rooms({room});
    }
};

TEST_F(RoomDrawInstances, OnlyInstancesOnALayerAreDrawn)
{
    // One object with one instance: the fast path draws its layer alone; off the layer, nothing.
    for (int32_t objects : {1, 2})
    {
        SCOPED_TRACE(objects);
        // With objects = 1 both instances belong to object 0. With 2 they belong to objects 0 and
        // 1, so more than one object has the event and the choice between the paths differs.
        Game(objects, {Placed(0, kFirst), Placed(objects - 1, kFirst + 1)});
        ASSERT_TRUE(Start());
        Frames(1);
        EXPECT_EQ(TakeLog().size(), 2u);
        Instance* off = Find(kFirst);
        // The instance stays alive in the room and loses just its place on the layer. What remains
        // is the second one: "draw0 100002" in the first round, "draw1 100002" in the second.
        Layer_RemoveInstance(Run_Room, off);
        ASSERT_EQ(off->layer, -1);
        Frames(1);
        const Log log = TakeLog();
        EXPECT_EQ(log, Log{"draw" + std::to_string(objects - 1) + " 100002"});
        TearDown();
        SetUp();
    }
}

TEST_F(RoomDrawInstances, ADeactivatedInstanceEndsItsLayer)
{
    Game(1, {Placed(0, kFirst), Placed(0, kFirst + 1), Placed(0, kFirst + 2)});
    ASSERT_TRUE(Start());
    CLayer* layer = Layer_FindByName(Run_Room, "world");
    ASSERT_NE(layer, nullptr);
    // The second element's instance is deactivated where it stands: neither it nor the ones after
    // it are drawn.
    CLayerElement* second = layer->firstElement->next;
    ASSERT_EQ(second->type, LAYER_ELEMENT_INSTANCE);
    // The expected id is read from the layer's own list, so the test doesn't depend on the order
    // in which the room put its instances there.
    Instance* firstInstance = static_cast<CLayerInstanceElement*>(layer->firstElement)->instance;
    // Setting the flag directly leaves the element linked in the layer, so the walk meets a
    // deactivated instance in the middle of the list.
    static_cast<CLayerInstanceElement*>(second)->instance->m_instanceFlags |= INSTANCE_DEACTIVATED;
    Room_PerformDrawEvent(GRCullRect{0, 0, 640, 480}, EVENT_DRAW, DRAW_EVENT_NORMAL, LAYER_PASS_ROOM);
    EXPECT_EQ(TakeLog(), Log{"draw0 " + std::to_string(firstInstance->m_id)});
    // The walk over the layers must stop at the same element as the event pass above, so the same
    // single entry is expected again.
    Room_DrawLayers(GRCullRect{0, 0, 640, 480}, LAYER_PASS_ROOM);
    EXPECT_EQ(TakeLog(), Log{"draw0 " + std::to_string(firstInstance->m_id)});
}

TEST_F(RoomDrawInstances, ADyingFirstInstanceLeavesTheLiveOnesDrawn)
{
    struct Case
    {
        int32_t instances;
        uint32_t firstFlag;
    };
    // Two instances with one dying leave a single live one, and three leave two. A pass that
    // counts the dying one or picks the first in the list without looking at its flags would log a
    // wrong number or a wrong id.
    for (const Case& c : {Case{2, INSTANCE_DEFERRED_DESTROY}, Case{2, INSTANCE_DEAD}, Case{3, INSTANCE_DEAD}})
    {
        SCOPED_TRACE(c.instances);
        std::vector<datafile::RoomInstance> placed;
        for (int32_t i = 0; i < c.instances; ++i)
            placed.push_back(Placed(0, kFirst + i));
        Game(1, placed);
        ASSERT_TRUE(Start());
        const CObject* object = Object_Get(0);
        // Taken from the object's instance list and not by id, because the case is about the head
        // of that list.
        Instance* first = object->m_instances.first->item;
        first->m_instanceFlags |= c.firstFlag;
        Room_PerformDrawEvent(GRCullRect{0, 0, 640, 480}, EVENT_DRAW, DRAW_EVENT_NORMAL, LAYER_PASS_ROOM);
        const Log log = TakeLog();
        EXPECT_EQ(static_cast<int32_t>(log.size()), c.instances - 1);
        for (const std::string& line : log)
            EXPECT_NE(line, "draw0 " + std::to_string(first->m_id));
        // Takes the flag off again, so that TearDown meets an ordinary live instance and not one
        // half destroyed by hand.
        first->m_instanceFlags &= ~c.firstFlag;
        TearDown();
        SetUp();
    }
}
} // namespace
