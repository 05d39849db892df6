// The current transform and view: world, view and projection matrices with their products kept
// eagerly (W × V, W × V × P) and the frustum planes lazily; the depth of 2-D vertices; the view
// record (the room rectangle being drawn) and the cull rectangle that drawing skips against; the
// operations that set up the usual 2-D view. Setters do nothing before the device is ready, and
// flush the batch first so that queued vertices keep the old transform.
#pragma once

#include <cstdint>

#include "Graphics/Graphics_Matrix.h"

constexpr int32_t MATRIX_VIEW = 0;
constexpr int32_t MATRIX_PROJECTION = 1;
constexpr int32_t MATRIX_WORLD = 2;
constexpr int32_t MATRIX_WORLD_VIEW = 3;
constexpr int32_t MATRIX_WORLD_VIEW_PROJECTION = 4;

constexpr float GR_DEPTH_LIMIT = 16000.0f;

struct GRViewRecord
{
    float x = 0, y = 0, width = 0, height = 0, angle = 0;
};
struct GRProjectionRecord
{
    bool orthographic = true;
    int32_t zNear = 1;
    float zFar = 32000.0f;
};
struct GRCullRect
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Slot 0 view, 1 projection, 2 world, 3 W × V, 4 W × V × P.
void GR_Transform_GetMatrix(int32_t slot, Matrix* out);
// The five matrices in slot order (the block the shaders take as one uniform array).
const Matrix* GR_Transform_GetMatrixBlock();
void GR_Transform_SetMatrix(int32_t slot, const Matrix& matrix);
// Any of the three may be null.
void GR_Transform_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection);
// The 6 planes (a, b, c, d), rebuilt from V × P after a view or projection change.
const float (*GR_Transform_GetFrustumPlanes())[4];
bool GR_Transform_FrustumDirty();
// Counts successful matrix sets (programs compare it with the value at their last upload).
uint32_t GR_Transform_GetChangeCounter();

float GR_ClampDepth(float z);
void GR_SetDepth(float z);
// The depth as given, without the clamp (gpu_set_depth).
void GR_SetDepthUnclamped(float z);
float GR_GetDepth();

void GR_View_Apply2D(float x, float y, float w, float h, float angle);
// The look-at and projection of GR_View_Apply2D set one after the other, leaving the view record
// and the cull rectangle alone; sprite culling goes off (surface copies).
void GR_View_SetMatricesForRect(float x, float y, float w, float h, float angle);
void GR_View_SetCullRect(float x, float y, float w, float h, float angle);
// Fills the view record and the cull rectangle from a camera's matrices (either inverse may be
// null). A perspective projection, or matrices that cannot be inverted, give the room rectangle.
void GR_View_SetFromMatrices(const Matrix& view, const Matrix& projection, const Matrix* inverseView,
                             const Matrix* inverseViewProjection);
void GR_View_SetChanged();
bool GR_View_GetChanged();
const GRViewRecord& GR_View_GetRecord();
const GRProjectionRecord& GR_View_GetProjectionRecord();
const GRCullRect& GR_View_GetCullRect();
// The cull rectangle as given (the room drawing's passes set it directly).
void GR_View_SetCullRectTo(const GRCullRect& rect);
// Sprite culling switched off by the rectangle set-up of surface copies.
bool GR_GetSpriteCullOff();
void GR_SetSpriteCullOff(bool off);

// The current room's size, for the perspective cull rectangle; installed by the engine's top (the
// graphics do not know rooms). False when there is no room.
using GRRoomSizeSource = bool (*)(int32_t* width, int32_t* height);
void GR_View_SetRoomSizeSource(GRRoomSizeSource source);

// Identity world, no view change, plane cache back to its start-up values (device start).
void GR_Transform_Reset();
