#include "game/PaintOn.h"

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Polygon.h"
#include "engine/Texture.h"
#include "game/PaintOnMarker.h"
#include "image/Image.h"
#include "platform/DisplayState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Process-wide, as the painters keep it: the colour last matched against the display palette and its index.
Vector3 rememberedColour{0.0f, 0.0f, 0.0f};
unsigned char rememberedIndex = 0;

// int(value) by truncation, for values the painters may get from anywhere: 0 for not a number, and clamped to a
// range the int conversion can hold.
int Truncate(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
}

// Below this magnitude a float moves by a quarter texel: rows and samples step in float there, as the painters
// step them, and by exact quarters (in double) beyond.
constexpr double kFloatReach = 4194304.0;  // 2^22

double NextQuarter(double v)
{
    return std::fabs(v) < kFloatReach ? static_cast<float>(v) + 0.25f : v + 0.25;
}

// The last sample from v on (v, NextQuarter(v), ..., or exact quarters) that does not pass limit, found without
// taking the steps one by one: a float's quarter steps are exact up to the top of its binade (up to 0 from below,
// up to 2^22 from a whole quarter), and only the step across rounds, maybe back within limit.
double LastQuarter(double v, double limit, bool inFloat)
{
    for (;;) {
        // Whole quarters up to limit; the difference may have rounded up onto one beyond it.
        double steps = std::floor((limit - v) * 4.0);
        steps -= v + 0.25 * steps > limit ? 1.0 : 0.0;
        if (!inFloat || std::fabs(v) >= kFloatReach)
            return v + 0.25 * steps;
        const double exactBelow = std::trunc(v * 4.0) == v * 4.0 ? kFloatReach
                                  : v < 0                          ? 0.0
                                                                   : std::ldexp(1.0, std::ilogb(v) + 1);
        const double exactSteps = std::ceil((exactBelow - v) * 4.0) - 1.0;
        if (steps < exactSteps)
            return v + 0.25 * steps;
        v += 0.25 * exactSteps;
        if (NextQuarter(v) > limit)
            return v;
        v = NextQuarter(v);
    }
}

// Whether an edge crosses row y (0 <= t <= 1 on the edge from corner i to corner i + 1 of the corners in texels
// x, y), with the smallest and largest x of those that do, from the start values 999 and -999, in Real precision.
template <typename Real>
bool CrossRow(const float (&x)[3], const float (&y)[3], Real row, double& xMin, double& xMax)
{
    bool crossed = false;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // A level edge: t would be infinite or not a number.
        if (y[j] == y[i])
            continue;
        const Real t = (row - Real(y[i])) / (Real(y[j]) - Real(y[i]));
        if (t >= 0 && t <= 1) {
            const Real at = (Real(x[j]) - Real(x[i])) * t + Real(x[i]);
            // An x that is not a number never counts.
            xMin = at < xMin ? at : xMin;
            xMax = at > xMax ? at : xMax;
            crossed = true;
        }
    }
    return crossed;
}

// trunc(v) mod size, in 0 .. size - 1 (v finite).
int64_t Wrap(double v, int size)
{
    const int64_t cell = std::fabs(v) < 0x1p62 ? static_cast<int64_t>(v) % size
                                               : static_cast<int64_t>(std::fmod(std::trunc(v), double(size)));
    return cell < 0 ? cell + size : cell;
}

// The texels along an axis of size texels that coordinates from low to high reach: count of them from first on,
// wrapping round, or the whole axis.
struct Reach {
    Reach(double low, double high, int axis)
        : size(axis), count(static_cast<int64_t>(std::min(std::ceil(high) - std::floor(low) + 1.0, double(axis)))),
          first(count < size ? Wrap(std::floor(low), size) : 0)
    {
    }
    // Where trunc(v) lies in the reach.
    int64_t IndexOf(double v) const { return (Wrap(v, size) - first + size) % size; }
    // The texel at index i.
    int At(int64_t i) const { return static_cast<int>(first + i < size ? first + i : first + i - size); }

    int size;
    int64_t count;
    int64_t first;
};

// A bit for each texel that a triangle's rows and columns reach, so that samples falling on a texel again and
// again write it once.
struct TexelBits {
    TexelBits(Reach rowReach, Reach columnReach)
        : rows(rowReach), columns(columnReach), bits(static_cast<size_t>(rows.count * columns.count))
    {
    }

    // count texels of row index r from column index c on, wrapping round the columns' reach. The reaches' margins
    // hold every texel a row reaches; a run outside them would be dropped.
    void Set(int64_t r, int64_t c, int64_t count)
    {
        if (r >= rows.count || c >= columns.count)
            return;
        const auto row = bits.begin() + r * columns.count;
        const int64_t end = c + std::min(count, columns.count);
        std::fill(row + c, row + std::min(end, columns.count), true);
        std::fill(row, row + std::max<int64_t>(end - columns.count, 0), true);
    }

