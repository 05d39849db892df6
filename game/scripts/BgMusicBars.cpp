// scripts/BgMusicBars: the music bars over the play field's background, 28 bars that leap to new
// random heights on every beat, sink steadily between beats and shimmer a little all the time. Three
// visualisers share the members, the update and the draw, and differ in their beat handlers: the
// classic and barrage one and the phantom one follow a choreography over the measures of their
// track; the menu one reacts the same to every beat and not to half beats. The owner forwards the
// beat events (OnHalfBeat before OnBeat for one moment), calls Update each frame and sets the bar
// scale and colour before each Draw.
#include "../Game.h"

namespace
{
constexpr double kBarsShimmerPeriod = 3.0 / 104; // a sixteenth of 60/130 s

// The members every visualiser starts with.
void BgMusicBars_Init(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    qfl::Set(self, game::var::mBarCount, qfl::Real(28));
    frame.Line();
    qfl::Set(self, game::var::mHeightScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, game::var::mHeights,
             frame.Call(game::fn::array_create, qfl::Get(self, game::var::mBarCount), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, game::var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, game::var::mColor, qfl::Real(13094852)); // #C4CFC7
    frame.Line();
    qfl::Set(self, game::var::mAmplitudeModifier, qfl::Real(1));
    frame.Line();
    qfl::Set(self, game::var::mRange, frame.Call(game::fn::array_create, qfl::Real(2), qfl::Real(25)));
    frame.Call(game::fn::array_set, qfl::Get(self, game::var::mRange), qfl::Real(1), qfl::Real(65));
    frame.Line();
    qfl::Set(self, game::var::mDescentSpeed, qfl::Real(50));
}

// mRange = [low, high], written into the bars' own range array (made by Init, held by nothing
// else and read only when a refill draws), so a beat makes no new array.
void BgMusicBars_SetRange(qfl::Frame& frame, QFLObject* self, double low, double high)
{
    const RValue range = qfl::Get(self, game::var::mRange);
    frame.Call(game::fn::array_set, range, qfl::Real(0), qfl::Real(low));
    frame.Call(game::fn::array_set, range, qfl::Real(1), qfl::Real(high));
}

// The 1-based measure of a beat count: floor(beat / 4) + 1.
RValue BgMusicBars_Measure(qfl::Frame& frame, const RValue& beat)
{
    return frame.Call(game::fn::floor, beat / qfl::Real(4)) + 1;
}
// The measure of a half-beat count: floor(halfBeat / 2 / 4) + 1.
RValue BgMusicBars_HalfMeasure(qfl::Frame& frame, const RValue& halfBeat)
{
    return frame.Call(game::fn::floor, halfBeat / qfl::Real(2) / qfl::Real(4)) + 1;
}
// The beat weight: 1 on odd beats (the remainder of beat / 2 equal to 1), 0.75 on even ones.
RValue BgMusicBars_Weight(const RValue& beat)
{
    return qfl::Equal(beat % qfl::Real(2), qfl::Real(1)) ? qfl::Real(1) : qfl::Real(0.75);
}
bool BgMusicBars_In(const RValue& m, double low, double high)
{
    return qfl::GreaterEqual(m, qfl::Real(low)) && qfl::LessEqual(m, qfl::Real(high));
}
bool BgMusicBars_Is(const RValue& m, std::initializer_list<double> measures)
{
    for (const double measure : measures)
        if (qfl::Equal(m, qfl::Real(measure))) return true;
    return false;
}

// for (var i = 0; i < mBarCount; i++) mHeights[i] = factor * irandom_range(mRange[0], mRange[1]) (*
// mAmplitudeModifier) The beat refill multiplies by the beat weight and the amplitude; the half-beat refill
// by the amplitude alone.
void BgMusicBars_Refill(qfl::Frame& frame, QFLObject* self, const RValue& weight, bool beat)
{
    const RValue range = qfl::Get(self, game::var::mRange);
    const RValue low = frame.Call(game::fn::array_get, range, qfl::Real(0));
    const RValue high = frame.Call(game::fn::array_get, range, qfl::Real(1));
    const RValue heights = qfl::Get(self, game::var::mHeights);
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, game::var::mBarCount)); i += 1)
    {
        const RValue drawn = frame.Call(game::fn::irandom_range, low, high);
        const RValue amplitude = qfl::Get(self, game::var::mAmplitudeModifier);
        frame.Call(game::fn::array_set, heights, i, beat ? weight * drawn * amplitude : amplitude * drawn);
    }
}

