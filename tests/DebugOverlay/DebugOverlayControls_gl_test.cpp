// The overlay's script controls drawn through the real back end and driven by synthetic mouse and
// keys: sliders, drop-downs, text inputs, checkbox, colour, buttons and sprites write the user's
// change back into the variable; unreadable references disable their widgets; the frame's pixels
// show the tick and the slider's grab.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "BuiltinCall.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Method.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Runtime.h"
#include "Code/GC_Bookkeeping.h"
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Controls.h"
#include "DebugOverlay/DebugOverlay_View.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "Function/Function_Graphic.h"
#include "GLTest.h"
#include "Graphics/Graphics_Embedded.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "IO/IO_Main.h"
#include "Object/JS_Object.h"
#include "Run/Run_Async.h"
#include "Run/Run_Frame.h"
#include "SaveArea.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Table.h"
#include "Variable/Variable_Access.h"

namespace
{
// Rebuilds the typed reference from the bare index that Ref returns, in the form the dbg_
// functions take.
RValue DbgRefValue(int32_t index)
{
    return RValue::MakeRef(DBGREF_TYPE, index);
}

// What one button call received, copied at the time of the call so a test can look at it after the
// queue has run.
struct CallRecord
{
    std::string which;
    QFLObject* self;
    QFLObject* other;
    int32_t argc;
    // Kind name and text of the first argument, such as "number 0"; empty when the call had no
    // arguments.
    std::string argument;
};
// Shared by every RecordCall instance and cleared in SetUp, so indexes count from the start of
// each test.
std::vector<CallRecord> g_calls;

// The letter makes each instance a separate function, so the record tells which button's function
// ran.
template <char Which> RValue* RecordCall(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    g_calls.push_back({std::string(1, Which), self, other, argc,
                       argc > 0 ? RValue_KindName(args[0]) + std::string(" ") + TextOf(*args[0]) : ""});
    return result;
}

// Fixture with a device, a global struct of its own and one open view and section. A test adds
// controls with Call, draws them with Frame, moves pointer and keys through the IO layer, then
// reads the shown state with Last and the variable with Get.
class DbgControlsGL : public GLTest
{
  protected:
    void SetUp() override
    {
        StartDevice(1024, 768);
        DebugOverlay_ResetSwitches();
        DbgView_DeleteAll();
        IO_Init();
        g_DeltaTime = 16666;
        Code_Function_Free();
        InitGraphicFunctions();
        // Kept so that TearDown can put the earlier global struct back.
        m_savedGlobal = g_pGlobal;
        JS_SetGlobal(QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        GC_AddRoot(g_pGlobal);
        m_data = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_InitPlain(m_data);
        // The variables under test live in this struct. Without the root a full collection could
        // take it, as happens to the target in
        // AGoneTargetShowsUnableToEvaluateAndDisablesItsWidgets.
        GC_AddRoot(m_data);
        Run_ClearMethodCalls();
        g_calls.clear();
        // Position and size leave the whole view inside the 1024 x 768 device, so the pointer can
        // reach the widgets.
        Call("dbg_view", {Str("Controls"), qfl::Bool(true), R(0), R(40), R(700), R(700)});
        Call("dbg_section", {Str("S")});
    }
    void TearDown() override
    {
        // A frame still open is ended before the views and the device it draws with go.
        if (GR_IsInFrame()) End_Frame(0);
        DbgView_DeleteAll();
        DebugOverlay_ResetSwitches();
        Run_ClearMethodCalls();
        GC_RemoveRoot(m_data);
        // Must come before JS_SetGlobal: afterwards g_pGlobal is the earlier struct, and the
        // test's own would stay rooted.
        GC_RemoveRoot(g_pGlobal);
        JS_SetGlobal(m_savedGlobal);
        Code_Function_Free();
        Nursery_Reset();
        IO_Clear();
        // Sprites point into m_items, so they are deleted while the fixture still exists, and
        // before the page textures are freed.
        for (int32_t index : m_sprites)
            Sprite_Delete(index);
        GLTest::TearDown();
        GR_Texture_FreeAll();
    }

    // One game frame that draws nothing but an opaque black clear. The ASSERT leaves only this
    // helper: after a failed start the calling test goes on.
    static void Frame()
    {
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(0xff000000u);
        End_Frame(0);
    }
    // Sets the raw device state and lets the IO layer take it in. Nothing is drawn here, so a
    // widget reacts only at the next Frame. Coordinates lose their fraction.
    static void Pointer(float x, float y, bool down)
    {
        Device_SetRawPosition(0, static_cast<int32_t>(x), static_cast<int32_t>(y));
        IO_SetDeviceButtonWord(0, down ? 1u : 0u);
        IO_ProcessEvents();
    }
    // Hover, press and release each get their own frame: the library compares input between
    // frames, and a press and release before the same frame would not be seen as separate steps.
    static void Click(ImVec2 at)
    {
        Pointer(at.x, at.y, false);
        Frame();
        Pointer(at.x, at.y, true);
        Frame();
        Pointer(at.x, at.y, false);
        Frame();
    }
    // Kind 0 presses and kind 1 releases. No frame is drawn, so a modifier can stay down across
    // the calls that follow.
    static void KeyEvent(int32_t kind, int32_t code)
    {
        IO_QueueKeyEvent(kind, code, 0);
        IO_ProcessEvents();
    }
    // Press and release fall in separate frames, so the key is seen as down for one of them.
    static void Key(int32_t code)
    {
        KeyEvent(0, code);
        Frame();
        KeyEvent(1, code);
        Frame();
    }
    // Sends one character per frame, as a press with key code 0 and the character in the third
    // argument. Each byte counts as a character, so the text should be plain ASCII.
    static void Type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
        {
            // The cast keeps a byte above 127 from turning into a negative character.
            IO_QueueKeyEvent(0, 0, static_cast<unsigned char>(*c));
            IO_ProcessEvents();
            Frame();
        }
    }
    // widgetRect holds left, top, right and bottom. It describes the widget as last drawn, so a
    // new control needs a Frame before this is used.
    static ImVec2 Centre(const DbgControl* c)
    {
        return ImVec2((c->widgetRect[0] + c->widgetRect[2]) / 2, (c->widgetRect[1] + c->widgetRect[3]) / 2);
    }
    // Ctrl and a click: a slider or drag becomes a text field with its text selected.
    static void CtrlClick(ImVec2 at)
    {
        // The key stays down through all three frames of the click and is released after it.
        KeyEvent(0, 162);
        Click(at);
        KeyEvent(1, 162);
    }
    // A slider or drag set by typing into its text field.
    static void Enter(ImVec2 at, const char* text)
    {
        CtrlClick(at);
        // No clearing is needed first: the field's text is selected, so the first character
        // replaces it. Key 13 then commits the entry.
        Type(text);
        Key(13);
    }
    // A text input's whole text replaced by typing.
    static void Retype(const DbgControl* c, const char* text)
    {
        // The click gives the field the focus, Ctrl+A selects its text, and the first typed
        // character replaces it. Ctrl has to be up again before typing, or the characters would
        // count as shortcuts.
        Click(Centre(c));
        KeyEvent(0, 162);
        Key('A');
        KeyEvent(1, 162);
        Type(text);
        Key(13);
    }

