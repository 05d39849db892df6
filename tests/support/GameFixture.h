// The game under test: the bundle the content generator writes (with the test's own assets in the
// reserved ranges) in a temporary folder, started in this process through the game view's ticks
// with the game's compiled code, headless on EGL's surfaceless platform and on the test clock.
// Every test starts a game of its own and ends it when done. Beside the frames it gives the game's
// globals through the game's own name records, the state stack as constructor names, calls of the
// game's functions and built-ins from the test, touches and keys pushed through the host's input
// stream (taken in by the next frame, as the window's are), and test built-ins that log:
//   test_state_<Callback>   a test state's callback: logs "<mName>:<Callback>" (OnUpdate adds
//                           nothing, OnEvent ":<evt>") and runs the hook set for it
//   test_bus_record         a listener's or subscriber's OnEvent: logs "<id or mName>:<evt>"
// Header-only: only the game's test programs (which compile the game and the generator) include it.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "App/VideoPlayback.h"
#include "Code/Code_Function.h"
#include "Code/GC_Bookkeeping.h"
#include "ConsoleCapture.h"
#include "Game.h"
#include "ScriptTest.h"
#include "GameContent.h"
#include "Quillfire.h"
#include "Run/Run_Frame.h"
#include "TempDir.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/GLHost.h"
#include "host/GLTable.h"
#include "host/Input.h"

namespace gamefixture
{
// What the test built-ins logged, in order.
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}
// Hooks run by a test state's callback, by "<mName>:<Callback>".
inline std::map<std::string, std::function<void(QFLObject* state)>>& Hooks()
{
    static std::map<std::string, std::function<void(QFLObject * state)>> hooks;
    return hooks;
}

inline std::string TextOfValue(const RValue& value)
{
    return TextOf(value);
}

// The name a logging built-in gives its self: a struct's mName, else the instance's id.
inline std::string NameOf(QFLObject* self)
{
    if (self == nullptr) return "?";
    if (self->m_objectKind == OBJECT_KIND_INSTANCE)
        return TextOfValue(qfl::GetBuiltin(self, game::builtin::id));
    return TextOfValue(qfl::Get(self, game::var::mName));
}

template <const char* Callback>
void LogState(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    std::string line = NameOf(self) + ":" + Callback;
    if (std::string(Callback) == "OnEvent" && argc > 0)
        line += ":" + TextOfValue(qfl::Get(args[0], game::var::evt));
    Log().push_back(line);
    auto hook = Hooks().find(NameOf(self) + ":" + Callback);
    if (hook != Hooks().end() && hook->second) hook->second(self);
}

inline void RecordBus(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    Log().push_back(NameOf(self) + ":" + (argc > 0 ? TextOfValue(qfl::Get(args[0], game::var::evt)) : "?"));
    auto hook = Hooks().find(NameOf(self) + ":bus");
    if (hook != Hooks().end() && hook->second) hook->second(self);
}

inline constexpr char kOnRoomStart[] = "OnRoomStart", kOnEnter[] = "OnEnter", kOnUpdate[] = "OnUpdate",
                      kOnExit[] = "OnExit", kOnPause[] = "OnPause", kOnResume[] = "OnResume",
                      kOnDraw[] = "OnDraw", kOnDrawGUI[] = "OnDrawGUI", kOnEvent[] = "OnEvent";

// The test built-ins, added once per process (the table keeps them across runs).
inline void AddTestBuiltins()
{
    int32_t id = -1;
    if (Code_Function_Find("test_bus_record", &id)) return;
    Code_Function_Add("test_state_OnRoomStart", LogState<kOnRoomStart>, 0);
    Code_Function_Add("test_state_OnEnter", LogState<kOnEnter>, 0);
    Code_Function_Add("test_state_OnUpdate", LogState<kOnUpdate>, 1);
    Code_Function_Add("test_state_OnExit", LogState<kOnExit>, 0);
    Code_Function_Add("test_state_OnPause", LogState<kOnPause>, 0);
    Code_Function_Add("test_state_OnResume", LogState<kOnResume>, 0);
    Code_Function_Add("test_state_OnDraw", LogState<kOnDraw>, 0);
    Code_Function_Add("test_state_OnDrawGUI", LogState<kOnDrawGUI>, 0);
    Code_Function_Add("test_state_OnEvent", LogState<kOnEvent>, 1);
    Code_Function_Add("test_bus_record", RecordBus, 1);
}

