#include "spindrel/model/ObjectNames3ds.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>

#include "foundation/ByteReader.h"
#include "platform/HostPath.h"

namespace {

// Chunk ids the walk handles, by level.
constexpr uint16_t kMain = 0x4D4D;          // whole file
constexpr uint16_t kEditor = 0x3D3D;        // editor data
constexpr uint16_t kKeyframer = 0xB000;     // keyframer data
constexpr uint16_t kObject = 0x4000;        // named object: its name comes first
constexpr uint16_t kViewLayout = 0x7001;    // viewport layout
constexpr uint16_t kMaterial = 0xAFFF;      // material block
constexpr uint16_t kMaterialName = 0xA000;  // material name
constexpr uint16_t kBackground = 0x1200;    // background colour
constexpr uint16_t kAmbient = 0x2100;       // ambient colour
constexpr uint16_t kColorF = 0x0010;        // colour, three floats
constexpr uint16_t kColor24 = 0x0011;       // colour, three bytes
constexpr uint16_t kTrimesh = 0x4100;       // triangle mesh
constexpr uint16_t kLight = 0x4600;         // light: position first
constexpr uint16_t kCamera = 0x4700;        // camera: eight floats first
constexpr uint16_t kVertices = 0x4110;      // u16 count, count x 3 floats
constexpr uint16_t kFaces = 0x4120;         // u16 count, count x 4 words, then maybe smoothing
constexpr uint16_t kSmoothing = 0x4150;     // smoothing groups, one u32 per face
constexpr uint16_t kMeshColor = 0x4165;     // one byte
constexpr uint16_t kSpotlight = 0x4610;     // five 4-byte values
constexpr uint16_t kLightOff = 0x4620;      // one byte
constexpr uint16_t kCameraSee = 0x4710;     // skipped after a camera's floats
constexpr uint16_t kCameraRanges = 0x4720;  // skipped after a camera's floats
constexpr uint16_t kViewRecord = 0x7012;    // view record
constexpr uint16_t kViewRecord2 = 0x7020;   // view record
constexpr uint16_t kViewUnused = 0x7011;    // skipped

// Chunks skipped by their length at each level (the rest of the data is scanned word by word).
constexpr uint16_t kEditorSkipped[] = {0x1100, 0x1201, 0x1300, 0x1400, 0x1420, 0x1450, 0x1500,
                                       0x2200, 0x2201, 0x2210, 0x2300, 0x2302, 0x3000};
constexpr uint16_t kKeyframerSkipped[] = {0xB002, 0xB008, 0xB009, 0xB00A};
constexpr uint16_t kObjectSkipped[] = {0x4010, 0x4012};
constexpr uint16_t kMeshSkipped[] = {0x4111};
constexpr uint16_t kLightSkipped[] = {0x465A};

// A name is read as at most this many bytes; the last byte read becomes its terminator.
constexpr int kNameBytes = 12;
// The scan of a view layout stops once more view records than this were read.
constexpr int kViewRecordLimit = 3;
// The file offset of the mesh version's low byte, which must be 3 or more.
constexpr size_t kVersionOffset = 28;
// A camera chunk of exactly this length holds nothing after its eight floats.
constexpr uint32_t kPlainCameraLength = 38;

struct NameTable {
    std::vector<std::string> names;
    int viewCount = 0;
};

NameTable& Table()
{
    static NameTable table;
    return table;
}

bool Contains(std::span<const uint16_t> ids, uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// One read of one file. Positions are absolute file offsets, as the chunk lengths are. Every function returns
// false once a read or seek went past the end of the file, which ends the walk.
class NameWalk {
public:
    NameWalk(std::span<const uint8_t> file, NameTable& table) : in_(file), table_(table) {}

    // Reads the first main chunk; the walk ends after it.
    void Read3dsFile()
    {
        if (in_.U16LE() != kMain || in_.Failed()) return;
        if (!in_.Seek(kVersionOffset)) return;
        const uint8_t version = in_.U8();
        if (in_.Failed() || version < 3) return;
        if (!in_.Seek(2)) return;
        const std::optional<Chunk> main = Open(in_.Size());
        if (!main) return;
        Scan(*main, [&](uint16_t id, const Chunk& c) -> Result {
            if (id == kEditor) return Sub(c, &NameWalk::ReadEditor);
            if (id == kKeyframer) return Sub(c, &NameWalk::ReadKeyframer);
            return kNotHandled;
        });
    }

private:
    struct Chunk {
        uint64_t start;
        uint64_t end;
        uint32_t declared;
    };
    // A handled sub-chunk's length, kNotHandled, or nullopt when the walk ended.
    using Result = std::optional<uint64_t>;
    static constexpr uint64_t kNotHandled = 0;

    // The chunk whose id was just read: its length follows. The end is clamped to the parent's and lies at least
    // 6 bytes past the start, so every chunk moves the walk forward.
    std::optional<Chunk> Open(uint64_t parentEnd)
    {
        const uint64_t start = in_.Offset() - 2;
        const uint32_t length = in_.U32LE();
        if (in_.Failed()) return std::nullopt;
        const uint64_t end = std::max(std::min(start + length, parentEnd), start + 6);
        return Chunk{start, end, length};
    }

    Result Close(const Chunk& c)
    {
        if (c.end > in_.Size() || !in_.Seek(static_cast<size_t>(c.end))) return std::nullopt;
        return c.end - c.start;
    }

    // Reads a sub-chunk with the given reader and leaves the position at its end.
    Result Sub(const Chunk& parent, bool (NameWalk::*reader)(const Chunk&))
    {
        const std::optional<Chunk> c = Open(parent.end);
        if (!c || !(this->*reader)(*c)) return std::nullopt;
        return Close(*c);
    }

    Result Skip(const Chunk& parent)
    {
        return Sub(parent, &NameWalk::Nothing);
    }

    bool Nothing(const Chunk&) { return true; }

    // The editor's chunk scan: the consumed count starts at 6 and grows by 2 for every word passed over and by
    // the length of every handled sub-chunk (its id word included, so a file of many small chunks does not lose
    // its last ones); the scan stops when it reaches the chunk's length (or when stop says so), then moves to the
    // chunk's end. Data that precedes the scan (a name, floats) is not counted.
    template <typename Handler, typename Stop>
    bool Scan(const Chunk& c, Handler handle, Stop stop)
    {
        const uint64_t length = c.end - c.start;
        uint64_t count = 6;
        do {
            const uint16_t id = in_.U16LE();
            if (in_.Failed()) return false;
            const Result sub = handle(id, c);
            if (!sub) return false;
            count += *sub == kNotHandled ? 2 : *sub;
        } while (count < length && !stop());
        return true;
    }

    template <typename Handler>
    bool Scan(const Chunk& c, Handler handle)
    {
        return Scan(c, handle, [] { return false; });
    }

    bool ReadEditor(const Chunk& c)
    {
        return Scan(c, [&](uint16_t id, const Chunk& parent) -> Result {
            if (id == kObject) return Sub(parent, &NameWalk::ReadObject);
            if (id == kViewLayout) return Sub(parent, &NameWalk::ReadViewLayout);
            if (id == kMaterial) return Sub(parent, &NameWalk::ReadMaterial);
            if (id == kBackground || id == kAmbient) return Sub(parent, &NameWalk::ReadColour);
            if (Contains(kEditorSkipped, id)) return Skip(parent);
            return kNotHandled;
        });
    }

    bool ReadKeyframer(const Chunk& c)
    {
        return Scan(c, [&](uint16_t id, const Chunk& parent) -> Result {
            if (id == kViewLayout) return Sub(parent, &NameWalk::ReadViewLayout);
            if (Contains(kKeyframerSkipped, id)) return Skip(parent);
            return kNotHandled;
        });
    }

    // The material's name is read and dropped, within its chunk.
    bool ReadMaterial(const Chunk& c)
    {
        return Scan(c, [&](uint16_t id, const Chunk& parent) -> Result {
            if (id == kMaterialName) return Sub(parent, &NameWalk::ReadDroppedName);
            return kNotHandled;
        });
    }

    bool ReadDroppedName(const Chunk& c)
    {
        while (in_.Offset() < c.end) {
            const uint8_t byte = in_.U8();
            if (in_.Failed()) return false;
            if (byte == 0) break;
        }
        return true;
    }

    bool ReadColour(const Chunk& c)
    {
        return Scan(c, [&](uint16_t id, const Chunk& parent) -> Result {
            if (id == kColorF) return Fields(parent, 12);
            if (id == kColor24) return Fields(parent, 3);
            return kNotHandled;
        });
    }

    // A sub-chunk whose fields (size bytes) are read and dropped.
    Result Fields(const Chunk& parent, size_t size)
    {
        const std::optional<Chunk> c = Open(parent.end);
        if (!c || !in_.Skip(size)) return std::nullopt;
        return Close(*c);
    }

    bool ReadObject(const Chunk& c)
    {
        if (!ReadName()) return false;
        return Scan(c, [&](uint16_t id, const Chunk& parent) -> Result {
            if (id == kTrimesh) return Sub(parent, &NameWalk::ReadMesh);
            if (id == kLight) return Sub(parent, &NameWalk::ReadLight);
            if (id == kCamera) return Sub(parent, &NameWalk::ReadCamera);
            if (Contains(kObjectSkipped, id)) return Skip(parent);
            return kNotHandled;
        });
    }

    bool ReadMesh(const Chunk& c)
    {
        return Scan(c, [&](uint16_t id, const Chunk& parent) -> Result {
            if (id == kVertices) return Sub(parent, &NameWalk::ReadVertices);
            if (id == kFaces) return Sub(parent, &NameWalk::ReadFaces);
            if (id == kMeshColor) return Fields(parent, 1);
            if (Contains(kMeshSkipped, id)) return Skip(parent);
            return kNotHandled;
        });
    }

    bool ReadVertices(const Chunk&)
    {
        const uint16_t count = in_.U16LE();
        return !in_.Failed() && in_.Skip(size_t{count} * 12);
    }

    bool ReadFaces(const Chunk&)
    {
        const uint16_t count = in_.U16LE();
        if (in_.Failed() || !in_.Skip(size_t{count} * 8)) return false;
        const uint16_t next = in_.U16LE();
        if (in_.Failed()) return false;
        // The smoothing list's length word, then one u32 per face.
        if (next == kSmoothing) return in_.Skip(4 + size_t{count} * 4);
        return true;
    }

    bool ReadLight(const Chunk& c)
    {
        if (!in_.Skip(12)) return false;
        return Scan(c, [&](uint16_t id, const Chunk& parent) -> Result {
            if (id == kSpotlight) return Fields(parent, 20);
            if (id == kLightOff) return Fields(parent, 1);
            if (id == kColorF) return Fields(parent, 12);
            if (id == kColor24) return Fields(parent, 3);
            if (Contains(kLightSkipped, id)) return Skip(parent);
            return kNotHandled;
        });
    }

    bool ReadCamera(const Chunk& c)
    {
        if (!in_.Skip(32)) return false;
        if (c.declared == kPlainCameraLength) return true;
        for (const uint16_t wanted : {kCameraSee, kCameraRanges}) {
            const size_t at = in_.Offset();
            const uint16_t id = in_.U16LE();
            if (in_.Failed()) return false;
            if (id != wanted) {
                in_.Seek(at);
                continue;
            }
            if (!Skip(c)) return false;
        }
        return true;
    }

    bool ReadViewLayout(const Chunk& c)
    {
        return Scan(
            c,
            [&](uint16_t id, const Chunk& parent) -> Result {
                if (id == kViewRecord || id == kViewRecord2) return Sub(parent, &NameWalk::ReadViewRecord);
                if (id == kViewUnused) return Skip(parent);
                return kNotHandled;
            },
            [&] { return table_.viewCount > kViewRecordLimit; });
    }

    // A word, five words, the view type; views of type 0 and 0xFFFF name an object after twelve more words.
    bool ReadViewRecord(const Chunk&)
    {
        ++table_.viewCount;
        if (!in_.Skip(12)) return false;
        const uint16_t type = in_.U16LE();
        if (in_.Failed()) return false;
        if (type != 0xFFFF && type != 0) return true;
        return in_.Skip(24) && ReadName();
    }

    // A zero first byte means no name. Otherwise bytes are read until a zero byte or kNameBytes bytes in all;
    // the last byte read becomes the terminator, so a long name keeps its first 11 characters and the rest of
    // it stays to be scanned. A name cut by the end of the file is dropped.
    bool ReadName()
    {
        char scratch[kNameBytes];
        int read = 0;
        do {
            scratch[read++] = static_cast<char>(in_.U8());
            if (in_.Failed()) return false;
        } while (read < kNameBytes && scratch[read - 1] != 0 && scratch[0] != 0);
        if (scratch[0] == 0) return true;
        table_.names.emplace_back(scratch, static_cast<size_t>(read - 1));
        return true;
    }

    ByteReader in_;
    NameTable& table_;
};

std::optional<std::vector<uint8_t>> ReadFile(const char* path)
{
    const std::optional<std::filesystem::path> host = ResolveHostPath(path ? path : "");
    std::error_code ignored;
    if (!host || !std::filesystem::is_regular_file(*host, ignored)) return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

}  // namespace

void Load3dsObjectNames(const char* path, std::ostream& out)
{
    const std::optional<std::vector<uint8_t>> file = ReadFile(path);
    if (!file) return;
    NameTable& table = Table();
    table.names.clear();
    table.viewCount = 0;
    NameWalk(*file, table).Read3dsFile();
    for (const std::string& name : table.names) out << name << '\n';
}

void Load3dsObjectNames(const char* path)
{
    Load3dsObjectNames(path, std::cout);
}

const std::vector<std::string>& ObjectNameTable()
{
    return Table().names;
}

int ObjectNameCount()
{
    return static_cast<int>(Table().names.size());
}

const char* ObjectName(int slot)
{
    const std::vector<std::string>& names = Table().names;
    if (slot < 0 || static_cast<size_t>(slot) >= names.size()) return nullptr;
    return names[static_cast<size_t>(slot)].c_str();
}

int ObjectNameViewCount()
{
    return Table().viewCount;
}

void ResetObjectNames()
{
    Table().names.clear();
    Table().viewCount = 0;
}