    // Stores the value in m_data under the name and returns the index of a reference to it. Using
    // a name again overwrites the variable, which the loops rely on to start each case afresh.
    int32_t Ref(const char* name, const RValue& value)
    {
        EXPECT_TRUE(Variable_SetValue(m_data, Code_Variable_FindOrAdd(name), ARRAY_INDEX_NONE, &value));
        const RValue r = Call("ref_create", {ObjectValue(m_data), Str(name)});
        // The low 32 bits carry the index; DbgRefValue adds the type again.
        return static_cast<int32_t>(r.v64 & 0xFFFFFFFF);
    }
    // Reads the variable itself and not the control's copy, so it shows what was really written
    // back.
    RValue Get(const char* name)
    {
        RValue v;
        EXPECT_TRUE(Variable_GetValue(m_data, Code_Variable_FindOrAdd(name), ARRAY_INDEX_NONE, &v));
        return v;
    }
    // The newest control of the newest section in the newest view. The cast is unchecked: T must
    // match the dbg_ call made last.
    template <typename T = DbgControl> static T* Last()
    {
        DbgView* view = DebugOverlay_GetViewWindow()->lastView;
        return static_cast<T*>(view->lastSection->lastControl);
    }
    // A sprite of `frames` frames of 16 x 16 side by side on one 64 x 16 page, named `name`.
    int32_t MakeSprite(const char* name, int32_t frames)
    {
        // The page and its four entries are made once and shared by all sprites of the test.
        if (m_page < 0)
        {
            std::vector<uint32_t> pixels(64 * 16);
            // Each 16-pixel column gets one colour byte. Pixel 20 lies in column 1, so it is
            // 0xff000000 | 0x40 << 8 = 0xff004000; column 3 wraps round to the colour of column 0.
            for (int32_t i = 0; i < 64 * 16; ++i)
                pixels[i] = 0xff000000u | (0x40u << (8 * ((i % 64) / 16 % 3)));
            m_page = GR_Texture_Create(64, 16, reinterpret_cast<const uint8_t*>(pixels.data()),
                                       static_cast<uint32_t>(pixels.size() * 4), 6, 0);
            // Entry f starts at x = 16 * f, so the fourth starts at 48 and ends at the page's
            // right edge, 64.
            for (int32_t f = 0; f < 4; ++f)
                m_items[f] = TPageEntry{static_cast<int16_t>(16 * f), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                        static_cast<int16_t>(m_page)};
        }
        CSprite s;
        s.width = s.height = 16;
        s.frameCount = frames;
        // Stores pointers into m_items, so `frames` may be 0 to 4 and the sprite must not outlive
        // the fixture.
        for (int32_t f = 0; f < frames; ++f)
            s.frameItems.push_back(&m_items[f]);
        const int32_t index = Sprite_Add(s);
        // The slot is given a heap copy along with the name. The fixture does not delete that copy
        // itself; it deletes the sprite by index in TearDown.
        Sprite_SetSlot(index, new CSprite(s), name);
        m_sprites.push_back(index);
        return index;
    }