// The ids the engine's name lookup gave for built-ins in the running game. The lookup walks every
// script, extension function and built-in by name, thousands of comparisons a call, and a test that
// calls built-ins by name in a loop spent most of its time there. A game's scripts and extensions
// are fixed once it is loaded, and a built-in keeps its place in the table (a name added again
// takes its old place), so an id found once stands until the next game starts (Game clears it).
inline std::map<std::string, int32_t, std::less<>>& FoundBuiltins()
{
    static std::map<std::string, int32_t, std::less<>> found;
    return found;
}

// The engine's id of function `name` (FUNCTION_ID_NONE when there is none), as Code_Function_Find
// gives it.
inline int32_t FindFunction(const char* name)
{
    auto& found = FoundBuiltins();
    if (auto at = found.find(std::string_view(name)); at != found.end()) return at->second;
    int32_t id = FUNCTION_ID_NONE;
    Code_Function_Find(name, &id);
    // Only built-ins are kept: a name found nowhere may yet be added as a test built-in.
    if (id >= 0 && id < Code_Function_Count()) found.emplace(name, id);
    return id;
}

inline RValue BuiltinId(const char* name)
{
    return RValue::MakeReal(FindFunction(name));
}

// A built-in of the engine by name, called with the global object as self and other.
inline RValue Builtin(const char* name, std::vector<RValue> args = {})
{
    const int32_t id = FindFunction(name);
    EXPECT_GE(id, 0) << name;
    RValue result;
    if (id >= 0)
        Code_Function_Call(id, &result, g_pGlobal, g_pGlobal, static_cast<int32_t>(args.size()), args.data());
    return result;
}
inline int32_t Number(const RValue& value)
{
    RValue copy = value;
    return RValue_ToInt32(&copy);
}
inline double Real(const RValue& value)
{
    RValue copy = value;
    return RValue_ToReal(&copy);
}
// Member `name` of a struct the engine made (variable_struct_get).
inline RValue Member(const RValue& value, const char* name)
{
    return Builtin("variable_struct_get", {value, qfl::Text(name)});
}

// The object of the test listeners, at the start of the test range.
inline constexpr int32_t kListenerObject = 100;

// While one lives, the frames draw nothing: the engine makes every GL call as before except the
// clears and draws, which are left out, so that its states, surfaces, textures and the built-ins a
// test records stay what they would be, and only the software rasteriser's filling of pixels is
// saved. For the frames of a test that only advance the game to what it checks (its states, bus,
// calls or a later frame that is drawn again in full); a frame or picture whose pixels are read or
// shot is drawn under a DrawnFrames.
class UndrawnFrames
{
  public:
    UndrawnFrames()
        : m_clear(host::g_GL.Clear), m_drawArrays(host::g_GL.DrawArrays), m_drawElements(host::g_GL.DrawElements)
    {
        // Before the GL table is filled (no game view yet) there is nothing to turn off.
        if (m_clear == nullptr || m_drawArrays == nullptr) return;
        if (!Active()) Drawing() = {m_clear, m_drawArrays, m_drawElements};
        host::g_GL.Clear = SkipClear;
        host::g_GL.DrawArrays = SkipDrawArrays;
        host::g_GL.DrawElements = SkipDrawElements;
    }
    ~UndrawnFrames()
    {
        if (m_clear == nullptr || m_drawArrays == nullptr) return;
        host::g_GL.Clear = m_clear;
        host::g_GL.DrawArrays = m_drawArrays;
        host::g_GL.DrawElements = m_drawElements;
    }
    UndrawnFrames(const UndrawnFrames&) = delete;
    UndrawnFrames& operator=(const UndrawnFrames&) = delete;

    static bool Active() { return host::g_GL.Clear == SkipClear; }
    // The entry points that draw, as the table held them before drawing was turned off.
    struct Entries
    {
        decltype(host::GLTable::Clear) clear = nullptr;
        decltype(host::GLTable::DrawArrays) drawArrays = nullptr;
        decltype(host::GLTable::DrawElements) drawElements = nullptr;
    };
    static Entries& Drawing()
    {
        static Entries entries;
        return entries;
    }
    static Entries Skip() { return {SkipClear, SkipDrawArrays, SkipDrawElements}; }

