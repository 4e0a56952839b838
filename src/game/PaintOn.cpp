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
#include <cstring>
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

// trunc(value) mod size, in 0 .. size - 1 (value finite, size at least 1).
int Wrap(float value, int size)
{
    const double whole = std::trunc(static_cast<double>(value));
    // Integer arithmetic where the value fits: the painters wrap every sample.
    if (std::fabs(whole) < 9.0e15) {
        const int64_t cell = static_cast<int64_t>(whole) % size;
        return static_cast<int>(cell < 0 ? cell + size : cell);
    }
    double cell = std::fmod(whole, static_cast<double>(size));
    if (cell < 0)
        cell += size;
    return static_cast<int>(cell);
}

// A triangle corner in texel units.
struct TexelPoint {
    float x, y;
};

// The rows of a triangle, y = yMin, yMin + 0.25, ... while y <= yMax (stopping where a quarter no longer moves y):
// visit(y, xMin, xMax) for each row an edge crosses, with the smallest and largest x of the edges there (start
// values 999 and -999), until visit answers false. A row no edge crosses (a triangle of no height) is passed over.
template <typename Visit>
void ForEachCrossedRow(const TexelPoint (&corner)[3], float yMin, float yMax, Visit visit)
{
    for (float y = yMin; y <= yMax;) {
        float xMin = 999.0f;
        float xMax = -999.0f;
        bool crossed = false;
        for (int i = 0; i < 3; ++i) {
            const TexelPoint& a = corner[i];
            const TexelPoint& b = corner[(i + 1) % 3];
            // A flat edge has no t in 0..1 (its quotient is infinite or not a number).
            if (b.y == a.y)
                continue;
            const float t = (y - a.y) / (b.y - a.y);
            if (t >= 0.0f && t <= 1.0f) {
                const float x = (b.x - a.x) * t + a.x;
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                crossed = true;
            }
        }
        if (crossed && !visit(y, xMin, xMax))
            return;
        const float next = y + 0.25f;
        if (next == y)
            break;
        y = next;
    }
}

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
    TexelPoint corner[3];
    for (int i = 0; i < 3; ++i) {
        corner[i] = {float(w) * polygon.uv1[i].u, float(h) * polygon.uv1[i].v};
        if (!std::isfinite(corner[i].x) || !std::isfinite(corner[i].y))
            return;
    }
    // Every row lies within yMin .. yMax and every row's samples within xLow .. xHigh; the start values 999 and
    // -999 count as they do in each row.
    float xLow = 999.0f;
    float xHigh = -999.0f;
    float yMin = 999.0f;
    float yMax = -999.0f;
    for (const TexelPoint& p : corner) {
        xLow = std::min(xLow, p.x);
        xHigh = std::max(xHigh, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }

    if (double(xHigh) - xLow <= w && double(yMax) - yMin <= h) {
        // Within one texture span: every quarter-texel sample of every row is visited, and a texel is written
        // unless it is the one written just before.
        int lastColumn = -999;
        int lastRow = -999;
        ForEachCrossedRow(corner, yMin, yMax, [&](float y, float xMin, float xMax) {
            for (float x = xMin; x <= xMax;) {
                const int column = Wrap(x, w);
                const int row = Wrap(y, h);
                if (column != lastColumn || row != lastRow) {
                    PutTexel(texture, colour, column, row);
                    lastColumn = column;
                    lastRow = row;
                }
                const float next = x + 0.25f;
                if (next == x)
                    break;
                x = next;
            }
            return true;
        });
        return;
    }

    // Larger than the texture: its samples fall on the texels again and again, so they are gathered per texture
    // row first and every texel is written once afterwards. A row's samples xMin, xMin + 0.25, ... up to xMax hit
    // every column from int(xMin) to int(last sample) (quarter steps skip no integer); a run of w columns or more
    // covers the texture row. Runs go into per-row difference counts; the walk ends once every row is covered.
    std::vector<int32_t> runEdges((size_t(w) + 1) * size_t(h), 0);
    std::vector<bool> covered(size_t(h), false);
    int coveredRows = 0;
    ForEachCrossedRow(corner, yMin, yMax, [&](float y, float xMin, float xMax) {
        const int row = Wrap(y, h);
        if (covered[row])
            return true;
        const double first = std::trunc(double(xMin));
        const double last = std::trunc(double(xMin) + 0.25 * std::floor((double(xMax) - xMin) * 4.0));
        if (last - first + 1.0 >= w) {
            covered[row] = true;
            return ++coveredRows < h;
        }
        int32_t* edges = &runEdges[size_t(row) * (size_t(w) + 1)];
        const int from = Wrap(xMin, w);
        const int to = from + int(last - first) + 1;
        ++edges[from];
        if (to <= w) {
            --edges[to];
        } else {
            --edges[w];
            ++edges[0];
            --edges[to - w];
        }
        return true;
    });
    for (int row = 0; row < h; ++row) {
        const int32_t* edges = &runEdges[size_t(row) * (size_t(w) + 1)];
        int32_t runs = 0;
        for (int column = 0; column < w; ++column) {
            runs += edges[column];
            if (covered[row] || runs > 0)
                PutTexel(texture, colour, column, row);
        }
    }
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