    QFLObject* m_data = nullptr;
    QFLObject* m_savedGlobal = nullptr;
    // -1 until MakeSprite first needs the page.
    int32_t m_page = -1;
    TPageEntry m_items[4] = {};
    std::vector<int32_t> m_sprites;
};

TEST_F(DbgControlsGL, SlidersShowTheirRangeAndWriteBackTheChosenValue)
{
    struct Case
    {
        const char* what;
        std::vector<RValue> args; // after the reference
        bool integer;
        double start;
        const char* shown;
        // Text entered after a Ctrl+click. With a step it is a position and not a value.
        const char* typed;
        // With a step this is minimum + position x step: 0 + 3 x 2 = 6 for the float case and 1 +
        // 4 x 3 = 13 for the int case.
        double written;
    };
    const Case cases[] = {
        // Only a reference: 0 .. the largest range the library takes; the float the user typed
        // comes back as the double nearest to it.
        {"float default", {}, false, 2.5, "2.500", "0.1", static_cast<double>(0.1f)},
        // A step: positions 0..5, the value's text shown, position 3 writes 6.
        {"float step 2", {R(0), R(10), Str("Step"), R(2)}, false, 4, "4.000", "3", 6},
        {"int step 3", {R(1), R(100), Str("Int"), R(3)}, true, 7, "7", "4", 13},
        // No maximum: up to half the int range, the library's limit.
        {"int default", {}, true, 12, "12", "-5", -5},
        {"int no maximum", {R(-3), RValue(), RValue(), R(-1)}, true, 2, "2", "123456", 123456},
        // A step of 0 draws the plain slider.
        {"float step 0", {R(0), R(10), RValue(), R(0)}, false, 1, "1.000", "7.5", 7.5},
        // A huge range over a small step caps the positions instead of overflowing.
        {"float huge range", {R(-1e30), R(1e30), RValue(), R(1e-30)}, false, 0, "0.000", "0", static_cast<double>(-1e30f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t ref = Ref("value", R(c.start));
        std::vector<RValue> args{DbgRefValue(ref)};
        // Cases list only what follows the reference. A short list leaves the rest to the
        // function's defaults, and an empty RValue skips one argument in the middle.
        args.insert(args.end(), c.args.begin(), c.args.end());
        Call(c.integer ? "dbg_slider_int" : "dbg_slider", args);
        DbgSlider* slider = Last<DbgSlider>();
        // The control has to be drawn before its shown text and rectangle can be read.
        Frame();
        Frame();
        EXPECT_EQ(slider->shownText, c.shown);
        EXPECT_FALSE(slider->shownDisabled);
        Enter(Centre(slider), c.typed);
        const RValue v = Get("value");
        // The int sliders write a real as well.
        EXPECT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_REAL));
        // Compared exactly: typing 0.1 must give the double 0.1f widens to, which is not the
        // double 0.1.
        EXPECT_EQ(v.val, c.written);
        // A fresh section puts each case's slider in the same place, out of reach of the earlier
        // ones. `slider` dangles from here on.
        DbgSection_Delete(DebugOverlay_GetViewWindow()->lastView->lastSection);
        Call("dbg_section", {Str("S")});
    }
    // Dragging to the right end of a stepped slider reaches its last position: 0 + 5 x 2.
    const int32_t ref = Ref("dragged", R(0));
    Call("dbg_slider", {DbgRefValue(ref), R(0), R(10), Str("Drag"), R(2)});
    Frame();
    DbgSlider* slider = Last<DbgSlider>();
    const ImVec2 c = Centre(slider);
    Pointer(c.x, c.y, false);
    Frame();
    Pointer(c.x, c.y, true);
    Frame();
    // The pointer leaves the widget with the button held. The active slider keeps following it and
    // stops at its last position.
    Pointer(slider->widgetRect[2] + 40, c.y, true);
    Frame();
    Pointer(slider->widgetRect[2] + 40, c.y, false);
    Frame();
    EXPECT_EQ(Get("dragged").val, 10);
    EXPECT_EQ(slider->shownText, "10.000");
}

TEST_F(DbgControlsGL, DropDownsSelectTheCurrentEntryAndWriteTheChosenOne)
{
    // The popup's entry i, one line apart from the popup's first.
    auto choose = [](const DbgControl* d, int32_t entry)
    {
        // The click opens the list, and the further frame draws it before its window is looked up.
        Click(Centre(d));
        Frame();
        // The library's own name for a combo popup at the first nesting level, so this lookup
        // depends on its internals.
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_NE(popup, nullptr);
        // The library keeps a window object after its popup has closed, so finding the name does
        // not yet prove that the list is open.
        ASSERT_TRUE(popup->Active || popup->WasActive);
        const ImGuiStyle& style = ImGui::GetStyle();
        // Distance from one entry's top to the next. With a font height of 13 and a spacing of 4,
        // entry 2 is clicked 2 x 17 + 6.5 = 40.5 below the first entry's top.
        const float line = ImGui::GetFontSize() + style.ItemSpacing.y;
        Click(ImVec2(popup->Pos.x + popup->Size.x / 2,
                     popup->DC.CursorStartPos.y + line * static_cast<float>(entry) + ImGui::GetFontSize() / 2));
    };
    const int32_t speed = Ref("speed", R(5));
    // An entry without a number takes the one before it plus one: "fast" follows slow:5 and writes
    // 6.
    Call("dbg_drop_down", {DbgRefValue(speed), Str("off:0,slow:5,fast")});
    Frame();
    Frame();
    DbgDropDown* spec = Last<DbgDropDown>();
    EXPECT_EQ(spec->shownText, "slow") << "the entry equal to the value";
    choose(spec, 2);
    EXPECT_EQ(Get("speed").val, 6);
    EXPECT_EQ(spec->shownText, "fast");

    const int32_t letter = Ref("letter", Str("y"));
    // Array entries carry no numbers; the chosen element itself is written, so the variable stays
    // a string.
    Call("dbg_drop_down", {DbgRefValue(letter), Arr({Str("x"), Str("y")})});
    Frame();
    Frame();
    DbgDropDown* values = Last<DbgDropDown>();
    EXPECT_EQ(values->shownText, "y");
    choose(values, 0);
    EXPECT_EQ(TextOf(Get("letter")), "x");
    EXPECT_EQ(Get("letter").Kind(), static_cast<uint32_t>(VALUE_STRING));
}

TEST_F(DbgControlsGL, TextInputsConvertByTheirTypeCheckboxesAndColoursWriteBack)
{
    const struct
    {
        // The name is matched exactly: "I" gives a string even for the digits 12, while "int" and
        // "real" convert.
        const char* type;
        const char* typed;
        uint32_t kind;
        // The variable's text after the edit; reals are written with two decimals, so 2.5 reads
        // "2.50". Empty marks a text that is no number, which is checked against String_ToInt64
        // instead.
        std::string written;
    } cases[] = {
        {"I", "12", VALUE_STRING, "12"},
        {"s", "hello", VALUE_STRING, "hello"},
        {"int", "42", VALUE_INT64, "42"},
        {"int", "abc", VALUE_INT64, ""},
        {"real", "2.5", VALUE_REAL, "2.50"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.typed);
        // Each case starts from the real 5, so a string or int64 found afterwards can only come
        // from the edit.
        const int32_t ref = Ref("text", R(5));
        Call("dbg_text_input", {DbgRefValue(ref), Str("T"), Str(c.type)});
        Frame();
        Frame();
        DbgTextInput* input = Last<DbgTextInput>();
        EXPECT_EQ(input->shownText, "5");
        // Copied into a string, so that a later error cannot change the text being compared.
        const std::string errorBefore = Error_GetLastText() != nullptr ? Error_GetLastText() : "";
        Retype(input, c.typed);
        const RValue v = Get("text");
        EXPECT_EQ(v.Kind(), c.kind);
        if (c.written.empty())
        {
            uint8_t failed = 0;
            EXPECT_EQ(v.v64, String_ToInt64(c.typed, false, &failed)) << "the runtime's conversion, unreported";
            // The same last error before and after means that the failed conversion raised none.
            EXPECT_EQ(errorBefore, Error_GetLastText() != nullptr ? Error_GetLastText() : "");
        }
        else
            EXPECT_EQ(TextOf(v), c.written);
    }
    // A text longer than the edit buffer is cut on a character boundary.
    std::string longText(1022, 'a');
    // Two characters of two UTF-8 bytes each, making 1026 bytes. The first takes bytes 1022 and
    // 1023 and is dropped whole, so no lone lead byte ends the shown text.
    longText += "\xC3\xA9\xC3\xA9";
    const int32_t longRef = Ref("long", Str(longText.c_str()));
    Call("dbg_text_input", {DbgRefValue(longRef)});
    Frame();
    EXPECT_EQ(Last<DbgTextInput>()->shownText, std::string(1022, 'a'));

    const int32_t flag = Ref("flag", RValue::MakeBool(false));
    Call("dbg_checkbox", {DbgRefValue(flag)});
    Frame();
    Frame();
    Click(Centre(Last()));
    // The click keeps the variable's kind: a bool is written back and not a number.
    EXPECT_EQ(Get("flag").Kind(), static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_EQ(Get("flag").val, 1);

    // The packed colour's channels, alpha on top; editing red keeps the other channels exactly.
    const int32_t colour = Ref("colour", R(static_cast<double>(0x80FF0000u)));
    Call("dbg_colour", {DbgRefValue(colour)});
    Frame();
    Frame();
    DbgColour* edit = Last<DbgColour>();
    // 0x80FF0000 splits into alpha 0x80 = 128, blue 0xFF = 255, green 0 and red 0; `shown` holds
    // them as red, green, blue, alpha, each divided by 255.
    EXPECT_EQ(edit->shown[3], 128.0f / 255.0f);
    EXPECT_EQ(edit->shown[2], 1.0f);
    EXPECT_EQ(edit->shown[0], 0.0f);
    // Eight pixels in from the left edge is the red field; the centre of the widget would hit
    // something else.
    Enter(ImVec2(edit->widgetRect[0] + 8, Centre(edit).y), "1");
    // The variable began as a real, and the edit stores an int64.
    EXPECT_EQ(Get("colour").Kind(), static_cast<uint32_t>(VALUE_INT64));
    EXPECT_EQ(Get("colour").v64, 0x80FF0001);
    // Splitting and packing must lose nothing at both ends of the range. The last value has four
    // different bytes, so swapped channels would show.
    for (uint32_t packed : {0x80FF0000u, 0xFFFFFFFFu, 0x00000000u, 0x7F01FE80u})
    {
        float channels[4];
        DbgColour_Split(packed, channels);
        EXPECT_EQ(DbgColour_Pack(channels), packed);
    }
}

TEST_F(DbgControlsGL, ButtonsQueueTheirCallForTheNextStepsAsynchronousPhase)
{
    RValue a, b;
    // Two instances of the recorder, so that a button calling the other's function would be
    // noticed.
    RValue_NewMethod(&a, RecordCall<'A'>, nullptr);
    RValue_NewMethod(&b, RecordCall<'B'>, nullptr);
    const int32_t sprite = Ref("sprite", R(MakeSprite("spr", 4)));
    const int32_t image = Ref("image", R(1));
    Call("dbg_button", {Str("Run"), a});
    DbgButton* button = Last<DbgButton>();
    Call("dbg_sprite_button", {b, DbgRefValue(sprite), DbgRefValue(image), R(32), R(32)});
    DbgSprite* spriteButton = Last<DbgSprite>();
    Frame();
    Frame();
    EXPECT_FALSE(button->shownDisabled);
    Click(Centre(button));
    // The click has already drawn three frames, release included, and the call is still only
    // queued.
    EXPECT_TRUE(g_calls.empty()) << "nothing runs while drawing";
    EXPECT_EQ(Call("is_mouse_over_debug_overlay").val, 1) << "the pointer is over the view";
    // Runs the queued call; the test does this by hand because Frame does not.
    Run_ProcessAsync();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].which, "A");
    EXPECT_EQ(g_calls[0].self, g_pGlobal);
    EXPECT_EQ(g_calls[0].other, g_pGlobal);
    EXPECT_EQ(g_calls[0].argc, 1);
    EXPECT_EQ(g_calls[0].argument, "number 0");
    // A second pass with no new click must find the queue empty.
    Run_ProcessAsync();
    EXPECT_EQ(g_calls.size(), 1u) << "once";

