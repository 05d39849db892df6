// The sample game's compiled event code, each function under its script source. The instance and
// room built-ins are not part of this build, so the events call their engine-side cores.
#include "SampleGame.h"

#include "Platform/ConsoleOutput.h"
#include "Quillfire.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"

namespace sample
{
#include "Code/Code_CompiledList_Define.h"
} // namespace sample

namespace
{
const bool g_sampleRegistered = (Quillfire_AddCompiledGame(sample::kGameId, sample::Register), true);

double SampleNumber(const RValue& value)
{
    return RValue_ToReal(&value);
}
} // namespace

// o_director: Create
// global.rooms_started = 0;
// global.movers_made = 0;
// global.field_visits = 0;
// frames_here = 0;
void sample::qfl_Object_o_director_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_director_Create_0, self, other);
    frame.Line();
    qfl::SetGlobal(glob::rooms_started, qfl::Real(0));
    frame.Line();
    qfl::SetGlobal(glob::movers_made, qfl::Real(0));
    frame.Line();
    qfl::SetGlobal(glob::field_visits, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::frames_here, qfl::Real(0));
}

// o_director: Room Start
// global.rooms_started += 1;
// frames_here = 0;
// show_debug_message("room start " + string(global.rooms_started) + ": " + room_get_name(room)
//                    + ", " + string(instance_count) + " instances");
void sample::qfl_Object_o_director_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_director_Other_4, self, other);
    frame.Line();
    qfl::SetGlobal(glob::rooms_started, qfl::Global(glob::rooms_started) + 1);
    frame.Line();
    qfl::Set(self, var::frames_here, qfl::Real(0));
    frame.Line();
    g_ConsoleOutput.Output("room start %d: %s, %d instances\n",
                           static_cast<int>(SampleNumber(qfl::Global(glob::rooms_started))),
                           Room_GetName(Run_RoomIndex), Run_Room != nullptr ? Run_Room->m_activeInstances.count : 0);
}

// o_director: Step
// frames_here += 1;
// if (frames_here >= 150) room_goto(room == rm_field ? rm_keep : rm_field);
void sample::qfl_Object_o_director_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_director_Step_0, self, other);
    frame.Line();
    qfl::Set(self, var::frames_here, qfl::Get(self, var::frames_here) + 1);
    frame.Line();
    if (qfl::Get(self, var::frames_here) >= kFramesPerRoom) Command_RoomGoto(Run_RoomIndex == 0 ? 1 : 0);
}

// o_mover: Create
// hspeed = 1 + id mod 3;
// vspeed = (id mod 2 == 0) ? 1 : -1;
// alarm[0] = 45;
// global.movers_made += 1;
void sample::qfl_Object_o_mover_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_mover_Create_0, self, other);
    const int64_t id = static_cast<int64_t>(SampleNumber(qfl::GetBuiltin(self, builtin::id)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::hspeed, qfl::Real(static_cast<double>(1 + id % 3)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::vspeed, qfl::Real(id % 2 == 0 ? 1 : -1));
    frame.Line();
    qfl::SetBuiltin(self, builtin::alarm, qfl::Real(45), 0);
    frame.Line();
    qfl::SetGlobal(glob::movers_made, qfl::Global(glob::movers_made) + 1);
}

// o_mover: Alarm 0
// hspeed = -hspeed;
// alarm[0] = 45;
void sample::qfl_Object_o_mover_Alarm_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_mover_Alarm_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::hspeed, qfl::Real(-SampleNumber(qfl::GetBuiltin(self, builtin::hspeed))));
    frame.Line();
    qfl::SetBuiltin(self, builtin::alarm, qfl::Real(45), 0);
}

// o_mover: Outside Room
// instance_destroy();
void sample::qfl_Object_o_mover_Other_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_mover_Other_0, self, other);
    frame.Line();
    Command_InstanceDestroy(self);
}

// o_mover: Draw
// (drawn by its sprite; nothing to add)
void sample::qfl_Object_o_mover_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_mover_Draw_0, self, other);
}

// o_spawner: Create
// alarm[0] = 25;
void sample::qfl_Object_o_spawner_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_spawner_Create_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::alarm, qfl::Real(25), 0);
}

// o_spawner: Alarm 0
// instance_create_depth(x, y, 0, o_mover);
// alarm[0] = 25;
void sample::qfl_Object_o_spawner_Alarm_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_spawner_Alarm_0, self, other);
    frame.Line();
    Command_InstanceCreateDepth(kMover, 0, nullptr, nullptr, static_cast<float>(SampleNumber(qfl::GetBuiltin(self, builtin::x))),
                                static_cast<float>(SampleNumber(qfl::GetBuiltin(self, builtin::y))));
    frame.Line();
    qfl::SetBuiltin(self, builtin::alarm, qfl::Real(25), 0);
}

// rm_field: creation code
// global.field_visits += 1;
void sample::qfl_Object_rm_field_Creation_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_rm_field_Creation_0, self, other);
    frame.Line();
    qfl::SetGlobal(glob::field_visits, qfl::Global(glob::field_visits) + 1);
}

// rm_field, the first placed mover: creation code
// vspeed = 0;
void sample::qfl_Object_rm_field_mover_Creation_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_rm_field_mover_Creation_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::vspeed, qfl::Real(0));
}
