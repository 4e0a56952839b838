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
#include <limits>
#include <optional>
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

// trunc(value) mod size, in 0 .. size - 1 (value finite, size at least 1).
int Wrap(double value, int size)
{
    const double whole = std::trunc(value);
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

// Below this magnitude a float moves by a quarter texel; from it on, rows and samples are stepped and their edges
// worked in double, which holds the quarter steps exactly.
constexpr double kFloatQuarterReach = 4194304.0;  // 2^22

// value + 0.25, in float where a float moves by a quarter and stepping in float is asked for, in double beyond.
double NextQuarter(double value, bool inFloat)
{
    if (inFloat && std::fabs(value) < kFloatQuarterReach)
        return static_cast<float>(value) + 0.25f;
    return value + 0.25;
}

// The x of edge a -> b at row y when the row crosses it (0 <= t <= 1), in the float arithmetic the painters
// use; where a float difference or product overflows, or the row lies where a float no longer moves by a
// quarter, the same in double.
std::optional<double> EdgeX(const TexelPoint& a, const TexelPoint& b, double y)
{
    // A flat edge has no t in 0..1 (its quotient is infinite or not a number).
    if (b.y == a.y)
        return std::nullopt;
    if (std::fabs(y) < kFloatQuarterReach) {
        // y is a float here: the row steps keep it one.
        const float rise = static_cast<float>(y) - a.y;
        const float height = b.y - a.y;
        const float width = b.x - a.x;
        if (std::isfinite(rise) && std::isfinite(height) && std::isfinite(width)) {
            const float t = rise / height;
            if (!(t >= 0.0f && t <= 1.0f))
                return std::nullopt;
            const float x = width * t + a.x;
            if (std::isfinite(x))
                return x;
        }
    }
    const double t = (y - a.y) / (double(b.y) - a.y);
    if (!(t >= 0.0 && t <= 1.0))
        return std::nullopt;
    return (double(b.x) - a.x) * t + a.x;
}

// The smallest and largest x of the edges that row y crosses, from the start values 999 and -999.
struct RowRun {
    double xMin = 999.0;
    double xMax = -999.0;
};

std::optional<RowRun> CrossingRun(const TexelPoint (&corner)[3], double y)
{
    RowRun run;
    bool crossed = false;
    for (int i = 0; i < 3; ++i) {
        if (const std::optional<double> x = EdgeX(corner[i], corner[(i + 1) % 3], y)) {
            run.xMin = std::min(run.xMin, *x);
            run.xMax = std::max(run.xMax, *x);
            crossed = true;
        }
    }
    return crossed ? std::optional<RowRun>(run) : std::nullopt;
}

// The rows of a triangle, y = yMin, yMin + 0.25, ... while y <= yMax: visit(y, run) for each row an edge crosses,
// until visit answers false. A row no edge crosses (a triangle of no height) is passed over.
template <typename Visit>
void ForEachCrossedRow(const TexelPoint (&corner)[3], float yMin, float yMax, Visit visit)
{
    for (double y = yMin; y <= yMax; y = NextQuarter(y, true)) {
        const std::optional<RowRun> run = CrossingRun(corner, y);
        if (run && !visit(y, *run))
            return;
    }
}

// A triangle within one texture span each way: every quarter-texel sample of every row is visited, and a texel
// is written unless it is the one written just before.
void PaintWithinOneSpan(Image* texture, const TexelPoint (&corner)[3], float yMin, float yMax, const Vector3& colour)
{
    const int w = texture->Width();
    const int h = texture->Height();
    int lastColumn = -999;
    int lastRow = -999;
    ForEachCrossedRow(corner, yMin, yMax, [&](double y, const RowRun& run) {
        // A row worked in float has its samples stepped in float too, as far as a float moves by a quarter.
        const bool inFloat = std::fabs(y) < kFloatQuarterReach;
        for (double x = run.xMin; x <= run.xMax; x = NextQuarter(x, inFloat)) {
            const int column = Wrap(x, w);
            const int row = Wrap(y, h);
            if (column != lastColumn || row != lastRow) {
                PutTexel(texture, colour, column, row);
                lastColumn = column;
                lastRow = row;
            }
        }
        return true;
    });
}

// The texels of a texture that the rows of a triangle larger than the texture fall on, gathered per texture row
// so that each is written once: a row is whole, or a list of column runs merged when painted. Work and memory
// follow the rows and runs added, not the texture's area.
class TexelRows {
public:
    TexelRows(int width, int height) : width_(width), rows_(static_cast<size_t>(height)) {}

    bool AllWhole() const { return wholeRows_ == rows_.size(); }
    int Width() const { return width_; }

    // The columns a row's samples xMin, xMin + 0.25, ... up to xMax fall on: every one from int(xMin) to
    // int(last sample), as quarter steps skip no integer.
    static std::pair<double, double> Columns(const RowRun& run)
    {
        return {std::trunc(run.xMin), std::trunc(run.xMin + 0.25 * std::floor((run.xMax - run.xMin) * 4.0))};
    }

    // Columns first .. last (whole numbers, first <= last) of the texture row that y falls on.
    void Add(double y, double first, double last)
    {
        Row& row = rows_[static_cast<size_t>(Wrap(y, static_cast<int>(rows_.size())))];
        if (row.whole)
            return;
        if (last - first + 1.0 >= width_) {
            row.whole = true;
            row.runs.clear();
            row.runs.shrink_to_fit();
            ++wholeRows_;
            return;
        }
        const int from = Wrap(first, width_);
        const int to = from + static_cast<int>(last - first) + 1;
        if (to <= width_) {
            row.runs.emplace_back(from, to);
        } else {
            row.runs.emplace_back(from, width_);
            row.runs.emplace_back(0, to - width_);
        }
    }

    void Paint(Image* texture, const Vector3& colour)
    {
        for (size_t r = 0; r < rows_.size(); ++r) {
            Row& row = rows_[r];
            const int y = static_cast<int>(r);
            if (row.whole)
                row.runs.assign(1, {0, width_});
            std::sort(row.runs.begin(), row.runs.end());
            int painted = 0;  // columns below this are written
            for (const auto& [from, to] : row.runs) {
                for (int x = std::max(from, painted); x < to; ++x)
                    PutTexel(texture, colour, x, y);
                painted = std::max(painted, to);
            }
        }
    }

private:
    struct Row {
        bool whole = false;
        std::vector<std::pair<int, int>> runs;  // columns from .. to, to excluded
    };
    int width_;
    std::vector<Row> rows_;
    size_t wholeRows_ = 0;
};

// The union of the runs of rows n, n + perSpan, ... n + spans x perSpan, which all fall on one texture row, for
// a piece whose run start moves by at most a texel from one of these rows to the next: a run's first column
// then moves by at most one, so each run touches the next and the union reaches from the smallest first column
// to the largest last one. The first column moves with the start, so it is smallest at an end; the last sample
// is the run's start plus whole quarters, so it is largest at an end or where the run gains or loses a quarter,
// and those rows are looked at too.
template <typename RowAt>
void AddSpanUnion(TexelRows& rows, const TexelPoint (&corner)[3], int64_t n, int64_t spans, int64_t perSpan,
                  RowAt rowAt)
{
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    std::optional<double> widthAtStart;
    std::optional<double> widthAtEnd;
    const auto take = [&](int64_t k) {
        k = std::clamp<int64_t>(k, 0, spans);
        const std::optional<RowRun> run = CrossingRun(corner, rowAt(n + k * perSpan));
        if (!run)
            return std::optional<double>();
        const auto [from, to] = TexelRows::Columns(*run);
        first = std::min(first, from);
        last = std::max(last, to);
        return std::optional<double>((run->xMax - run->xMin) * 4.0);
    };
    widthAtStart = take(0);
    widthAtEnd = take(spans);
    if (widthAtStart && widthAtEnd && last - first + 1.0 < rows.Width()) {
        // The quarters a run holds change where its width, straight in k, passes a whole number of quarters.
        const double w0 = *widthAtStart;
        const double w1 = *widthAtEnd;
        for (double m = std::floor(std::min(w0, w1)) + 1.0; m <= std::max(w0, w1); m += 1.0) {
            const double k = double(spans) * (m - w0) / (w1 - w0);
            for (int64_t near = int64_t(std::floor(k)) - 1; near <= int64_t(std::ceil(k)) + 1; ++near)
                take(near);
        }
    }
    if (first <= last)
        rows.Add(rowAt(n), first, last);
}

// Rows past this are not stepped: a double no longer moves by a quarter there.
constexpr double kLastSteppedRow = 0x1p51;

// The most rows of a triangle's pieces too steep to work out that are walked, as many as there are quarter rows
// from -2^22 to 2^22: past them, such pieces are not painted.
constexpr int64_t kMostWalkedRows = int64_t{1} << 25;

// Rows y = yMin + 0.25 n of a triangle taller than a few texture spans, gathered into rows. Between the heights of
// its corners, of zero (where int() changes direction) and of the points where an edge passes the start values
// 999 and -999 (where a run's start or end changes from the edge to that value), a row's run start and length
// move with y along straight lines. Where the start moves by at most a texel per texture span, the runs of the
// rows that fall on one texture row touch from span to span: their union is worked out from the runs at its
// ends instead of walking every span (see AddSpanUnion). Steeper pieces are walked row by row, until every
// texture row is whole, for at most kMostWalkedRows rows in all.
void GatherTallRows(TexelRows& rows, const TexelPoint (&corner)[3], float yMin, float yMax, int h)
{
    const double top = std::min({corner[0].y, corner[1].y, corner[2].y});
    const double bottom = std::min<double>(yMax, kLastSteppedRow);
    if (std::fabs(yMin) >= kLastSteppedRow || top > bottom) {
        if (const std::optional<RowRun> run = CrossingRun(corner, yMin)) {
            const auto [first, last] = TexelRows::Columns(*run);
            rows.Add(yMin, first, last);
        }
        return;
    }
    std::vector<double> cuts = {top, bottom, 0.0, -kFloatQuarterReach, kFloatQuarterReach};
    double reach = 0.0;  // the largest |x| of a corner, which bounds the error of a float x on an edge
    for (int i = 0; i < 3; ++i) {
        const TexelPoint& a = corner[i];
        const TexelPoint& b = corner[(i + 1) % 3];
        cuts.push_back(a.y);
        reach = std::max(reach, std::fabs(double(a.x)));
        for (const double start : {999.0, -999.0}) {
            if ((a.x - start) * (b.x - start) < 0.0)
                cuts.push_back(a.y + (start - a.x) * (double(b.y) - a.y) / (double(b.x) - a.x));
        }
    }
    std::erase_if(cuts, [&](double cut) { return !(cut >= top && cut <= bottom); });
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // A float x on an edge is within a few units in its 24th bit of the corners' largest |x|; two such errors
    // and the start's movement per span must stay within the texel that keeps neighbouring runs touching.
    const double error = 8.0 * reach * 0x1p-24;
    const int64_t perSpan = int64_t(h) * 4;
    int64_t walkable = kMostWalkedRows;
    // Row n as the steps reach it: rounded to a float where rows are stepped in float.
    const auto rowAt = [&](int64_t n) {
        const double y = double(yMin) + 0.25 * double(n);
        return std::fabs(y) < kFloatQuarterReach ? double(static_cast<float>(y)) : y;
    };
    for (size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
        const double from = cuts[piece];
        const double to = cuts[piece + 1];
        const bool lastPiece = piece + 2 == cuts.size();
        const int64_t nFirst = static_cast<int64_t>(std::ceil((from - yMin) * 4.0));
        int64_t nLast = static_cast<int64_t>(std::floor((to - yMin) * 4.0));
        if (!lastPiece && double(yMin) + 0.25 * double(nLast) >= to)
            --nLast;
        if (nLast < nFirst)
            continue;
        // How far the piece's edges move across one texture span.
        double drift = 0.0;
        const double middle = 0.5 * (from + to);
        for (int i = 0; i < 3; ++i) {
            const TexelPoint& a = corner[i];
            const TexelPoint& b = corner[(i + 1) % 3];
            if (std::min(a.y, b.y) <= middle && std::max(a.y, b.y) >= middle && a.y != b.y)
                drift = std::max(drift, std::fabs((double(b.x) - a.x) / (double(b.y) - a.y)) * h);
        }
        if (drift + 2.0 * error <= 1.0) {
            for (int64_t n = nFirst; n <= nLast && n < nFirst + perSpan; ++n)
                AddSpanUnion(rows, corner, n, (nLast - n) / perSpan, perSpan, rowAt);
        } else {
            const int64_t nEnd = std::min(nLast, nFirst + walkable - 1);
            walkable -= std::max<int64_t>(0, nEnd - nFirst + 1);
            for (int64_t n = nFirst; n <= nEnd && !rows.AllWhole(); ++n) {
                if (const std::optional<RowRun> run = CrossingRun(corner, rowAt(n))) {
                    const auto [first, last] = TexelRows::Columns(*run);
                    rows.Add(rowAt(n), first, last);
                }
            }
        }
    }
}

// A triangle larger than the texture: its samples fall on the texels again and again, so they are gathered per
// texture row first and every texel is written once afterwards. A triangle a few spans tall has its rows stepped
// as the small path steps them; a taller one has the rows that fall on one texture row worked out together.
void PaintAcrossSpans(Image* texture, const TexelPoint (&corner)[3], float yMin, float yMax, const Vector3& colour)
{
    const int w = texture->Width();
    const int h = texture->Height();
    TexelRows rows(w, h);
    if (double(yMax) - yMin <= 4.0 * h) {
        ForEachCrossedRow(corner, yMin, yMax, [&](double y, const RowRun& run) {
            const auto [first, last] = TexelRows::Columns(run);
            rows.Add(y, first, last);
            return !rows.AllWhole();
        });
    } else {
        GatherTallRows(rows, corner, yMin, yMax, h);
    }
    rows.Paint(texture, colour);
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
    if (double(xHigh) - xLow <= w && double(yMax) - yMin <= h)
        PaintWithinOneSpan(texture, corner, yMin, yMax, colour);
    else
        PaintAcrossSpans(texture, corner, yMin, yMax, colour);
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
