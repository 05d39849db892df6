// scripts/AdUnitIDs: the game's ids on the ads platform, settings of the build: the app id and the
// interstitial and rewarded ad-unit ids, never empty.
#include "../Game.h"

// function get_app_id() { return "ca-app-pub-0000000000000000~0000000000"; }
RValue* game::qfl_Script_get_app_id(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_app_id, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Text("ca-app-pub-0000000000000000~0000000000"));
}

// function get_interstitial_id() { return "ca-app-pub-0000000000000000/0000000001"; }
RValue* game::qfl_Script_get_interstitial_id(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_interstitial_id, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Text("ca-app-pub-0000000000000000/0000000001"));
}

// function get_rewarded_id() { return "ca-app-pub-0000000000000000/0000000002"; }
RValue* game::qfl_Script_get_rewarded_id(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_rewarded_id, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Text("ca-app-pub-0000000000000000/0000000002"));
}

// scripts/AdUnitIDs (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_AdUnitIDs(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_AdUnitIDs, self, other, result, argc, args);
    return frame.Return();
}
