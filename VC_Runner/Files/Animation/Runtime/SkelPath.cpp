// Path constraints and the points along a path attachment they place their bones at.
#include <cmath>

#include "SkelAttachment.h"
#include "SkelSkeleton.h"
#include "SkelSkeletonData.h"

namespace
{
// Chords per curve when a curve is measured: exact for straight curves, and within a small fraction
// of a percent for the gentle curves paths are drawn with.
constexpr int kPathChords = 16;

// The eight coordinates (x0 y0 .. x3 y3) of curve `curve`: knot `curve`'s point and its after
// handle, then the next knot's before handle and point (the first knot's after the last one).
void PathCurve(const SkelArray<float>& world, int curve, float out[8])
{
    int points = world.Size() / 2;
    const int at[4] = {curve * 3 + 1, curve * 3 + 2, (curve * 3 + 3) % points, (curve * 3 + 4) % points};
    for (int i = 0; i < 4; ++i)
    {
        out[i * 2] = world[at[i] * 2];
        out[i * 2 + 1] = world[at[i] * 2 + 1];
    }
}

void PathBezier(const float c[8], float t, float* x, float* y)
{
    float u = 1 - t, b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    *x = b0 * c[0] + b1 * c[2] + b2 * c[4] + b3 * c[6];
    *y = b0 * c[1] + b1 * c[3] + b2 * c[5] + b3 * c[7];
}

// The direction of the curve at t in radians; where the derivative vanishes (a handle on its
// point), the direction of the chord around t, and of the whole curve as a last resort.
float PathDirection(const float c[8], float t)
{
    float u = 1 - t;
    float dx = 3 * u * u * (c[2] - c[0]) + 6 * u * t * (c[4] - c[2]) + 3 * t * t * (c[6] - c[4]);
    float dy = 3 * u * u * (c[3] - c[1]) + 6 * u * t * (c[5] - c[3]) + 3 * t * t * (c[7] - c[5]);
    if (dx * dx + dy * dy < 1e-10f)
    {
        float x0, y0, x1, y1;
        PathBezier(c, std::fmax(t - 0.01f, 0.0f), &x0, &y0);
        PathBezier(c, std::fmin(t + 0.01f, 1.0f), &x1, &y1);
        dx = x1 - x0, dy = y1 - y0;
        if (dx * dx + dy * dy < 1e-10f) dx = c[6] - c[0], dy = c[7] - c[1];
    }
    return std::atan2(dy, dx);
}

float PathCurveLength(const float c[8])
{
    float length = 0, px = c[0], py = c[1];
    for (int i = 1; i <= kPathChords; ++i)
    {
        float x, y;
        PathBezier(c, static_cast<float>(i) / kPathChords, &x, &y);
        length += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
        px = x, py = y;
    }
    return length;
}

// The curve parameter `distance` along the curve (0..its length), by its chords.
float PathParameterAt(const float c[8], float distance)
{
    float travelled = 0, px = c[0], py = c[1];
    for (int i = 1; i <= kPathChords; ++i)
    {
        float x, y;
        PathBezier(c, static_cast<float>(i) / kPathChords, &x, &y);
        float chord = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
        if (travelled + chord >= distance)
        {
            float share = chord > 0 ? (distance - travelled) / chord : 0;
            return (static_cast<float>(i - 1) + std::fmax(share, 0.0f)) / kPathChords;
        }
        travelled += chord;
        px = x, py = y;
    }
    return 1;
}

// The path's world vertices into `world` and per curve the length up to its end into
// `curveLengths`; the whole length. A path whose vertices are not whole knots has no curves.
float PathMeasure(const SkelPathAttachment* path, const SkelSlot* slot, SkelArray<float>* world,
                  SkelArray<float>* curveLengths)
{
    int curves = path->worldVerticesLength % 6 == 0 ? path->CurveCount() : 0;
    curveLengths->Resize(curves);
    if (curves == 0) return 0;
    world->Resize(path->worldVerticesLength);
    path->ComputeWorldVertices(slot, 0, path->worldVerticesLength, world->Data(), 0, 2);
    float total = 0, c[8];
    for (int i = 0; i < curves; ++i)
    {
        PathCurve(*world, i, c);
        total += PathCurveLength(c);
        (*curveLengths)[i] = total;
    }
    return total;
}

// One point `distance` along the measured path (see SkelPath_ComputePoints).
void PathPointAt(const SkelPathAttachment* path, const SkelArray<float>& world, const SkelArray<float>& curveLengths,
                 float total, float distance, float* out)
{
    int curves = curveLengths.Size();
    float c[8];
    if (path->closed && total > 0)
    {
        distance = std::fmod(distance, total);
        if (distance < 0) distance += total;
    }
    else if (!path->closed && (distance < 0 || distance > total || total <= 0))
    {
        // Straight on from the nearer end, along the path's direction there.
        bool before = distance < 0 || total <= 0;
        PathCurve(world, before ? 0 : curves - 1, c);
        float r = PathDirection(c, before ? 0.0f : 1.0f), along = before ? distance : distance - total;
        float x = before ? c[0] : c[6], y = before ? c[1] : c[7];
        out[0] = x + std::cos(r) * along;
        out[1] = y + std::sin(r) * along;
        out[2] = r;
        return;
    }
    int curve;
    float t;
    if (!path->constantSpeed)
    {
        // Every curve the same share of the way, travelled at the pace of its parameter.
        float share = total > 0 ? distance / total * static_cast<float>(curves) : 0;
        if (!(share > 0)) share = 0;
        share = std::fmin(share, static_cast<float>(curves));
        curve = static_cast<int>(share);
        if (curve >= curves) curve = curves - 1;
        t = share - static_cast<float>(curve);
        PathCurve(world, curve, c);
    }
    else
    {
        curve = 0;
        while (curve < curves - 1 && curveLengths[curve] < distance) ++curve;
        float from = curve > 0 ? curveLengths[curve - 1] : 0;
        PathCurve(world, curve, c);
        t = PathParameterAt(c, distance - from);
    }
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    PathBezier(c, t, &out[0], &out[1]);
    out[2] = PathDirection(c, t);
}

void PathComputePoints(const SkelPathAttachment* path, const SkelArray<float>& world,
                       const SkelArray<float>& curveLengths, float total, float start, const float* spaces, int count,
                       float* out)
{
    float distance = start;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0) distance += spaces[i];
        if (curveLengths.Size() == 0)
            out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = 0;
        else
            PathPointAt(path, world, curveLengths, total, distance, &out[i * 3]);
    }
}

