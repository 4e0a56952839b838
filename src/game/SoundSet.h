#pragma once

#include "foundation/PtrArray.h"

// A sound handle of the resource loader; the tool chain only looks sounds up and never plays them.
using SoundHandle = void*;

// The start sound of one part model (CD_SOUND_IGNITION); the handle is resolved after loading.
struct IgnitionSound {
    int partId = 0;
    SoundHandle sound = nullptr;
};

// A car model's sounds: two engine sounds, the start sound and the ignition sounds of its parts. Owns its
// ignition entries; the handles belong to the resource loader.
class SoundSet {
public:
    SoundSet();
    SoundSet(const SoundSet&) = delete;
    SoundSet& operator=(const SoundSet&) = delete;
    ~SoundSet();

    // Defaults: "engine\false2.wav", "engine\false1.wav", "misc\carstart.wav" (the start sound).
    SoundHandle sounds[3] = {nullptr, nullptr, nullptr};
    OwnedPtrArray<IgnitionSound> ignition;
};
