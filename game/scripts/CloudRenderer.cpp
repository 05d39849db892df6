// scripts/CloudRenderer: the band of cloud along the top of the play field: a row of discs on the
// top edge and puffs that keep dropping out of it, shrinking as they fall, bounced down on beats by
// the owner's additionalOffset. Everything is drawn in one colour into a 140 x 80 surface, drawn at
// three times its size. The 500 particle records are made with the renderer and re-armed in place.
// Cleanup frees the surface and forgets it (-4), so a later use makes a new one instead of drawing
// into an id the engine may have given to another surface.
#include "../Game.h"

// function CloudParticle() constructor {
//     x = 0; y = 0; life = 0; radius = 0; shrinkSpeed = 1; moveSpeed = 10;
//     _randWeight = random_range(0.25, 1);
// }
RValue* game::qfl_Script_CloudParticle(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CloudParticle, self, other, result, argc, args);
    cls::CloudParticle.Prologue(self);
    const std::pair<const qfl::MemberName*, double> members[] = {
        {&var::x, 0},      {&var::y, 0},           {&var::life, 0},
        {&var::radius, 0}, {&var::shrinkSpeed, 1}, {&var::moveSpeed, 10},
    };
    for (const auto& [member, value] : members)
    {
        frame.Line();
        qfl::Set(self, *member, qfl::Real(value));
    }
    frame.Line();
    qfl::Set(self, var::_randWeight, frame.Call(fn::random_range, qfl::Real(0.25), qfl::Real(1)));
    return frame.Return();
}

// function CloudRenderer() constructor {
//     SIZE = 500; MIN_LIFE = 1; MAX_LIFE = 2; MIN_RADIUS = 10; MAX_RADIUS = 16; MIN_X = 0; MAX_X = 140;
//     MIN_SPEED = 16; MAX_SPEED = 24; index = 0; elapsed = 0; interval = 0.05;
//     surface = surface_create(MAX_X - MIN_X, 80);
//     additionalOffset = 0;
//     particleArray = array_create(SIZE);
//     for (var i = 0; i < SIZE; i++) particleArray[i] = new CloudParticle();
//     static Emit = ...; static Update = ...; static Draw = ...; static Cleanup = ...;
// }
RValue* game::qfl_Script_CloudRenderer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CloudRenderer, self, other, result, argc, args);
    cls::CloudRenderer.Prologue(self);
    const std::pair<const qfl::MemberName*, double> members[] = {
        {&var::SIZE, 500},      {&var::MIN_LIFE, 1}, {&var::MAX_LIFE, 2}, {&var::MIN_RADIUS, 10},
        {&var::MAX_RADIUS, 16}, {&var::MIN_X, 0},    {&var::MAX_X, 140},  {&var::MIN_SPEED, 16},
        {&var::MAX_SPEED, 24},  {&var::index, 0},    {&var::elapsed, 0},  {&var::interval, 0.05},
    };
    for (const auto& [member, value] : members)
    {
        frame.Line();
        qfl::Set(self, *member, qfl::Real(value));
    }
    frame.Line();
    qfl::Set(self, var::surface,
             frame.Call(fn::surface_create, qfl::Get(self, var::MAX_X) - qfl::Get(self, var::MIN_X),
                        qfl::Real(80)));
    frame.Line();
    qfl::Set(self, var::additionalOffset, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::particleArray, frame.Call(fn::array_create, qfl::Get(self, var::SIZE)));
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::SIZE)); i += 1)
        frame.Call(fn::array_set, qfl::Get(self, var::particleArray), i, frame.New(cls::CloudParticle));
    return frame.Return();
}

