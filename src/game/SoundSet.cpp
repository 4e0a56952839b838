/*
 * Constructs the set with an owning ignition list; destruction is defaulted.
 */
#include "game/SoundSet.h"

SoundSet::SoundSet() : ignition(0, DeleteItem<IgnitionSound>, 16) {}

SoundSet::~SoundSet() = default;
