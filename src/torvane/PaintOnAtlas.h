#pragma once

class Mesh;

// The paint-on atlas: every paint-on body mesh gets its own cell of a square grid on the unit texture square,
// and the first map-coordinate set of its paint-on polygons is moved into that cell.

// Gap between cells and the scale of a mesh's coordinates inside its cell.
constexpr double kAtlasGap = 0.078125;
constexpr double kAtlasCellScale = 0.99;
// More meshes would give the cells a negative size (a 12 x 13 grid leaves no room for its gaps).
constexpr int kMaxPaintOnMeshes = 144;

// Flips v of every corner of every polygon and scales the coordinates into [0, 0.99] in u and v. A span of zero
// width or height gives 0 in that direction.
void NormaliseMeshMapping(Mesh& mesh);

// Projects the paint-on polygons' corners along their mean normal (in the mesh's local frame) onto the plane
// through the origin and maps them into [0, 1] in u and v. A mean normal of zero length stands for (0, 0, 1); a
// mean normal along the x axis builds its basis from the y axis instead; a span of zero gives 0 in that direction.
void ProjectMeshMappingPlanar(Mesh& mesh);
