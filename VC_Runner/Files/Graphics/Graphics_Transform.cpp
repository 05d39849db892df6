/*
 * Holds the renderer's matrices, 2D view, cull rectangle and depth in one shared state. Setting a
 * matrix flushes the batch, stores the input, rebuilds the products that depend on it, sends the
 * block to the current shader and advances a change counter. Frustum planes are only marked stale
 * then and are rebuilt when next asked for. The 2D view functions turn a rectangle and an angle
 * into view and projection matrices and pass them through the same setters, while
 * GR_View_SetFromMatrices works backwards from matrices to a rectangle. Nothing reaches the
 * matrices until the device is ready.
 */
#include "Graphics/Graphics_Transform.h"

#include <cmath>

#include "Graphics/Graphics_ShaderUniforms.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"

namespace
{
constexpr float kTransformPi = 3.14159265358979f;

struct TransformState
{
    // World, view and projection are inputs; world-view and world-view-projection are derived from
    // them, and GR_Transform_SetMatrix refuses slots above 2 so that callers can't overwrite the
    // products.
    Matrix matrices[5] = {Matrix_Identity(), Matrix_Identity(), Matrix_Identity(), Matrix_Identity(),
                          Matrix_Identity()};
    uint32_t changeCounter = 0;
    // Starts true so that the first request computes real planes instead of returning the
    // placeholders below.
    bool frustumDirty = true;
    float planes[6][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
    float depth = 0;
    GRViewRecord view;
    GRProjectionRecord projection;
    GRCullRect cull;
    bool viewsChanged = false;
    bool spriteCullOff = false;
    GRRoomSizeSource roomSize = nullptr;
};
TransformState g_transform;

// A user shader sees every matrix change at once.
void TransformUploadToShader()
{
    const CShader* shader = Shader_GetCurrent();
    if (g_GraphicsApi != 1 || shader == nullptr) return;
    // All five matrices go as one run of floats from the first, so their order in the array is the
    // order the shader sees.
    Shader_SetUniformMatrix(shader->cachedUniforms[SHADER_CACHED_MATRICES], 5, &g_transform.matrices[0].m[0]);
}

void TransformRecomputeWorldView()
{
    Matrix_MultiplyInto(&g_transform.matrices[MATRIX_WORLD_VIEW], g_transform.matrices[MATRIX_WORLD],
                        g_transform.matrices[MATRIX_VIEW]);
}

// Reads the stored world-view product, so after a world or view change TransformRecomputeWorldView
// has to run first.
void TransformRecomputeWorldViewProjection()
{
    Matrix_MultiplyInto(&g_transform.matrices[MATRIX_WORLD_VIEW_PROJECTION],
                        g_transform.matrices[MATRIX_WORLD_VIEW], g_transform.matrices[MATRIX_PROJECTION]);
}

// The projection may have flipped the winding: the cull mode is sent again as last applied.
void TransformReapplyCullMode()
{
    GR_ApplyRenderState(RS_CULLMODE, g_RenderStateManager.GetAppliedRenderState(RS_CULLMODE));
}

void TransformBuild2D(float x, float y, float w, float h, float angleRadians, Matrix* view,
                      Matrix* projection)
{
    // The eye sits over the middle of the rectangle and looks along z towards 0: x = 100 and w =
    // 640 put it at 420.
    const float eye[3] = {x + w / 2, y + h / 2, -GR_DEPTH_LIMIT};
    const float at[3] = {x + w / 2, y + h / 2, 0};
    const float up[3] = {std::sin(angleRadians), std::cos(angleRadians), 0};
    Matrix_BuildLookAt(view, eye, at, up);
    // The sign of the height sets which way y runs on the target, and the render target flip
    // reverses it. Depths 1 and 32000 match the projection records stored by the callers.
    Matrix_BuildOrtho(projection, w, -h * static_cast<float>(GR_GetRenderTargetFlip()), 1, 32000);
}

void TransformSetRoomRect()
{
    int32_t width = 1, height = 1;
    // A source that fails may already have written to the sizes, so both are set back to 1.
    if (g_transform.roomSize == nullptr || !g_transform.roomSize(&width, &height)) width = height = 1;
    g_transform.view = GRViewRecord{0, 0, static_cast<float>(width), static_cast<float>(height), 0};
    g_transform.cull = GRCullRect{-0.999f, -0.999f, width + 0.999f, height + 0.999f};
}

// The world image of a clip-space point under the inverse view-projection.
void TransformUnproject(const Matrix& inverseViewProjection, float cx, float cy, float out[3])
{
    const float clip[4] = {cx, cy, 0, 1};
    float world[4];
    Matrix_TransformPoint(inverseViewProjection, clip, world);
    // A zero w would divide by zero; the point is then taken undivided.
    const float w = world[3] != 0 ? world[3] : 1;
    out[0] = world[0] / w;
    out[1] = world[1] / w;
    out[2] = world[2] / w;
}

float TransformDistance(const float a[3], const float b[3])
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

void GR_Transform_GetMatrix(int32_t slot, Matrix* out)
{
    if (slot >= 0 && slot < 5 && out != nullptr) *out = g_transform.matrices[slot];
}

const Matrix* GR_Transform_GetMatrixBlock()
{
    return g_transform.matrices;
}

void GR_Transform_SetMatrix(int32_t slot, const Matrix& matrix)
{
    if (!GR_IsDeviceReady() || slot < 0 || slot > 2) return;
    // Flushing comes before the store, so what is already batched is drawn with the old matrices.
    GR_Batch_Flush();
    g_transform.matrices[slot] = matrix;
    if (slot == MATRIX_PROJECTION)
    {
        TransformRecomputeWorldViewProjection();
        TransformReapplyCullMode();
    }
    else
    {
        TransformRecomputeWorldView();
        TransformRecomputeWorldViewProjection();
    }
    TransformUploadToShader();
    ++g_transform.changeCounter;
    // The planes come from view times projection, so a world change leaves them valid.
    if (slot == MATRIX_VIEW || slot == MATRIX_PROJECTION) g_transform.frustumDirty = true;
}

// A null pointer keeps that matrix. However many are given, there is one flush, one upload and one
// counter step, where separate GR_Transform_SetMatrix calls would cost one of each per matrix.
void GR_Transform_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection)
{
    if (!GR_IsDeviceReady()) return;
    GR_Batch_Flush();
    if (world != nullptr) g_transform.matrices[MATRIX_WORLD] = *world;
    if (view != nullptr) g_transform.matrices[MATRIX_VIEW] = *view;
    if (projection != nullptr) g_transform.matrices[MATRIX_PROJECTION] = *projection;
    if (view != nullptr || projection != nullptr) g_transform.frustumDirty = true;
    if (world != nullptr || view != nullptr) TransformRecomputeWorldView();
    TransformRecomputeWorldViewProjection();
    if (projection != nullptr) TransformReapplyCullMode();
    TransformUploadToShader();
    ++g_transform.changeCounter;
}

// The planes are in world space, and a point is inside when its dot product with each plane,
// taking the point's w as 1, is not negative. The array is shared and is overwritten by the next
// rebuild.
const float (*GR_Transform_GetFrustumPlanes())[4]
{
    if (g_transform.frustumDirty)
    {
        const Matrix m =
            Matrix_Multiply(g_transform.matrices[MATRIX_VIEW], g_transform.matrices[MATRIX_PROJECTION]);
        auto column = [&m](int j, float out[4])
        {
            // Points are row vectors, so a clip coordinate is the point times a column: column 3,
            // which gives w, is elements 3, 7, 11 and 15.
            for (int r = 0; r < 4; ++r)
                out[r] = m[4 * r + j];
        };
        float c0[4], c1[4], c2[4], c3[4];
        column(0, c0);
        column(1, c1);
        column(2, c2);
        column(3, c3);
        for (int k = 0; k < 4; ++k)
        {
            // Inside means -w <= x, which is x + w >= 0, hence the sum of columns 3 and 0; the
            // other side takes the difference.
            g_transform.planes[0][k] = c3[k] + c0[k];
            g_transform.planes[1][k] = c3[k] - c0[k];
            g_transform.planes[2][k] = c3[k] - c1[k];
            g_transform.planes[3][k] = c3[k] + c1[k];
            // Clip depth runs from 0 to w, not from -w, so the near plane is column 2 alone.
            g_transform.planes[4][k] = c2[k];
            g_transform.planes[5][k] = c3[k] - c2[k];
        }
        for (float(&plane)[4] : g_transform.planes)
        {
            const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            // The fourth element is divided too, which makes the plane equation give a true
            // distance.
            for (float& e : plane)
                e /= length;
        }
        g_transform.frustumDirty = false;
    }
    return g_transform.planes;
}

bool GR_Transform_FrustumDirty()
{
    return g_transform.frustumDirty;
}

uint32_t GR_Transform_GetChangeCounter()
{
    return g_transform.changeCounter;
}

float GR_ClampDepth(float z)
{
    return z < -GR_DEPTH_LIMIT ? -GR_DEPTH_LIMIT : z > GR_DEPTH_LIMIT ? GR_DEPTH_LIMIT : z;
}

void GR_SetDepth(float z)
{
    g_transform.depth = GR_ClampDepth(z);
}

void GR_SetDepthUnclamped(float z)
{
    g_transform.depth = z;
}

float GR_GetDepth()
{
    return g_transform.depth;
}

// Takes the angle in degrees and updates the view record and cull rectangle along with the
// matrices. The records change even when the device isn't ready and the matrices are refused.
void GR_View_Apply2D(float x, float y, float w, float h, float angle)
{
    g_transform.view = GRViewRecord{x, y, w, h, angle};
    GR_View_SetCullRect(x, y, w, h, angle);
    Matrix view, projection;
    TransformBuild2D(x, y, w, h, -angle * kTransformPi / 180.0f, &view, &projection);
    g_transform.projection = GRProjectionRecord{true, 1, 32000.0f};
    GR_Transform_SetMatrices(nullptr, &view, &projection);
}

// Unlike GR_View_Apply2D, this leaves the view record and cull rectangle alone, marks the views as
// changed and turns sprite culling off.
void GR_View_SetMatricesForRect(float x, float y, float w, float h, float angle)
{
    Matrix view, projection;
    TransformBuild2D(x, y, w, h, angle * (-kTransformPi / 180.0f), &view, &projection);
    GR_Transform_SetMatrix(MATRIX_VIEW, view);
    GR_View_SetChanged();
    GR_Transform_SetMatrix(MATRIX_PROJECTION, projection);
    GR_View_SetChanged();
    g_transform.projection = GRProjectionRecord{true, 1, 32000.0f};
    g_transform.spriteCullOff = true;
}

void GR_View_SetCullRect(float x, float y, float w, float h, float angle)
{
    if (std::fabs(angle) < 0.001f)
    {
        g_transform.cull = GRCullRect{x - 0.999f, y - 0.999f, x + w + 0.999f, y + h + 0.999f};
        return;
    }
    const float radians = angle * kTransformPi / 180.0f;
    const float s = std::fabs(std::sin(radians));
    const float c = std::fabs(std::cos(radians));
    // A turned view is culled by the upright box around it, sharing its centre. At 90 degrees a
    // 200 by 100 view gives a 100 by 200 box, from x + 50 to x + 150 and from y - 50 to y + 150.
    const float boxWidth = c * w + s * h;
    const float boxHeight = s * w + c * h;
    g_transform.cull = GRCullRect{x + (w - boxWidth) / 2, y + (h - boxHeight) / 2, x + (w + boxWidth) / 2,
                                  y + (h + boxHeight) / 2};
}

void GR_View_SetFromMatrices(const Matrix& view, const Matrix& projection, const Matrix* inverseView,
                             const Matrix* inverseViewProjection)
{
    // A non-zero element 11 makes clip w depend on depth, so no single rectangle describes the
    // view.
    if (projection[11] != 0)
    {
        TransformSetRoomRect();
        return;
    }
    // These are copies because Matrix_Inverse works in place. Inverses passed in by the caller are
    // used as they are.
    Matrix invView = inverseView != nullptr ? *inverseView : view;
    Matrix invViewProjection =
        inverseViewProjection != nullptr ? *inverseViewProjection : Matrix_Multiply(view, projection);
    // A singular view or view-projection has no inverse to read a camera from: the whole room is
    // the view then, as for a perspective projection.
    if ((inverseView == nullptr && !Matrix_Inverse(&invView)) ||
        (inverseViewProjection == nullptr && !Matrix_Inverse(&invViewProjection)))
    {
        TransformSetRoomRect();
        return;
    }
    // The last row of the inverse view is the camera's world position.
    const float cameraX = invView[12];
    const float cameraY = invView[13];
    float left[3], right[3], bottom[3], top[3];
    // The middles of the four clip edges are taken back to the world; the distances between
    // opposite ones are the view's size, whatever its rotation.
    TransformUnproject(invViewProjection, -1, 0, left);
    TransformUnproject(invViewProjection, 1, 0, right);
    TransformUnproject(invViewProjection, 0, -1, bottom);
    TransformUnproject(invViewProjection, 0, 1, top);
    const float width = TransformDistance(left, right);
    const float height = TransformDistance(bottom, top);
    float dx = top[0] - bottom[0];
    float dy = top[1] - bottom[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length != 0)
    {
        dx /= length;
        dy /= length;
    }
    // Rounding can push dy just past 1, where acos would return NaN.
    float angle = std::acos(dy < -1 ? -1 : dy > 1 ? 1 : dy);
    // acos only covers 0 to 180 degrees, so the sign of dx picks the half: dx = -1, dy = 0 gives
    // 90, then 270.
    if (dx < 0) angle = 2 * kTransformPi - angle;
    angle = angle * 180.0f / kTransformPi;
    // The camera is at the centre: at (320, 240) with a 640 by 480 view the corner is (0, 0).
    g_transform.view = GRViewRecord{cameraX - width / 2, cameraY - height / 2, width, height, angle};
    GR_View_SetCullRect(g_transform.view.x, g_transform.view.y, width, height, angle);
}

// Once set, the flag stays up until GR_Transform_Reset.
void GR_View_SetChanged()
{
    g_transform.viewsChanged = true;
}

bool GR_View_GetChanged()
{
    return g_transform.viewsChanged;
}

const GRViewRecord& GR_View_GetRecord()
{
    return g_transform.view;
}

const GRProjectionRecord& GR_View_GetProjectionRecord()
{
    return g_transform.projection;
}

void GR_View_SetCullRectTo(const GRCullRect& rect)
{
    g_transform.cull = rect;
}

const GRCullRect& GR_View_GetCullRect()
{
    return g_transform.cull;
}

bool GR_GetSpriteCullOff()
{
    return g_transform.spriteCullOff;
}

void GR_SetSpriteCullOff(bool off)
{
    g_transform.spriteCullOff = off;
}

// A null source is allowed; the room then counts as 1 by 1.
void GR_View_SetRoomSizeSource(GRRoomSizeSource source)
{
    g_transform.roomSize = source;
}

void GR_Transform_Reset()
{
    // The room size source is carried across the reset, since it is installed from outside and the
    // fresh state would drop it. The change counter goes back to 0, and nothing is flushed or
    // uploaded.
    const GRRoomSizeSource roomSize = g_transform.roomSize;
    g_transform = TransformState{};
    g_transform.roomSize = roomSize;
}