// The start of every OnBeat: mElapsed = 0; (the weight); mRange = [25, 65]; mDescentSpeed = 50.
void BgMusicBars_BeatStart(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    qfl::Set(self, game::var::mElapsed, qfl::Real(0));
    frame.Line();
    BgMusicBars_SetRange(frame, self, 25, 65);
    frame.Line();
    qfl::Set(self, game::var::mDescentSpeed, qfl::Real(50));
}

// Update, the same in every visualiser:
// var dt = dt2;
// mElapsed += dt;
// if (mElapsed >= 3 / 104) {
//     mElapsed -= 3 / 104;
//     for (var i = 0; i < mBarCount; i++) mHeights[i] *= random_range(0.9, 1.1);
// }
// for (var i = 0; i < mBarCount; i++) mHeights[i] = max(0, mHeights[i] - dt * mDescentSpeed);
void BgMusicBars_Update(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    const RValue dt = qfl::Global(game::glob::dt2);
    frame.Line();
    qfl::Set(self, game::var::mElapsed, qfl::Get(self, game::var::mElapsed) + dt);
    const RValue heights = qfl::Get(self, game::var::mHeights);
    const RValue count = qfl::Get(self, game::var::mBarCount);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, game::var::mElapsed), qfl::Real(kBarsShimmerPeriod)))
    {
        qfl::Set(self, game::var::mElapsed,
                 qfl::Get(self, game::var::mElapsed) - qfl::Real(kBarsShimmerPeriod));
        for (RValue i = qfl::Real(0); qfl::Less(i, count); i += 1)
            frame.Call(game::fn::array_set, heights, i,
                       frame.Call(game::fn::array_get, heights, i) *
                           frame.Call(game::fn::random_range, qfl::Real(0.9), qfl::Real(1.1)));
    }
    frame.Line();
    const RValue fall = dt * qfl::Get(self, game::var::mDescentSpeed);
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += 1)
        frame.Call(
            game::fn::array_set, heights, i,
            frame.Call(game::fn::max, qfl::Real(0), frame.Call(game::fn::array_get, heights, i) - fall));
}

// Draw, the same in every visualiser:
// var yOffset = is_undefined(offset) ? 0 : offset;
// for (var i = 0; i < mBarCount; i++)
//     draw_sprite_special(spr_music_bar, 0, 5 * i, 190 + yOffset, 1, mHeights[i] * mHeightScale, 0, mColor,
//     1);
void BgMusicBars_Draw(qfl::ScriptFrame& frame, QFLObject* self)
{
    frame.Line();
    const RValue yOffset = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(0) : frame.Arg(0);
    const RValue heights = qfl::Get(self, game::var::mHeights);
    const RValue scale = qfl::Get(self, game::var::mHeightScale), colour = qfl::Get(self, game::var::mColor);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, game::var::mBarCount)); i += 1)
        frame.Call(game::qfl_Script_draw_sprite_special, game::spr::spr_music_bar.Ref(), qfl::Real(0), i * 5,
                   qfl::Real(190) + yOffset, qfl::Real(1),
                   frame.Call(game::fn::array_get, heights, i) * scale, qfl::Real(0), colour, qfl::Real(1));
}
} // namespace

// function BgMusicBars() constructor {
//     mBarCount = 28; mHeightScale = 1; mHeights = array_create(mBarCount, 0); mElapsed = 0;
//     mColor = 13094852; mAmplitudeModifier = 1; mRange = [25, 65]; mDescentSpeed = 50;
//     static OnHalfBeat = ...; static OnBeat = ...; static Update = ...; static Draw = ...;
// }
RValue* game::qfl_Script_BgMusicBars(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BgMusicBars, self, other, result, argc, args);
    cls::BgMusicBars.Prologue(self);
    BgMusicBars_Init(frame, self);
    return frame.Return();
}

