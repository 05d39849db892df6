// Game code that uses the sample game's lists wrongly, one fault per QF_MISUSE case; the test list
// in tests/CMakeLists.txt compiles each case and expects the compiler to name the fault. Case 0 is
// the same code without a fault, which compiles.
#include "SampleGame.h"

namespace
{
[[maybe_unused]] void UseTheLists(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(sample::info::qfl_Object_o_Player_Create_0, self, other);
#if QF_MISUSE == 1
    frame.Call(sample::qfl_Script_trigger_evnt, qfl::Text("boom"));
#elif QF_MISUSE == 2
    qfl::Set(self, sample::var::hpp, qfl::Real(1));
#elif QF_MISUSE == 4
    qfl::Get(self, sample::builtin::score);
#else
    frame.Call(sample::qfl_Script_trigger_event, qfl::Text("boom"));
    qfl::Set(self, sample::var::hp, qfl::Real(1));
    qfl::GetBuiltin(self, sample::builtin::score);
#endif
}
} // namespace

#if QF_MISUSE == 3
// A function the list does not declare.
RValue* sample::qfl_Script_not_listed(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_trigger_event, self, other, result, argc, args);
    return frame.Return();
}
#endif
