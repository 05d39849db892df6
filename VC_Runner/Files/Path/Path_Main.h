// Paths: polylines through control points, each point with a speed value, and the path table.
// A path is evaluated into points with their distance along the path; a position 0..1 along the
// path gives a point and its speed.
#pragma once

#include <cstdint>
#include <vector>

struct PathPoint
{
    float x, y, speed;
};

struct PathEvalPoint
{
    float x, y, speed, distance;
};

class CPath
{
  public:
    // Appends a control point and rebuilds; returns its index.
    int32_t AddPoint(float x, float y, float speed);
    void SetClosed(bool closed);
    // The kind, closed flag and points of `other`, rebuilt once.
    void Assign(const CPath& other);
    // A line strip of round(length / 4) points (one more for a closed path) along the path, in
    // the draw colour at the current depth: at the path's own coordinates when `absolute`, else
    // moved so that its start lies at (x, y). Nothing for a path shorter than 2 pixels.
    void Draw(bool absolute, float x, float y) const;

    int32_t GetCount() const { return static_cast<int32_t>(points.size()); }
    bool GetClosed() const { return closed; }
    uint32_t GetKind() const { return kind; }

    std::vector<PathPoint> points;
    std::vector<PathEvalPoint> evalPoints;
    uint32_t kind = 0; // 0 straight, 1 smooth
    bool closed = true;
    float length = 0;

  private:
    // The straight evaluation (a closed path repeats its first point) and the distances.
    void Rebuild();
};

// The point and speed at position t (0..1) along the path: below 0 or above 1 the first or last
// evaluated point; (0, 0) with speed 100 for a path without points.
void Path_GetPosition(const CPath* path, float t, float* x, float* y, float* speed);
float Path_GetLength(const CPath* path);

// Adds a new empty path (closed, straight) and returns its index.
int32_t Path_Add();
bool Path_Exists(int32_t index);
// The path at the index, null when none.
CPath* Path_Data(int32_t index);
int32_t Path_Count();
// Frees every path and the table.
void Path_FreeAll();