    void Paint(Image* texture, const Vector3& colour) const
    {
        for (int64_t r = 0; r < rows.count; ++r) {
            for (int64_t c = 0; c < columns.count; ++c) {
                if (bits[static_cast<size_t>(r * columns.count + c)])
                    PutTexel(texture, colour, columns.At(c), rows.At(r));
            }
        }
    }

    const Reach rows;
    const Reach columns;
    std::vector<bool> bits;
};

struct SqrtTables {
    int weight[512];
    SqrtTables()
    {
        for (int i = 0; i < 512; ++i)
            weight[i] = static_cast<int>(100.0 * std::sqrt(static_cast<double>(std::abs(i - 256))));
    }
};

}  // namespace

bool IsPaintOnMaterial(const Material* material)
{
    if (material == PaintOnMarker())
        return true;
    if (material == nullptr || material->texture1 == nullptr)
        return false;
    const char* name = material->texture1->name.c_str();
    const size_t length = std::strlen(name);
    return std::strncmp(name, "PaintOn", 7) == 0 || (length >= 7 && std::strcmp(name + length - 7, "tex.jpg") == 0);
}

void PutTexel(Image* texture, const Vector3& colour, int x, int y)
{
    if (texture == nullptr || texture->Pixels() == nullptr || x < 0 || y < 0 || x >= texture->Width() ||
        y >= texture->Height())
        return;
    const int bpp = texture->BytesPerPixel();
    const int64_t rowBytes = texture->RowBytes() != 0 ? texture->RowBytes() : int64_t(texture->Width()) * bpp;
    const int64_t offset = int64_t(y) * rowBytes + int64_t(x) * bpp;
    if (offset < 0 || offset + bpp > static_cast<int64_t>(texture->PixelBytes()))
        return;
    uint8_t* texel = texture->Pixels() + offset;
    if (texture->Format() == 16) {
        const auto field = [](float value) { return static_cast<unsigned>(Truncate(value)); };
        const uint16_t word = static_cast<uint16_t>((field(colour.x * 32.0f) << 11) |
                                                    ((field(colour.y * 64.0f) << 5) & 0x7E0u) |
                                                    (field(colour.z * 32.0f) & 0x1Fu));
        texel[0] = static_cast<uint8_t>(word & 0xFF);
        texel[1] = static_cast<uint8_t>(word >> 8);
    } else if (texture->Format() == 11) {
        const Vector3 moved(colour.x - rememberedColour.x, colour.y - rememberedColour.y,
                            colour.z - rememberedColour.z);
        if (moved.LengthSquared() > 0.001f) {
            rememberedColour = colour;
            rememberedIndex = NearestPaletteIndex(colour, GetDisplayPalette());
        }
        texel[0] = rememberedIndex;
    }
}

