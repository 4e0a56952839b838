#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/DeviceResourceList.h"
#include "engine/EngineString.h"
#include "engine/Fog.h"
#include "engine/Matrix.h"
#include "engine/RenderVertex.h"
#include "engine/Vector3.h"
#include "engine/Viewport.h"
#include "foundation/BaseObject.h"

class DeviceGeometry;
class Geometry;
class Light;
class Material;
class Texture;

// The texture half of a rendering device: it chooses the pixel format of a texture's device copy, creates that
// copy and loads the pixels into it (0 means failure).
class DeviceTextureInterface {
public:
    virtual ~DeviceTextureInterface() = default;
    virtual int PreferredFormat(const Texture& texture) = 0;
    virtual int CreateTexture(Texture& texture) = 0;
    virtual int LoadTexture(Texture& texture) = 0;
};

// The engine's abstract rendering back end, through which the World, meshes, cameras and the draw helpers draw.
// A concrete device implements the named operations; the base keeps the shared state (ambient colour, viewport,
// capabilities, the device's record list) and the one implemented service, the immediate-mode vertex batch
// (Begin, Vertex, End). The device owns the records in its resource list and its default material; it points to
// its texture interface without owning it.
class RenderDevice : public BaseObject {
public:
    // Primitive types of the batch.
    static constexpr int kNone = 0;
    static constexpr int kPoints = 1;
    static constexpr int kLines = 2;         // segments: vertex pairs
    static constexpr int kLineStrip = 3;
    static constexpr int kTriangles = 4;
    static constexpr int kTriangleStrip = 5;
    static constexpr int kTriangleFan = 6;
    static constexpr int kQuads = 7;
    static constexpr int kMaxBatch = 1024;

    RenderDevice();
    ~RenderDevice() override;

    // Clears the parts of the target the mask names (ClearAll passes 15).
    virtual void Clear(int mask) = 0;
    virtual void SetFog(const Fog& fog) = 0;
    // The base does nothing.
    virtual void SetMaterial(const Material* material);
    virtual void ApplyViewport(const Viewport& viewport) = 0;
    // Lit drawing of a mesh's geometry.
    virtual void DrawGeometry(Geometry* geometry) = 0;
    // The object-to-world transform of what is drawn next.
    virtual void SetTransform(const Matrix& objectToWorld) = 0;
    // The camera's world matrix.
    virtual void SetView(const Matrix& cameraToWorld) = 0;
    virtual void SetPerspective(float zoom, float aspect, float nearDistance, float farDistance) = 0;
    virtual void SetParallel(float left, float top, float right, float bottom, float nearDistance,
                             float farDistance) = 0;
    // screen = the world point projected: x and y in viewport pixels, z the depth in front of the eye (negative
    // behind it).
    virtual void Project(const Vector3& point, Vector3& screen) = 0;
    virtual void BeginLights() = 0;
    virtual void AddLight(Light* light) = 0;
    virtual void DrawPoints(const RenderVertex* vertices, int count) = 0;
    // A batch of type kLines .. kQuads.
    virtual void DrawPrimitives(int type, const RenderVertex* vertices, int count) = 0;
    // Makes, chains into Resources() and returns the binding of geometry to this device.
    virtual DeviceGeometry* CreateDeviceGeometry(Geometry* geometry) = 0;
    // Unchains and deletes a binding made by this device; 0 when record is not one of them.
    virtual int ReleaseDeviceGeometry(DeviceGeometry* record) = 0;

    // Starts a batch of the given type, dropping whatever an unfinished batch held.
    void Begin(int type);
    // Points are drawn at once; vertices of types 2-7 are buffered, and the batch is drawn and ended when it
    // holds kMaxBatch of them (later vertices are dropped until the next Begin). Outside a batch, or for an
    // unknown type, the vertex is ignored. A null vertex ends the batch, as End does.
    void Vertex(const RenderVertex* vertex);
    // Draws what the batch holds and ends it.
    void End() { Vertex(nullptr); }
    int MaxBatch() const { return kMaxBatch; }
    // The type of the batch in progress; kNone outside one.
    int BatchType() const { return batchType_; }

    void SetViewport(int x, int y, int width, int height);
    const Viewport& GetViewport() const { return viewport_; }
    void ClearAll() { Clear(15); }
    std::uint32_t HasCapabilities(std::uint32_t mask) const { return capabilities & mask; }
    std::uint32_t Value() const { return value; }
    void SetAmbient(const Vector3& colour) { ambient = colour; }

    // The plain material the draw helpers set before their lines, made once per device.
    const Material* DefaultMaterial();

    DeviceTextureInterface* TextureInterface() const { return textureInterface; }
    DeviceResourceList& Resources() { return resources_; }

    Vector3 ambient;
    std::uint32_t capabilities = 0;
    std::uint32_t value = 0;
    EngineString name1;
    EngineString name2;
    DeviceTextureInterface* textureInterface = nullptr;

private:
    Viewport viewport_;
    std::array<RenderVertex, kMaxBatch> batch_;
    int batchType_ = kNone;
    int batchCount_ = 0;
    std::unique_ptr<Material> defaultMaterial_;
    DeviceResourceList resources_;
};
