/*
 * Keeps the table of paths and turns each path's control points into a polyline that can be
 * sampled by distance. The editing methods change the points or settings and then call Rebuild,
 * which regenerates evalPoints, their running distances and the length. Path_GetPosition reads
 * only that derived data, so a change made without a rebuild does not show. The Path_ functions
 * work by table index, and deleting a path empties its slot without moving the others, so indices
 * held elsewhere keep their meaning. PATH_Load replaces the whole table from the data file.
 */
#include "Path/Path_Main.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "Code/Code_Error.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"

namespace
{
// A slot of the table: a path or none, and its name.
struct PathSlot
{
    // Owned by the slot, with null marking it empty. The path is a separate allocation, so CPath
    // pointers stay valid when g_paths grows.
    std::unique_ptr<CPath> path;
    std::string name;
};

std::vector<PathSlot> g_paths;

// What a point index outside a path's points reads.
const PathPoint kPathDefaultPoint{0, 0, 1};

PathPoint PathMidpoint(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

// Left squared to spare a root: Subdivide's test against 16 means a distance of 4.
float PathSquaredDistance(const PathPoint& a, const PathPoint& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

std::string PathNewName(size_t index)
{
    return "__newpath" + std::to_string(index);
}
} // namespace

int32_t CPath::AddPoint(float px, float py, float pspeed)
{
    points.push_back({px, py, pspeed});
    Rebuild();
    return GetCount() - 1;
}

void CPath::InsertPoint(int32_t index, float px, float py, float pspeed)
{
    // An index equal to the count is allowed and appends. Other indices outside the path change
    // nothing.
    if (index >= 0 && index <= GetCount()) points.insert(points.begin() + index, PathPoint{px, py, pspeed});
    Rebuild();
}

void CPath::ChangePoint(int32_t index, float px, float py, float pspeed)
{
    if (index >= 0 && index < GetCount()) points[static_cast<size_t>(index)] = {px, py, pspeed};
    Rebuild();
}

void CPath::DeletePoint(int32_t index)
{
    if (index >= 0 && index < GetCount()) points.erase(points.begin() + index);
    Rebuild();
}

void CPath::Clear()
{
    points.clear();
    points.shrink_to_fit();
    Rebuild();
}

void CPath::SetKind(int32_t value)
{
    kind = value == 1 ? 1u : 0u;
    Rebuild();
}

void CPath::SetClosed(bool value)
{
    closed = value;
    Rebuild();
}

// Limits the subdivision depth to 0..8, which bounds each curve at 2^8 - 1 = 255 samples.
// LoadFromChunk fills kind, closed and points directly and relies on the rebuild here.
void CPath::SetPrecision(int32_t value)
{
    precision = static_cast<uint32_t>(value < 0 ? 0 : value > 8 ? 8 : value);
    Rebuild();
}

void CPath::Assign(const CPath& other)
{
    if (&other == this) return;
    kind = other.kind;
    closed = other.closed;
    precision = other.precision;
    points = other.points;
    // The samples and length are derived again from the copied points and settings instead of
    // being copied.
    Rebuild();
}

void CPath::Append(const CPath* other)
{
    if (other == nullptr || other->points.empty()) return;
    if (other == this)
    {
        // Inserting a vector's own range into itself is not allowed, since growth would invalidate
        // the iterators, so the points are copied first.
        const std::vector<PathPoint> copy = points;
        points.insert(points.end(), copy.begin(), copy.end());
    }
    else
        points.insert(points.end(), other->points.begin(), other->points.end());
    Rebuild();
}

void CPath::Reverse()
{
    const size_t n = points.size();
    // Whole points are swapped, so each speed stays with its position. With an odd count the
    // middle one stays put.
    if (n >= 2)
        for (size_t i = 0; i < n / 2; ++i)
            std::swap(points[i], points[n - 1 - i]);
    Rebuild();
}

// Applies a change to each point's offset from the centre of the bounding box, which is not the
// average of the points: (0, 0), (0, 0) and (10, 4) have their centre at (5, 2). Speeds are left
// alone.
template <typename Change> void CPath::AboutCentre(Change change)
{
    // The bounds start reversed so that the first point replaces them. With no points the centre
    // is 0 and nothing is changed.
    float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
    for (const PathPoint& p : points)
    {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    for (PathPoint& p : points)
    {
        float x = p.x - cx, y = p.y - cy;
        change(&x, &y);
        p.x = x + cx;
        p.y = y + cy;
    }
    Rebuild();
}

void CPath::Mirror()
{
    AboutCentre([](float* x, float*) { *x = -*x; });
}

void CPath::Flip()
{
    AboutCentre([](float*, float* y) { *y = -*y; });
}

void CPath::Rotate(float degrees)
{
    const float r = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    AboutCentre(
        [c, s](float* x, float* y)
        {
            // Both results are worked out before either is stored, as each needs the old x and y.
            // With y pointing down a positive angle turns counterclockwise: (1, 0) by 90 degrees
            // becomes (0, -1), which is up.
            const float nx = *x * c + *y * s;
            const float ny = *y * c - *x * s;
            *x = nx;
            *y = ny;
        });
}

void CPath::Scale(float xFactor, float yFactor)
{
    AboutCentre(
        [xFactor, yFactor](float* x, float* y)
        {
            *x *= xFactor;
            *y *= yFactor;
        });
}

void CPath::Shift(float dx, float dy)
{
    for (PathPoint& p : points)
    {
        p.x += dx;
        p.y += dy;
    }
    // The length does not change, but evalPoints hold their own positions and must be made again.
    Rebuild();
}

void CPath::Draw(bool absolute, float x, float y) const
{
    // About one vertex per 4 units of length. A path so short that this rounds to 0 is not drawn.
    int32_t steps = static_cast<int32_t>(std::nearbyint(length / 4.0f));
    if (steps <= 0) return;
    if (closed) ++steps;
    float startX = 0, startY = 0, speed = 0;
    Path_GetPosition(this, 0, &startX, &startY, &speed);
    // A relative draw moves the whole path so that its start falls on x, y.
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

// Samples a quadratic curve from a to c with control point b by halving it. The ends a and c are
// not added, so the caller supplies any it needs, and a depth of 0 adds nothing.
void CPath::Subdivide(uint32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    if (depth == 0) return;
    // The point halfway along the curve: a = (0, 0), b = (8, 0), c = (8, 8) give m = (6, 2).
    const PathPoint m{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4,
                      (a.speed + 2 * b.speed + c.speed) / 4};
    // The first half, then m, then the second half: this order keeps evalPoints running along the
    // curve, which the distances depend on. A half is split further only if its control leg is
    // longer than 4.
    if (PathSquaredDistance(a, b) > 16) Subdivide(depth - 1, a, PathMidpoint(a, b), m);
    evalPoints.push_back({m.x, m.y, m.speed, 0});
    if (PathSquaredDistance(b, c) > 16) Subdivide(depth - 1, m, PathMidpoint(b, c), c);
}

void CPath::Rebuild()
{
    evalPoints.clear();
    const size_t n = points.size();
    if (kind == 1 && n > 0)
    {
        // Smooth: quadratic curves between the midpoints of the control segments.
        if (!closed)
        {
            // The curves reach only from the first segment's midpoint to the last one's, so the
            // end points are added by hand. Three points make one curve, and two make a straight
            // line.
            evalPoints.push_back({points[0].x, points[0].y, points[0].speed, 0});
            // Written as i + 2 < n because n - 2 would wrap round for a single point.
            for (size_t i = 0; i + 2 < n; ++i)
                Subdivide(precision, PathMidpoint(points[i], points[i + 1]), points[i + 1],
                          PathMidpoint(points[i + 1], points[i + 2]));
            evalPoints.push_back({points[n - 1].x, points[n - 1].y, points[n - 1].speed, 0});
        }
        else
        {
            // Each point is the control of one curve, with indices wrapping round, so the loop has
            // no corner where it closes.
            for (size_t i = 0; i < n; ++i)
            {
                const PathPoint& p0 = points[i];
                const PathPoint& p1 = points[(i + 1) % n];
                const PathPoint& p2 = points[(i + 2) % n];
                Subdivide(precision, PathMidpoint(p0, p1), p1, PathMidpoint(p1, p2));
            }
            // At precision 0 no samples exist, so there may be no first one to repeat. Repeating
            // it makes the closing stretch count towards the length.
            if (!evalPoints.empty())
            {
                const PathEvalPoint first = evalPoints.front();
                evalPoints.push_back(first);
            }
        }
    }
    else
    {
        for (const PathPoint& p : points)
            evalPoints.push_back({p.x, p.y, p.speed, 0});
        if (closed && n > 0) evalPoints.push_back({points[0].x, points[0].y, points[0].speed, 0});
    }
    if (!evalPoints.empty()) evalPoints[0].distance = 0;
    // Distances are running totals, so they never fall along the list: (0, 0), (3, 4), (3, 10) get
    // 0, 5 and 11.
    for (size_t i = 1; i < evalPoints.size(); ++i)
    {
        const float dx = evalPoints[i].x - evalPoints[i - 1].x;
        const float dy = evalPoints[i].y - evalPoints[i - 1].y;
        evalPoints[i].distance = evalPoints[i - 1].distance + std::sqrt(dx * dx + dy * dy);
    }
    length = evalPoints.size() < 2 ? 0.0f : evalPoints.back().distance;
}

// Position and speed at fraction t of the length, with t outside 0..1 held to the ends. A null
// path or one without samples gives 0, 0 and speed 100.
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
    // Finds the segment that contains d. Stopping at i + 2 keeps e[i + 1] inside the list, so the
    // last segment takes whatever remains.
    while (i + 2 < e.size() && e[i + 1].distance <= d)
        ++i;
    const PathEvalPoint& a = e[i];
    const PathEvalPoint& b = e[i + 1];
    const float span = b.distance - a.distance;
    // Two samples at the same place have no length between them, and the division below would be
    // by zero.
    if (span == 0)
    {
        *x = a.x;
        *y = a.y;
        *speed = a.speed;
        return;
    }
    // With distances 0, 5, 11 for (0, 0), (3, 4), (3, 10), t = 0.5 gives d = 5.5, segment 1 and f
    // = 0.5 / 6, so the position is about (3, 4.5).
    const float f = (d - a.distance) / span;
    *x = a.x + (b.x - a.x) * f;
    *y = a.y + (b.y - a.y) * f;
    *speed = a.speed + (b.speed - a.speed) * f;
}

float Path_GetX(const CPath* path, float t)
{
    float x = 0, y = 0, speed = 0;
    Path_GetPosition(path, t, &x, &y, &speed);
    return x;
}

float Path_GetY(const CPath* path, float t)
{
    float x = 0, y = 0, speed = 0;
    Path_GetPosition(path, t, &x, &y, &speed);
    return y;
}

float Path_GetSpeed(const CPath* path, float t)
{
    float x = 0, y = 0, speed = 0;
    Path_GetPosition(path, t, &x, &y, &speed);
    return speed;
}

float Path_GetLength(const CPath* path)
{
    return path != nullptr ? path->length : 0.0f;
}

const PathPoint& Path_GetPoint(const CPath* path, int32_t index)
{
    // The result is a reference, so the fallback has to be an object that outlives the call.
    if (path == nullptr || index < 0 || index >= path->GetCount()) return kPathDefaultPoint;
    return path->points[static_cast<size_t>(index)];
}

// Appends a slot even when earlier ones are empty, so the index of a deleted path is not given to
// a new one.
int32_t Path_Add()
{
    const size_t index = g_paths.size();
    g_paths.push_back({std::make_unique<CPath>(), PathNewName(index)});
    return static_cast<int32_t>(index);
}

int32_t Path_Duplicate(int32_t index)
{
    const CPath* source = Path_Data(index);
    if (source == nullptr) return -1;
    auto copy = std::make_unique<CPath>();
    copy->Assign(*source);
    const size_t slot = g_paths.size();
    g_paths.push_back({std::move(copy), PathNewName(slot)});
    return static_cast<int32_t>(slot);
}

int32_t Path_Assign(int32_t target, int32_t source)
{
    // The source must exist, but the target need only lie inside the table: an empty slot there is
    // filled with a new path.
    const CPath* from = Path_Data(source);
    if (from == nullptr || target < 0 || target >= Path_Count()) return 0;
    if (target == source)
    {
        KQError("ERROR: Can not assign a path to itself!");
        return 0;
    }
    PathSlot& slot = g_paths[static_cast<size_t>(target)];
    if (slot.path == nullptr)
    {
        slot.path = std::make_unique<CPath>();
        if (slot.name.empty()) slot.name = PathNewName(static_cast<size_t>(target));
    }
    slot.path->Assign(*from);
    return 1;
}

int32_t Path_Delete(int32_t index)
{
    if (!Path_Exists(index)) return 0;
    PathSlot& slot = g_paths[static_cast<size_t>(index)];
    // The slot itself stays, since erasing it would shift the index of each later path.
    slot.path.reset();
    slot.name.clear();
    return 1;
}

bool Path_Exists(int32_t index)
{
    return Path_Data(index) != nullptr;
}

// The table keeps ownership. The pointer holds until the path is deleted or the table is emptied
// or reloaded, so a null result must be expected for any stored index.
CPath* Path_Data(int32_t index)
{
    return index >= 0 && index < Path_Count() ? g_paths[static_cast<size_t>(index)].path.get() : nullptr;
}

const char* Path_GetName(int32_t index)
{
    if (!Path_Exists(index)) return "<undefined>";
    // Points into the slot's string, so it should not be kept across calls that add, delete or
    // reload paths.
    return g_paths[static_cast<size_t>(index)].name.c_str();
}

int32_t Path_Find(const char* name)
{
    if (name == nullptr) return -1;
    // Empty slots are skipped, and the lowest index wins when names repeat.
    for (size_t i = 0; i < g_paths.size(); ++i)
        if (g_paths[i].path != nullptr && g_paths[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

void Path_CollectIds(std::vector<int32_t>* ids)
{
    // Indices are added after whatever ids already holds.
    for (size_t i = 0; i < g_paths.size(); ++i)
        if (g_paths[i].path != nullptr) ids->push_back(static_cast<int32_t>(i));
}

int32_t Path_Count()
{
    // Counts empty slots too, which makes it the bound for valid indices. Path_CountLive gives the
    // number of actual paths.
    return static_cast<int32_t>(g_paths.size());
}

int32_t Path_CountLive()
{
    int32_t live = 0;
    for (const PathSlot& slot : g_paths)
        if (slot.path != nullptr) ++live;
    return live;
}

void Path_FreeAll()
{
    g_paths.clear();
}

bool PATH_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    // The old paths go before anything is read, so a failed load leaves an empty table and not the
    // earlier one.
    Path_FreeAll();
    uint32_t count = 0;
    if (!chunk.ReadU32(0, &count))
        return file.Fail("PATH: the chunk of %u bytes has no path count", chunk.size);
    // The product is taken in 64 bits so that a huge count cannot wrap to a small size. Passing
    // this test comes before the resize and covers the offset reads in the loop.
    if (!chunk.Contains(4, 4ull * count))
        return file.Fail("PATH: %u path offsets do not fit in the chunk of %u bytes", count, chunk.size);
    g_paths.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        chunk.ReadU32(4 + 4 * i, &offset);
        // A zero offset leaves an empty slot, so later paths keep the indices the file gives them.
        if (offset == 0) continue;
        const auto index = static_cast<int32_t>(i);
        const char* name = nullptr;
        if (!file.ReadStringAt(offset, &name))
        {
            // The reader's own error is cleared so that the message naming the path takes its
            // place.
            file.ClearError();
            Path_FreeAll();
            return file.Fail("PATH: path %d: its name does not lie inside the file", index);
        }
        auto path = std::make_unique<CPath>();
        if (!path->LoadFromChunk(file, offset, index))
        {
            // LoadFromChunk has already recorded why it failed, so only the paths loaded so far
            // need to be dropped.
            Path_FreeAll();
            return false;
        }
        g_paths[i].path = std::move(path);
        g_paths[i].name = name != nullptr ? name : "";
    }
    return true;
}

bool Path_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("PATH"), PATH_Load);
}
