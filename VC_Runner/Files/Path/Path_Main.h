// Paths: polylines or smooth curves through control points, each point with a speed value, and the
// path table with its names. A path is evaluated into points with their distance along the path
// after every change; a position 0..1 along the path gives a point and its speed.
#pragma once

#include <cstdint>
#include <vector>

class DataFile;
struct DataChunk;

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
    // For 0 <= index <= count; other indices change nothing (the path is rebuilt all the same).
    void InsertPoint(int32_t index, float x, float y, float speed);
    // For 0 <= index < count.
    void ChangePoint(int32_t index, float x, float y, float speed);
    // For 0 <= index < count; later points move down by one.
    void DeletePoint(int32_t index);
    // No points, no evaluated points.
    void Clear();
    // 0 and 1 are stored, any other value stores 0 (straight).
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0..8.
    void SetPrecision(int32_t precision);
    // The kind, closed flag, precision and points of `other`, rebuilt once.
    void Assign(const CPath& other);
    // The other path's points after this path's own (nothing for null).
    void Append(const CPath* other);
    // Fills the path from the path record at file offset `offset` (slot `index`, named in a
    // failure): kind, closed flag, precision and points, rebuilt once. A precision outside 0..8 is
    // clamped as SetPrecision does, with a console line. False, the file's error naming the slot
    // and the path left as it was, when the record or its points do not lie inside the file.
    bool LoadFromChunk(const DataFile& file, uint32_t offset, int32_t index);
    // Geometric edits of the control points: reverse their order (2 or more points); mirror (x),
    // flip (y), rotate (degrees, anticlockwise on screen) and scale about the centre of their
    // bounding box; shift by (dx, dy). Speeds are unchanged.
    void Reverse();
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Scale(float xFactor, float yFactor);
    void Shift(float dx, float dy);
    // A line strip of round(length / 4) points (one more for a closed path) along the path, in
    // the draw colour at the current depth: at the path's own coordinates when `absolute`, else
    // moved so that its start lies at (x, y). Nothing for a path shorter than 2 pixels.
    void Draw(bool absolute, float x, float y) const;

    int32_t GetCount() const { return static_cast<int32_t>(points.size()); }
    bool GetClosed() const { return closed; }
    uint32_t GetKind() const { return kind; }
    uint32_t GetPrecision() const { return precision; }

    std::vector<PathPoint> points;
    std::vector<PathEvalPoint> evalPoints;
    uint32_t kind = 0; // 0 straight, 1 smooth
    bool closed = true;
    uint32_t precision = 4; // subdivision depth of a smooth path
    float length = 0;

  private:
    // The straight or smooth evaluation, then the distances.
    void Rebuild();
    void Subdivide(uint32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c);
    // Applies `change` to every point moved so that the points' bounding-box centre is the origin.
    template <typename Change> void AboutCentre(Change change);
};

// The point and speed at position t (0..1) along the path: below 0 or above 1 the first or last
// evaluated point; (0, 0) with speed 100 for a path without points.
void Path_GetPosition(const CPath* path, float t, float* x, float* y, float* speed);
// One of the three (0 or 100 for a null path, as Path_GetPosition).
float Path_GetX(const CPath* path, float t);
float Path_GetY(const CPath* path, float t);
float Path_GetSpeed(const CPath* path, float t);
float Path_GetLength(const CPath* path);
// Control point `index`; the shared record {0, 0, 1} outside 0..count - 1 (or for a null path).
const PathPoint& Path_GetPoint(const CPath* path, int32_t index);

// Adds a new empty path (closed, straight, precision 4) named "__newpath<index>"; returns its index.
int32_t Path_Add();
// A new slot named "__newpath<index>" holding a copy of the path; -1 for a bad index or empty slot.
int32_t Path_Duplicate(int32_t index);
// Copies the source path into the target slot (making a path there when it is empty): 1, or 0 when
// the source holds no path or the target is out of range. Equal indices raise "ERROR: Can not
// assign a path to itself!" and give 0.
int32_t Path_Assign(int32_t target, int32_t source);
// Destroys the path and its name, the slot stays empty: 1 when there was a path, else 0.
int32_t Path_Delete(int32_t index);
bool Path_Exists(int32_t index);
// The path at the index, null when none.
CPath* Path_Data(int32_t index);
// The name; "<undefined>" for a bad index or an empty slot.
const char* Path_GetName(int32_t index);
// The first filled slot whose name equals `name` exactly; -1 when none.
int32_t Path_Find(const char* name);
// Appends the index of every filled slot, ascending.
void Path_CollectIds(std::vector<int32_t>* ids);
int32_t Path_Count();
int32_t Path_CountLive();
// Frees every path and the table.
void Path_FreeAll();

// The PATH chunk: the count of slots N at 0, then N file offsets of path records (0: an empty
// slot). The table is replaced by N slots; each record makes a path with the name its record names.
// Every read is checked: a bad record fails the load naming the slot and leaves the table empty.
bool PATH_Load(const DataChunk& chunk);
// Installs PATH_Load into the chunk pass.
bool Path_InstallChunkReader();
