// scripts/UILayoutConfigManager: the layout values of the screens, recomputed after every refit of
// the view. Start-up makes it (global uiLayoutConfigManager) and hands it to the screen resizer; it
// holds no values yet, so its OnResize has nothing to recompute.
#include "../Game.h"

// function UILayoutConfigManager() constructor {
//     static OnResize = function() {};
// }
RValue* game::qfl_Script_UILayoutConfigManager(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UILayoutConfigManager, self, other, result, argc, args);
    cls::UILayoutConfigManager.Prologue(self);
    return frame.Return();
}

// static OnResize = function() {}
RValue* game::qfl_Script_OnResize_40_anon_40_100_40_UILayoutConfigManager_40_UILayoutConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_100_40_UILayoutConfigManager_40_UILayoutConfigManager, self,
        other, result, argc, args);
    return frame.Return();
}

// scripts/UILayoutConfigManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UILayoutConfigManager(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UILayoutConfigManager, self, other, result, argc, args);
    return frame.Return();
}