  private:
    static void GL_APIENTRY SkipClear(GLbitfield) {}
    static void GL_APIENTRY SkipDrawArrays(GLenum, GLint, GLsizei) {}
    static void GL_APIENTRY SkipDrawElements(GLenum, GLsizei, GLenum, const void*) {}
    decltype(host::GLTable::Clear) m_clear;
    decltype(host::GLTable::DrawArrays) m_drawArrays;
    decltype(host::GLTable::DrawElements) m_drawElements;
};

// While one lives, the frames draw again (inside an UndrawnFrames): for the frames and pictures
// whose pixels a test reads.
class DrawnFrames
{
  public:
    DrawnFrames() : m_undrawn(UndrawnFrames::Active())
    {
        if (!m_undrawn) return;
        host::g_GL.Clear = UndrawnFrames::Drawing().clear;
        host::g_GL.DrawArrays = UndrawnFrames::Drawing().drawArrays;
        host::g_GL.DrawElements = UndrawnFrames::Drawing().drawElements;
    }
    ~DrawnFrames()
    {
        if (!m_undrawn) return;
        host::g_GL.Clear = UndrawnFrames::Skip().clear;
        host::g_GL.DrawArrays = UndrawnFrames::Skip().drawArrays;
        host::g_GL.DrawElements = UndrawnFrames::Skip().drawElements;
    }
    DrawnFrames(const DrawnFrames&) = delete;
    DrawnFrames& operator=(const DrawnFrames&) = delete;

  private:
    bool m_undrawn;
};

// Writes the game's bundle into `bundle`, as content::WriteBundle does. A bundle without test
// assets (beside the listener every game has) is the same for every game of a test program and
// flavour: it is made once, into a folder of the temporary area named after the program's file
// (its inode, size and time, so that a new build makes its own), and copied from there; the
// folder's time is its last copy's. A copy that fails falls back to writing the bundle.
inline bool WriteGameBundle(const std::string& bundle, std::string* error, const content::TestAssets& extra)
{
    namespace fs = std::filesystem;
    const bool plain = extra.rooms.empty() && extra.sprites.empty() && extra.options.empty() &&
                       extra.objects.size() == 1 && extra.objects[0].first == kListenerObject;
    struct stat self{};
    if (!plain || stat("/proc/self/exe", &self) != 0) return content::WriteBundle(bundle, error, extra);
    std::error_code code;
    const fs::path folder = fs::temp_directory_path(code) / "qftest-bundles";
    const fs::path made = folder / (std::to_string(self.st_ino) + "-" + std::to_string(self.st_size) + "-" +
                                    std::to_string(self.st_mtim.tv_sec) + "." +
                                    std::to_string(self.st_mtim.tv_nsec) + "-" +
                                    std::to_string(static_cast<int>(extra.flavour)));
    if (!fs::exists(made / "Info.json", code))
    {
        // Written beside and renamed into place whole, so that a program running beside this one
        // sees the folder complete or not at all.
        fs::create_directories(folder, code);
        std::string writing = (folder / "writing.XXXXXX").string();
        if (mkdtemp(writing.data()) == nullptr) return content::WriteBundle(bundle, error, extra);
        if (!content::WriteBundle(writing, error, extra))
        {
            fs::remove_all(writing, code);
            return false;
        }
        fs::rename(writing, made, code);
        if (code) fs::remove_all(writing, code);
        // The bundles of earlier builds, not copied for an hour, go.
        const auto stale = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (fs::directory_iterator at(folder, code), end; !code && at != end; at.increment(code))
            if (std::error_code timeCode; at->path() != made && at->last_write_time(timeCode) < stale && !timeCode)
                fs::remove_all(at->path(), timeCode);
    }
    code.clear();
    fs::last_write_time(made, fs::file_time_type::clock::now(), code);
    fs::copy(made, bundle, fs::copy_options::recursive, code);
    if (!code) return true;
    fs::remove_all(bundle, code);
    return content::WriteBundle(bundle, error, extra);
}

class Game
{
  public:
    // What a test puts into the bundle and the save area (their folders) before the game starts.
    using Prepare = std::function<void(const std::string& bundle, const std::string& save)>;

