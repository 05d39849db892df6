// objects/o_Entity: the base object of the game's entities. Its Create gives every entity the two
// per-frame hooks, Update and PostUpdate, which do nothing until a descendant assigns its own.
#include "../Game.h"

// Create
// Update = function() {};
// PostUpdate = function() {};
void game::qfl_Object_o_Entity_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Entity_Create_0, self, other);
    frame.Line();
    RValue update;
    qfl::MakeMethod(&update, qfl_Script_o_Entity_Update, self);
    qfl::Set(self, var::Update, update);
    frame.Line();
    RValue postUpdate;
    qfl::MakeMethod(&postUpdate, qfl_Script_o_Entity_PostUpdate, self);
    qfl::Set(self, var::PostUpdate, postUpdate);
}

// function() {}
RValue* game::qfl_Script_o_Entity_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Entity_Update, self, other, result, argc, args);
    return frame.Return();
}

// function() {}
RValue* game::qfl_Script_o_Entity_PostUpdate(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Entity_PostUpdate, self, other, result, argc, args);
    return frame.Return();
}