    EXPECT_EQ(spriteButton->shownText, "spr - frame 1/4");
    Click(Centre(spriteButton));
    Run_ProcessAsync();
    // Two records in all: the second click added its own call and did not repeat the first
    // button's.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].which, "B") << "each button keeps its own function";
}

TEST_F(DbgControlsGL, SpritesShowTheirFrameAndNothingWithoutFrames)
{
    const int32_t sprite = Ref("sprite", R(MakeSprite("spr", 4)));
    const struct
    {
        // The frame is the image number wrapped into 0..3, for negative numbers too: 6 - 4 = 2, -1
        // + 4 = 3 and -9 + 12 = 3. A plain C++ remainder would leave -1 for the last two.
        double image;
        const char* shown;
    } cases[] = {{6, "spr - frame 2/4"}, {-1, "spr - frame 3/4"}, {0, "spr - frame 0/4"}, {-9, "spr - frame 3/4"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.image);
        // Earlier controls stay in the section and read the same variable, but Last returns the
        // one just added.
        const int32_t image = Ref("image", R(c.image));
        Call("dbg_sprite", {DbgRefValue(sprite), DbgRefValue(image), Str("Pic")});
        Frame();
        EXPECT_EQ(Last()->shownText, c.shown);
        EXPECT_EQ(Last()->widgetRect[2] - Last()->widgetRect[0], 16.0f) << "the frame's own width";
    }
    // Zero frames leave nothing to wrap the image number by, so this case must be caught before
    // the remainder is taken.
    const int32_t empty = Ref("empty", R(MakeSprite("none", 0)));
    const int32_t image = Ref("image", R(3));
    Call("dbg_sprite", {DbgRefValue(empty), DbgRefValue(image)});
    Frame();
    EXPECT_EQ(Last()->shownText, "") << "a sprite without frames draws nothing";
    // No sprite has index 999. The control must stay blank here just as for a sprite without
    // frames.
    const int32_t missing = Ref("missing", R(999));
    Call("dbg_sprite", {DbgRefValue(missing), DbgRefValue(image)});
    Frame();
    EXPECT_EQ(Last()->shownText, "");
}

