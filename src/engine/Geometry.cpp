/*
 * Stores and reworks a mesh's vertex and polygon arrays: allocating and copying them, summing face
 * normals into vertex normals, bounds, spherical mapping and welding. Corner pointers move between
 * vertex arrays by index. IndexOf turns a pointer into an index only when it lands exactly on an
 * element of the given array, and the new array is then read at that same index. Weld snaps
 * positions with SnapToGrid, numbers the distinct snapped positions through the PositionNumbers
 * hash table, builds a new vertex array, re-points every corner and only then frees the old array.
 * FreeArrays and a failed Allocate leave both counts at 0 with null arrays.
 */
#include "engine/Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "engine/Material.h"

namespace {

// The index of p in the array base[0 .. count), or -1 when p points elsewhere (or is null).
std::int64_t IndexOf(const Vertex* base, std::int32_t count, const Vertex* p)
{
    if (base == nullptr || p == nullptr)
        return -1;
    const auto first = reinterpret_cast<std::uintptr_t>(base);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    // Addresses are compared as integers. A pointer before the start is rejected here because the
    // subtraction below is unsigned.
    if (at < first)
        return -1;
    const std::uintptr_t offset = at - first;
    // A pointer into the middle of a vertex, or at or past the end, is rejected. For example,
    // count 4 with an offset of 4 x sizeof(Vertex) gives index 4, which fails.
    if (offset % sizeof(Vertex) != 0 || offset / sizeof(Vertex) >= static_cast<std::uintptr_t>(count))
        return -1;
    return static_cast<std::int64_t>(offset / sizeof(Vertex));
}

// One coordinate on the weld grid: trunc(c x inverse) x tolerance in float, a product outside the int range
// counting as INT_MIN (what a truncating conversion on x86 gives). Not a number stays not a number.
float SnapToGrid(float c, float inverse, float tolerance)
{
    const float scaled = c * inverse;
    if (std::isnan(scaled))
        return std::numeric_limits<float>::quiet_NaN();
    // The range [-2^31, 2^31) is exactly what fits in an int32. Truncation goes toward zero. For
    // example, with tolerance 0.5, c 5.7 gives scaled 11.4, cell 11 and 5.5, and -5.7 gives -5.5.
    // Every c strictly between -0.5 and 0.5 lands in cell 0.
    const std::int32_t cell = (scaled >= -2147483648.0f && scaled < 2147483648.0f) ? static_cast<std::int32_t>(scaled)
                                                                                     : INT_MIN;
    return static_cast<float>(cell) * tolerance;
}

std::uint32_t KeyBits(float value)
{
    value += 0.0f;  // -0 becomes +0, so the two equal values hash alike
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t HashPosition(const Vector3& p)
{
    // The three bit patterns are chained with multiplications. The xor-shifts below fold the high
    // bits down, because FindOrAdd keeps only the low bits as the slot index.
    std::uint64_t h = KeyBits(p.x);
    h = h * 0x9E3779B97F4A7C15ull ^ KeyBits(p.y);
    h = h * 0x9E3779B97F4A7C15ull ^ KeyBits(p.z);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

// Weld keeps NaN positions out of the table. A NaN never compares equal, so each such position
// would take a new slot that no lookup ever finds again.
bool HasNaN(const Vector3& p)
{
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

// Open-addressing table (linear probing) from each distinct position seen so far to its number. A slot holds the
// position itself, so a lookup touches one slot only; the table grows with the distinct positions rather than
// with all vertices, which keeps it small enough to stay in cache.
class PositionNumbers {
public:
    // The size starts as a power of two and only ever doubles, so `& mask` can stand in for a
    // modulo.
    PositionNumbers() : slots_(1024) {}

    // The number of position p, which becomes `number` when p is new. p must not hold a NaN. May throw
    // std::bad_alloc while growing.
    std::int32_t FindOrAdd(const Vector3& p, std::int32_t number)
    {
        // The table grows before it would pass half full, so every probe run ends at an empty
        // slot. For example, with 1024 slots and 512 used, the next call (513 x 2 = 1026 > 1024)
        // first doubles the table to 2048.
        if ((used_ + 1) * 2 > slots_.size())
            Grow();
        const std::size_t mask = slots_.size() - 1;
        // The loop has no exit condition. It ends because the half-full rule above always leaves
        // an empty slot.
        for (std::size_t i = HashPosition(p) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            // A negative number marks an empty slot. Weld hands out numbers from 0 upward, so a
            // filled slot is never negative.
            if (slot.number < 0) {
                slot.position = p;
                slot.number = number;
                ++used_;
                return number;
            }
            // Because of KeyBits, positions that differ only in the sign of a zero hash to the
            // same probe run, so they can meet here.
            if (slot.position == p)
                return slot.number;
        }
    }

    // Starts loading the slot where p would be looked up.
    void Prefetch(const Vector3& p) const
    {
        // __builtin_prefetch is only a cache hint for GCC and Clang. It changes no result.
        __builtin_prefetch(&slots_[HashPosition(p) & (slots_.size() - 1)]);
    }

private:
    struct Slot {
        Vector3 position;
        std::int32_t number = -1;
    };

    void Grow()
    {
        // The doubled, empty array is swapped in, and `old` keeps the entries so they can be
        // re-placed under the new mask. used_ stays as it is because entries only move.
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.number < 0)
                continue;
            std::size_t i = HashPosition(slot.position) & mask;
            // The new table cannot already hold any of these positions, so the probe looks only
            // for a free slot.
            while (slots_[i].number >= 0)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

} // namespace

Geometry::Geometry(int vertexCountValue, int polygonCountValue)
{
    Allocate(vertexCountValue, polygonCountValue);
}

Geometry::~Geometry()
{
    Unbind();
    FreeArrays();
}

void Geometry::FreeArrays()
{
    delete[] vertices;
    delete[] polygons;
    vertices = nullptr;
    polygons = nullptr;
    // The counts go back to 0 together with the pointers, so every loop over vertexCount or
    // polygonCount does nothing on an empty geometry.
    vertexCount = 0;
    polygonCount = 0;
}

bool Geometry::Allocate(int vertexCountValue, int polygonCountValue)
{
    // The old arrays are freed before the new ones exist, so a failed allocation leaves the
    // geometry empty rather than as it was.
    FreeArrays();
    Unbind();
    deviceGeometry = nullptr;
    const int vertexTotal = std::max(vertexCountValue, 0);
    const int polygonTotal = std::max(polygonCountValue, 0);
    // With nothrow, new returns null instead of throwing. A count of 0 allocates nothing and
    // leaves the pointer null.
    Vertex* newVertices = vertexTotal > 0 ? new (std::nothrow) Vertex[vertexTotal] : nullptr;
    Polygon* newPolygons = polygonTotal > 0 ? new (std::nothrow) Polygon[polygonTotal] : nullptr;
    bool complete = (vertexTotal == 0 || newVertices != nullptr) && (polygonTotal == 0 || newPolygons != nullptr);
    // Each default-made polygon must have three corners. Any other count is treated as a failed
    // allocation, and both new arrays are freed.
    for (int i = 0; complete && i < polygonTotal; ++i)
        complete = newPolygons[i].cornerCount == 3;
    if (!complete) {
        delete[] newVertices;
        delete[] newPolygons;
        return false;
    }
    vertices = newVertices;
    polygons = newPolygons;
    vertexCount = vertexTotal;
    polygonCount = polygonTotal;
    return true;
}

bool Geometry::CopyFrom(const Geometry& other)
{
    // Copying onto itself would free the source inside Allocate, so the method returns at once.
    if (&other == this)
        return true;
    // A null array counts as empty whatever its count says, so the copy never reads through a null
    // pointer.
    const int otherVertices = other.vertices != nullptr ? other.vertexCount : 0;
    const int otherPolygons = other.polygons != nullptr ? other.polygonCount : 0;
    if (!Allocate(otherVertices, otherPolygons))
        return false;
    std::copy(other.vertices, other.vertices + vertexCount, vertices);
    for (int i = 0; i < polygonCount; ++i) {
        const Polygon& from = other.polygons[i];
        Polygon& to = polygons[i];
        // Allocate made three-corner polygons. A source polygon with a different count gets its
        // corners resized first, and a failed resize empties this geometry.
        if (from.cornerCount != to.cornerCount && !to.Resize(from.cornerCount)) {
            FreeArrays();
            return false;
        }
        for (int j = 0; j < to.cornerCount; ++j) {
            // Each corner keeps its index. For example, a corner at other.vertices + 5 becomes
            // vertices + 5. A null corner, or one pointing outside other's array, becomes null.
            const std::int64_t index = IndexOf(other.vertices, otherVertices, from.corners[j]);
            to.corners[j] = index >= 0 ? vertices + index : nullptr;
            to.uv1[j] = from.uv1[j];
            to.uv2[j] = from.uv2[j];
        }
        // Materials are shared by pointer, not copied.
        to.material = from.material;
        to.normal = from.normal;
    }
    bounds = other.bounds;
    return true;
}

int Geometry::VertexIndex(const Vertex* vertex) const
{
    return static_cast<int>(IndexOf(vertices, vertexCount, vertex));
}

void Geometry::ComputeNormals()
{
    // The normals are zeroed first because face normals are summed into them below.
    for (int i = 0; i < vertexCount; ++i)
        vertices[i].normal.Zero();
    for (int i = 0; i < polygonCount; ++i) {
        Polygon& polygon = polygons[i];
        // A face with fewer than three corners, or with a null among its first three, gives no
        // normal and adds nothing.
        if (polygon.cornerCount < 3 || polygon.corners[0] == nullptr || polygon.corners[1] == nullptr ||
            polygon.corners[2] == nullptr)
            continue;
        polygon.ComputeNormal();
        // The face adds its normal once to each non-null corner. A vertex shared by two faces
        // therefore holds the sum of both before normalising.
        for (int j = 0; j < polygon.cornerCount; ++j) {
            if (polygon.corners[j] != nullptr)
                polygon.corners[j]->normal += polygon.normal;
        }
    }
    for (int i = 0; i < vertexCount; ++i)
        vertices[i].normal.Normalize();
}

Vector3 Geometry::BoundsMin() const
{
    // Any vertex lowers this start value. With no vertices, each axis stays at 3.4028235e38.
    Vector3 low(kBoundsMinStart, kBoundsMinStart, kBoundsMinStart);
    for (int i = 0; i < vertexCount; ++i) {
        const Vector3& p = vertices[i].position;
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] < low[axis])
                low[axis] = p[axis];
        }
    }
    return low;
}

Vector3 Geometry::BoundsMax() const
{
    Vector3 high(kBoundsMaxStart, kBoundsMaxStart, kBoundsMaxStart);
    for (int i = 0; i < vertexCount; ++i) {
        const Vector3& p = vertices[i].position;
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] > high[axis])
                high[axis] = p[axis];
        }
    }
    return high;
}

