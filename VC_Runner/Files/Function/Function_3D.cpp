/*
 * Implements the script functions that build and combine matrices, keep a matrix stack and define
 * lights. Matrices cross to and from scripts as flat arrays of 16 reals, converted by
 * MatrixFnFromArray and MatrixFnResult; bad input raises KQError and returns before anything is
 * changed. The stack handlers work on g_matrixStack alone, so a script has to hand the top to
 * matrix_set for it to affect drawing. Light setters write a script-side record and then the
 * renderer's state, and the getters read the record. Init3DFunctions registers the handlers and
 * must run before the stack is used, as it puts the identity in the base entry.
 */
#include "Function/Function_3D.h"

#include <cmath>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_Lights.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"

namespace
{
constexpr float kMatrixDegreesToRadians = 0.017453292f;
// 1/255, which maps a colour byte to 0..1.
constexpr float kLightByteScale = 0.003921569f;
constexpr int32_t kMatrixStackDepth = 50;

// The script-side matrix stack: the base entry and 50 more.
struct MatrixStackState
{
    // Entry 0 is the base and depth is the index of the current top, so depth runs from 0 to 50
    // and the array needs 51 entries.
    Matrix entries[kMatrixStackDepth + 1] = {};
    int32_t depth = 0;
};
MatrixStackState g_matrixStack;

// Copies the 16 floats into a new script array, so later changes a script makes to that array do
// not reach the matrix it came from.
void MatrixFnResult(RValue* result, const Matrix& m)
{
    double reals[16];
    for (int32_t i = 0; i < 16; ++i)
        reals[i] = m[i];
    Array_CreateFromRealList(result, 16, reals);
}

// The array a value holds, null when it holds none.
const QFLArray* MatrixFnArray(const RValue* value)
{
    return value->Kind() == VALUE_ARRAY ? value->pArray : nullptr;
}

// Reads 16 elements without looking at the length; callers have to check it first. Row r, column c
// is element 4 * r + c.
Matrix MatrixFnFromArray(const QFLArray* array)
{
    Matrix m;
    for (int32_t i = 0; i < 16; ++i)
        m[i] = static_cast<float>(RValue_ToReal(array->GetElement(i)));
    return m;
}

bool MatrixFnIsMatrix(const QFLArray* array)
{
    return array != nullptr && array->GetLength() == 16;
}

void F_MatrixGet(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t type = KQGetInt32(args, 0);
    // Relies on MATRIX_VIEW being the lowest and MATRIX_WORLD the highest of the type values.
    if (type < MATRIX_VIEW || type > MATRIX_WORLD)
    {
        KQError("Illegal matrix type");
        return;
    }
    Matrix m;
    GR_Transform_GetMatrix(type, &m);
    MatrixFnResult(result, m);
}

void F_MatrixSet(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t type = KQGetInt32(args, 0);
    // The range has to be checked here, because Matrix_SetFromArray treats any type other than
    // world and projection as the view.
    if (type < MATRIX_VIEW || type > MATRIX_WORLD)
    {
        KQError("Illegal matrix type");
        return;
    }
    const QFLArray* array = MatrixFnArray(&args[1]);
    if (array == nullptr)
    {
        KQError("Illegal argument type, expecting matrix");
        return;
    }
    if (array->GetLength() != 16)
    {
        KQError("Illegal matrix");
        return;
    }
    Matrix_SetFromArray(type, array);
}

void F_MatrixBuildIdentity(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    MatrixFnResult(result, Matrix_Identity());
}

// Arguments are position (0 to 2), rotation in degrees (3 to 5) and scale (6 to 8). With the
// row-vector layout used in F_MatrixTransformVertex, a point is rotated about Y, then X, then Z,
// then scaled, then moved.
void F_MatrixBuild(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc != 9)
    {
        KQError("Illegal argument count or type");
        return;
    }
    float v[9];
    for (int32_t i = 0; i < 9; ++i)
        v[i] = KQGetFloat(args, i);
    // The angles are negated before use. A Z rotation of 90 gives sc = -1 and cc = 0, so with unit
    // scale m[1] = -1 and the point (1, 0, 0) goes to (0, -1, 0).
    const float a = -v[3] * kMatrixDegreesToRadians, b = -v[4] * kMatrixDegreesToRadians,
                c = -v[5] * kMatrixDegreesToRadians;
    const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
                cc = std::cos(c);
    const float xs = v[6], ys = v[7], zs = v[8];
    Matrix m = Matrix_Identity();
    // Entries 0, 4 and 8 feed the output x and share xs; 1, 5 and 9 share ys; 2, 6 and 10 share
    // zs. The scale therefore works along the axes after rotation: with scale (2, 1, 1) and a Z
    // rotation of 90, (0, 1, 0) goes to (2, 0, 0). Moving a factor to another entry would change
    // that order.
    m[0] = xs * (cc * cb - sa * sb * sc);
    m[1] = ys * (sc * cb + sa * sb * cc);
    m[2] = zs * (-ca * sb);
    m[4] = xs * (-ca * sc);
    m[5] = ys * (ca * cc);
    m[6] = zs * sa;
    m[8] = xs * (cc * sb + sa * sc * cb);
    m[9] = ys * (sb * sc - sa * cb * cc);
    m[10] = zs * (ca * cb);
    m[12] = v[0];
    m[13] = v[1];
    m[14] = v[2];
    MatrixFnResult(result, m);
}

