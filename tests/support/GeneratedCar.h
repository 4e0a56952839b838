#pragma once

#include <filesystem>

// A car made for builds of any size. Part m (from 0) has id m + 1 and a mesh of its own, a strip of
// trianglesPerMesh triangles; past the first it has an attach dependency on the part of id (m - 1) / 4 + 1, a tree
// listed root first, as a car is built from its block outwards. The first paintOnMeshes meshes are body meshes
// ("$paint<m>": each gets a specular copy) drawn with the paint-on map bodytex.jpg; the others ("#part<m>") use
// the materials M0, M1 and M2 in turn, which a textured car maps to the three bitmaps below.
struct GeneratedCar {
    const char* name;
    int id;
    int parts;
    int trianglesPerMesh;
    int paintOnMeshes;
    bool textured;
    // The side of the square pictures of a textured car, in pixels.
    int pictureSide = 1024;
};

// The pictures of a textured car, in its folder: three 24-bit bitmaps and the paint-on JPEG.
inline constexpr const char* kGeneratedCarPictures[] = {"metal1.bmp", "metal2.bmp", "metal3.bmp", "bodytex.jpg"};

// Writes the car's specification, 3D Studio scene and pictures into "Data/Cars/<name>/" below folder.
void WriteGeneratedCar(const std::filesystem::path& folder, const GeneratedCar& car);