// static OnHalfBeat = function(halfBeat) {
//     var m = floor(halfBeat / 2 / 4) + 1;
//     if ((m >= 21 && m <= 22) || (m >= 75 && m <= 76)) {
//         mDescentSpeed = 0;
//         mAmplitudeModifier = 1;
//         mRange = [45, 55];
//         the half-beat refill;
//     }
// }
RValue* game::qfl_Script_OnHalfBeat_40_anon_40_100_40_BgMusicBars_40_BgMusicBars(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnHalfBeat_40_anon_40_100_40_BgMusicBars_40_BgMusicBars, self,
                           other, result, argc, args);
    frame.Line();
    const RValue m = BgMusicBars_HalfMeasure(frame, frame.Arg(0));
    frame.Line();
    if (!BgMusicBars_In(m, 21, 22) && !BgMusicBars_In(m, 75, 76)) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mDescentSpeed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mAmplitudeModifier, qfl::Real(1));
    frame.Line();
    BgMusicBars_SetRange(frame, self, 45, 55);
    frame.Line();
    BgMusicBars_Refill(frame, self, qfl::Real(1), false);
    return frame.Return();
}

// static OnBeat = function(beat) {
//     mElapsed = 0;
//     var weight = (beat % 2 == 1) ? 1 : 0.75;
//     var m = floor(beat / 4) + 1;
//     mRange = [25, 65];
//     mDescentSpeed = 50;
//     if ((m >= 1 && m <= 4) || (m >= 77 && m <= 80)) mAmplitudeModifier = 0.75;
//     else if ((m >= 21 && m <= 22) || (m >= 75 && m <= 76)) {}
//     else if (m >= 39 && m <= 50) { mRange = [50, 65]; mAmplitudeModifier = 0.65; weight = 1; }
//     else if ((m >= 17 && m <= 20) || (m >= 67 && m <= 74)) { mRange = [50, 65]; mAmplitudeModifier = 0.95;
//     } else mAmplitudeModifier = 1; the beat refill;
// }
RValue* game::qfl_Script_OnBeat_40_anon_40_200_40_BgMusicBars_40_BgMusicBars(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnBeat_40_anon_40_200_40_BgMusicBars_40_BgMusicBars, self, other,
                           result, argc, args);
    const RValue& beat = frame.Arg(0);
    BgMusicBars_BeatStart(frame, self);
    RValue weight = BgMusicBars_Weight(beat);
    const RValue m = BgMusicBars_Measure(frame, beat);
    frame.Line();
    if (BgMusicBars_In(m, 1, 4) || BgMusicBars_In(m, 77, 80))
        qfl::Set(self, var::mAmplitudeModifier, qfl::Real(0.75));
    else if (BgMusicBars_In(m, 21, 22) || BgMusicBars_In(m, 75, 76))
        ;
    else if (BgMusicBars_In(m, 39, 50))
    {
        BgMusicBars_SetRange(frame, self, 50, 65);
        qfl::Set(self, var::mAmplitudeModifier, qfl::Real(0.65));
        weight = qfl::Real(1);
    }
    else if (BgMusicBars_In(m, 17, 20) || BgMusicBars_In(m, 67, 74))
    {
        BgMusicBars_SetRange(frame, self, 50, 65);
        qfl::Set(self, var::mAmplitudeModifier, qfl::Real(0.95));
    }
    else
        qfl::Set(self, var::mAmplitudeModifier, qfl::Real(1));
    frame.Line();
    BgMusicBars_Refill(frame, self, weight, true);
    return frame.Return();
}

// static Update = function() { the shared update }
RValue* game::qfl_Script_Update_40_anon_40_300_40_BgMusicBars_40_BgMusicBars(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_300_40_BgMusicBars_40_BgMusicBars, self, other,
                           result, argc, args);
    BgMusicBars_Update(frame, self);
    return frame.Return();
}

// static Draw = function(offset) { the shared draw }
RValue* game::qfl_Script_Draw_40_anon_40_400_40_BgMusicBars_40_BgMusicBars(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_400_40_BgMusicBars_40_BgMusicBars, self, other,
                           result, argc, args);
    BgMusicBars_Draw(frame, self);
    return frame.Return();
}

// function BgMusicBarsGlitchMode() constructor { the same members; its own four methods }
RValue* game::qfl_Script_BgMusicBarsGlitchMode(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BgMusicBarsGlitchMode, self, other, result, argc, args);
    cls::BgMusicBarsGlitchMode.Prologue(self);
    BgMusicBars_Init(frame, self);
    return frame.Return();
}

