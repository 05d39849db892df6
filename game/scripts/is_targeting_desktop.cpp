// scripts/is_targeting_desktop: whether the build is a desktop-store build, and whether it is the
// store build of the one desktop store, by the build's configuration name.
#include "../Game.h"
#include "BuildAnswers.h"

// function is_targeting_steam() {
//     return os_get_config() == "Steam" || os_get_config() == "SteamMac";
// }
// The configuration name is this build's constant.
RValue* game::qfl_Script_is_targeting_steam(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_targeting_steam, self, other, result, argc, args);
    const int8_t forced = build::Forced(build::Answer::is_targeting_steam);
    if (forced >= 0) return frame.Return(qfl::Real(forced));
    frame.Line();
    const RValue& config = qfl::Literal<build::kConfigName>();
    return frame.Return(
        qfl::Bool(qfl::Equal(config, qfl::Literal<"Steam">()) || qfl::Equal(config, qfl::Literal<"SteamMac">())));
}

// function is_targeting_desktop() {
//     return is_targeting_steam();
// }
RValue* game::qfl_Script_is_targeting_desktop(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_targeting_desktop, self, other, result, argc, args);
    const int8_t forced = build::Forced(build::Answer::is_targeting_desktop);
    if (forced >= 0) return frame.Return(qfl::Real(forced));
    frame.Line();
    return frame.Return(frame.Call(qfl_Script_is_targeting_steam));
}

// scripts/is_targeting_desktop (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_is_targeting_desktop(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_targeting_desktop, self, other, result, argc, args);
    return frame.Return();
}