void F_MatrixBuildLookAt(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    float v[9];
    for (int32_t i = 0; i < 9; ++i)
        v[i] = KQGetFloat(args, i);
    Matrix m;
    // The nine arguments are three vectors in a row, passed as pointers to their first components.
    Matrix_BuildLookAt(&m, &v[0], &v[3], &v[6]);
    MatrixFnResult(result, m);
}

void F_MatrixBuildOrtho(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Matrix m;
    Matrix_BuildOrtho(&m, KQGetFloat(args, 0), KQGetFloat(args, 1), KQGetFloat(args, 2), KQGetFloat(args, 3));
    MatrixFnResult(result, m);
}

void F_MatrixBuildPerspective(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const float w = KQGetFloat(args, 0), h = KQGetFloat(args, 1);
    // Zero sizes are refused before the matrix is built; negative ones pass through.
    if (w == 0 || h == 0)
    {
        KQError("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix m;
    Matrix_BuildPerspective(&m, w, h, KQGetFloat(args, 2), KQGetFloat(args, 3));
    MatrixFnResult(result, m);
}

void F_MatrixBuildPerspectiveFov(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const float fov = KQGetFloat(args, 0), aspect = KQGetFloat(args, 1);
    if (fov == 0 || aspect == 0)
    {
        KQError("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix m;
    // Only the angle is converted, and its sign is kept, unlike the rotations in F_MatrixBuild: 90
    // degrees becomes about 1.5708 radians. The aspect and the last two arguments go through
    // unchanged.
    Matrix_BuildPerspectiveFov(&m, fov * kMatrixDegreesToRadians, aspect, KQGetFloat(args, 2), KQGetFloat(args, 3));
    MatrixFnResult(result, m);
}

// The first argument is the left operand. Order matters, as matrix products do not commute.
void F_MatrixMultiply(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc != 2)
    {
        KQError("Illegal argument count expected 2 got %d", argc);
        return;
    }
    const QFLArray* a = MatrixFnArray(&args[0]);
    const QFLArray* b = MatrixFnArray(&args[1]);
    if (a == nullptr || b == nullptr)
    {
        KQError("Illegal argument type expected array");
        return;
    }
    // The array kind is tested before the length so that a non-array and an array of the wrong
    // size raise different messages.
    if (!MatrixFnIsMatrix(a) || !MatrixFnIsMatrix(b))
    {
        KQError("Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix out;
    Matrix_MultiplyInto(&out, MatrixFnFromArray(a), MatrixFnFromArray(b));
    MatrixFnResult(result, out);
}

// Takes a point and an optional fourth component. Without it the result has 3 entries, with it 4.
// An array longer than 16 is accepted here and its extra entries are ignored, while the other
// matrix functions want exactly 16.
void F_MatrixTransformVertex(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 4)
    {
        KQError("matrix_transform_vertex() - wrong number of arguments");
        return;
    }
    const QFLArray* array = MatrixFnArray(&args[0]);
    if (array == nullptr)
    {
        KQError("Illegal argument type");
        return;
    }
    // Sixteen entries are read: a shorter array is refused rather than read past.
    if (array->GetLength() < 16)
    {
        KQError("Illegal matrix");
        return;
    }
    const Matrix m = MatrixFnFromArray(array);
    const float x = KQGetFloat(args, 1), y = KQGetFloat(args, 2), z = KQGetFloat(args, 3);
    if (argc == 4)
    {
        // The fourth component counts as 1, so the translation in m[12] to m[14] is added whole:
        // with an identity matrix whose m[12] is 10, (1, 2, 3) gives (11, 2, 3).
        Array_CreateFromReals(result, 3, static_cast<double>(x * m[0] + y * m[4] + z * m[8] + m[12]),
                              static_cast<double>(x * m[1] + y * m[5] + z * m[9] + m[13]),
                              static_cast<double>(x * m[2] + y * m[6] + z * m[10] + m[14]));
        return;
    }
    const float in[4] = {x, y, z, KQGetFloat(args, 4)};
    float out[4];
    Matrix_TransformPoint(m, in, out);
    Array_CreateFromReals(result, 4, static_cast<double>(out[0]), static_cast<double>(out[1]),
                          static_cast<double>(out[2]), static_cast<double>(out[3]));
}

void F_MatrixInverse(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc != 1)
    {
        KQError("matrix_inverse: Illegal argument count expected 1 got %d", argc);
        return;
    }
    const QFLArray* array = MatrixFnArray(&args[0]);
    if (array == nullptr)
    {
        KQError("matrix_inverse: Illegal argument type expected array");
        return;
    }
    if (!MatrixFnIsMatrix(array))
    {
        KQError("matrix_inverse: Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix m = MatrixFnFromArray(array);
    // Matrix_Inverse works in place on the local copy. When it returns false no error is raised
    // and result is not written.
    if (Matrix_Inverse(&m)) MatrixFnResult(result, m);
}

// Without an argument the top is duplicated; with a matrix, the new top is that matrix times the
// old one. The old top is left as it was, so a pop brings it back.
void F_MatrixStackPush(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    MatrixStackState& s = g_matrixStack;
    // At depth 49 the push writes entry 50, the last one. At depth 50 it would write entry 51,
    // outside the array, so it is refused.
    if (s.depth >= kMatrixStackDepth)
    {
        KQError("matrix_stack_push() - stack is full");
        return;
    }
    if (argc == 0)
    {
        s.entries[s.depth + 1] = s.entries[s.depth];
        ++s.depth;
        return;
    }
    const QFLArray* array = argc == 1 ? MatrixFnArray(&args[0]) : nullptr;
    if (array == nullptr)
    {
        KQError("matrix_stack_push() - argument must be matrix");
        return;
    }
    if (!MatrixFnIsMatrix(array))
    {
        KQError("matrix_stack_push() - matrix not valid");
        return;
    }
    Matrix_MultiplyInto(&s.entries[s.depth + 1], MatrixFnFromArray(array), s.entries[s.depth]);
    // Depth moves only after the new entry is complete, since the product reads the entry at the
    // old depth.
    ++s.depth;
}

// Lowers the depth and leaves the popped entry's values behind; a later push overwrites them.
// Popping at depth 0 is no error: it resets the base to the identity, which also discards a matrix
// put there by matrix_stack_set.
void F_MatrixStackPop(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    MatrixStackState& s = g_matrixStack;
    if (s.depth > 0)
        --s.depth;
    else
        s.entries[0] = Matrix_Identity();
}

void F_MatrixStackSet(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const QFLArray* array = argc == 1 ? MatrixFnArray(&args[0]) : nullptr;
    if (array == nullptr)
    {
        KQError("matrix_stack_set() - expects matrix");
        return;
    }
    if (!MatrixFnIsMatrix(array))
    {
        KQError("matrix_stack_set() - Illegal matrix");
        return;
    }
    // Replaces the top without multiplying it by the entry below. At depth 0 this changes the
    // base, which later pushes then build on.
    g_matrixStack.entries[g_matrixStack.depth] = MatrixFnFromArray(array);
}

void F_MatrixStackClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // Entries above the base keep old values, but they cannot be read before a push has rewritten
    // them.
    g_matrixStack.depth = 0;
    g_matrixStack.entries[0] = Matrix_Identity();
}

void F_MatrixStackTop(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // There is a top even when matrix_stack_is_empty reports 1: the base entry is returned then.
    MatrixFnResult(result, g_matrixStack.entries[g_matrixStack.depth]);
}

void F_MatrixStackIsEmpty(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // Empty means that nothing is pushed; the base may still hold a matrix other than the
    // identity.
    result->SetReal(g_matrixStack.depth == 0 ? 1 : 0);
}

// The light index of argument 0, false after raising the range message.
bool LightFnIndex(const RValue* args, int32_t* light)
{
    *light = KQGetInt32(args, 0);
    // The message below spells the range out, so it has to follow a change of LIGHTS_COUNT.
    if (*light >= 0 && *light < LIGHTS_COUNT) return true;
    KQError("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
}

// The lowest byte becomes out[0]; the top byte is ignored and out[3] is fixed at 1. For example
// 0x0000FF gives {1, 0, 0, 1}, and a byte of 128 gives about 0.502.
void LightFnColour(uint32_t word, float out[4])
{
    out[0] = static_cast<float>(word & 0xFF) * kLightByteScale;
    out[1] = static_cast<float>((word >> 8) & 0xFF) * kLightByteScale;
    out[2] = static_cast<float>((word >> 16) & 0xFF) * kLightByteScale;
    out[3] = 1.0f;
}

void F_DrawLightDefineAmbient(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const uint32_t colour = static_cast<uint32_t>(KQGetInt32(args, 0));
    // Both calls are needed: the first updates the record that scripts read back, the second the
    // state used for drawing. The other light setters follow the same pattern.
    Lights_SetScriptAmbient(colour);
    Lights_SetAmbient(colour);
}

void F_DrawLightDefineDirection(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    int32_t light;
    if (!LightFnIndex(args, &light)) return;
    const float dx = KQGetFloat(args, 1), dy = KQGetFloat(args, 2), dz = KQGetFloat(args, 3);
    const uint32_t colour = static_cast<uint32_t>(KQGetInt32(args, 4));
    // The vector is reduced to unit length, so its size has no effect on the light: (0, 0, -2) has
    // length 2 and becomes (0, 0, -1).
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float n[3] = {dx / length, dy / length, dz / length};
    // The script record gets the reversed direction, here with z = 1, while Lights_SetDirectional
    // gets the unreversed one. F_DrawLightGet reverses the sign again, so a change here must be
    // matched there.
    const float direction[4] = {-n[0], -n[1], -n[2], 1.0f};
    float rgba[4];
    LightFnColour(colour, rgba);
    Lights_SetScriptDirection(light, direction, rgba);
    // The top byte is forced to 0xFF whatever the script passed in it.
    Lights_SetDirectional(light, colour | 0xFF000000u, n[0], n[1], n[2]);
}

void F_DrawLightDefinePoint(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    int32_t light;
    if (!LightFnIndex(args, &light)) return;
    // The range travels as the fourth component next to the position, and F_DrawLightGet returns
    // it in that place.
    const float posRange[4] = {KQGetFloat(args, 1), KQGetFloat(args, 2), KQGetFloat(args, 3), KQGetFloat(args, 4)};
    const uint32_t colour = static_cast<uint32_t>(KQGetInt32(args, 5));
    float rgba[4];
    LightFnColour(colour, rgba);
    Lights_SetScriptPoint(light, posRange, rgba);
    Lights_SetPoint(light, colour | 0xFF000000u, posRange[0], posRange[1], posRange[2], posRange[3]);
}

void F_DrawLightEnable(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    int32_t light;
    if (!LightFnIndex(args, &light)) return;
    const bool on = KQGetBool(args, 1);
    Lights_SetScriptEnabled(light, on);
    Lights_Enable(light, on);
}

void F_DrawSetLighting(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const bool on = KQGetBool(args, 0);
    Lights_SetScriptLighting(on);
    GR_SetLighting(on);
}

void F_DrawLightGetAmbient(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(Lights_GetScript().ambient);
}

// Returns 7 reals: enabled, type, four values that depend on the type, and the colour. For type 1
// the four are position and range; for any other type they are the direction and a constant 1.
void F_DrawLightGet(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc != 1)
    {
        KQError("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int32_t i = KQGetInt32(args, 0);
    if (i < 0 || i >= LIGHTS_COUNT)
    {
        KQError("draw_light_get() - light index out of range");
        return;
    }
    const GRScriptLights& s = Lights_GetScript();
    float v[4];
    if (s.type[i] == 1)
        for (int32_t c = 0; c < 4; ++c)
            v[c] = s.posRange[i][c];
    else
    {
        for (int32_t c = 0; c < 3; ++c)
            v[c] = -s.direction[i][c];
        v[3] = 1.0f;
    }
    uint32_t colour = 0;
    for (int32_t c = 0; c < 4; ++c)
    {
        // Packs the components back with the first in the lowest byte. The alpha lands in the top
        // byte, so {1, 0, 0, 1} gives 0xFF0000FF, which a script sees as 4278190335 and not 255.
        const uint32_t byte = static_cast<uint32_t>(s.colour[i][c] * 255.0f);
        colour |= (c < 3 ? byte & 0xFF : byte) << (8 * c);
    }
    Array_CreateFromReals(result, 7, static_cast<double>(s.enabled[i]), static_cast<double>(s.type[i]),
                          static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                          static_cast<double>(v[3]), static_cast<double>(colour));
}

void F_DrawGetLighting(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(Lights_GetScript().lighting ? 1 : 0);
}
} // namespace

// The array must hold at least 16 elements; F_MatrixSet checks this before the call. The world
// matrix is simply stored. View and projection also feed GR_View_SetFromMatrices, which needs
// both, so setting one means reading the other back.
void Matrix_SetFromArray(int32_t type, const QFLArray* array)
{
    const Matrix m = MatrixFnFromArray(array);
    if (type == MATRIX_WORLD)
    {
        GR_Transform_SetMatrix(MATRIX_WORLD, m);
        return;
    }
    if (type == MATRIX_PROJECTION)
    {
        Matrix view;
        GR_Transform_GetMatrix(MATRIX_VIEW, &view);
        GR_Transform_SetMatrix(MATRIX_PROJECTION, m);
        GR_View_SetFromMatrices(view, m, nullptr, nullptr);
        return;
    }
    Matrix projection;
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    // Negates elements 1, 5, 9 and 13, the ones that feed the output y, while a render target flip
    // is in force. This touches only the local copy given to GR_View_SetFromMatrices; the stored
    // projection stays as it is.
    if (GR_GetRenderTargetFlip() != -1)
        for (int32_t r = 0; r < 4; ++r)
            projection[4 * r + 1] = -projection[4 * r + 1];
    GR_Transform_SetMatrix(MATRIX_VIEW, m);
    GR_View_SetFromMatrices(m, projection, nullptr, nullptr);
}

void Init3DFunctions()
{
    // The name is what scripts call. The handlers for matrix_stack_push and
    // matrix_transform_vertex also accept one argument more than the number given here, which is
    // why they look at argc themselves.
    Code_Function_Add("matrix_get", F_MatrixGet, 1);
    Code_Function_Add("matrix_set", F_MatrixSet, 2);
    Code_Function_Add("matrix_build_identity", F_MatrixBuildIdentity, 0);
    Code_Function_Add("matrix_build", F_MatrixBuild, 9);
    Code_Function_Add("matrix_build_lookat", F_MatrixBuildLookAt, 9);
    Code_Function_Add("matrix_build_projection_ortho", F_MatrixBuildOrtho, 4);
    Code_Function_Add("matrix_build_projection_perspective", F_MatrixBuildPerspective, 4);
    Code_Function_Add("matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4);
    Code_Function_Add("matrix_multiply", F_MatrixMultiply, 2);
    Code_Function_Add("matrix_transform_vertex", F_MatrixTransformVertex, 4);
    Code_Function_Add("matrix_inverse", F_MatrixInverse, 1);
    Function3D_RegisterFlushFunctions();
    Code_Function_Add("matrix_stack_push", F_MatrixStackPush, 0);
    Code_Function_Add("matrix_stack_pop", F_MatrixStackPop, 0);
    Code_Function_Add("matrix_stack_set", F_MatrixStackSet, 1);
    Code_Function_Add("matrix_stack_clear", F_MatrixStackClear, 0);
    Code_Function_Add("matrix_stack_top", F_MatrixStackTop, 0);
    Code_Function_Add("matrix_stack_is_empty", F_MatrixStackIsEmpty, 0);
    Function3D_RegisterGPUFunctions();
    Code_Function_Add("draw_light_define_ambient", F_DrawLightDefineAmbient, 1);
    Code_Function_Add("draw_light_define_direction", F_DrawLightDefineDirection, 5);
    Code_Function_Add("draw_light_define_point", F_DrawLightDefinePoint, 6);
    Code_Function_Add("draw_light_enable", F_DrawLightEnable, 2);
    Code_Function_Add("draw_set_lighting", F_DrawSetLighting, 1);
    Code_Function_Add("draw_light_get_ambient", F_DrawLightGetAmbient, 0);
    Code_Function_Add("draw_light_get", F_DrawLightGet, 1);
    Code_Function_Add("draw_get_lighting", F_DrawGetLighting, 0);
    // Without this the first push or matrix_stack_top would work from the zero-initialised base
    // entry.
    g_matrixStack.entries[0] = Matrix_Identity();
}