TEST_F(DbgControlsGL, AGoneTargetShowsUnableToEvaluateAndDisablesItsWidgets)
{
    // Left without a root on purpose, unlike m_data, so that a collection can take it while the
    // controls still refer to it.
    QFLObject* gone = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_InitPlain(gone);
    RValue hp = R(3);
    gone->SetMemberValue("hp", &hp, 7);
    const RValue r = Call("ref_create", {ObjectValue(gone), Str("hp")});
    Call("dbg_watch", {r});
    DbgWatch* watch = Last<DbgWatch>();
    Call("dbg_slider", {r, R(0), R(10)});
    DbgSlider* slider = Last<DbgSlider>();
    Call("dbg_text", {r});
    DbgText* text = Last<DbgText>();
    Frame();
    // Proves that the reference worked while its target lived; otherwise the later text could have
    // another cause.
    EXPECT_EQ(watch->shownText, "3");
    EXPECT_EQ(text->shownText, "3");
    // After the reset and the full collection the struct is gone, and `gone` must not be followed
    // any more. The references do not keep it alive.
    Nursery_Reset();
    GC_CollectFull();
    Frame();
    EXPECT_EQ(watch->shownText, "Unable to evaluate");
    EXPECT_EQ(text->shownText, "Unable to evaluate");
    EXPECT_TRUE(slider->shownDisabled);
    // The disabled slider is still drawn and has a rectangle, so the same input that sets a live
    // slider can be aimed at it.
    Enter(Centre(slider), "4");
    EXPECT_TRUE(slider->shownDisabled) << "a disabled slider takes no input";
    // A static text shows its own text.
    Call("dbg_text", {R(12)});
    Call("dbg_text_separator", {Str("Part"), R(1)});
    Frame();
    EXPECT_EQ(Last<DbgTextSeparator>()->shownText, "Part");
    // Alignment 1 turns into 0.5, the share of the free width left of the text, which centres it.
    EXPECT_EQ(Last<DbgTextSeparator>()->alignment, 0.5f);
}

