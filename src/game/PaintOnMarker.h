#pragma once

class Material;

// The one stand-in for "this polygon carries the car's paint-on material": a polygon's material, or an entry of a
// multi-material, may point here. It is the address of a private object, never dereferenced and never a real
// material; files store it as the material index kPaintOnIndex.
Material* PaintOnMarker();

// The material index that stands for the paint-on marker in files. A car with more than kPaintOnIndex materials
// cannot be written, since its material kPaintOnIndex would read back as the marker.
constexpr int kPaintOnIndex = 666;
