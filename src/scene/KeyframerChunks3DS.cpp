#include "scene/KeyframerChunks3DS.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/Track.h"
#include "foundation/ByteReader.h"
#include "scene/Keys3DS.h"
#include "scene/LoadContext3DS.h"

namespace {

// Bytes of a key before its value when its flag word asks for no spline values: u16 frame, u32 flag word.
constexpr size_t kKeyHeader = 6;

// A key's frame is the u16 before its flag word plus the flag word's low half as the high half; each set bit of
// the high half (16-31) is followed by one float: tension, continuity, bias, ease to, ease from, then values that
// are dropped.
bool ReadKeyHeader(ByteReader& data, KeyBase& key, int& frame)
{
    const uint16_t low = data.U16LE();
    const uint32_t word = data.U32LE();
    if (data.Failed()) return false;
    frame = static_cast<int>(static_cast<uint32_t>(low) | (word << 16));
    float* const fields[5] = {&key.tension, &key.continuity, &key.bias, &key.easeTo, &key.easeFrom};
    for (int bit = 16; bit < 32; ++bit) {
        if (!(word & (1u << bit))) continue;
        const float value = data.F32LE();
        if (bit - 16 < 5) *fields[bit - 16] = value;
    }
    return !data.Failed();
}

// The 10-byte track header, then the u32 key count, checked against the smallest key that could follow.
bool ReadKeyCount(ByteReader& data, size_t valueBytes, uint32_t& count)
{
    data.Skip(10);
    count = data.U32LE();
    return !data.Failed() && count <= data.Remaining() / (kKeyHeader + valueBytes);
}

// Reads count keys of type K: header, then readValue fills the value. The keys are linked in frame order, keys
// of one frame in file order: the order inserting them one by one gives, without walking the track for each key
// that comes early. Keys the track refuses (frames beyond the int range) are deleted.
template <typename K, typename ReadValue>
bool ReadKeys(ByteReader& data, Track& track, uint32_t count, ReadValue readValue)
{
    struct ReadKey {
        int frame;
        std::unique_ptr<K> key;
    };
    std::vector<ReadKey> keys;
    keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto key = std::make_unique<K>();
        int frame = 0;
        if (!ReadKeyHeader(data, *key, frame) || !readValue(data, *key)) return false;
        keys.push_back({frame, std::move(key)});
    }
    const auto earlier = [](const ReadKey& a, const ReadKey& b) { return a.frame < b.frame; };
    // Files list their keys in frame order, which needs no sort.
    if (!std::is_sorted(keys.begin(), keys.end(), earlier)) std::stable_sort(keys.begin(), keys.end(), earlier);
    for (ReadKey& read : keys)
        if (track.Insert(read.key.get(), read.frame)) read.key.release();
    return true;
}

template <typename K>
Track* NewTrack()
{
    return new Track(new K);
}

bool ReadScalarTrack(LoadContext3DS& context, ByteReader& data, bool roll)
{
    Node3DS* node = context.trackNode;
    if (!node || !node->HasObject()) return true;
    uint32_t count = 0;
    if (!ReadKeyCount(data, 4, count)) return false;
    Track* track = NewTrack<ScalarKey>();
    if (roll)
        node->SetRollTrack(track);
    else
        node->SetFovTrack(track);
    return ReadKeys<ScalarKey>(data, *track, count, [roll](ByteReader& in, ScalarKey& key) {
        const float value = in.F32LE();
        key.value = roll ? value / -57.295776f : value;
        return !in.Failed();
    });
}

}  // namespace

