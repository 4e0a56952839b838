#pragma once

#include "engine/Matrix.h"
#include "engine/Vector3.h"

#include <cstdint>

class Camera;
class Geometry;
class Image;
class Object3D;
class Material;
class Polygon;

// The one rule for paint-on materials: true for the paint-on marker; false for null and for a material without
// a first texture; otherwise true exactly when the first texture's name begins with "PaintOn" or ends with
// "tex.jpg" (compared with case).
bool IsPaintOnMaterial(const Material* material);

// Writes one texel of a paint-on texture at (x, y); texels outside the image are ignored. Format 16 gets the
// 5-6-5 word int(r x 32) << 11 | int(g x 64) << 5 & 0x7E0 | int(b x 32) & 0x1F (components kept below 1.0);
// format 11 the display palette's nearest index, searched again only when the colour moved more than 0.001
// (squared) from the one remembered; other formats nothing.
void PutTexel(Image* texture, const Vector3& colour, int x, int y);

// Fills the polygon's first mapping triangle (corners 0-2 of uv1, scaled by the texture's size) in rows and
// samples a quarter texel apart, stepped in float as the game steps them (by exact quarters beyond 2^22 texels),
// wrapping around the texture's edges. A triangle more than four texture spans tall paints instead every texture
// row from its leftmost corner's column to its rightmost one's. Each texel painted is written once, from one bit
// per texel the triangle reaches; rows that no edge crosses are passed over and paint nothing, and so does a
// triangle on an empty texture or with coordinates that are not finite.
void RasterTriangle(Image* texture, const Polygon& polygon, const Vector3& colour);

// The index of the palette entry (256 entries of red, green, blue) nearest to colour (components 0-1, clamped),
// by weighted square-root distances per channel; the first of equal entries wins. 0 for a null palette.
unsigned char NearestPaletteIndex(const Vector3& colour, const unsigned char* palette);

// The engine's weld on a grid, leaving each vertex's new index in the bytes of its mapping.v; returns the number
// of vertices removed (0 for a null geometry), or -1 when the weld could not allocate its memory.
int WeldMeshVertices(Geometry* geometry, float grid);

// The node after node in a depth-first walk of root's subtree: its first child, else its next sibling, else the
// next sibling of its nearest ancestor below root; null when the walk is complete.
Object3D* NextNodeDepthFirst(Object3D* node, Object3D* root);

// Maps 3D points to screen positions on the camera's projection plane, for decals. Borrows the camera and the
// view rectangle (x, y, width, height).
class DecalProjector {
public:
    // Keeps both, the inverse of the camera's local matrix, and the projection plane at distance
    // height / tan(zoom) along the camera's view direction (row 2 of its local matrix).
    void Setup(Camera* camera, const int* viewRect);
    // Where the line from point to the camera meets the plane, in the camera's frame, as screen x, y (z kept).
    Vector3 Project(const Vector3& point) const;

private:
    const int* viewRect_ = nullptr;
    Camera* camera_ = nullptr;
    Matrix inverse_;
    Vector3 planePoint_;
    float distance_ = 0.0f;
    float d_ = 0.0f;
};

// Forgets the colour PutTexel remembered, for tests.
void ResetPaintOnState();
