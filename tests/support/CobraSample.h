#pragma once

#include <cstdint>
#include <vector>

// The sample car of examples/Data/Cars/Cobra, made by the project itself: its 3D Studio scene, built with the
// tests' 3DS writer, and the files the scene and the specification name.
//
// The scene holds what a car build has to handle: map names in upper case for lower-case files (METAL.BMP for
// metal.bmp), the paint-on map bodytex.jpg on the body mesh $bonnet, a mesh whose materials run A, A, B, A
// (#block), a mesh name ending in '_' (^wheel_fl_), the bolts bolt01 and bolt02 whose keyframer parent is #block,
// a camera and a light.
std::vector<uint8_t> CobraScene3ds();
// metal.bmp: 8 x 8 pixels, 24 bits.
std::vector<uint8_t> CobraMetalBmp();
// bodytex.jpg: 8 x 8 pixels of one colour.
std::vector<uint8_t> CobraPaintJpg();
// start.wav: a short silent PCM sound.
std::vector<uint8_t> CobraStartWav();
