// scripts/StructPool: a list of structs made by one constructor, handed out in order by Get and
// rewound by Reset; the list only grows (doubling when a frame asks for more than it holds).
#include "../Game.h"

namespace
{
// `new type()` for a constructor value, added to the end of the pool's list.
void StructPool_Add(const qfl::Frame& frame, QFLObject* pool)
{
    Code_BeginNew();
    const RValue made = frame.Call(game::fn::NewQFLObject, qfl::Get(pool, game::var::type));
    frame.Call(game::fn::ds_list_add, qfl::Get(pool, game::var::pool), made);
}
} // namespace

// function StructPool(_type, _size) constructor {
//     pool = ds_list_create();
//     index = 0;
//     type = _type;
//     size = _size;
//     repeat (size) ds_list_add(pool, new type());
//     static Get = function() { ... };
//     static Reset = function() { index = 0; };
// }
RValue* game::qfl_Script_StructPool(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StructPool, self, other, result, argc, args);
    cls::StructPool.Prologue(self);
    frame.Line();
    qfl::Set(self, var::pool, frame.Call(fn::ds_list_create));
    frame.Line();
    qfl::Set(self, var::index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::type, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::size, frame.Arg(1));
    frame.Line();
    for (qfl::Repeat r(qfl::Get(self, var::size)); r.Next();)
        StructPool_Add(frame, self);
    return frame.Return();
}

// static Get = function() {
//     if (index >= size) {
//         repeat (size) ds_list_add(pool, new type());
//         size *= 2;
//     }
//     return pool[| index++];
// }
RValue* game::qfl_Script_Get_40_anon_40_300_40_StructPool_40_StructPool(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Get_40_anon_40_300_40_StructPool_40_StructPool, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::index), qfl::Get(self, var::size)))
    {
        frame.Line();
        for (qfl::Repeat r(qfl::Get(self, var::size)); r.Next();)
            StructPool_Add(frame, self);
        frame.Line();
        qfl::Set(self, var::size, qfl::Get(self, var::size) * qfl::Real(2));
    }
    frame.Line();
    const RValue at = qfl::Get(self, var::index);
    qfl::Set(self, var::index, at + 1);
    return frame.Return(qfl::ListAt(frame, fn::ds_list_find_value, qfl::Get(self, var::pool), at));
}

// static Reset = function() {
//     index = 0;
// }
RValue* game::qfl_Script_Reset_40_anon_40_560_40_StructPool_40_StructPool(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Reset_40_anon_40_560_40_StructPool_40_StructPool, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::index, qfl::Real(0));
    return frame.Return();
}

// function make_struct_pool(type, size) {
//     return new StructPool(type, size);
// }
RValue* game::qfl_Script_make_struct_pool(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_make_struct_pool, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.New(cls::StructPool, frame.Arg(0), frame.Arg(1)));
}

// scripts/StructPool (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_StructPool(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_StructPool, self, other, result, argc, args);
    return frame.Return();
}
