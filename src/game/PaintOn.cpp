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
    double cell = std::fmod(std::trunc(static_cast<double>(value)), static_cast<double>(size));
    if (cell < 0)
        cell += size;
    return static_cast<int>(cell);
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
    struct Point {
        float x, y;
    };
    Point corner[3];
    for (int i = 0; i < 3; ++i) {
        corner[i] = {float(w) * polygon.uv1[i].u, float(h) * polygon.uv1[i].v};
        if (!std::isfinite(corner[i].x) || !std::isfinite(corner[i].y))
            return;
    }
    float yMin = 999.0f;
    float yMax = -999.0f;
    for (const Point& p : corner) {
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    int lastColumn = -999;
    int lastRow = -999;
    for (float y = yMin; y <= yMax;) {
        float xMin = 999.0f;
        float xMax = -999.0f;
        bool crossed = false;
        for (int i = 0; i < 3; ++i) {
            const Point& a = corner[i];
            const Point& b = corner[(i + 1) % 3];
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
        if (crossed) {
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
        }
        const float next = y + 0.25f;
        if (next == y)
            break;
        y = next;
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