void Geometry::ComputeBounds()
{
    // The radius is measured from the origin, not from the box centre. It stays 0 when there are
    // no vertices.
    float radius = 0.0f;
    for (int i = 0; i < vertexCount; ++i) {
        const float length = vertices[i].position.Length();
        if (length > radius)
            radius = length;
    }
    bounds.min = BoundsMin();
    bounds.max = BoundsMax();
    bounds.radius = radius;
}

void Geometry::Centre()
{
    // The centre is that of the box, not the mean of the vertices. For example, x from -1 to 5
    // gives centre 2, and x then runs from -3 to 3.
    const Vector3 centre = (BoundsMax() + BoundsMin()) * 0.5f;
    for (int i = 0; i < vertexCount; ++i)
        vertices[i].position -= centre;
}

void Geometry::Scale(float factor)
{
    for (int i = 0; i < vertexCount; ++i)
        vertices[i].position *= factor;
}

void Geometry::GenerateMapping(int set)
{
    if (set != 0 && set != 1)
        return;
    for (int i = 0; i < polygonCount; ++i) {
        Polygon& polygon = polygons[i];
        Vector2* mapping = polygon.Mapping(set);
        for (int j = 0; j < polygon.cornerCount; ++j) {
            if (polygon.corners[j] == nullptr)
                continue;
            const Vector3& position = polygon.corners[j]->position;
            const float length = position.Length();
            // A vertex at the origin has no direction; it maps as the point (0, 0, 0) would: u 0, v -0.5.
            const Vector3 p = length != 0.0f ? position * (1.0f / length) : Vector3();
            // v = -(asin(y) / pi + 0.5) runs from 0 at y = -1 to -1 at y = 1. For example, y = 0
            // gives -0.5.
            const float v = static_cast<float>((std::asin(static_cast<double>(p.y)) / 3.1415927 + 0.5) * -1.0);
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            float u = 0.0f;
            // At the poles r is 0, so the angle has no value and u stays 0.
            if (r != 0.0f) {
                double a = 0.0;
                // acos gives angles from 0 to pi. For negative z the angle becomes 2 pi - a, so u
                // covers a full turn.
                if (p.z != 0.0f) {
                    a = std::acos(static_cast<double>(p.x / r));
                    if (p.z < 0.0f)
                        a = 6.2831855 - a;
                } else {
                    // With z exactly 0 and r non-zero, x is non-zero, so the angle is 0 for
                    // positive x and pi for negative x.
                    a = p.x <= 0.0f ? 3.1415927 : 0.0;
                }
                // 0.15915494 is 1 / (2 pi), so u runs from 0 to just under 1. For example, the
                // direction (0, 0, 1) gives a = pi / 2 and u = 0.25.
                u = static_cast<float>(a * 0.15915494);
            }
            mapping[j].Set(u, v);
        }
    }
    ToFixedUV(set);
}

