// scripts/get_rewarded_tickets: the tickets a run earns (a tenth of its score) and the dated bonus
// events that multiply them: the table `ticketBonusEvents` and the lookup of the event that applies
// to a mode today.
#include "../Game.h"

// function TicketBonusEvent() constructor {
//     static DoesBonusApply = function(mode) {
//         return mode == 1 && current_day >= 27 && current_day <= 31 && current_month == 10;
//     };
//     static GetBonusScale = function() { return 2; };
//     static GetDescription = function() { return get_text("event_halloween"); };
// }
// The October event of the phantom mode; the year is not consulted.
RValue* game::qfl_Script_TicketBonusEvent(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TicketBonusEvent, self, other, result, argc, args);
    cls::TicketBonusEvent.Prologue(self);
    return frame.Return();
}

RValue* game::qfl_Script_DoesBonusApply_40_anon_40_100_40_TicketBonusEvent_40_get_rewarded_tickets(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DoesBonusApply_40_anon_40_100_40_TicketBonusEvent_40_get_rewarded_tickets,
                           self, other, result, argc, args);
    frame.Line();
    const RValue day = qfl::GetBuiltin(self, builtin::current_day);
    const RValue month = qfl::GetBuiltin(self, builtin::current_month);
    return frame.Return(qfl::Bool(qfl::Equal(frame.Arg(0), qfl::Real(1)) && qfl::GreaterEqual(day, qfl::Real(27)) &&
                                  qfl::LessEqual(day, qfl::Real(31)) && qfl::Equal(month, qfl::Real(10))));
}

RValue* game::qfl_Script_GetBonusScale_40_anon_40_200_40_TicketBonusEvent_40_get_rewarded_tickets(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetBonusScale_40_anon_40_200_40_TicketBonusEvent_40_get_rewarded_tickets,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Real(2));
}

RValue* game::qfl_Script_GetDescription_40_anon_40_300_40_TicketBonusEvent_40_get_rewarded_tickets(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetDescription_40_anon_40_300_40_TicketBonusEvent_40_get_rewarded_tickets,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(qfl_Script_get_text, qfl::Text("event_halloween")));
}

// function get_ticket_bonus_event(mode) {
//     for (var i = 0; i < array_length(ticketBonusEvents); i++)
//         if (ticketBonusEvents[i].DoesBonusApply(mode)) return ticketBonusEvents[i];
//     return undefined;
// }
RValue* game::qfl_Script_get_ticket_bonus_event(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_ticket_bonus_event, self, other, result, argc, args);
    const RValue events = qfl::Global(glob::ticketBonusEvents);
    frame.Line();
    const RValue n = frame.Call(fn::array_length, events);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        frame.Line();
        const RValue event = frame.Call(fn::array_get, events, i);
        if (qfl::Truth(frame.CallMember(event, var::DoesBonusApply, frame.Arg(0)))) return frame.Return(event);
    }
    frame.Line();
    return frame.Return(qfl::Undefined());
}

// function get_rewarded_tickets(score, mode) {
//     var scale = 1;
//     var event = get_ticket_bonus_event(mode);
//     if (!is_undefined(event)) scale = event.GetBonusScale();
//     return (score / 10) * scale;
// }
RValue* game::qfl_Script_get_rewarded_tickets(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_rewarded_tickets, self, other, result, argc, args);
    frame.Line();
    RValue scale = qfl::Real(1);
    frame.Line();
    const RValue event = frame.Call(qfl_Script_get_ticket_bonus_event, frame.Arg(1));
    frame.Line();
    if (!qfl::IsUndefined(event)) scale = frame.CallMember(event, var::GetBonusScale);
    frame.Line();
    return frame.Return(frame.Arg(0) / qfl::Real(10) * scale);
}

// scripts/get_rewarded_tickets (top-level code):
// ticketBonusEvents = [new TicketBonusEvent()];
RValue* game::qfl_GlobalScript_get_rewarded_tickets(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_rewarded_tickets, self, other, result, argc, args);
    frame.Line();
    const RValue events = frame.Call(fn::array_create, qfl::Real(1));
    frame.Call(fn::array_set, events, qfl::Real(0), frame.New(cls::TicketBonusEvent));
    qfl::SetGlobal(glob::ticketBonusEvents, events);
    return frame.Return();
}
