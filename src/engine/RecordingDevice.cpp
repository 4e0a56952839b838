/*
 * RecordingDevice implements RenderDevice by appending one Call per operation to calls_ through
 * Record, copying the arguments into it. SetTransform, SetView, SetPerspective and SetParallel
 * also keep the state that Project reads, together with the base class viewport. Device geometry
 * records are created with new, chained into the base class resource list, and deleted either on
 * release or in the destructor. The texture interface answers with values taken from its own
 * fields.
 */
#include "engine/RecordingDevice.h"

#include "engine/DeviceGeometry.h"

int RecordingTextureInterface::PreferredFormat(const Texture&)
{
    // The call is counted before the configured answer is returned.
    ++preferredCalls;
    return preferredFormat;
}

int RecordingTextureInterface::CreateTexture(Texture&)
{
    ++createCalls;
    return createResult;
}

int RecordingTextureInterface::LoadTexture(Texture&)
{
    ++loadCalls;
    return loadResult;
}

RecordingDevice::RecordingDevice()
{
    transform_.SetIdentity();
    view_.SetIdentity();
    // Until SetPerspective or SetParallel is called, Project uses this perspective setup
    // (perspective_ starts true).
    projection_ = {1.5707964f, 1.0f, 1.0f, 1200.0f, 0.0f, 0.0f};
    // Points at the member the device owns, so the interface lives exactly as long as the device.
    textureInterface = &textures;
}

RecordingDevice::~RecordingDevice()
{
    // Deletes the geometry records still chained, since CreateDeviceGeometry allocates each with
    // new.
    Resources().DeleteAll();
}

RecordingDevice::Call& RecordingDevice::Record(Op op)
{
    // The reference points into calls_ and is valid only until the next Record, because
    // emplace_back may reallocate.
    Call& call = calls_.emplace_back();
    call.op = op;
    return call;
}

std::vector<RecordingDevice::Call> RecordingDevice::CallsOf(Op op) const
{
    std::vector<Call> result;
    for (const Call& call : calls_) {
        if (call.op == op)
            result.push_back(call);
    }
    return result;
}

void RecordingDevice::Clear(int mask)
{
    Record(Op::kClear).type = mask;
}

void RecordingDevice::SetFog(const Fog& fog)
{
    Record(Op::kSetFog).fog = fog;
}

void RecordingDevice::SetMaterial(const Material* material)
{
    Call& call = Record(Op::kSetMaterial);
    call.material = material;
    // The copy keeps the material's state as it was at the call; a null material records a null
    // pointer and a default copy.
    if (material)
        call.materialCopy = *material;
}

void RecordingDevice::ApplyViewport(const Viewport& viewport)
{
    Record(Op::kApplyViewport).viewport = viewport;
}

void RecordingDevice::DrawGeometry(Geometry* geometry)
{
    Record(Op::kDrawGeometry).object = geometry;
}

void RecordingDevice::SetTransform(const Matrix& objectToWorld)
{
    transform_ = objectToWorld;
    Record(Op::kSetTransform).matrix = objectToWorld;
}

void RecordingDevice::SetView(const Matrix& cameraToWorld)
{
    view_ = cameraToWorld;
    Record(Op::kSetView).matrix = cameraToWorld;
}

void RecordingDevice::SetPerspective(float zoom, float aspect, float nearDistance, float farDistance)
{
    perspective_ = true;
    projection_ = {zoom, aspect, nearDistance, farDistance, 0.0f, 0.0f};
    Record(Op::kSetPerspective).values = projection_;
}

void RecordingDevice::SetParallel(float left, float top, float right, float bottom, float nearDistance,
                                  float farDistance)
{
    perspective_ = false;
    projection_ = {left, top, right, bottom, nearDistance, farDistance};
    Record(Op::kSetParallel).values = projection_;
}

void RecordingDevice::Project(const Vector3& point, Vector3& screen)
{
    // Object to world, then into the camera's frame: the offset from the eye along each camera axis (the view's
    // rows 0-2 taken as orthonormal).
    const Vector3 world = point * transform_;
    // Row 3 of the view, the camera's position, is the eye.
    const Vector3 offset = world - Vector3(view_[3]);
    const Vector3 eye(offset.Dot(view_[0]), offset.Dot(view_[1]), offset.Dot(view_[2]));

    const Viewport& viewport = GetViewport();
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    float nx = 0.0f;
    float ny = 0.0f;
    if (perspective_) {
        // At depth z the view spans z / zoom above and below the axis (times the aspect across).
        const float zoom = projection_[0];
        const float aspect = projection_[1] != 0.0f ? projection_[1] : 1.0f;
        // At eye.z = 0 the point lands in the viewport centre. Example: zoom 2, aspect 1, eye (1,
        // 0.5, 4) and a 640 x 480 viewport at the origin give nx = 0.5 and ny = 0.25, which
        // becomes screen (480, 300).
        if (eye.z != 0.0f) {
            nx = eye.x * zoom / (eye.z * aspect);
            ny = eye.y * zoom / eye.z;
        }
        screen.x = static_cast<float>(viewport.x) + (nx + 1.0f) * 0.5f * width;
        screen.y = static_cast<float>(viewport.y) + (ny + 1.0f) * 0.5f * height;
    } else {
        const float left = projection_[0];
        const float top = projection_[1];
        const float right = projection_[2];
        const float bottom = projection_[3];
        // Maps [left, right] onto [0, 1]; for example, left -10, right 10 and x = 5 give 0.75 of
        // the width. A zero-width range gives 0.
        nx = right != left ? (eye.x - left) / (right - left) : 0.0f;
        ny = bottom != top ? (eye.y - top) / (bottom - top) : 0.0f;
        screen.x = static_cast<float>(viewport.x) + nx * width;
        screen.y = static_cast<float>(viewport.y) + ny * height;
    }
    // Depth is the camera-space z, unaffected by the projection.
    screen.z = eye.z;
    if (recordProjections) {
        Call& call = Record(Op::kProject);
        call.point = point;
        call.values = {screen.x, screen.y, screen.z, 0.0f, 0.0f, 0.0f};
    }
}

void RecordingDevice::BeginLights()
{
    Record(Op::kBeginLights);
}

void RecordingDevice::AddLight(Light* light)
{
    Record(Op::kAddLight).object = light;
}

void RecordingDevice::DrawPoints(const RenderVertex* vertices, int count)
{
    Call& call = Record(Op::kDrawPoints);
    call.type = kPoints;
    call.count = count;
    // The count is recorded as given, but vertices are copied only when the pointer is non-null
    // and the count positive.
    if (vertices && count > 0)
        call.vertices.assign(vertices, vertices + count);
}

void RecordingDevice::DrawPrimitives(int type, const RenderVertex* vertices, int count)
{
    Call& call = Record(Op::kDrawPrimitives);
    call.type = type;
    call.count = count;
    if (vertices && count > 0)
        call.vertices.assign(vertices, vertices + count);
}

DeviceGeometry* RecordingDevice::CreateDeviceGeometry(Geometry* geometry)
{
    auto* record = new DeviceGeometry(geometry, this);
    Resources().Add(record);
    // The resource list owns the record until ReleaseDeviceGeometry or the destructor deletes it.
    Record(Op::kCreateDeviceGeometry).object = record;
    return record;
}

int RecordingDevice::ReleaseDeviceGeometry(DeviceGeometry* record)
{
    // Recorded even when the record is not one of this device's, in which case it is left
    // undeleted.
    Record(Op::kReleaseDeviceGeometry).object = record;
    if (!Resources().Remove(record))
        return 0;
    delete record;
    return 1;
}
