#pragma once

#include <array>
#include <vector>

#include "engine/Material.h"
#include "engine/RenderDevice.h"

// The texture interface of a RecordingDevice: it answers what its fields say and counts the calls.
class RecordingTextureInterface : public DeviceTextureInterface {
public:
    int PreferredFormat(const Texture& texture) override;
    int CreateTexture(Texture& texture) override;
    int LoadTexture(Texture& texture) override;

    int preferredFormat = 16;
    int createResult = 1;
    int loadResult = 1;
    int preferredCalls = 0;
    int createCalls = 0;
    int loadCalls = 0;
};

// The one concrete rendering device: no window and no pixels. It records every call with copies of its
// arguments, in order, and projects points from the object transform, view, projection and viewport it was
// given (the camera looks along its +z axis; x grows to the right and y downward on the screen, both in viewport
// pixels; z is the depth in front of the eye). Tests and tools read Calls().
class RecordingDevice : public RenderDevice {
public:
    enum class Op {
        kClear,
        kSetFog,
        kSetMaterial,
        kApplyViewport,
        kDrawGeometry,
        kSetTransform,
        kSetView,
        kSetPerspective,
        kSetParallel,
        kProject,
        kBeginLights,
        kAddLight,
        kDrawPoints,
        kDrawPrimitives,
        kCreateDeviceGeometry,
        kReleaseDeviceGeometry,
    };

    struct Call {
        Op op;
        int type = 0;  // primitive type, clear mask
        int count = 0; // vertex count
        std::vector<RenderVertex> vertices;
        Matrix matrix;
        Fog fog;
        Viewport viewport;
        std::array<float, 6> values{}; // projection parameters
        Vector3 point;                 // the point projected
        const Material* material = nullptr;
        Material materialCopy;
        const void* object = nullptr; // the geometry, light or device record
    };

    RecordingDevice();
    ~RecordingDevice() override;

    void Clear(int mask) override;
    void SetFog(const Fog& fog) override;
    void SetMaterial(const Material* material) override;
    void ApplyViewport(const Viewport& viewport) override;
    void DrawGeometry(Geometry* geometry) override;
    void SetTransform(const Matrix& objectToWorld) override;
    void SetView(const Matrix& cameraToWorld) override;
    void SetPerspective(float zoom, float aspect, float nearDistance, float farDistance) override;
    void SetParallel(float left, float top, float right, float bottom, float nearDistance,
                     float farDistance) override;
    void Project(const Vector3& point, Vector3& screen) override;
    void BeginLights() override;
    void AddLight(Light* light) override;
    void DrawPoints(const RenderVertex* vertices, int count) override;
    void DrawPrimitives(int type, const RenderVertex* vertices, int count) override;
    DeviceGeometry* CreateDeviceGeometry(Geometry* geometry) override;
    int ReleaseDeviceGeometry(DeviceGeometry* record) override;

    const std::vector<Call>& Calls() const { return calls_; }
    // The calls of one operation, in order.
    std::vector<Call> CallsOf(Op op) const;
    void ClearCalls() { calls_.clear(); }
    // Projections are recorded too unless this is false (the bounds test projects eight corners per mesh).
    bool recordProjections = true;

    RecordingTextureInterface textures;

private:
    Call& Record(Op op);

    std::vector<Call> calls_;
    Matrix transform_;
    Matrix view_;
    bool perspective_ = true;
    std::array<float, 6> projection_{};
};