namespace Handler3DS {

bool ReadTime(LoadContext3DS& context, ByteReader& data)
{
    data.U32LE();
    const uint32_t end = data.U32LE();
    if (data.Failed()) return false;
    context.endFrame = static_cast<int>(end);
    return true;
}

// A track chunk: its keys belong to the node its own node header names.
bool ReadTrack(LoadContext3DS& context, ByteReader& data)
{
    Node3DS* const outer = context.trackNode;
    context.trackNode = nullptr;
    if (!ReadChunks3DS(context, data)) return false;
    context.trackNode = outer;
    return true;
}

bool ReadTargetTrack(LoadContext3DS& context, ByteReader& data)
{
    Node3DS* const outer = context.trackNode;
    const bool outerFlag = context.targetTrack;
    context.targetTrack = true;
    Node3DS* node = context.NewNode();
    node->kind = Node3DS::kTarget;
    node->nodeId = context.nodeId;
    node->parentId = context.parentId;
    node->name = "Target";
    context.AddNode(node, false);
    context.trackNode = node;
    if (!ReadChunks3DS(context, data)) return false;
    context.targetTrack = outerFlag;
    context.trackNode = outer;
    return true;
}

bool ReadNodeId(LoadContext3DS& context, ByteReader& data)
{
    const uint16_t id = data.U16LE();
    if (data.Failed()) return false;
    context.nodeId = id;
    return true;
}

bool ReadNodeHeader(LoadContext3DS& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    data.U32LE();
    const uint16_t parent = data.U16LE();
    if (data.Failed()) return false;
    if (!context.targetTrack) {
        const auto found = context.nodesByName.find(text);
        context.trackNode = found == context.nodesByName.end() ? nullptr : found->second;
    } else if (context.trackNode && context.trackNode->IsMarker()) {
        // Names the marker (the target, or a dummy read in this track); lookups by name keep the listed name.
        context.trackNode->name = text.c_str();
    }
    if (!context.trackNode) context.trackNode = &context.unlisted;
    context.parentId = parent;
    Node3DS* node = context.trackNode;
    node->nodeId = context.nodeId;
    node->parentId = context.parentId;
    return true;
}

bool ReadDummy(LoadContext3DS& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    Node3DS* node = context.NewNode();
    node->kind = Node3DS::kDummy;
    node->nodeId = context.nodeId;
    node->parentId = context.parentId;
    node->name = text.c_str();
    context.AddNode(node, true);
    context.trackNode = node;
    return true;
}

bool ReadPivot(LoadContext3DS& context, ByteReader& data)
{
    Vector3 pivot = ReadVector3DS(data);
    if (data.Failed()) return false;
    ConvertAxes(pivot);
    Node3DS* node = context.trackNode;
    if (!node || node->kind != Node3DS::kMesh || !node->object) return true;
    context.pivots[static_cast<Mesh*>(node->object)].push_back(pivot);
    return true;
}

bool ReadLocationKeys(LoadContext3DS& context, ByteReader& data)
{
    Node3DS* node = context.trackNode;
    if (!node) return true;
    uint32_t count = 0;
    if (!ReadKeyCount(data, 12, count)) return false;
    Track* track = NewTrack<LocationKey>();
    node->SetLocationTrack(track);
    return ReadKeys<LocationKey>(data, *track, count, [](ByteReader& in, LocationKey& key) {
        key.value = ReadVector3DS(in);
        ConvertAxes(key.value);
        return !in.Failed();
    });
}

// The file's rotation keys are relative to the key before; the stored values are absolute.
bool ReadRotationKeys(LoadContext3DS& context, ByteReader& data)
{
    Node3DS* node = context.trackNode;
    if (!node || !node->HasObject()) return true;
    uint32_t count = 0;
    if (!ReadKeyCount(data, 16, count)) return false;
    Track* track = NewTrack<RotationKey>();
    node->SetRotationTrack(track);
    Quaternion accumulated(0.0f, 0.0f, 0.0f, 1.0f);
    return ReadKeys<RotationKey>(data, *track, count, [&](ByteReader& in, RotationKey& key) {
        const float angle = in.F32LE();
        const Vector3 axis = ReadVector3DS(in);
        if (in.Failed()) return false;
        Quaternion r;
        r.FromAxisAngle(axis, angle);
        ConvertQuaternionAxes(r);
        r = r * accumulated;
        accumulated = r;
        key.value = accumulated;
        return true;
    });
}

bool ReadFovKeys(LoadContext3DS& context, ByteReader& data)
{
    return ReadScalarTrack(context, data, false);
}

bool ReadRollKeys(LoadContext3DS& context, ByteReader& data)
{
    return ReadScalarTrack(context, data, true);
}

}  // namespace Handler3DS
