#pragma once

class Track;

// The part of an animation key that a Track works with: the links by which the track keeps its keys sorted by
// frame, the frame itself and the spline parameters of the key. A key belongs to at most one track at a time;
// owner is that track, or null while the key is in none. The value a key holds and how it is interpolated belong
// to the derived key kinds.
class KeyBase {
public:
    KeyBase() = default;
    KeyBase(const KeyBase&) = delete;
    KeyBase& operator=(const KeyBase&) = delete;
    virtual ~KeyBase() = default;

    // Computes the value at t between k2 (t = 0) and k3 (t = 1) into this key, the track's interpolator; k1 is
    // the key before k2 and k0 the key before k1.
    virtual void Interpolate(KeyBase* k0, KeyBase* k1, KeyBase* k2, KeyBase* k3, float t) = 0;

    Track* owner = nullptr;
    KeyBase* next = nullptr;
    KeyBase* previous = nullptr;
    int frame = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;
};
