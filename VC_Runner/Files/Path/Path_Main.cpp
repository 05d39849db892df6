#include "Path/Path_Main.h"

#include <cmath>
#include <memory>

#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"

namespace
{
std::vector<std::unique_ptr<CPath>> g_paths;
} // namespace

int32_t CPath::AddPoint(float px, float py, float pspeed)
{
    points.push_back({px, py, pspeed});
    Rebuild();
    return GetCount() - 1;
}

void CPath::SetClosed(bool value)
{
    closed = value;
    Rebuild();
}

void CPath::Assign(const CPath& other)
{
    if (&other == this) return;
    kind = other.kind;
    closed = other.closed;
    points = other.points;
    Rebuild();
}

void CPath::Draw(bool absolute, float x, float y) const
{
    int32_t steps = static_cast<int32_t>(std::nearbyint(length / 4.0f));
    if (steps <= 0) return;
    if (closed) ++steps;
    float startX = 0, startY = 0, speed = 0;
    Path_GetPosition(this, 0, &startX, &startY, &speed);
    const float dx = absolute ? 0 : x - startX, dy = absolute ? 0 : y - startY;
    auto* v = static_cast<GRVertex16*>(GR_Batch_AllocVerts(3, nullptr, 16, steps));
    if (v == nullptr) return;
    const uint32_t colour = GR_GetColour();
    const float depth = GR_GetDepth();
    for (int32_t k = 0; k < steps; ++k)
    {
        float px = 0, py = 0;
        Path_GetPosition(this, static_cast<float>(k) / static_cast<float>(steps), &px, &py, &speed);
        v[k] = GRVertex16{px + dx, py + dy, depth, colour};
    }
}

void CPath::Rebuild()
{
    evalPoints.clear();
    for (const PathPoint& p : points)
        evalPoints.push_back({p.x, p.y, p.speed, 0});
    if (closed && !points.empty()) evalPoints.push_back({points[0].x, points[0].y, points[0].speed, 0});
    for (size_t i = 1; i < evalPoints.size(); ++i)
    {
        const float dx = evalPoints[i].x - evalPoints[i - 1].x;
        const float dy = evalPoints[i].y - evalPoints[i - 1].y;
        evalPoints[i].distance = evalPoints[i - 1].distance + std::sqrt(dx * dx + dy * dy);
    }
    length = evalPoints.size() < 2 ? 0.0f : evalPoints.back().distance;
}

void Path_GetPosition(const CPath* path, float t, float* x, float* y, float* speed)
{
    *x = 0;
    *y = 0;
    *speed = 100;
    if (path == nullptr || path->evalPoints.empty()) return;
    const std::vector<PathEvalPoint>& e = path->evalPoints;
    if (e.size() == 1 || t <= 0 || path->length == 0)
    {
        *x = e[0].x;
        *y = e[0].y;
        *speed = e[0].speed;
        return;
    }
    if (t >= 1)
    {
        *x = e.back().x;
        *y = e.back().y;
        *speed = e.back().speed;
        return;
    }
    const float d = t * path->length;
    size_t i = 0;
    while (i + 2 < e.size() && e[i + 1].distance <= d)
        ++i;
    const PathEvalPoint& a = e[i];
    const PathEvalPoint& b = e[i + 1];
    const float span = b.distance - a.distance;
    if (span == 0)
    {
        *x = a.x;
        *y = a.y;
        *speed = a.speed;
        return;
    }
    const float f = (d - a.distance) / span;
    *x = a.x + (b.x - a.x) * f;
    *y = a.y + (b.y - a.y) * f;
    *speed = a.speed + (b.speed - a.speed) * f;
}

float Path_GetLength(const CPath* path)
{
    return path != nullptr ? path->length : 0.0f;
}

int32_t Path_Add()
{
    g_paths.push_back(std::make_unique<CPath>());
    return static_cast<int32_t>(g_paths.size()) - 1;
}

bool Path_Exists(int32_t index)
{
    return Path_Data(index) != nullptr;
}

CPath* Path_Data(int32_t index)
{
    return index >= 0 && index < Path_Count() ? g_paths[static_cast<size_t>(index)].get() : nullptr;
}

int32_t Path_Count()
{
    return static_cast<int32_t>(g_paths.size());
}

void Path_FreeAll()
{
    g_paths.clear();
}