// static OnHalfBeat = function(halfBeat) {
//     var m = floor(halfBeat / 2 / 4) + 1;
//     if (m == 9 || m == 11 || m == 13 || m == 15) { mDescentSpeed = 0; mAmplitudeModifier = 0.5; mRange =
//     [45, 55]; } else if (m >= 17 && m <= 18) { mDescentSpeed = 0; mAmplitudeModifier = 1; mRange = [50,
//     55]; } else if (m >= 19 && m <= 20) { mDescentSpeed = 0; mAmplitudeModifier = 1.12; } else if (m == 21
//     || m == 23 || m == 25 || m == 27) { mDescentSpeed = 0; mAmplitudeModifier = 0.5; mRange = [45, 55]; }
//     else if (m == 22 || m == 24 || m == 26 || m == 28) { mDescentSpeed = 0; mAmplitudeModifier = 0.75; }
//     else if (m >= 29 && m <= 36) { mDescentSpeed = 0; mAmplitudeModifier = 1; mRange = [50, 65]; }
//     else return;
//     the half-beat refill;
// }
RValue* game::qfl_Script_OnHalfBeat_40_anon_40_500_40_BgMusicBarsGlitchMode_40_BgMusicBars(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnHalfBeat_40_anon_40_500_40_BgMusicBarsGlitchMode_40_BgMusicBars,
                           self, other, result, argc, args);
    frame.Line();
    const RValue m = BgMusicBars_HalfMeasure(frame, frame.Arg(0));
    double amplitude = 0, low = -1, high = -1;
    frame.Line();
    if (BgMusicBars_Is(m, {9, 11, 13, 15}))
        amplitude = 0.5, low = 45, high = 55;
    else if (BgMusicBars_In(m, 17, 18))
        amplitude = 1, low = 50, high = 55;
    else if (BgMusicBars_In(m, 19, 20))
        amplitude = 1.12;
    else if (BgMusicBars_Is(m, {21, 23, 25, 27}))
        amplitude = 0.5, low = 45, high = 55;
    else if (BgMusicBars_Is(m, {22, 24, 26, 28}))
        amplitude = 0.75;
    else if (BgMusicBars_In(m, 29, 36))
        amplitude = 1, low = 50, high = 65;
    else
        return frame.Return();
    frame.Line();
    qfl::Set(self, var::mDescentSpeed, qfl::Real(0));
    qfl::Set(self, var::mAmplitudeModifier, qfl::Real(amplitude));
    if (low >= 0) BgMusicBars_SetRange(frame, self, low, high);
    frame.Line();
    BgMusicBars_Refill(frame, self, qfl::Real(1), false);
    return frame.Return();
}

// static OnBeat = function(beat) {
//     mElapsed = 0; var weight = (beat % 2 == 1) ? 1 : 0.75; var m = floor(beat / 4) + 1;
//     mRange = [25, 65]; mDescentSpeed = 50;
//     if (m >= 1 && m <= 8) mAmplitudeModifier = 0.75;
//     else if (m == 9 || m == 11 || m == 13 || m == 15) { mRange = [50, 65]; mAmplitudeModifier = 1; }
//     else if (m == 10 || m == 12 || m == 14 || m == 16) mAmplitudeModifier = 0.5;
//     else if (m >= 17 && m <= 18) { mRange = [50, 55]; mAmplitudeModifier = 1; }
//     else if (m >= 19 && m <= 20) mAmplitudeModifier = 1.12;
//     else if (m == 21 || m == 23 || m == 25 || m == 27) { mRange = [50, 65]; mAmplitudeModifier = 1; }
//     else if (m == 22 || m == 24 || m == 26 || m == 28) mAmplitudeModifier = 0.75;
//     else if (m >= 29 && m <= 36) { mRange = [50, 65]; mAmplitudeModifier = 1; }
//     else if (m >= 53 && m <= 55) mAmplitudeModifier = 0.7;
//     else if (m >= 65 && m <= 68) { mRange = [40, 50]; mAmplitudeModifier = 1; }
//     else mAmplitudeModifier = 1;
//     the beat refill;
// }
RValue* game::qfl_Script_OnBeat_40_anon_40_600_40_BgMusicBarsGlitchMode_40_BgMusicBars(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnBeat_40_anon_40_600_40_BgMusicBarsGlitchMode_40_BgMusicBars,
                           self, other, result, argc, args);
    const RValue& beat = frame.Arg(0);
    BgMusicBars_BeatStart(frame, self);
    const RValue weight = BgMusicBars_Weight(beat);
    const RValue m = BgMusicBars_Measure(frame, beat);
    double amplitude = 1, low = -1, high = -1;
    frame.Line();
    if (BgMusicBars_In(m, 1, 8))
        amplitude = 0.75;
    else if (BgMusicBars_Is(m, {9, 11, 13, 15}))
        low = 50, high = 65;
    else if (BgMusicBars_Is(m, {10, 12, 14, 16}))
        amplitude = 0.5;
    else if (BgMusicBars_In(m, 17, 18))
        low = 50, high = 55;
    else if (BgMusicBars_In(m, 19, 20))
        amplitude = 1.12;
    else if (BgMusicBars_Is(m, {21, 23, 25, 27}))
        low = 50, high = 65;
    else if (BgMusicBars_Is(m, {22, 24, 26, 28}))
        amplitude = 0.75;
    else if (BgMusicBars_In(m, 29, 36))
        low = 50, high = 65;
    else if (BgMusicBars_In(m, 53, 55))
        amplitude = 0.7;
    else if (BgMusicBars_In(m, 65, 68))
        low = 40, high = 50;
    if (low >= 0) BgMusicBars_SetRange(frame, self, low, high);
    qfl::Set(self, var::mAmplitudeModifier, qfl::Real(amplitude));
    frame.Line();
    BgMusicBars_Refill(frame, self, weight, true);
    return frame.Return();
}