void RasterTriangle(Image* texture, const Polygon& polygon, const Vector3& colour)
{
    if (texture == nullptr || texture->Width() < 1 || texture->Height() < 1 || polygon.cornerCount < 3 ||
        polygon.uv1 == nullptr)
        return;
    const int w = texture->Width();
    const int h = texture->Height();
    float x[3];
    float y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = float(w) * polygon.uv1[i].u;
        y[i] = float(h) * polygon.uv1[i].v;
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return;
    }
    const int t = int(std::min_element(y, y + 3) - y);
    const int b = int(std::max_element(y, y + 3) - y);
    const double top = y[t];
    const double bottom = y[b];
    // The start values 999 and -999 count as they do in each row.
    const double left = std::min({999.0f, x[0], x[1], x[2]});
    const double right = std::max({-999.0f, x[0], x[1], x[2]});
    // All three corners on one row: no edge crosses a row.
    if (top == bottom)
        return;

    // Rounding lets an edge count in a row a little beyond its corner, and moves an x by less than columnSlack.
    const double rowMargin = 1.0 + std::min(bottom - top, 4.0 * h) / 1048576.0;
    const double columnSlack = (std::fabs(left) + std::fabs(right)) / 262144.0;
    // A triangle more than four texture spans tall is not walked: it paints every row from its leftmost corner's
    // column to its rightmost one's, a band.
    if (bottom - top > 4.0 * h) {
        const Reach band(std::trunc(left), std::trunc(right), w);
        for (int row = 0; row < h; ++row) {
            for (int64_t c = 0; c < band.count; ++c)
                PutTexel(texture, colour, band.At(c), row);
        }
        return;
    }
    TexelBits bits(Reach(top - rowMargin, bottom + rowMargin, h),
                   Reach(left - 2.0 - columnSlack, right + 2.0 + columnSlack, w));
    // A run covers at least one column, and all w when it is w + 0.375 texels long (trunc and the last step lose
    // at most 1.375). The triangle's width grows in proportion from its top corner to the row of its middle one m,
    // where the edge from top to bottom passes at across, and shrinks so to its bottom corner: the rows where it is
    // that wide, give or take rounding, fill their texture rows whole, and are marked at once. On a texture one
    // texel wide every row from top to bottom fills its texture row: the edge from top to bottom crosses it.
    const int m = 3 - t - b;
    const double across = x[t] + (double(x[b]) - x[t]) * (y[m] - top) / (bottom - top);
    const double wide = w == 1 ? std::numeric_limits<double>::infinity()
                               : std::fabs(across - x[m]) / (w + 0.375 + columnSlack);
    const double wholeFrom = wide > 1 ? top + (y[m] - top) / wide : bottom + rowMargin;
    const double wholeTo = wide > 1 ? bottom - (bottom - y[m]) / wide : top - rowMargin;
    // The rows above the top corner cross no edge: the walk passes over them in one step, and stops a margin
    // below the bottom corner.
    double row = std::min(999.0, top);
    if (row < top - rowMargin)
        row = LastQuarter(row, top - rowMargin, true);
    for (; row <= std::min(std::max(-999.0, bottom), bottom + rowMargin); row = NextQuarter(row)) {
        const bool inFloat = std::fabs(row) < kFloatReach;
        double xMin = 999.0;
        double xMax = -999.0;
        if (row >= wholeFrom && row <= wholeTo) {
            const double end = LastQuarter(row, wholeTo, true);
            const int64_t first = bits.rows.IndexOf(row);
            for (int64_t r = 0; r < std::min(std::trunc(end) - std::trunc(row) + 1, double(h)); ++r)
                bits.Set((first + r) % bits.rows.count, 0, w);
            row = end;
        } else if (inFloat ? CrossRow<float>(x, y, float(row), xMin, xMax) : CrossRow<double>(x, y, row, xMin, xMax)) {
            // The first sample is taken before the test. The last one lies within a step (at most 0.375) of xMax:
            // it is looked for only when a column's border lies there.
            const bool whole = xMax - xMin >= w + 0.375;
            const double lastAtLeast = std::max(xMin, xMax - 0.375);
            const double last = whole || !(xMin <= xMax)                   ? xMin
                                : std::trunc(lastAtLeast) == std::trunc(xMax) ? xMax
                                                                              : LastQuarter(xMin, xMax, inFloat);
            bits.Set(bits.rows.IndexOf(row), whole ? 0 : bits.columns.IndexOf(xMin),
                     whole ? w : static_cast<int64_t>(std::trunc(last) - std::trunc(xMin)) + 1);
        }
        // Far beyond 2^51 texels a quarter no longer moves a double either.
        if (!(NextQuarter(row) > row))
            break;
    }
    bits.Paint(texture, colour);
}

unsigned char NearestPaletteIndex(const Vector3& colour, const unsigned char* palette)
{
    static const SqrtTables tables;
    if (palette == nullptr)
        return 0;
    const int c[3] = {std::clamp(Truncate(colour.x * 256.0f), 0, 256), std::clamp(Truncate(colour.y * 256.0f), 0, 256),
                      std::clamp(Truncate(colour.z * 256.0f), 0, 256)};
    int best = 0;
    int bestDistance = 0;
    for (int k = 0; k < 256; ++k) {
        const unsigned char* entry = palette + 3 * k;
        const int distance = tables.weight[256 + entry[0] - c[0]] + tables.weight[256 + entry[1] - c[1]] +
                             tables.weight[256 + entry[2] - c[2]];
        if (k == 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
        if (distance == 0)
            break;
    }
    return static_cast<unsigned char>(best);
}

int WeldMeshVertices(Geometry* geometry, float grid)
{
    if (geometry == nullptr)
        return 0;
    return geometry->Weld(grid, Geometry::WeldIndex::kStoreInMapping);
}

Object3D* NextNodeDepthFirst(Object3D* node, Object3D* root)
{
    return node == nullptr ? nullptr : NextInWalk(node, root);
}

void DecalProjector::Setup(Camera* camera, const int* viewRect)
{
    camera_ = camera;
    viewRect_ = viewRect;
    inverse_ = Inverse(camera->local);
    distance_ = static_cast<float>(viewRect[3]) / std::tan(camera->GetZoom());
    const Vector3 view = camera->local[2];
    planePoint_ = camera->position + view * distance_;
    d_ = -view.Dot(planePoint_);
}

Vector3 DecalProjector::Project(const Vector3& point) const
{
    const Vector3 view = camera_->local[2];
    const Vector3 toCamera = camera_->position - point;
    const float t = -(view.Dot(point) + d_) / toCamera.Dot(view);
    Vector3 q = toCamera * t + point;
    q -= camera_->position;
    q = q * inverse_;
    return Vector3(-1.05f * q.x + float(viewRect_[0]) + 0.5f * float(viewRect_[2]),
                   1.05f * q.y + float(viewRect_[1]) + 0.5f * float(viewRect_[3]), q.z);
}

void ResetPaintOnState()
{
    rememberedColour = Vector3(0.0f, 0.0f, 0.0f);
    rememberedIndex = 0;
}
