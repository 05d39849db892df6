// The generated game bundle started in the benchmark's process for the game benchmarks: written to a
// temporary folder (with any extra assets), run headless through the game view's ticks on the test
// clock, with a script frame on the global instance to call the game's code from, and ended again.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "BenchRatio.h"
#include "Code/Code_Function.h"
#include "Code/GC_Bookkeeping.h"
#include "Game.h"
#include "GameContent.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "TempDir.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/Input.h"

class BenchGame
{
  public:
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    // Ticks of the game view, a frame of the test clock each.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            m_clock.Advance(16'667);
            m_view->DrawRect();
        }
    }

    // An engine built-in the game does not call, by name, with one number.
    static void CallBuiltin(const char* name, double arg)
    {
        int32_t id = -1;
        if (!Code_Function_Find(name, &id)) return;
        RValue result;
        RValue value = qfl::Real(arg);
        Code_Function_Call(id, &result, g_pGlobal, g_pGlobal, 1, &value);
    }

  protected:
    // Writes the bundle and ticks the view `startTicks` times; Started() tells whether the game runs
    // then (a failure is printed).
    explicit BenchGame(int startTicks, const content::TestAssets& extra = {})
    {
        std::string error;
        if (!content::WriteBundle(m_root.File("bundle"), &error, extra))
        {
            std::fprintf(stderr, "bundle: %s\n", error.c_str());
            return;
        }
        host::Folders_Set(host::Folder::Bundle, m_root.File("bundle"));
        host::Folders_Set(host::Folder::Save, m_root.File("save"));
        m_view = EAGLView::Create(60, &error);
        if (m_view == nullptr)
        {
            std::fprintf(stderr, "view: %s\n", error.c_str());
            return;
        }
        EAGLView_Set(m_view.get());
        Frames(startTicks);
        if (!Quillfire_IsRunning()) return;
        m_frame =
            std::make_unique<qfl::EventFrame>(game::info::qfl_GlobalScript_GameState, g_pGlobal, g_pGlobal);
    }
    ~BenchGame()
    {
        m_frame.reset();
        for (QFLObject* kept : m_kept)
            GC_RemoveRoot(kept);
        if (m_view != nullptr)
        {
            Quillfire_EndGame();
            m_view.reset();
            EAGLView_Set(nullptr);
            ES2Renderer_ResetScene();
        }
        host::Folders_Set(host::Folder::Bundle, "");
        host::Folders_Set(host::Folder::Save, "");
    }

    bool Started() const { return m_frame != nullptr; }
    // A finger pushed through the host's input stream, in window points, handed to the view; the
    // next tick takes it in.
    void Touch(host::HostInputType type, double x, double y, int64_t finger = 1)
    {
        host::Input_InjectFinger(type, finger, x, y);
        m_view->DispatchHostEvents();
    }
    // Goes to a room the benchmark added and lets it start.
    void EnterRoom(int32_t room)
    {
        m_frame->Call(game::fn::room_goto, qfl::Real(room));
        Frames(2);
    }
    RValue Create(double x, double y, int32_t object)
    {
        return m_frame->Call(game::qfl_Script_instance_create, qfl::Real(x), qfl::Real(y), qfl::Real(object));
    }
    // A wall at (x, y) whose first hitbox covers w x h.
    RValue Wall(double x, double y, double w, double h)
    {
        const RValue wall = Create(x, y, game::obj::o_Wall);
        m_frame->CallMember(m_frame->Call(game::fn::ds_list_find_value,
                                          qfl::Get(qfl::ToObject(wall), game::var::mHitboxs), qfl::Real(0)),
                            game::var::Init, qfl::Real(0), qfl::Real(0), qfl::Real(w), qfl::Real(h));
        return wall;
    }
    // Calls `method` on every physics entity, as a `with` over the object does.
    static void EachPhysicsEntity(const qfl::MemberName& method)
    {
        // `with` changes the self and other it is given: the frame's are the global object's.
        QFLObject* self = g_pGlobal;
        QFLObject* other = g_pGlobal;
        for (qfl::With with(self, other, game::obj::o_PhysicsEntity.Ref()); with.Next();)
        {
            RValue ignored;
            qfl::CallMember(self, method, other, &ignored);
        }
    }
    // Keeps the object alive (a root of the collector) until the game ends.
    QFLObject* Keep(QFLObject* object)
    {
        GC_AddRoot(object);
        m_kept.push_back(object);
        return object;
    }
    RValue Keep(const RValue& value)
    {
        Keep(qfl::ToObject(value));
        return value;
    }
    // Pops every state off the game's state stack.
    void PopAllStates()
    {
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        while (StateCount() > 0)
            m_frame->CallMember(manager, game::var::PopState);
    }
    // The number of states on the game's state stack.
    int32_t StateCount()
    {
        const RValue states = qfl::Get(qfl::Global(game::glob::gameStateManager), game::var::mStates);
        RValue n = m_frame->Call(game::fn::ds_list_size, states);
        return RValue_ToInt32(&n);
    }

    std::unique_ptr<qfl::EventFrame> m_frame;

  private:
    TempDir m_root;
    host::TestClock m_clock;
    std::unique_ptr<EAGLView> m_view;
    std::vector<QFLObject*> m_kept;
};

// The main of a game benchmark: the engine's start, then every benchmark through `reporter` with a
// `Game` started for them (in `*current` while they run). The exit status: 1 when the command line
// holds switches the library does not know.
template <typename Game>
int Bench_RunWithGame(int& argc, char** argv, ItemsPerSecondReporter& reporter, Game** current)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    int status = 0;
    {
        Game game;
        *current = &game;
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        *current = nullptr;
    }
    return status;
}
