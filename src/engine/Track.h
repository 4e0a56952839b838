#pragma once

#include "engine/KeyBase.h"

// A key track: keys in ascending frame order, doubly linked through their own links, and an interpolator key
// whose Interpolate computes the track's value into itself. The track owns neither its keys nor its interpolator.
class Track {
public:
    explicit Track(KeyBase* interpolator) : interpolator_(interpolator) {}
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    // Links key at frame, after every key of the same frame. Returns 0 without changing anything for a null key,
    // a negative frame or a key that is already in a track (this one or another); 1 when linked.
    int Insert(KeyBase* key, int frame);

    // Unlinks key from this track; the key keeps its frame and values but no longer points into the track.
    // Returns 1 when unlinked, 0 when key is null or not in this track.
    int Remove(KeyBase* key);

    // Hands the keys around time to the interpolator. Returns 1 when it was called, 0 when the track has no
    // interpolator or no keys, the time is not finite, or the looping period is zero.
    int Evaluate(float time);

    KeyBase* First() const { return first_; }
    KeyBase* Last() const { return last_; }
    KeyBase* Interpolator() const { return interpolator_; }

    // Nonzero makes times past the last key wrap around.
    int Loop() const { return loop_; }
    void SetLoop(int loop) { loop_ = loop; }

private:
    KeyBase* first_ = nullptr;
    KeyBase* last_ = nullptr;
    KeyBase* interpolator_;
    int loop_ = 0;
};