    explicit Game(content::TestAssets extra = {}, const Prepare& prepare = {})
    {
        datafile::ObjectEntry listener;
        listener.name = "o_TestListener";
        listener.visible = 0;
        listener.persistent = 1;
        extra.objects.emplace_back(kListenerObject, listener);
        FoundBuiltins().clear();
        std::string error;
        m_ready = WriteGameBundle(m_root.File("bundle"), &error, extra);
        EXPECT_TRUE(m_ready) << error;
        if (!m_ready) return;
        if (prepare) prepare(m_root.File("bundle"), m_root.File("save"));
        host::Input_Reset();
        host::Folders_Set(host::Folder::Bundle, m_root.File("bundle"));
        host::Folders_Set(host::Folder::Save, m_root.File("save"));
        ConsoleCapture console;
        m_view = EAGLView::Create(60, &error);
        EXPECT_NE(m_view, nullptr) << error;
        if (m_view == nullptr) return;
        EAGLView_Set(m_view.get());
        // The third tick starts the engine, which runs room 0's code and the game manager's Create;
        // the fourth is the first frame.
        for (int tick = 0; tick < 3; ++tick)
            Tick();
        m_ready = Quillfire_IsRunning();
        m_bootText = console.Text();
        AddTestBuiltins();
    }
    ~Game()
    {
        for (QFLObject* kept : m_kept)
            GC_RemoveRoot(kept);
        if (m_view != nullptr)
        {
            Quillfire_EndGame();
            m_view.reset();
            EAGLView_Set(nullptr);
            ES2Renderer_ResetScene();
        }
        host::Input_Reset();
        host::Folders_Set(host::Folder::Bundle, "");
        host::Folders_Set(host::Folder::Save, "");
        Log().clear();
        Hooks().clear();
        FoundBuiltins().clear();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool Ready() const { return m_ready; }
    // What the engine wrote while it started.
    const std::string& BootText() const { return m_bootText; }
    // One tick of the game view, as the main loop makes it: the host's input events waiting are
    // handed to the view, then a frame of the game runs on the test clock, then the video player
    // moves on by the tick.
    void Tick()
    {
        m_clock.Advance(m_tickMicros);
        m_view->DispatchHostEvents();
        m_view->DrawRect();
        Video_Tick(static_cast<double>(m_tickMicros) / 1e6);
    }
    // Input pushed through the host's event stream, in window points; the next Tick takes it in.
    void Touch(host::HostInputType type, double x, double y, int64_t finger = 1)
    {
        host::Input_InjectFinger(type, finger, x, y);
    }
    // A key by its USB HID usage; a key-down types `character` (0 for none).
    void Key(bool down, int32_t scancode, int32_t character = 0)
    {
        host::Input_InjectKey(down, scancode, character);
    }
    // One frame in which a finger goes down at (x, y) (a press of "any" and of the left button);
    // the finger's lift is pushed after it, for the next frame to take in.
    void PressFrame(double x = 10, double y = 10)
    {
        Touch(host::HostInputType::FingerDown, x, y);
        Tick();
        Touch(host::HostInputType::FingerUp, x, y);
    }
    // The test clock's step per tick (16,667 µs unless a test sets another).
    void SetTickMicros(int64_t micros) { m_tickMicros = micros; }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    // Leaves the splash sequence for a test of something else: every state is popped (each OnExit
    // runs), the splash video object goes and the player is closed without its end event, so that
    // nothing of the splash draws, changes the room or sets the GUI size any more; the room's
    // background, which the splash tinted black at its start, gets the room's own colour back
    // (0x1A1A1A in every room of the asset lists).
    void LeaveSplash()
    {
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        const RValue states = qfl::Get(manager, game::var::mStates);
        auto count = [&] { return Number(Call().frame.Call(game::fn::ds_list_size, states)); };
        while (count() > 0)
            Call().frame.CallMember(manager, game::var::PopState);
        Call().frame.Call(game::fn::instance_destroy, game::obj::o_SplashVideo.Ref());
        Video_Free();
        const RValue layer = Call().frame.Call(game::fn::layer_get_id, qfl::Text("Background"));
        if (Number(layer) != -1)
            Call().frame.Call(game::fn::layer_background_blend,
                              Call().frame.Call(game::fn::layer_background_get_id, layer), qfl::Real(0x1A1A1A));
    }

    // A frame for calls from the test, with the global object as self and other.
    struct Caller
    {
        QFLObject* self = g_pGlobal;
        QFLObject* other = g_pGlobal;
        qfl::EventFrame frame{game::info::qfl_GlobalScript_GameState, self, other};
    };
    Caller& Call() { return m_caller ? *m_caller : *(m_caller = std::make_unique<Caller>()); }

    // The constructor names of the stack of a GameStateManager, bottom first.
    std::vector<std::string> Stack(const RValue& manager)
    {
        std::vector<std::string> names;
        const RValue states = qfl::Get(manager, game::var::mStates);
        const int32_t n =
            RValue_ToInt32(&static_cast<const RValue&>(Call().frame.Call(game::fn::ds_list_size, states)));
        for (int32_t i = 0; i < n; ++i)
        {
            RValue state = Call().frame.Call(game::fn::ds_list_find_value, states, qfl::Real(i));
            QFLObject* object = RValue_ToObject(&state);
            names.push_back(object != nullptr && object->m_className != nullptr ? object->m_className : "?");
        }
        return names;
    }

    // A test state: a GameState named `name` whose callbacks are the logging built-ins.
    RValue State(const std::string& name, bool blocking = true)
    {
        RValue state = Call().frame.New(game::cls::GameState);
        QFLObject* s = RValue_ToObject(&state);
        qfl::Set(s, game::var::mName, qfl::Text(name.c_str()));
        qfl::Set(s, game::var::mBlocking, qfl::Bool(blocking));
        const std::pair<const qfl::MemberName*, const char*> callbacks[] = {
            {&game::var::OnRoomStart, "test_state_OnRoomStart"},
            {&game::var::OnEnter, "test_state_OnEnter"},
            {&game::var::OnUpdate, "test_state_OnUpdate"},
            {&game::var::OnExit, "test_state_OnExit"},
            {&game::var::OnPause, "test_state_OnPause"},
            {&game::var::OnResume, "test_state_OnResume"},
            {&game::var::OnDraw, "test_state_OnDraw"},
            {&game::var::OnDrawGUI, "test_state_OnDrawGUI"},
            {&game::var::OnEvent, "test_state_OnEvent"}};
        for (const auto& [member, builtin] : callbacks)
            qfl::Set(s, *member, BuiltinId(builtin));
        return Keep(state);
    }

    // Keeps a struct the test made alive across frames (the collector does not see C++ variables).
    RValue Keep(const RValue& value)
    {
        RValue copy = value;
        QFLObject* object = RValue_ToObject(&copy);
        if (object != nullptr)
        {
            GC_AddRoot(object);
            m_kept.push_back(object);
        }
        return value;
    }

    // A listener instance (object 100) whose OnEvent records what it hears.
    RValue Listener()
    {
        RValue id = Call().frame.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                      qfl::Real(kListenerObject));
        QFLObject* instance = qfl::ToObject(id);
        if (instance != nullptr) qfl::Set(instance, game::var::OnEvent, BuiltinId("test_bus_record"));
        return id;
    }
    // The title music, in-game music and sound managers named "title", "ingame" and "sfx", with an
    // OnEvent that records what each hears (under its name).
    void RecordManagers()
    {
        const std::pair<const qfl::GlobalName*, const char*> managers[] = {
            {&game::glob::titleMusicManager, "title"},
            {&game::glob::ingameMusicManager, "ingame"},
            {&game::glob::sfxManager, "sfx"}};
        for (const auto& [global, name] : managers)
        {
            QFLObject* manager = qfl::ToObject(qfl::Global(*global));
            ASSERT_NE(manager, nullptr) << name;
            qfl::Set(manager, game::var::mName, qfl::Text(name));
            qfl::Set(manager, game::var::OnEvent, BuiltinId("test_bus_record"));
        }
    }

  private:
    TempDir m_root;
    host::TestClock m_clock;
    int64_t m_tickMicros = 16'667;
    std::unique_ptr<EAGLView> m_view;
    std::unique_ptr<Caller> m_caller;
    std::vector<QFLObject*> m_kept;
    bool m_ready = false;
    std::string m_bootText;
};
} // namespace gamefixture
