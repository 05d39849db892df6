// Draws the engine's built-in particle shapes (14 images of 64 x 64 alpha values on white) and
// writes them as the engine's embedded image block, a generated source file:
//     qf_particle_shapes OUT.cpp
// Block layout, all words little-endian u32: the image count N, then N records {width, height,
// offset of the alpha bytes from the block start}, then the alpha bytes, one per pixel, row by row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int kSize = 64;
constexpr double kPi = 3.14159265358979323846;

// A smooth, repeatable noise in 0..1 from the pixel position (value noise over a 8-pixel lattice).
double Lattice(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double Noise(double x, double y, int seed)
{
    const double cell = 8;
    const int ix = static_cast<int>(std::floor(x / cell)), iy = static_cast<int>(std::floor(y / cell));
    const double fx = x / cell - ix, fy = y / cell - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const double c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a * (1 - sx) + b * sx) * (1 - sy) + (c * (1 - sx) + d * sx) * sy;
}
double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}
// Coverage of an edge at signed distance d (negative inside), one pixel of smoothing.
double Edge(double d)
{
    return Clamp01(0.5 - d);
}

using Shape = std::function<double(double x, double y, double r, double a)>;

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        // pixel: a small dot
        [](double, double, double r, double) { return Edge(r - 2.5); },
        // disk
        [](double, double, double r, double) { return Edge(r - 30); },
        // square
        [](double x, double y, double, double) { return Edge(std::max(std::fabs(x), std::fabs(y)) - 30); },
        // line: a horizontal bar across the image
        [](double x, double y, double, double) { return Edge(std::fabs(y) - 2) * Edge(std::fabs(x) - 31); },
        // star: five points
        [](double, double, double r, double a)
        {
            const double k = std::fabs(std::fmod(a * 5 / (2 * kPi) + 100.25, 1.0) - 0.5) * 2;
            return Edge(r - (12 + 18 * k * k));
        },
        // circle: an outline
        [](double, double, double r, double) { return Edge(std::fabs(r - 28) - 2); },
        // ring: a soft band
        [](double, double, double r, double) { return std::exp(-(r - 22) * (r - 22) / 30.0) * Edge(r - 31); },
        // sphere: falling off from the centre
        [](double, double, double r, double) { return Clamp01(1 - r / 31); },
        // flare: a bright core with a glow
        [](double, double, double r, double)
        { return Clamp01(std::pow(Clamp01(1 - r / 31), 3) + Edge(r - 4)); },
        // spark: four thin rays
        [](double x, double y, double r, double)
        {
            const double rays = std::max(Edge(std::fabs(x) - 1) * Clamp01(1 - std::fabs(y) / 31),
                                         Edge(std::fabs(y) - 1) * Clamp01(1 - std::fabs(x) / 31));
            return std::max(rays, Edge(r - 3));
        },
        // explosion: a ragged burst
        [](double x, double y, double r, double)
        {
            const double n = Noise(x + 32, y + 32, 1);
            return Clamp01((1 - r / 31) * (0.6 + 0.8 * n)) * Edge(r - 31);
        },
        // cloud: a soft lumpy blob
        [](double x, double y, double r, double)
        {
            const double n = Noise(x + 32, y + 32, 2);
            return Clamp01((1 - r / 30) * 1.6 - 0.5 * (1 - n)) * Edge(r - 31);
        },
        // smoke: a thin, wispy blob
        [](double x, double y, double r, double)
        {
            const double n = Noise(x * 1.5 + 32, y * 1.5 + 32, 3);
            return Clamp01((1 - r / 30) * n * 1.2) * Edge(r - 31);
        },
        // snow: a six-armed flake
        [](double, double, double r, double a)
        {
            const double arm = std::fabs(std::fmod(a * 6 / (2 * kPi) + 100.5, 1.0) - 0.5) * 2 * kPi / 6 * r;
            return std::max(Edge(arm - 1.5) * Edge(r - 28), Edge(r - 4));
        },
    };
    return shapes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
        return 2;
    }
    const auto& shapes = Shapes();
    std::vector<uint8_t> block;
    auto word = [&block](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto count = static_cast<uint32_t>(shapes.size());
    word(count);
    const uint32_t dataStart = 4 + 12 * count;
    for (uint32_t i = 0; i < count; ++i)
    {
        word(kSize);
        word(kSize);
        word(dataStart + i * kSize * kSize);
    }
    for (const Shape& shape : shapes)
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px)
            {
                const double x = px + 0.5 - kSize / 2.0, y = py + 0.5 - kSize / 2.0;
                const double v = Clamp01(shape(x, y, std::hypot(x, y), std::atan2(y, x)));
                block.push_back(static_cast<uint8_t>(std::lround(v * 255)));
            }
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
    {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by tools/particle_shapes: the engine's embedded image block.\n");
    std::fprintf(out, "#include <cstdint>\n\nextern const uint8_t g_EmbeddedImageBlock[];\n");
    std::fprintf(out, "extern const uint32_t g_EmbeddedImageBlockSize;\n");
    std::fprintf(out, "const uint32_t g_EmbeddedImageBlockSize = %zu;\n", block.size());
    std::fprintf(out, "alignas(4) const uint8_t g_EmbeddedImageBlock[] = {\n");
    for (size_t i = 0; i < block.size(); ++i)
        std::fprintf(out, "%u,%s", block[i], i % 32 == 31 ? "\n" : "");
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