// static Emit = function(x, y) {
//     var p = particleArray[index];
//     p.x = x; p.y = y;
//     p.life = random_range(MIN_LIFE, MAX_LIFE);
//     p.radius = random_range(MIN_RADIUS, MAX_RADIUS);
//     p.shrinkSpeed = p.radius / p.life;
//     p.moveSpeed = random_range(MIN_SPEED, MAX_SPEED);
//     index += 1;
//     index = index % SIZE;
// }
RValue* game::qfl_Script_Emit_40_anon_40_100_40_CloudRenderer_40_CloudRenderer(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Emit_40_anon_40_100_40_CloudRenderer_40_CloudRenderer, self,
                           other, result, argc, args);
    frame.Line();
    QFLObject* p = qfl::ToObject(
        frame.Call(fn::array_get, qfl::Get(self, var::particleArray), qfl::Get(self, var::index)));
    if (p == nullptr) return frame.Return();
    frame.Line();
    qfl::Set(p, var::x, frame.Arg(0));
    qfl::Set(p, var::y, frame.Arg(1));
    frame.Line();
    qfl::Set(p, var::life,
             frame.Call(fn::random_range, qfl::Get(self, var::MIN_LIFE), qfl::Get(self, var::MAX_LIFE)));
    frame.Line();
    qfl::Set(p, var::radius,
             frame.Call(fn::random_range, qfl::Get(self, var::MIN_RADIUS), qfl::Get(self, var::MAX_RADIUS)));
    frame.Line();
    qfl::Set(p, var::shrinkSpeed, qfl::Get(p, var::radius) / qfl::Get(p, var::life));
    frame.Line();
    qfl::Set(p, var::moveSpeed,
             frame.Call(fn::random_range, qfl::Get(self, var::MIN_SPEED), qfl::Get(self, var::MAX_SPEED)));
    frame.Line();
    qfl::Set(self, var::index, qfl::Get(self, var::index) + 1);
    frame.Line();
    qfl::Set(self, var::index, qfl::Get(self, var::index) % qfl::Get(self, var::SIZE));
    return frame.Return();
}

// static Update = function() {
//     additionalOffset -= additionalOffset * dt2 * 10;
//     elapsed += dt;
//     if (elapsed >= interval) {
//         elapsed -= interval;
//         interval = random_range(0.025, 0.05);
//         repeat (2) Emit(random_range(MIN_X, MAX_X), 0);
//     }
//     for (var i = 0; i < SIZE; i++) {
//         var p = particleArray[i];
//         p.radius = max(0, p.radius - p.shrinkSpeed * dt);
//         p.life = max(0, p.life - dt);
//         p.y += p.moveSpeed * dt;
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_200_40_CloudRenderer_40_CloudRenderer(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_CloudRenderer_40_CloudRenderer, self,
                           other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt), dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::additionalOffset,
             qfl::Get(self, var::additionalOffset) -
                 qfl::Get(self, var::additionalOffset) * dt2 * qfl::Real(10));
    frame.Line();
    qfl::Set(self, var::elapsed, qfl::Get(self, var::elapsed) + dt);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::elapsed), qfl::Get(self, var::interval)))
    {
        frame.Line();
        qfl::Set(self, var::elapsed, qfl::Get(self, var::elapsed) - qfl::Get(self, var::interval));
        frame.Line();
        qfl::Set(self, var::interval, frame.Call(fn::random_range, qfl::Real(0.025), qfl::Real(0.05)));
        for (int emitted = 0; emitted < 2; ++emitted)
        {
            frame.Line();
            frame.CallMember(
                self, var::Emit,
                frame.Call(fn::random_range, qfl::Get(self, var::MIN_X), qfl::Get(self, var::MAX_X)),
                qfl::Real(0));
        }
    }
    frame.Line();
    const RValue particles = qfl::Get(self, var::particleArray);
    for (int32_t i = 0; qfl::Less(qfl::Real(i), qfl::Get(self, var::SIZE)); ++i)
    {
        QFLObject* p = qfl::ToObject(qfl::At(particles, i));
        if (p == nullptr) continue;
        // On reals the step is worked out in place, as the operators and max of two reals give
        // it (max(0, v) is v only when v is greater, so NaN gives 0); any other value takes them.
        const RValue& radius = qfl::Get(p, var::radius);
        const RValue& shrinkSpeed = qfl::Get(p, var::shrinkSpeed);
        const RValue& life = qfl::Get(p, var::life);
        const RValue& y = qfl::Get(p, var::y);
        const RValue& moveSpeed = qfl::Get(p, var::moveSpeed);
        if (dt.Kind() == VALUE_REAL && radius.Kind() == VALUE_REAL && shrinkSpeed.Kind() == VALUE_REAL &&
            life.Kind() == VALUE_REAL && y.Kind() == VALUE_REAL && moveSpeed.Kind() == VALUE_REAL)
        {
            const double newRadius = radius.val - shrinkSpeed.val * dt.val;
            const double newLife = life.val - dt.val;
            const double newY = y.val + moveSpeed.val * dt.val;
            qfl::Set(p, var::radius, qfl::Real(newRadius > 0.0 ? newRadius : 0.0));
            qfl::Set(p, var::life, qfl::Real(newLife > 0.0 ? newLife : 0.0));
            qfl::Set(p, var::y, qfl::Real(newY));
            continue;
        }
        qfl::Set(
            p, var::radius,
            frame.Call(fn::max, qfl::Real(0), qfl::Get(p, var::radius) - qfl::Get(p, var::shrinkSpeed) * dt));
        qfl::Set(p, var::life, frame.Call(fn::max, qfl::Real(0), qfl::Get(p, var::life) - dt));
        qfl::Set(p, var::y, qfl::Get(p, var::y) + qfl::Get(p, var::moveSpeed) * dt);
    }
    return frame.Return();
}