TEST_F(DbgControlsGL, FontGlyphFilesAreReadFromTheSaveAreaThenTheBundle)
{
    SaveArea area;
    // Each file lies in one place only, so each of the first two cases proves one of the two
    // lookups.
    SaveArea::Put(area.SavePath("glyphs.bin"), "not a font");
    SaveArea::Put(area.Bundle() + "/bundled.bin", "not a font either");
    const struct
    {
        const char* file;
        // Entries waiting right after the call. A file that is found is queued even though its
        // bytes are no font; a missing one queues nothing.
        int32_t queued;
    } cases[] = {{"glyphs.bin", 1}, {"bundled.bin", 1}, {"missing.bin", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        Call("dbg_add_font_glyphs", {Str(c.file), R(12)});
        EXPECT_EQ(DebugOverlay_PendingFontCount(), c.queued);
        Frame();
        Frame();
        // Also the starting point of the next case: with an entry left over, its count would be
        // one too high.
        EXPECT_EQ(DebugOverlay_PendingFontCount(), 0) << "the frame takes the queue; bytes no reader opens go";
    }
}

TEST_F(DbgControlsGL, TheTickAndTheGrabInTheFramePixels)
{
    const int32_t flag = Ref("flag", RValue::MakeBool(true));
    // The level equals the slider's maximum, which puts the grab at the right end.
    const int32_t level = Ref("level", R(10));
    Call("dbg_checkbox", {DbgRefValue(flag)});
    DbgControl* checkbox = Last();
    Call("dbg_slider", {DbgRefValue(level), R(0), R(10)});
    DbgControl* slider = Last();
    Frame();
    Frame();
    Frame();
    const host::FrameImage frame = GLTest_ReadBack();
    GLTest_WritePng(frame);
    const ImGuiStyle& style = ImGui::GetStyle();
    // Style colour as a packed pixel, with alpha forced to opaque.
    auto packed = [](ImVec4 c)
    {
        return ImGui::ColorConvertFloat4ToU32(c) | 0xff000000u;
    };
    // Compares the three colour bytes and lets each differ by 2, to allow for rounding in
    // blending; alpha is ignored.
    auto near = [](uint32_t a, uint32_t b)
    {
        for (int32_t s = 0; s < 24; s += 8)
            if (std::abs(static_cast<int32_t>((a >> s) & 0xFF) - static_cast<int32_t>((b >> s) & 0xFF)) > 2) return false;
        return true;
    };
    const uint32_t tick = packed(style.Colors[ImGuiCol_CheckMark]);
    int32_t tickPixels = 0;
    for (int32_t y = static_cast<int32_t>(checkbox->widgetRect[1]); y < static_cast<int32_t>(checkbox->widgetRect[3]); ++y)
        for (int32_t x = static_cast<int32_t>(checkbox->widgetRect[0]); x < static_cast<int32_t>(checkbox->widgetRect[2]); ++x)
            tickPixels += near(frame.Pixel(x, y), tick) ? 1 : 0;
    EXPECT_GT(tickPixels, 3) << "the tick mark in the style's CheckMark colour";

    const uint32_t grab = packed(style.Colors[ImGuiCol_SliderGrab]);
    // One row at half height is enough, as the grab covers it.
    const int32_t row = static_cast<int32_t>((slider->widgetRect[1] + slider->widgetRect[3]) / 2);
    int32_t rightmost = -1, leftmost = -1;
    // Going left to right, the first match stays in `leftmost` and the last one ends up in
    // `rightmost`.
    for (int32_t x = static_cast<int32_t>(slider->widgetRect[0]); x < static_cast<int32_t>(slider->widgetRect[2]); ++x)
        if (near(frame.Pixel(x, row), grab))
        {
            if (leftmost < 0) leftmost = x;
            rightmost = x;
        }
    // With no match both stay -1, and the position checks below would mean nothing.
    ASSERT_GE(rightmost, 0) << "the grab is drawn";
    // About the middle of a grab of the smallest width that touches the right edge.
    const float end = slider->widgetRect[2] - style.GrabMinSize / 2;
    // The library keeps 2 pixels free beside the grab, and its last pixel lies one further in,
    // hence 3.
    EXPECT_NEAR(static_cast<float>(rightmost), slider->widgetRect[2] - 3, 2.0f);
    // Were the track drawn in the same colour, `leftmost` would lie near the left edge. With a
    // grab size of 12 the limit is 6 + 12 + 4 = 22 pixels from the right edge.
    EXPECT_GT(static_cast<float>(leftmost), end - style.GrabMinSize - 4) << "only the grab, at the right end";
}
} // namespace
