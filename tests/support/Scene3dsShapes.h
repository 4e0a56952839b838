#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whole 3D Studio scenes in the shapes that cost a loader most as they grow, for tests, benchmarks and timing by
// hand: long key tracks out of frame order, many Matrix chunks on one mesh, many texture maps, node hierarchies
// that are long, cyclic or deep, and bare chunks. Each scene has one mesh "box" unless said otherwise.
namespace Scene3dsShapes {

// The order of a key track's frames in the file.
enum class KeyOrder {
    kLateFirst,    // frame count first, then 0, 1, ..., count - 2
    kEvenThenOdd,  // 0, 2, 4, ..., then 1, 3, 5, ...
};

// The frame of key i (0-based, file order) of a track of count keys in that order.
int KeyFrame(KeyOrder order, int count, int i);

// One location key: its frame and the file point (x, 0, 0).
struct LocationKey {
    int frame;
    float x;
};

// A location track of the keys in file order. Frames above 65535 carry their high half in the key's flag word.
std::vector<std::uint8_t> LocationKeys(const std::vector<LocationKey>& keys);
// A location track of count keys in that order; key i holds the file point (i, 0, 0).
std::vector<std::uint8_t> LocationKeys(KeyOrder order, int count);
// A rotation track of count keys in that order; each key turns by 2^-16 radians about the file's z axis (the
// keys hold the turns read so far, so the key read i-th holds (i + 1) 2^-16).
std::vector<std::uint8_t> RotationKeys(KeyOrder order, int count);

// A mesh of the given vertices (file (i % 256, i / 256, i % 7)) and a face for every three, then that many Matrix
// chunks, each a quarter turn about the file's z axis with the translation (0, 0, 1): after a multiple of four
// chunks, file vertex (x, y, z) lies at (x, y, z - matrices).
std::vector<std::uint8_t> ManyMatrices(int vertices, int matrices);

// count materials "m<i>", each with a texture map whose file name is "map<i % names>.bmp": names distinct names,
// each repeated count / names times.
std::vector<std::uint8_t> ManyMaps(int count, int names);

// One material with a texture map of the file "base.png" and count opacity maps of the file "mask.png".
std::vector<std::uint8_t> RepeatedOpacityMaps(int count);

// For each name, a material of that name with a texture map of that file name, then for each name an object of
// that name holding a one-triangle mesh.
std::vector<std::uint8_t> NamedItems(const std::vector<std::string>& names);

// count names "map<k>.bmp" (k rising from 0) whose standard-library string hashes agree in their low bits: the
// names a hostile file would carry against a table that places names by that hash.
std::vector<std::string> NamesSharingLowHashBits(int count, int bits);

// Keyframer nodes whose parents are named by id. Every dummy "d<i>" carries a location key at frame 0 (the file
// point (i, 0, 0)), so that each has its object.

// targets target nodes "t0", "t1", ... with ids 0, 1, ..., each the child of the one before (t0 has none; targets
// at most 256), then dummies "d0" to "d<dummies - 1>", all with the id 300 and the parent of the last target.
std::vector<std::uint8_t> TargetChain(int targets, int dummies);
// cycles x length dummies, dummy i with the id i: in each cycle (ids c x length to c x length + length - 1) a
// dummy names the next as parent and the last the first. Then dummies "d<cycles x length>" onwards, below more of
// them, with the id 65000 and the parent 0, the first dummy of the first cycle. At most 65000 ids in cycles.
std::vector<std::uint8_t> ParentCycles(int cycles, int length, int below);
// chains x length dummies, dummy i with the id i: in each chain (ids c x length onwards) a dummy names the one
// before as parent, the first none. At most 65535 dummies.
std::vector<std::uint8_t> IdChains(int chains, int length);

// count of the smallest chunks that make a node or an object, with nothing that uses them.
enum class BareChunk {
    kDummy,    // dummy chunks of an empty name, in the keyframer chunk
    kTarget,   // target track chunks without sub-chunks, in the keyframer chunk
    kTrimesh,  // triangle-mesh chunks without sub-chunks, in one object "box"
    kObject,   // objects of an empty name, each holding one triangle-mesh chunk without sub-chunks
};
std::vector<std::uint8_t> BareChunks(BareChunk kind, int count);

// Meshes "m0" to "m<meshes - 1>", each of the given vertices (a face for every three) with its node holding that
// many pivot chunks of the file point (1, 0, 0). Mesh vertex i is at the file point (i % 256, i / 256, i % 7).
std::vector<std::uint8_t> PivotedMeshes(int meshes, int vertices, int pivots);

}  // namespace Scene3dsShapes
