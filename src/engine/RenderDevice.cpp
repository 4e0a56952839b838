/*
 * Base state shared by every device, plus immediate-mode batching built on the subclass's
 * DrawPoints and DrawPrimitives. Begin sets the batch type, Vertex buffers or draws, and a null
 * vertex (End) flushes the batch and resets it to kNone.
 */
#include "engine/RenderDevice.h"

#include "engine/Material.h"

RenderDevice::RenderDevice() = default;

RenderDevice::~RenderDevice() = default;

void RenderDevice::SetMaterial(const Material*) {}

void RenderDevice::Begin(int type)
{
    batchCount_ = 0;
    batchType_ = type;
}

void RenderDevice::Vertex(const RenderVertex* vertex)
{
    // Types kLines through kQuads, 2-7, are buffered.
    const bool buffered = batchType_ >= kLines && batchType_ <= kQuads;
    if (vertex) {
        if (batchType_ == kPoints) {
            DrawPoints(vertex, 1);
        } else if (buffered) {
            batch_[static_cast<std::size_t>(batchCount_)] = *vertex;
            // A full batch calls End, which sets the type to kNone, so the vertices that follow
            // are ignored.
            if (++batchCount_ == kMaxBatch)
                End();
        }
        return;
    }
    if (buffered)
        DrawPrimitives(batchType_, batch_.data(), batchCount_);
    batchType_ = kNone;
    batchCount_ = 0;
}

void RenderDevice::SetViewport(int x, int y, int width, int height)
{
    viewport_ = Viewport{x, y, width, height};
    ApplyViewport(viewport_);
}

const Material* RenderDevice::DefaultMaterial()
{
    // Created on the first request and owned by the device from then on.
    if (!defaultMaterial_)
        defaultMaterial_ = std::make_unique<Material>();
    return defaultMaterial_.get();
}
