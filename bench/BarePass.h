// The reference the frame benchmarks are measured against: every enabled renderer on each camera's
// layers, each sub-mesh once, with one trivial program and no state changes between the draws (the
// same vertex buffers the renderer uses, without culling, sorting, looks or depth pre-passes).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Programs.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnevo::bench {

// Flattens the scene into a list of draws, then replays that list with a single program. Collect
// walks cameras and components and stores a vertex array, an index range and a finished matrix per
// sub-mesh; Draw only reads that list. Both need a current GL context, and Collect must come first
// because it also builds the program. The list is a snapshot: objects that move, or meshes
// uploaded later, show up only after another Collect.
class BarePass {
public:
    // What the renderer would draw now; call after a frame has uploaded the meshes.
    void Collect() {
        // Built on the first Collect and kept, so later calls only refill the list.
        if (!program_) {
            std::string err;
            program_ =
                engine::BuildProgram("#version 300 es\nlayout(location=0) in vec3 aPos; uniform mat4 uMVP;\n"
                                     "void main(){ gl_Position = uMVP * vec4(aPos, 1.0); }\n",
                                     "#version 300 es\nprecision mediump float; out vec4 c;\n"
                                     "void main(){ c = vec4(0.8, 0.7, 0.6, 1.0); }\n",
                                     &err);
            uMVP_ = glGetUniformLocation(program_, "uMVP");
        }
        items_.clear();
        for (engine::Camera* cam : engine::Camera::allCameras()) {
            const engine::Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
            for (engine::Component* c : engine::Scene::active()->allComponents()) {
                auto* r = dynamic_cast<engine::MeshRenderer*>(c);
                // The layer number picks one bit of the mask: layer 3 tests 1 << 3 = 8. A renderer
                // seen by two cameras is listed twice, once with each camera's matrix.
                if (!r || !r->isActiveAndEnabled() || !(cam->cullingMask & (1 << r->gameObject()->layer)))
                    continue;
                auto* mf = r->GetComponent<engine::MeshFilter>();
                if (!mf || !mf->mesh) continue;
                auto* gm = dynamic_cast<engine::GpuMesh*>(mf->mesh->gpu.get());
                // Null until the mesh has been uploaded, so such a mesh is left out of the count.
                if (!gm) continue;
                // A sub-mesh without a material slot is not drawn: 3 sub-meshes with 2 materials
                // give 2 items.
                const int n = std::min(static_cast<int>(gm->subMeshes.size()), r->materialCount());
                for (int i = 0; i < n; ++i)
                    items_.push_back({gm->vao, gm->subMeshes[static_cast<size_t>(i)].count,
                                      gm->subMeshes[static_cast<size_t>(i)].offsetBytes,
                                      vp * r->transform()->localToWorldMatrix()});
            }
        }
    }

    void Draw(int width, int height) const {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glUseProgram(program_);
        for (const Item& it : items_) {
            glUniformMatrix4fv(uMVP_, 1, GL_FALSE, &it.mvp[0][0]);
            // The vertex array also carries the index buffer binding, so the pointer argument
            // below is a byte offset into that buffer.
            glBindVertexArray(it.vao);
            glDrawElements(GL_TRIANGLES, it.count, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(it.offset)));
        }
        glBindVertexArray(0);
    }

    size_t draws() const { return items_.size(); }

private:
    struct Item {
        unsigned vao;
        int count;
        unsigned offset;
        engine::Matrix4x4 mvp;
    };
    unsigned program_ = 0;
    int uMVP_ = -1;
    std::vector<Item> items_;
};

} // namespace sarnevo::bench
