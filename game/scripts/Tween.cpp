// scripts/Tween: the tweening and easing library the game calls through DoTween, in the library's
// names. TweenFire makes a tween that sets the member named `property` of a struct or an instance
// from `from` to `to` along an easing curve (t, start, change, duration), after a wait of `delay`;
// TweenAddCallback registers a callback for the tween's start (event 0, when the delay is over) or
// its finish (event 1, once, with the member already exactly at `to`). The persistent
// o_SharedTweener (made by depth on first use) keeps the tweens and steps them in its Step event.
// Only play mode 0 (once) and timing in seconds are built; a tween of another mode or in frames is
// refused with an error. Seconds run on `dt2`, the frame's real time capped at 1/30 s, not on `dt`,
// so tweens (and the cloud transitions built on them) run while gameplay time is stopped; the
// tweener is persistent, so tweens run on across room changes.
#include "../Game.h"

namespace
{
// The shared tweener instance, made by depth on first use.
RValue Tween_Tweener(const qfl::Frame& frame)
{
    const RValue object = game::obj::o_SharedTweener.Ref();
    if (qfl::Truth(frame.Call(game::fn::instance_exists, object)))
        return frame.Call(game::fn::instance_find, object, qfl::Real(0));
    const RValue made =
        frame.Call(game::fn::instance_create_depth, qfl::Real(0), qfl::Real(0), qfl::Real(0), object);
    if (QFLObject* tweener = qfl::ToObject(made)) qfl::Set(tweener, game::var::mTweens, frame.Call(game::fn::ds_list_create));
    return made;
}

// Sets the member `property` of a struct or an instance.
void Tween_SetMember(const qfl::Frame& frame, const RValue& target, const RValue& property, const RValue& value)
{
    if (qfl::Truth(frame.Call(game::fn::is_struct, target)))
        frame.Call(game::fn::variable_struct_set, target, property, value);
    else if (qfl::Truth(frame.Call(game::fn::instance_exists, target)))
        frame.Call(game::fn::variable_instance_set, target, property, value);
}

// Runs a registered [target, callback] pair with the target as self.
void Tween_RunCallback(const qfl::Frame& frame, const RValue& pair)
{
    if (qfl::IsUndefined(pair)) return;
    const RValue target = frame.Call(game::fn::array_get, pair, qfl::Real(0));
    const RValue callback = frame.Call(game::fn::array_get, pair, qfl::Real(1));
    QFLObject* self = RValue_ToObject(&target);
    if (self == nullptr) self = frame.Self();
    RValue ignored;
    qfl::CallMethod(callback, self, self, &ignored);
}

// Times within this of each other count as equal, as the game's comparisons do.
constexpr double kTween_Epsilon = 0.00001;

double Tween_Num(const RValue& value)
{
    RValue copy = value;
    return RValue_ToReal(&copy);
}
} // namespace

// function TweenFire(target, ease, mode, seconds, delay, duration, property, from, to) {
//     var tweener = <o_SharedTweener, made by depth on first use>;
//     var tween = {mTarget: target, mEase: ease, mDelay: delay, mDuration: duration, mProperty: property,
//                  mFrom: from, mTo: to, mTime: 0, mStarted: false, mOnStart: undefined, mOnFinish: undefined};
//     ds_list_add(tweener.mTweens, tween);
//     return tween;
// }
RValue* game::qfl_Script_TweenFire(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TweenFire, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Equal(frame.Arg(2), qfl::Real(0)) || !qfl::Truth(frame.Arg(3)))
    {
        KQError("TweenFire: only play mode 0 in seconds is supported");
        return frame.Return();
    }
    frame.Line();
    const RValue tweener = Tween_Tweener(frame);
    QFLObject* keeper = qfl::ToObject(tweener);
    if (keeper == nullptr) return frame.Return();
    RValue tween;
    QFLObject* t = RValue_NewStruct(&tween);
    Struct_InitPlain(t);
    qfl::Set(t, var::mTarget, frame.Arg(0));
    qfl::Set(t, var::mEase, frame.Arg(1));
    qfl::Set(t, var::mDelay, frame.Arg(4));
    qfl::Set(t, var::mDuration, frame.Arg(5));
    qfl::Set(t, var::mProperty, frame.Arg(6));
    qfl::Set(t, var::mFrom, frame.Arg(7));
    qfl::Set(t, var::mTo, frame.Arg(8));
    qfl::Set(t, var::mTime, qfl::Real(0));
    qfl::Set(t, var::mStarted, qfl::Bool(false));
    qfl::Set(t, var::mOnStart, qfl::Undefined());
    qfl::Set(t, var::mOnFinish, qfl::Undefined());
    frame.Line();
    frame.Call(fn::ds_list_add, qfl::Get(keeper, var::mTweens), tween);
    return frame.Return(tween);
}

