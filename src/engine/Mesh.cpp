/*
 * Implements Mesh construction with an owned Geometry and LodList, bound updates, sharing of
 * another mesh's data, and per-frame drawing. Draw sets the world transform and gathers the lights
 * whose masks and ranges reach the mesh. It then picks a geometry by camera distance, culls on the
 * mesh bounds, and either hands the geometry to the device or draws polygon outlines. Last come
 * the debug overlays that both the mesh and its World enable. ShareFrom and the destructor agree
 * through ownsData_ on who deletes the geometry and the list.
 */
#include "engine/Mesh.h"

#include "engine/Camera.h"
#include "engine/DrawHelpers.h"
#include "engine/Geometry.h"
#include "engine/Light.h"
#include "engine/LodList.h"
#include "engine/Material.h"
#include "engine/RenderDevice.h"
#include "engine/World.h"

namespace {

// Overlay bits of overlayFlags.
constexpr std::uint32_t kOverlayBox = 1u;
constexpr std::uint32_t kOverlayCircles = 2u;
constexpr std::uint32_t kOverlayAxes = 4u;
constexpr std::uint32_t kOverlayVertexNormals = 8u;
constexpr std::uint32_t kOverlayFaceNormals = 16u;
constexpr std::uint32_t kOverlayPivotAxes = 32u;

// Draws each polygon as a closed line strip in its material's colour, with the device's default
// material set. A polygon without a material keeps the previous polygon's colour, which is white
// at first.
void DrawOutlines(const Geometry& geometry, RenderDevice& device)
{
    device.SetMaterial(device.DefaultMaterial());
    RenderVertex vertex;
    vertex.colour.Set(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < geometry.polygonCount; ++i) {
        const Polygon& polygon = geometry.polygons[i];
        if (polygon.material)
            vertex.colour = polygon.material->colour;
        device.Begin(RenderDevice::kLineStrip);
        // j runs up to cornerCount inclusive and wraps with the modulo, so the strip returns to
        // the first corner. A polygon with no corners gives an empty Begin/End pair, and null
        // corners are skipped.
        for (int j = 0; j <= polygon.cornerCount && polygon.cornerCount > 0; ++j) {
            const ::Vertex* corner = polygon.corners[j % polygon.cornerCount];
            if (!corner)
                continue;
            vertex.position = corner->position;
            device.Vertex(&vertex);
        }
        device.End();
    }
}

} // namespace

// ownsData_ starts true, so the destructor deletes both of these objects unless ShareFrom replaces
// them.
Mesh::Mesh() : geometry(new Geometry()), lods(new LodList())
{
    type = kMesh;
}

Mesh::Mesh(int vertexCount, int polygonCount) : geometry(new Geometry(vertexCount, polygonCount)), lods(new LodList())
{
    type = kMesh;
}

Mesh::~Mesh()
{
    // A sharing mesh leaves its data to the mesh that holds it.
    if (ownsData_) {
        delete geometry;
        delete lods;
    }
}

int Mesh::Update()
{
    geometry->ComputeBounds();
    bounds = geometry->bounds;
    return 1;
}

int Mesh::ShareFrom(const Mesh& other)
{
    // Sharing what this mesh already holds (itself, or a mesh that shares from it) keeps its data and its
    // ownership: deleting them first would hand it freed pointers.
    if (geometry != other.geometry || lods != other.lods) {
        if (ownsData_) {
            delete geometry;
            delete lods;
        }
        geometry = other.geometry;
        lods = other.lods;
        ownsData_ = false;
    }
    name = other.name;
    return Update();
}

int Mesh::Draw(RenderDevice* device, Camera* camera)
{
    ::World* world = World();
    if (!device || !camera || !world)
        return 0;
    // Mode 0 reports success without touching the device.
    if (drawMode == 0)
        return 1;
    // A mode other than 0, 1 or 2 sets no transform and adds no lights, but still draws outlines
    // below.
    if (drawMode == 1 || drawMode == 2)
        device->SetTransform(worldMatrix);
    if (drawMode == 2) {
        device->BeginLights();
        for (Object3D* object : world->LightList()) {
            if ((object->lightMask & lightMask) == 0)
                continue;
            // A light whose bounds carry kBit1 is ranged and is skipped once the two centres are
            // at least the sum of the radii apart. With radii 5 and 3, a distance of 8 skips it.
            const bool ranged = (object->bounds.flags & BoundingBox::kBit1) != 0;
            const float distance = (object->WorldPosition() - WorldPosition()).Length();
            if (ranged && distance >= object->bounds.radius + bounds.radius)
                continue;
            // Only objects from the light list that are really Light objects reach the device.
            if (auto* light = dynamic_cast<Light*>(object))
                device->AddLight(light);
        }
    }

    // The LOD is chosen by the distance between the mesh's and the camera's world positions.
    Geometry* drawn = lods->Pick((WorldPosition() - camera->WorldPosition()).Length());
    // When the LOD list picks nothing, the full geometry is drawn.
    if (!drawn)
        drawn = geometry;
    // Culling uses the object's bounds, not those of the picked LOD geometry.
    if (!BoundsOnScreen(bounds, device, camera))
        return 0;
    // Only meshes that pass the screen test are counted.
    ++world->drawnCount;
    if (drawMode == 2)
        device->DrawGeometry(drawn);
    else
        DrawOutlines(*drawn, *device);

    // An overlay is drawn only when its bit is set both in the mesh's overlayFlags and in the
    // World's overlayMask.
    const std::uint32_t overlays = overlayFlags & world->overlayMask;
    if (overlays & kOverlayBox)
        DrawBoundsBox(bounds, device);
    if (overlays & kOverlayCircles)
        DrawBoundsCircles(bounds, device);
    if (overlays & kOverlayAxes)
        DrawAxes(*this, device, 2.0f);
    if (overlays & kOverlayPivotAxes)
        DrawPivotAxes(*this, device, 2.0f);
    // Normals come from the geometry actually drawn, which may be a LOD.
    if (overlays & kOverlayVertexNormals)
        drawn->DrawVertexNormals(device, Vector3(1.0f, 0.4f, 0.4f), 1.0f);
    if (overlays & kOverlayFaceNormals)
        drawn->DrawFaceNormals(device, Vector3(0.5f, 0.5f, 0.9f), 1.0f);
    return 1;
}