void Geometry::ToFixedUV(int set)
{
    if (set != 0 && set != 1)
        return;
    for (int i = 0; i < polygonCount; ++i)
        polygons[i].ToFixedUV(set);
}

std::vector<Material*> Geometry::MaterialList() const
{
    std::vector<Material*> materials;
    for (int i = 0; i < polygonCount; ++i) {
        Material* material = polygons[i].material;
        // Duplicates are found by a linear search of the list built so far, which keeps the order
        // of first appearance.
        if (material != nullptr && std::find(materials.begin(), materials.end(), material) == materials.end())
            materials.push_back(material);
    }
    return materials;
}

int Geometry::Weld(float tolerance, WeldIndex index)
{
    // `!(tolerance > 0)` also rejects NaN. An infinite tolerance would make inverse 0, and every
    // coordinate would snap to 0 x infinity, which is NaN.
    if (!(tolerance > 0.0f) || !std::isfinite(tolerance) || vertexCount <= 0 || vertices == nullptr)
        return 0;
    // The old count is kept because vertexCount changes at the end, while IndexOf still has to
    // search the old array.
    const int count = vertexCount;
    const float inverse = 1.0f / tolerance;
    std::vector<Vector3> snapped;
    std::vector<std::int32_t> numbers;
    // For each number, the index of the last vertex that received it.
    std::vector<std::int32_t> last;
    std::int32_t next = 0;
    // Everything that can throw runs before the geometry is touched, so a -1 return leaves the
    // geometry unchanged.
    try {
        snapped.resize(count);
        numbers.resize(count);
        last.resize(count);
        // Numbers in order of first appearance of each snapped position: the numbering of the pairwise rule.
        for (int i = 0; i < count; ++i) {
            const Vector3& p = vertices[i].position;
            snapped[i].Set(SnapToGrid(p.x, inverse, tolerance), SnapToGrid(p.y, inverse, tolerance),
                           SnapToGrid(p.z, inverse, tolerance));
        }
        PositionNumbers table;
        constexpr int kAhead = 16;
        for (int i = 0; i < count; ++i) {
            // Lookups land anywhere in the table; asking for the slot of a later vertex now hides the wait.
            if (i + kAhead < count)
                table.Prefetch(snapped[i + kAhead]);
            const Vector3& s = snapped[i];
            const std::int32_t number = HasNaN(s) ? next : table.FindOrAdd(s, next);
            // FindOrAdd returns `next` only for a new position. A NaN position skips the table and
            // always takes a new number.
            if (number == next)
                ++next;
            numbers[i] = number;
            // This is overwritten by each member of the group, so it ends at the group's last
            // vertex. For example, vertices 0, 3 and 7 sharing number 2 leave last[2] = 7.
            last[number] = i;
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }

    Vertex* welded = new (std::nothrow) Vertex[next];
    if (welded == nullptr)
        return -1;
    // Copying every old vertex to its slot in order leaves the last of each group there; copy just that one.
    for (std::int32_t n = 0; n < next; ++n) {
        Vertex& to = welded[n];
        // The record comes from the group's last vertex, and its position is then replaced by the
        // snapped position the group shares.
        to = vertices[last[n]];
        to.position = snapped[last[n]];
        if (index == WeldIndex::kStoreInMapping)
            std::memcpy(&to.mapping.v, &n, sizeof n);
    }
    for (int i = 0; i < polygonCount; ++i) {
        Polygon& polygon = polygons[i];
        for (int j = 0; j < polygon.cornerCount; ++j) {
            // A corner that does not point into the old array, whether null or elsewhere, is left
            // as it is.
            const std::int64_t old = IndexOf(vertices, count, polygon.corners[j]);
            if (old >= 0)
                polygon.corners[j] = welded + numbers[old];
        }
    }
    // The old array is freed only after every corner has been moved to the new one.
    delete[] vertices;
    vertices = welded;
    vertexCount = next;
    // The normals are recomputed because each welded vertex now serves the faces of its whole
    // group, while its copied normal was that of the last vertex only.
    ComputeNormals();
    // For example, 8 vertices collapsing to 5 positions returns 3.
    return count - next;
}