// function TweenAddCallback(tween, event, target, callback) {
//     if (event == 0) tween.mOnStart = [target, callback]; else if (event == 1) tween.mOnFinish = [target, callback];
// }
RValue* game::qfl_Script_TweenAddCallback(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TweenAddCallback, self, other, result, argc, args);
    frame.Line();
    QFLObject* tween = RValue_ToObject(&frame.Arg(0));
    if (tween == nullptr) return frame.Return();
    const RValue pair = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, pair, qfl::Real(0), frame.Arg(2));
    frame.Call(fn::array_set, pair, qfl::Real(1), frame.Arg(3));
    frame.Line();
    if (qfl::Equal(frame.Arg(1), qfl::Real(0))) qfl::Set(tween, var::mOnStart, pair);
    else if (qfl::Equal(frame.Arg(1), qfl::Real(1))) qfl::Set(tween, var::mOnFinish, pair);
    return frame.Return();
}

// The tweens' step, run by o_SharedTweener's Step: every tween on the list at the step's start
// waits out its delay, then starts (member at `from`, the start callback), then advances by the
// step's seconds; at or past its duration the member is set exactly to `to`, the tween leaves the
// list and its finish callback runs once. Tweens fired by a callback join the list and step from
// the next frame on. The tweens of a step are taken into an array the tweener keeps from step to
// step, so that a frame's step makes nothing new; a step run inside another's callback finds it
// taken and makes its own.
// function TweenStep(seconds) {
//     var n = ds_list_size(mTweens);
//     if (n == 0) exit;
//     var tweens = mStepTweens;
//     mStepTweens = undefined;
//     if (is_array(tweens)) array_resize(tweens, n); else tweens = array_create(n);
//     for (var i = 0; i < n; i++) tweens[i] = mTweens[| i];
//     for (var i = 0; i < n; i++) { ... }
//     for (var i = 0; i < n; i++) tweens[i] = undefined;
//     mStepTweens = tweens;
// }
RValue* game::qfl_Script_TweenStep(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TweenStep, self, other, result, argc, args);
    frame.Line();
    const RValue list = qfl::Get(self, var::mTweens);
    if (qfl::IsUndefined(list)) return frame.Return();
    const double seconds = Tween_Num(frame.Arg(0));
    const RValue n = frame.Call(fn::ds_list_size, list);
    if (!qfl::Less(qfl::Real(0), n)) return frame.Return();
    // The tweens of this step, taken first so that callbacks may fire new ones.
    RValue tweens = qfl::Get(self, var::mStepTweens);
    qfl::Set(self, var::mStepTweens, qfl::Undefined());
    if (qfl::Truth(frame.Call(fn::is_array, tweens)))
        frame.Call(fn::array_resize, tweens, n);
    else
        tweens = frame.Call(fn::array_create, n);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        frame.Call(fn::array_set, tweens, i, frame.Call(fn::ds_list_find_value, list, i));
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        const RValue tween = frame.Call(fn::array_get, tweens, i);
        QFLObject* t = RValue_ToObject(&tween);
        if (t == nullptr) continue;
        double left = seconds;
        double delay = Tween_Num(qfl::Get(t, var::mDelay));
        if (delay > 0)
        {
            delay -= left;
            qfl::Set(t, var::mDelay, qfl::Real(std::max(delay, 0.0)));
            if (delay > kTween_Epsilon) continue;
            left = std::max(-delay, 0.0);
        }
        const RValue target = qfl::Get(t, var::mTarget);
        const RValue property = qfl::Get(t, var::mProperty);
        if (!qfl::Truth(qfl::Get(t, var::mStarted)))
        {
            qfl::Set(t, var::mStarted, qfl::Bool(true));
            Tween_SetMember(frame, target, property, qfl::Get(t, var::mFrom));
            Tween_RunCallback(frame, qfl::Get(t, var::mOnStart));
        }
        const double duration = Tween_Num(qfl::Get(t, var::mDuration));
        const double time = Tween_Num(qfl::Get(t, var::mTime)) + left;
        qfl::Set(t, var::mTime, qfl::Real(time));
        const RValue from = qfl::Get(t, var::mFrom);
        const RValue to = qfl::Get(t, var::mTo);
        if (time >= duration - kTween_Epsilon)
        {
            Tween_SetMember(frame, target, property, to);
            const RValue at = frame.Call(fn::ds_list_find_index, list, tween);
            if (!qfl::Equal(at, qfl::Real(-1))) frame.Call(fn::ds_list_delete, list, at);
            Tween_RunCallback(frame, qfl::Get(t, var::mOnFinish));
            continue;
        }
        RValue value;
        qfl::CallMethod(qfl::Get(t, var::mEase), frame.Self(), frame.Other(), &value, qfl::Real(time), from,
                        qfl::Real(Tween_Num(to) - Tween_Num(from)), qfl::Real(duration));
        Tween_SetMember(frame, target, property, value);
    }
    // The array is kept for the next step without holding on to this step's tweens.
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        frame.Call(fn::array_set, tweens, i, qfl::Undefined());
    qfl::Set(self, var::mStepTweens, tweens);
    return frame.Return();
}

