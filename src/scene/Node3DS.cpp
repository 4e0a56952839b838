/*
 * Frees a node's tracks, each with its keys and interpolator, when the node is destroyed or a
 * setter replaces one.
 */
#include "scene/Node3DS.h"

Node3DS::~Node3DS()
{
    DeleteTrack(locationTrack);
    DeleteTrack(rotationTrack);
    DeleteTrack(rollTrack);
    DeleteTrack(fovTrack);
}

void Node3DS::DeleteTrack(Track* track)
{
    if (!track) return;
    KeyBase* key = track->First();
    while (key) {
        KeyBase* next = key->next;
        delete key;
        key = next;
    }
    delete track->Interpolator();
    delete track;
}

void Node3DS::Replace(Track*& slot, Track* track)
{
    // Setting the same pointer again must not delete it, or slot would dangle.
    if (slot != track) DeleteTrack(slot);
    slot = track;
}