float PathWrapRadians(float r)
{
    return r - 2 * SKEL_PI * std::floor((r + SKEL_PI) / (2 * SKEL_PI));
}
} // namespace

float SkelPath_WorldLength(const SkelPathAttachment* path, const SkelSlot* slot, SkelArray<float>* world,
                           SkelArray<float>* curveLengths)
{
    return PathMeasure(path, slot, world, curveLengths);
}

void SkelPath_ComputePoints(const SkelPathAttachment* path, const SkelSlot* slot, float start, const float* spaces,
                            int count, float* out, SkelArray<float>* world, SkelArray<float>* curveLengths)
{
    float total = PathMeasure(path, slot, world, curveLengths);
    PathComputePoints(path, *world, *curveLengths, total, start, spaces, count, out);
}

void SkelPathConstraint::SetToSetupPose()
{
    position = data->position, spacing = data->spacing;
    mixRotate = data->mixRotate, mixX = data->mixX, mixY = data->mixY;
}

void SkelPathConstraint::Apply()
{
    if (mixRotate == 0 && mixX == 0 && mixY == 0) return;
    SkelAttachment* attachment = target->attachment;
    if (attachment == nullptr || attachment->type != SKEL_ATTACHMENT_PATH) return;
    const auto* path = static_cast<const SkelPathAttachment*>(attachment);
    const SkelPathConstraintData* d = data;
    int boneCount = bones.Size();
    bool tangents = d->rotateMode == SKEL_ROTATE_TANGENT, scale = d->rotateMode == SKEL_ROTATE_CHAIN_SCALE;
    // Tangents need a point per bone; a chain also the last bone's far end.
    int pointCount = tangents ? boneCount : boneCount + 1;
    float total = PathMeasure(path, target, &world, &curveLengths);
    if (curveLengths.Size() == 0 || boneCount == 0) return;

    // Bone lengths in the world; fixed distances in the skeleton's units.
    const SkelSkeleton* skeleton = bones[0]->skeleton;
    float unit = std::fabs(skeleton->scaleX);
    lengths.Resize(boneCount);
    for (int i = 0; i < boneCount; ++i)
    {
        const SkelBone* bone = bones[i];
        lengths[i] = bone->data->length * std::sqrt(bone->a * bone->a + bone->c * bone->c);
    }
    // spaces[i] is the way from point i - 1 to point i: after bone i - 1.
    spaces.Resize(pointCount);
    spaces[0] = 0;
    float sum = 0;
    for (int i = 1; i < pointCount; ++i) sum += lengths[i - 1];
    for (int i = 1; i < pointCount; ++i)
    {
        switch (d->spacingMode)
        {
            case SKEL_SPACING_LENGTH:
                spaces[i] = lengths[i - 1] + spacing * unit;
                break;
            case SKEL_SPACING_FIXED:
                spaces[i] = spacing * unit;
                break;
            case SKEL_SPACING_PERCENT:
                spaces[i] = spacing * total;
                break;
            case SKEL_SPACING_PROPORTIONAL:
                // The chain takes `spacing` of the path, each bone by its share of their lengths
                // (even shares when they have none).
                spaces[i] = sum > 0 ? spacing * total * lengths[i - 1] / sum
                                    : spacing * total / static_cast<float>(pointCount - 1);
                break;
        }
    }
    float start = d->positionMode == SKEL_POSITION_PERCENT ? position * total : position * unit;
    points.Resize(pointCount * 3);
    PathComputePoints(path, world, curveLengths, total, start, spaces.Data(), pointCount, points.Data());

    // An offset turns the other way on a reflected path.
    const SkelBone* pathBone = target->bone;
    float offset = d->offsetRotation * (pathBone->a * pathBone->d - pathBone->b * pathBone->c > 0 ? SKEL_DEG_RAD
                                                                                                  : -SKEL_DEG_RAD);
    for (int i = 0; i < boneCount; ++i)
    {
        // Each bone moves from its own place in the pose (its world transform before the
        // constraint), so bones left short of the path by the mixes keep their places.
        SkelBone* bone = bones[i];
        const float* p = &points[i * 3];
        bone->worldX += (p[0] - bone->worldX) * mixX;
        bone->worldY += (p[1] - bone->worldY) * mixY;
        if (mixRotate != 0)
        {
            float r = p[2];
            if (!tangents)
            {
                // Toward the next point; scaled along its length to reach it.
                float dx = p[3] - p[0], dy = p[4] - p[1], reach = std::sqrt(dx * dx + dy * dy);
                if (reach > 1e-6f) r = std::atan2(dy, dx);
                if (scale && lengths[i] > 1e-4f)
                {
                    float s = (reach / lengths[i] - 1) * mixRotate + 1;
                    bone->a *= s;
                    bone->c *= s;
                }
            }
            r = PathWrapRadians(r - std::atan2(bone->c, bone->a) + offset) * mixRotate;
            float cosine = std::cos(r), sine = std::sin(r);
            float a = bone->a, b = bone->b, c = bone->c, dd = bone->d;
            bone->a = cosine * a - sine * c;
            bone->b = cosine * b - sine * dd;
            bone->c = sine * a + cosine * c;
            bone->d = sine * b + cosine * dd;
        }
        bone->UpdateAppliedTransform();
    }
}
