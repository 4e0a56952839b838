#pragma once

#include <cstdint>

#include "engine/EngineString.h"
#include "engine/Track.h"

class Object3D;

// A keyframer node of a 3D Studio scene: ties a scene object to its node id, parent id and animation tracks.
// The node owns its tracks, their keys and their interpolators; it only points to its object.
class Node3DS {
public:
    enum Kind : int {
        kMesh = 0,
        kLight = 1,
        kCamera = 3,
        kDummy = 4,
        kTarget = 5,
        kNamedObject = 6,  // an "Object" chunk whose mesh, camera or light is not created (yet)
    };
    static constexpr std::uint16_t kNoParent = 0xFFFF;

    Node3DS() = default;
    Node3DS(const Node3DS&) = delete;
    Node3DS& operator=(const Node3DS&) = delete;
    ~Node3DS();

    // Replaces a track (deleting the one it held, keys and interpolator too).
    void SetLocationTrack(Track* track) { Replace(locationTrack, track); }
    void SetRotationTrack(Track* track) { Replace(rotationTrack, track); }
    void SetRollTrack(Track* track) { Replace(rollTrack, track); }
    void SetFovTrack(Track* track) { Replace(fovTrack, track); }
    bool HasTrack() const { return locationTrack || rotationTrack || rollTrack || fovTrack; }

    // A dummy or target node's object is a marker, made once the whole file is read and only when something uses
    // it; such a node counts as having its object from the start.
    bool IsMarker() const { return kind == kDummy || kind == kTarget; }
    bool HasObject() const { return object != nullptr || IsMarker(); }

    // Deletes a track with its keys and interpolator.
    static void DeleteTrack(Track* track);

    Object3D* object = nullptr;
    // The node's name; a marker takes it as its own, and a target track's node header renames the target (or a
    // dummy read in that track).
    EngineString name;
    int kind = kDummy;
    std::uint16_t nodeId = 0xFFFE;
    std::uint16_t parentId = kNoParent;
    Track* locationTrack = nullptr;
    Track* rotationTrack = nullptr;
    Track* rollTrack = nullptr;
    Track* fovTrack = nullptr;

private:
    static void Replace(Track*& slot, Track* track);
};