// The easing curves, all (t, b, c, d): the value at time t of a change c from b over d.
namespace
{
double Tween_Progress(const qfl::ScriptFrame& frame)
{
    const double d = Tween_Num(frame.Arg(3));
    return d > 0 ? Tween_Num(frame.Arg(0)) / d : 1;
}
RValue Tween_Eased(const qfl::ScriptFrame& frame, double eased)
{
    return qfl::Real(Tween_Num(frame.Arg(1)) + Tween_Num(frame.Arg(2)) * eased);
}
constexpr double kBack = 1.70158;
} // namespace

#define QF_TWEEN_EASE(name, formula)                                                                            \
    RValue* game::qfl_Script_##name(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,           \
                                    RValue** args)                                                             \
    {                                                                                                          \
        qfl::ScriptFrame frame(info::qfl_Script_##name, self, other, result, argc, args);                      \
        frame.Line();                                                                                          \
        const double p = Tween_Progress(frame);                                                                \
        return frame.Return(Tween_Eased(frame, (formula)));                                                    \
    }

// function EaseLinear(t, b, c, d) { return b + c * t / d; }
QF_TWEEN_EASE(EaseLinear, p)
// function EaseOutCubic(t, b, c, d) { t = t / d - 1; return b + c * (t * t * t + 1); }
QF_TWEEN_EASE(EaseOutCubic, (p - 1) * (p - 1) * (p - 1) + 1)
// function EaseInCubic(t, b, c, d) { t /= d; return b + c * t * t * t; }
QF_TWEEN_EASE(EaseInCubic, p * p * p)
// function EaseOutQuad(t, b, c, d) { t /= d; return b - c * t * (t - 2); }
QF_TWEEN_EASE(EaseOutQuad, -p * (p - 2))
// function EaseInOutQuad(t, b, c, d) { t /= d / 2; return t < 1 ? b + c / 2 * t * t : b - c / 2 * (--t * (t - 2) - 1); }
QF_TWEEN_EASE(EaseInOutQuad, p < 0.5 ? 2 * p * p : -0.5 * ((2 * p - 1) * (2 * p - 3) - 1))
// function EaseInBack(t, b, c, d) { t /= d; return b + c * t * t * ((s + 1) * t - s); }  (s = 1.70158)
QF_TWEEN_EASE(EaseInBack, p * p * ((kBack + 1) * p - kBack))
// function EaseOutBack(t, b, c, d) { t = t / d - 1; return b + c * (t * t * ((s + 1) * t + s) + 1); }
QF_TWEEN_EASE(EaseOutBack, (p - 1) * (p - 1) * ((kBack + 1) * (p - 1) + kBack) + 1)
#undef QF_TWEEN_EASE

// function DoTween(target, ease, delay, duration, property, from, to, on_finish, on_start) {
//     var tween = TweenFire(target, ease, 0, true, delay, duration, property, from, to);
//     if (on_finish != undefined) TweenAddCallback(tween, 1, target, on_finish);
//     if (on_start != undefined) TweenAddCallback(tween, 0, target, on_start);
// }
RValue* game::qfl_Script_DoTween(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DoTween, self, other, result, argc, args);
    frame.Line();
    const RValue tween = frame.Call(qfl_Script_TweenFire, frame.Arg(0), frame.Arg(1), qfl::Real(0), qfl::Bool(true),
                                    frame.Arg(2), frame.Arg(3), frame.Arg(4), frame.Arg(5), frame.Arg(6));
    frame.Line();
    if (!qfl::IsUndefined(frame.Arg(7)))
        frame.Call(qfl_Script_TweenAddCallback, tween, qfl::Real(1), frame.Arg(0), frame.Arg(7));
    frame.Line();
    if (!qfl::IsUndefined(frame.Arg(8)))
        frame.Call(qfl_Script_TweenAddCallback, tween, qfl::Real(0), frame.Arg(0), frame.Arg(8));
    return frame.Return();
}

// scripts/Tween (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_Tween(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Tween, self, other, result, argc, args);
    return frame.Return();
}
