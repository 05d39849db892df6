// scripts/SplashVideoEntry: one candidate splash video: the display shape it is made for (the
// short side over the long side) and its files for the upright and the tate layout, of which the
// first is the one opened.
#include "../Game.h"

// function SplashVideoEntry(_aspect, _portrait, _landscape) constructor {
//     aspect = _aspect;
//     portrait = _portrait;
//     landscape = _landscape;
// }
RValue* game::qfl_Script_SplashVideoEntry(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SplashVideoEntry, self, other, result, argc, args);
    cls::SplashVideoEntry.Prologue(self);
    frame.Line();
    qfl::Set(self, var::aspect, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::portrait, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::landscape, frame.Arg(2));
    return frame.Return();
}

// scripts/SplashVideoEntry (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SplashVideoEntry(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SplashVideoEntry, self, other, result, argc, args);
    return frame.Return();
}
