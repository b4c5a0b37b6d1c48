// What the renderer keeps on the GPU for a texture or mesh. The asset owns it, so GPU memory is freed
// with the asset's last reference; the renderer creates it and compares versions to re-upload.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class GpuResource {
public:
    virtual ~GpuResource() = default;
    uint64_t uploadedVersion = 0;
};

} // namespace engine