// static Draw = function(colour, scale = 3) {
//     if (!surface_exists(surface)) surface = surface_create(MAX_X - MIN_X, 80);
//     surface_set_target(surface);
//     draw_clear_alpha(0, 0);
//     for (var i = 0; i < MAX_X / 10 + 1; i++) draw_circle_color(10 * i, 0, 10, colour, colour, false);
//     for (var i = 0; i < SIZE; i++) {
//         var p = particleArray[i];
//         if (p.life > 0)
//             draw_circle_color(p.x, p.y + additionalOffset * p._randWeight, p.radius, colour, colour,
//             false);
//     }
//     surface_reset_target();
//     draw_surface_ext(surface, 0, 0, scale, scale, 0, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_300_40_CloudRenderer_40_CloudRenderer(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_CloudRenderer_40_CloudRenderer, self,
                           other, result, argc, args);
    const RValue colour = frame.Arg(0);
    const RValue scale = qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(3) : frame.Arg(1);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::surface))))
        qfl::Set(self, var::surface,
                 frame.Call(fn::surface_create, qfl::Get(self, var::MAX_X) - qfl::Get(self, var::MIN_X),
                            qfl::Real(80)));
    frame.Line();
    frame.Call(fn::surface_set_target, qfl::Get(self, var::surface));
    frame.Line();
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::MAX_X) / qfl::Real(10) + 1); i += 1)
        frame.Call(fn::draw_circle_color, i * 10, qfl::Real(0), qfl::Real(10), colour, colour,
                   qfl::Bool(false));
    frame.Line();
    const RValue particles = qfl::Get(self, var::particleArray);
    const RValue offset = qfl::Get(self, var::additionalOffset);
    for (int32_t i = 0; qfl::Less(qfl::Real(i), qfl::Get(self, var::SIZE)); ++i)
    {
        QFLObject* p = qfl::ToObject(qfl::At(particles, i));
        if (p == nullptr || !qfl::Greater(qfl::Get(p, var::life), qfl::Real(0))) continue;
        frame.Call(fn::draw_circle_color, qfl::Get(p, var::x),
                   qfl::Get(p, var::y) + offset * qfl::Get(p, var::_randWeight), qfl::Get(p, var::radius),
                   colour, colour, qfl::Bool(false));
    }
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Line();
    frame.Call(fn::draw_surface_ext, qfl::Get(self, var::surface), qfl::Real(0), qfl::Real(0), scale, scale,
               qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// static Cleanup = function() {
//     for (var i = 0; i < SIZE; i++) particleArray[i] = undefined;
//     if (surface_exists(surface)) surface_free(surface);
//     surface = -4;
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_400_40_CloudRenderer_40_CloudRenderer(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_400_40_CloudRenderer_40_CloudRenderer, self,
                           other, result, argc, args);
    frame.Line();
    const RValue particles = qfl::Get(self, var::particleArray);
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::SIZE)); i += 1)
        frame.Call(fn::array_set, particles, i, qfl::Undefined());
    frame.Line();
    if (qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::surface))))
        frame.Call(fn::surface_free, qfl::Get(self, var::surface));
    frame.Line();
    qfl::Set(self, var::surface, qfl::Real(-4));
    return frame.Return();
}

// scripts/CloudRenderer (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_CloudRenderer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CloudRenderer, self, other, result, argc, args);
    return frame.Return();
}
