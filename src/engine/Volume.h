#pragma once

#include <memory>

#include "engine/Object3D.h"
#include "engine/PlaneSet.h"

// A scene object (type 6) holding a region of planes that a renderer tests against; the World collects volumes
// into their own list. Owns its plane set, which a default volume does not have.
class Volume : public Object3D {
public:
    Volume();
    // With a set of count planes (none for a negative count).
    explicit Volume(int count);

    PlaneSet* Planes() const { return planes_.get(); }

private:
    std::unique_ptr<PlaneSet> planes_;
};
