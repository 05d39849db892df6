// scripts/SimplexNoise: smooth two-dimensional noise, about -1 to 1, the same on every run. The
// constructor builds the gradient table and the doubled permutation table once; the unit's
// top-level code keeps the one instance in `simplex`, through which SimplexNoise2D evaluates.
#include "../Game.h"

namespace
{
// The permutation of 0..255 of the reference implementation of improved Perlin noise.
constexpr int32_t kSimplexPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr int32_t kSimplexGradients[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                              {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                              {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

// perm[index] of the shared tables
RValue SimplexPerm(const qfl::Frame& frame, const RValue& perm, const RValue& index)
{
    return frame.Call(game::fn::array_get, perm, index);
}
} // namespace

// function Simplex() constructor {
//     grad3 = [[1,1,0], [-1,1,0], [1,-1,0], [-1,-1,0], [1,0,1], [-1,0,1], [1,0,-1], [-1,0,-1],
//              [0,1,1], [0,-1,1], [0,1,-1], [0,-1,-1]];
//     p = [151, 160, 137, 91, 90, 15, 131, 13, ..., 215, 61, 156, 180];
//     perm = array_create(512);
//     for (var i = 0; i < 512; i++) perm[i] = p[i & 255];
//     static dot = function(g, x, y) { return g[0] * x + g[1] * y; };
// }
RValue* game::qfl_Script_Simplex(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Simplex, self, other, result, argc, args);
    cls::Simplex.Prologue(self);
    frame.Line();
    const RValue grad3 = frame.Call(fn::array_create, qfl::Real(12));
    for (int32_t i = 0; i < 12; ++i)
    {
        const RValue g = frame.Call(fn::array_create, qfl::Real(3));
        for (int32_t k = 0; k < 3; ++k)
            frame.Call(fn::array_set, g, qfl::Real(k), qfl::Real(kSimplexGradients[i][k]));
        frame.Call(fn::array_set, grad3, qfl::Real(i), g);
    }
    qfl::Set(self, var::grad3, grad3);
    frame.Line();
    const RValue p = frame.Call(fn::array_create, qfl::Real(256));
    for (int32_t i = 0; i < 256; ++i)
        frame.Call(fn::array_set, p, qfl::Real(i), qfl::Real(kSimplexPermutation[i]));
    qfl::Set(self, var::p, p);
    frame.Line();
    qfl::Set(self, var::perm, frame.Call(fn::array_create, qfl::Real(512)));
    frame.Line();
    const RValue perm = qfl::Get(self, var::perm);
    for (int32_t i = 0; i < 512; ++i)
        frame.Call(fn::array_set, perm, qfl::Real(i), frame.Call(fn::array_get, p, qfl::Real(i & 255)));
    return frame.Return();
}

// static dot = function(g, x, y) { return g[0] * x + g[1] * y; };
RValue* game::qfl_Script_dot_40_anon_40_1900_40_Simplex_40_SimplexNoise(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_dot_40_anon_40_1900_40_Simplex_40_SimplexNoise, self, other,
                           result, argc, args);
    frame.Line();
    const RValue& g = frame.Arg(0);
    return frame.Return(frame.Call(fn::array_get, g, qfl::Real(0)) * frame.Arg(1) +
                        frame.Call(fn::array_get, g, qfl::Real(1)) * frame.Arg(2));
}

// function SimplexNoise2D(x, y) {
//     var F2 = 0.5 * (sqrt(3) - 1), G2 = (3 - sqrt(3)) / 6;
//     var s = (x + y) * F2;
//     var i = floor(x + s), j = floor(y + s);
//     var t = (i + j) * G2;
//     var x0 = x - (i - t), y0 = y - (j - t);
//     var i1, j1;
//     if (x0 > y0) { i1 = 1; j1 = 0; } else { i1 = 0; j1 = 1; }
//     var x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
//     var x2 = x0 - 1 + 2 * G2, y2 = y0 - 1 + 2 * G2;
//     var ii = int64(i) & 255, jj = int64(j) & 255;
//     var perm = simplex.perm;
//     var gi0 = perm[ii + perm[jj]] mod 12;
//     var gi1 = perm[ii + i1 + perm[jj + j1]] mod 12;
//     var gi2 = perm[ii + 1 + perm[jj + 1]] mod 12;
//     var n0 = 0, n1 = 0, n2 = 0;
//     var t0 = 0.5 - x0 * x0 - y0 * y0;
//     if (t0 >= 0) { t0 *= t0; n0 = t0 * t0 * simplex.dot(simplex.grad3[gi0], x0, y0); }
//     var t1 = 0.5 - x1 * x1 - y1 * y1;
//     if (t1 >= 0) { t1 *= t1; n1 = t1 * t1 * simplex.dot(simplex.grad3[gi1], x1, y1); }
//     var t2 = 0.5 - x2 * x2 - y2 * y2;
//     if (t2 >= 0) { t2 *= t2; n2 = t2 * t2 * simplex.dot(simplex.grad3[gi2], x2, y2); }
//     return 70 * (n0 + n1 + n2);
// }
// x0 > y0 is the script's comparison: it holds only when x0 exceeds y0 by more than the epsilon.
RValue* game::qfl_Script_SimplexNoise2D(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SimplexNoise2D, self, other, result, argc, args);
    const RValue& x = frame.Arg(0);
    const RValue& y = frame.Arg(1);
    frame.Line();
    const RValue root3 = frame.Call(fn::sqrt, qfl::Real(3));
    const RValue F2 = qfl::Real(0.5) * (root3 - 1);
    const RValue G2 = (qfl::Real(3) - root3) / 6;
    frame.Line();
    const RValue s = (x + y) * F2;
    frame.Line();
    const RValue i = frame.Call(fn::floor, x + s);
    const RValue j = frame.Call(fn::floor, y + s);
    frame.Line();
    const RValue t = (i + j) * G2;
    frame.Line();
    const RValue x0 = x - (i - t);
    const RValue y0 = y - (j - t);
    frame.Line();
    const bool xFirst = qfl::Greater(x0, y0);
    const RValue i1 = qfl::Real(xFirst ? 1 : 0);
    const RValue j1 = qfl::Real(xFirst ? 0 : 1);
    frame.Line();
    const RValue x1 = x0 - i1 + G2;
    const RValue y1 = y0 - j1 + G2;
    frame.Line();
    const RValue x2 = x0 - 1 + G2 * 2;
    const RValue y2 = y0 - 1 + G2 * 2;
    frame.Line();
    const RValue ii = qfl::BitAnd(i, qfl::Real(255));
    const RValue jj = qfl::BitAnd(j, qfl::Real(255));
    frame.Line();
    const RValue tables = qfl::Global(glob::simplex);
    const RValue perm = qfl::Get(tables, var::perm);
    frame.Line();
    RValue g0 = SimplexPerm(frame, perm, ii + SimplexPerm(frame, perm, jj));
    g0 %= qfl::Real(12);
    RValue g1 = SimplexPerm(frame, perm, ii + i1 + SimplexPerm(frame, perm, jj + j1));
    g1 %= qfl::Real(12);
    RValue g2 = SimplexPerm(frame, perm, ii + 1 + SimplexPerm(frame, perm, jj + 1));
    g2 %= qfl::Real(12);
    const RValue grad3 = qfl::Get(tables, var::grad3);
    // One corner's share: its fall-off to the fourth power times its gradient's dot product.
    auto corner = [&](const RValue& g, const RValue& cx, const RValue& cy)
    {
        frame.Line();
        RValue falloff = qfl::Real(0.5) - cx * cx - cy * cy;
        if (qfl::Less(falloff, qfl::Real(0))) return qfl::Real(0);
        falloff = falloff * falloff;
        return falloff * falloff *
               frame.CallMember(tables, var::dot, frame.Call(fn::array_get, grad3, g), cx, cy);
    };
    const RValue n0 = corner(g0, x0, y0);
    const RValue n1 = corner(g1, x1, y1);
    const RValue n2 = corner(g2, x2, y2);
    frame.Line();
    return frame.Return((n0 + n1 + n2) * 70);
}

// scripts/SimplexNoise (top-level code):
// globalvar simplex = new Simplex();
RValue* game::qfl_GlobalScript_SimplexNoise(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SimplexNoise, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::simplex, frame.New(cls::Simplex));
    return frame.Return();
}
