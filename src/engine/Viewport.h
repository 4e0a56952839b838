#pragma once

// The rectangle of a rendering device's target that a frame is drawn into, in pixels.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
