// A device model and display size for the length of a game test's case: the model through
// OS_SetMachine (with osInfo read again, as start-up reads it), the display through the renderer's
// resize. The old ones come back at the end, with tate mode off and the view refitted.
// Header-only, beside GameFixture.h.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "App/ES2Renderer.h"
#include "App/OS_Device.h"
#include "GameFixture.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

namespace gamefixture
{
class GameDevice
{
  public:
    GameDevice(Game& game, const char* model) : m_game(game)
    {
        m_width = GR_GetDisplayWidth();
        m_height = GR_GetDisplayHeight();
        SetModel(model);
    }
    ~GameDevice()
    {
        SetModel(nullptr);
        std::string error;
        EXPECT_TRUE(ES2Renderer_Resize(m_width, m_height, &error)) << error;
        QFLObject* resizer = Resizer(m_game);
        qfl::Set(resizer, game::var::mTateMode, qfl::Bool(false));
        qfl::Set(resizer, game::var::mAspect, qfl::Real(0));
        m_game.Call().frame.CallMember(resizer, game::var::OnResize);
    }
    GameDevice(const GameDevice&) = delete;
    GameDevice& operator=(const GameDevice&) = delete;

    void SetModel(const char* model)
    {
        OS_SetMachine(model);
        const RValue old = qfl::Global(game::glob::osInfo);
        Builtin("ds_map_destroy", {old});
        qfl::SetGlobal(game::glob::osInfo, Builtin("os_get_info"));
    }
    static void SetDisplay(int32_t width, int32_t height)
    {
        std::string error;
        ASSERT_TRUE(ES2Renderer_Resize(width, height, &error)) << error;
    }
    // The screen resizer (object 55).
    static QFLObject* Resizer(Game& game)
    {
        return qfl::ToObject(
            game.Call().frame.Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0)));
    }

  private:
    Game& m_game;
    int32_t m_width = 0, m_height = 0;
};
} // namespace gamefixture