// static Update = function() { the shared update }
RValue* game::qfl_Script_Update_40_anon_40_700_40_BgMusicBarsGlitchMode_40_BgMusicBars(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_700_40_BgMusicBarsGlitchMode_40_BgMusicBars,
                           self, other, result, argc, args);
    BgMusicBars_Update(frame, self);
    return frame.Return();
}

// static Draw = function(offset) { the shared draw }
RValue* game::qfl_Script_Draw_40_anon_40_800_40_BgMusicBarsGlitchMode_40_BgMusicBars(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_800_40_BgMusicBarsGlitchMode_40_BgMusicBars, self,
                           other, result, argc, args);
    BgMusicBars_Draw(frame, self);
    return frame.Return();
}

// function BgMusicBarsMenu() constructor { the same members; its own four methods }
RValue* game::qfl_Script_BgMusicBarsMenu(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BgMusicBarsMenu, self, other, result, argc, args);
    cls::BgMusicBarsMenu.Prologue(self);
    BgMusicBars_Init(frame, self);
    return frame.Return();
}

// static OnHalfBeat = function(halfBeat) {}
RValue* game::qfl_Script_OnHalfBeat_40_anon_40_900_40_BgMusicBarsMenu_40_BgMusicBars(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnHalfBeat_40_anon_40_900_40_BgMusicBarsMenu_40_BgMusicBars, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnBeat = function(beat) {
//     mElapsed = 0; var weight = (beat % 2 == 1) ? 1 : 0.75; mRange = [25, 65]; mDescentSpeed = 50;
//     mAmplitudeModifier = 0.95;
//     the beat refill;
// }
RValue* game::qfl_Script_OnBeat_40_anon_40_1000_40_BgMusicBarsMenu_40_BgMusicBars(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnBeat_40_anon_40_1000_40_BgMusicBarsMenu_40_BgMusicBars, self,
                           other, result, argc, args);
    BgMusicBars_BeatStart(frame, self);
    const RValue weight = BgMusicBars_Weight(frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mAmplitudeModifier, qfl::Real(0.95));
    frame.Line();
    BgMusicBars_Refill(frame, self, weight, true);
    return frame.Return();
}

// static Update = function() { the shared update }
RValue* game::qfl_Script_Update_40_anon_40_1100_40_BgMusicBarsMenu_40_BgMusicBars(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_1100_40_BgMusicBarsMenu_40_BgMusicBars, self,
                           other, result, argc, args);
    BgMusicBars_Update(frame, self);
    return frame.Return();
}

// static Draw = function(offset) { the shared draw }
RValue* game::qfl_Script_Draw_40_anon_40_1200_40_BgMusicBarsMenu_40_BgMusicBars(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_1200_40_BgMusicBarsMenu_40_BgMusicBars, self,
                           other, result, argc, args);
    BgMusicBars_Draw(frame, self);
    return frame.Return();
}

// scripts/BgMusicBars (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_BgMusicBars(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BgMusicBars, self, other, result, argc, args);
    return frame.Return();
}
