// Contents: state and defaults · light set-up · draw items and sorting · camera pass · overlays ·
// draw list · hooks and read-back.
#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayImage.h"
#include "engine/render/Primitives.h"
#include "engine/render/Programs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace engine {

// ==== State and defaults ===========================================================================
namespace {
Color& ambient() {
    static Color c{0.32f, 0.32f, 0.34f, 1};
    return c;
}

struct GuiVertex {
    float x, y, u, v;
    uint8_t rgba[4];
};

struct State {
    bool ready = false;
    unsigned target = 0;
    std::array<SceneProgram, static_cast<size_t>(Look::Count)> programs{}; // per-vertex lit: two lights
    SceneProgram diffuseOneLight; // the per-vertex lit program for passes with one light
    GuiProgram gui;
    unsigned guiVao = 0, guiVbo = 0, guiIbo = 0;
    size_t guiVboCapacity = 0, guiIboQuads = 0;
    std::shared_ptr<Texture2D> white, flatNormal;
    Renderer::FrameStats stats;
    unsigned long long pass = 0;
    std::vector<Engine::HookId> hooks;
    // GL state we set, so that unchanged state is not sent again.
    unsigned curProgram = ~0u, curVao = ~0u, curTex[2] = {~0u, ~0u};
    int activeUnit = -1;
    int blend = -1, depthWrite = -1, colorWrite = -1, frontCW = -1;
    bool drawCalls = true;
    bool chooseTriangles = true;
    uint64_t sceneDigest = 0, listDigest = 0;
};
State& st() {
    static State s;
    return s;
}

void UseProgram(unsigned id) {
    if (st().curProgram == id) return;
    glUseProgram(id);
    st().curProgram = id;
    ++st().stats.programSwitches;
}
void BindVao(unsigned id) {
    if (st().curVao == id) return;
    glBindVertexArray(id);
    st().curVao = id;
}
void BindTexture(int unit, unsigned id) {
    if (st().curTex[unit] == id) return;
    if (st().activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        st().activeUnit = unit;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    st().curTex[unit] = id;
}
// Uploading binds the texture on the active unit, which changes what that unit holds.
unsigned Prepare(Texture2D& tex) {
    const GpuResource* before = tex.gpu.get();
    const uint64_t version = before ? before->uploadedVersion : 0;
    const unsigned id = PrepareTexture(tex);
    if (tex.gpu.get() != before || (before && version != tex.gpu->uploadedVersion)) {
        if (st().activeUnit >= 0)
            st().curTex[st().activeUnit] = ~0u;
        else
            st().curTex[0] = st().curTex[1] = ~0u;
    }
    return id;
}
void SetBlend(bool on) {
    if (st().blend == static_cast<int>(on)) return;
    if (on) {
        glEnable(GL_BLEND);
        // Colour blends by source alpha; the target's alpha accumulates coverage.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    st().blend = on;
}
void SetDepthWrite(bool on) {
    if (st().depthWrite == static_cast<int>(on)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    st().depthWrite = on;
}
void SetColorWrite(bool on) {
    if (st().colorWrite == static_cast<int>(on)) return;
    const GLboolean b = on ? GL_TRUE : GL_FALSE;
    glColorMask(b, b, b, b);
    st().colorWrite = on;
}
void SetFrontClockwise(bool cw) {
    if (st().frontCW == static_cast<int>(cw)) return;
    glFrontFace(cw ? GL_CW : GL_CCW);
    st().frontCW = cw;
}
void ForgetState() {
    st().curProgram = st().curVao = ~0u;
    st().curTex[0] = st().curTex[1] = ~0u;
    st().activeUnit = -1;
    st().blend = st().depthWrite = st().colorWrite = st().frontCW = -1;
}

std::shared_ptr<Texture2D> SolidTexture(Color32 c) {
    auto t = std::make_shared<Texture2D>(1, 1, false);
    t->Fill(c);
    t->Apply(false);
    return t;
}

Look LookOf(const Shader* s) {
    if (!s) return Look::Diffuse;
    if (!s->lit) return Look::Unlit;
    if (s->vertexLit) return Look::VertexLit;
    if (s->bumped) return Look::Bumped;
    return Look::Diffuse;
}

// ==== Light set-up ================================================================================
struct PassLights {
    int count = 0;
    float dir[kMaxLights * 3] = {};
    float color[kMaxLights * 3] = {};
    float ambient[3] = {};
};

// Directions towards the lights, in the camera's view space (the programs light in view space).
PassLights GatherLights(const Camera& cam, const std::vector<Light*>& lights, const glm::mat3& view) {
    PassLights L;
    const Color a = ambient();
    L.ambient[0] = a.r;
    L.ambient[1] = a.g;
    L.ambient[2] = a.b;
    auto add = [&](Vector3 towardLight, Color c, float intensity) {
        if (L.count >= kMaxLights) return;
        const Vector3 d = glm::normalize(view * towardLight);
        std::memcpy(&L.dir[L.count * 3], &d, sizeof(float) * 3);
        L.color[L.count * 3 + 0] = c.r * intensity;
        L.color[L.count * 3 + 1] = c.g * intensity;
        L.color[L.count * 3 + 2] = c.b * intensity;
        ++L.count;
    };
    for (Light* l : lights)
        add(-l->transform()->forward(), l->color, l->intensity);
    if (L.count == 0) {
        // Head light: from behind the viewer, a little above and to the left.
        const Transform* t = cam.transform();
        add(-t->forward() + t->up() * 0.45f - t->right() * 0.3f, Color::white(), 0.8f);
    }
    return L;
}

void ApplyLights(SceneProgram& p, const PassLights& L) {
    if (p.lightsSetForPass == st().pass) return;
    p.lightsSetForPass = st().pass;
    if (p.uLightCount >= 0) glUniform1i(p.uLightCount, L.count);
    if (p.uLightDir >= 0) glUniform3fv(p.uLightDir, kMaxLights, L.dir);
    if (p.uLightColor >= 0) glUniform3fv(p.uLightColor, kMaxLights, L.color);
    if (p.uAmbient >= 0) glUniform3fv(p.uAmbient, 1, L.ambient);
}

// ==== Draw items and sorting =======================================================================
struct Visible {
    MeshRenderer* renderer;
    GpuMesh* mesh;
    Mesh* source; // its vertices and triangles, for choosing what a camera sees
    Matrix4x4 model;
    glm::mat3 normalMat;
    bool mirrored;
    Bounds bounds;
};

struct DrawItem {
    const Visible* obj;
    int subMesh;
    Material* material;
    int queue;
    float distance;   // squared, from the camera
    int subCount = 1; // consecutive sub-meshes drawn together (see MergeRuns)
};

// Two materials that draw alike: same look, texture, colour and texture placement. A bumped look
// also has a normal map, so only the same material counts there.
bool DrawsAlike(const Material& a, const Material& b) {
    if (&a == &b) return true;
    if (a.shader != b.shader || LookOf(a.shader) == Look::Bumped) return false;
    return a.mainTexture == b.mainTexture && a.color == b.color && a.mainTextureScale == b.mainTextureScale &&
           a.mainTextureOffset == b.mainTextureOffset;
}

// Opaque items go out program by program, nearest first within each: the normal-mapped roots come
// after the gums that hide them (their fragments fail the depth test early), and the program changes
// a few times a pass instead of at every tooth.
int ProgramOrder(const Shader* s) {
    const Look l = LookOf(s);
    return static_cast<int>(l == Look::VertexLit ? Look::Diffuse : l);
}

// See-through looks that write depth show an object's front surface only.
bool WritesOwnDepth(const Material& m) {
    return m.shader && m.shader->transparent && m.shader->writesDepth;
}
// A see-through look at alpha zero leaves the colour as it was: only its depth counts.
bool OnlyDepth(const Material& m) {
    return WritesOwnDepth(m) && m.color.a <= 0;
}

// ---- What a camera sees of an object ---------------------------------------------------------------
// A software rasteriser shades every vertex it is handed and sets up every triangle before it drops
// it, seen or not. For big runs (the head, the hair, the gums) the triangles that face the camera and
// are not wholly beyond one side of its view are chosen on the CPU and drawn from an element buffer of
// their own, kept until the object's place on the screen or the mesh changes. What is left out is only
// what the GPU would have dropped: back faces (every look culls them) and triangles with all three
// corners outside one side of the view.
//
// A see-through look that writes depth is drawn the same way, once, blended and writing depth, its
// triangles nearest first: where a farther layer of the object (a cheek behind the nose) comes after a
// nearer one, it fails the depth test, so only the front surface shows. That is what a depth-only pass
// before the colour pass gives, without setting up every triangle twice; exact where the triangles are
// small against the distance between the object's layers, as on our meshes.
//
// Choosing costs about what it saves when it is done every frame, so opaque runs are chosen once the
// view has held still for a frame; while the camera or the mesh moves they are drawn whole.
constexpr int kChooseMinTriangles = 256; // below, a draw's own cost outweighs what choosing saves
constexpr int kMaxDistanceBuckets = 4096;
constexpr float kSideMargin = 0.004f; // clip space: corners this close outside a side count as in
constexpr size_t kRunsPerMesh = 32;   // beyond, the run drawn longest ago is reused
constexpr unsigned long long kRunKeptPasses = 600; // a run no pass drew for this long is freed

struct ViewChoice {
    unsigned ibo = 0;
    int indexCount = -1; // -1: draw the mesh's own index range
};

struct ChooseScratch {
    std::vector<uint8_t> outside; // per vertex: the sides of the view it lies beyond
    std::vector<uint32_t> stamp;  // per vertex: the choice that computed `outside` (only used ones are)
    uint32_t choice = 0;
    std::vector<uint32_t> kept, sorted, start;
    std::vector<float> key;
    std::vector<uint16_t> bucket;
};

uint8_t OutsideSides(const Vector4& c) {
    const float w = c.w + kSideMargin * std::fabs(c.w);
    return static_cast<uint8_t>((c.x < -w) | (c.x > w) << 1 | (c.y < -w) << 2 | (c.y > w) << 3 |
                                (c.z < -w) << 4 | (c.z > w) << 5);
}

// The triangles of items' sub-meshes [first, first + count) that the camera sees.
void ChooseTriangles(const Mesh& mesh, int first, int count, const glm::mat4& objectToClip,
                     const Vector3& eye, const glm::mat3& toWorld, bool cull, bool nearestFirst,
                     ChooseScratch& w) {
    const size_t nv = mesh.vertices.size();
    const Vector3* p = mesh.vertices.data();
    size_t indices = 0;
    for (int s = first; s < first + count && s < mesh.subMeshCount(); ++s)
        indices += mesh.subMeshes[static_cast<size_t>(s)].size() / 3 * 3;
    // The corners' sides of the view: for every vertex in one pass when the run uses most of the
    // mesh, else for the vertices it uses, once each.
    const bool allAtOnce = indices >= nv;
    if (w.stamp.size() < nv) {
        w.stamp.assign(nv, 0);
        w.outside.resize(nv);
    }
    if (++w.choice == 0) { // wrapped: no stamp may look current
        std::fill(w.stamp.begin(), w.stamp.end(), 0);
        w.choice = 1;
    }
    if (cull && allAtOnce)
        for (size_t i = 0; i < nv; ++i)
            w.outside[i] = OutsideSides(objectToClip * Vector4(p[i], 1));
    auto outside = [&](uint32_t i) {
        if (!allAtOnce && w.stamp[i] != w.choice) {
            w.stamp[i] = w.choice;
            w.outside[i] = OutsideSides(objectToClip * Vector4(p[i], 1));
        }
        return w.outside[i];
    };
    w.kept.resize(indices);
    uint32_t* out = w.kept.data();
    for (int s = first; s < first + count && s < mesh.subMeshCount(); ++s) {
        const auto& idx = mesh.subMeshes[static_cast<size_t>(s)];
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            // As uploaded: a bad index reads vertex 0.
            const uint32_t a = idx[t] < nv ? idx[t] : 0, b = idx[t + 1] < nv ? idx[t + 1] : 0,
                           c = idx[t + 2] < nv ? idx[t + 2] : 0;
            if (cull) {
                if (outside(a) & outside(b) & outside(c)) continue;
                // Front faces wind clockwise seen from the front (left-handed): the eye lies on the
                // side (b - a) x (c - a) points to. Dropped only when clearly behind the plane, so
                // that the GPU decides the edge-on ones.
                const Vector3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
                const Vector3 e = eye - p[a];
                const float side = glm::dot(n, e);
                if (side < 0 && side * side > 1e-8f * glm::dot(n, n) * glm::dot(e, e)) continue;
            }
            out[0] = a;
            out[1] = b;
            out[2] = c;
            out += 3;
        }
    }
    w.kept.resize(static_cast<size_t>(out - w.kept.data()));
    if (!nearestFirst) return;
    const size_t n = w.kept.size() / 3;
    w.key.resize(n);
    float lo = INFINITY, hi = -INFINITY;
    const Vector3 eye3 = eye * 3.0f;
    for (size_t t = 0; t < n; ++t) {
        // World distance (the object may be scaled unevenly) of the centroid, times three.
        const Vector3 d = toWorld * (mesh.vertices[w.kept[t * 3]] + mesh.vertices[w.kept[t * 3 + 1]] +
                                     mesh.vertices[w.kept[t * 3 + 2]] - eye3);
        w.key[t] = std::sqrt(glm::dot(d, d));
        lo = std::min(lo, w.key[t]);
        hi = std::max(hi, w.key[t]);
    }
    if (n < 2 || !(hi > lo) || !std::isfinite(hi - lo)) return;
    // Counting sort on bucketed distances: linear in the triangles; within a bucket the mesh's own
    // order stays, which keeps neighbouring triangles together for the vertex cache.
    const size_t buckets = std::clamp<size_t>(n, 64, kMaxDistanceBuckets);
    const float scale = static_cast<float>(buckets - 1) / (hi - lo);
    w.start.assign(buckets + 1, 0);
    w.bucket.resize(n);
    for (size_t t = 0; t < n; ++t) {
        const float b = (w.key[t] - lo) * scale;
        w.bucket[t] = static_cast<uint16_t>(b >= 0 && b < static_cast<float>(buckets) ? b : 0); // NaN first
        ++w.start[w.bucket[t] + 1u];
    }
    for (size_t b = 0; b < buckets; ++b)
        w.start[b + 1] += w.start[b];
    w.sorted.resize(w.kept.size());
    for (size_t t = 0; t < n; ++t)
        std::memcpy(&w.sorted[w.start[w.bucket[t]]++ * 3u], &w.kept[t * 3], 3 * sizeof(uint32_t));
    w.kept.swap(w.sorted);
}

// What to draw of an item for this camera: its own range (small runs, or no CPU copy of the mesh) or
// the chosen triangles.
ViewChoice ChooseView(const DrawItem& it, const void* camera, const glm::mat4& vp, const Vector3& eyeWorld,
                      bool nearestFirst) {
    const Visible& v = *it.obj;
    if (!v.source || (!st().chooseTriangles && !nearestFirst)) return {};
    GpuMesh& gm = *v.mesh;
    if (!nearestFirst) {
        int indices = 0;
        for (int i = 0; i < it.subCount; ++i)
            indices += gm.subMeshes[static_cast<size_t>(it.subMesh + i)].count;
        if (indices < kChooseMinTriangles * 3) return {};
    }
    const unsigned long long pass = st().pass;
    std::erase_if(gm.viewRuns, [pass](GpuViewRun& r) {
        if (r.lastUsed + kRunKeptPasses >= pass) return false;
        ReleaseViewRun(r);
        return true;
    });
    GpuViewRun* run = nullptr;
    for (GpuViewRun& r : gm.viewRuns)
        if (r.camera == camera && r.renderer == v.renderer && r.first == it.subMesh &&
            r.count == it.subCount && r.nearestFirst == nearestFirst)
            run = &r;
    const glm::mat4 objectToClip = vp * v.model;
    const uint64_t version = v.source->version();
    const bool cull = st().chooseTriangles;
    if (run && run->ibo && run->meshVersion == version && run->objectToClip == objectToClip &&
        run->culled == cull) {
        run->lastUsed = pass;
        return {run->ibo, run->indexCount};
    }
    if (!run) {
        if (gm.viewRuns.size() < kRunsPerMesh) {
            run = &gm.viewRuns.emplace_back();
        } else {
            run = &*std::min_element(
                gm.viewRuns.begin(), gm.viewRuns.end(),
                [](const GpuViewRun& a, const GpuViewRun& b) { return a.lastUsed < b.lastUsed; });
        }
        ReleaseViewRun(*run);
        *run = GpuViewRun{};
        run->camera = camera;
        run->renderer = v.renderer;
        run->first = it.subMesh;
        run->count = it.subCount;
        run->nearestFirst = nearestFirst;
    }
    run->lastUsed = pass;
    if (!nearestFirst && !(run->seenToClip == objectToClip && run->seenVersion == version)) {
        // New or moving: drawn whole until it has held still for a frame.
        run->seenToClip = objectToClip;
        run->seenVersion = version;
        return {};
    }
    static ChooseScratch scratch;
    const Vector3 eye = Vector3(glm::inverse(v.model) * Vector4(eyeWorld, 1));
    ChooseTriangles(*v.source, it.subMesh, it.subCount, objectToClip, eye, glm::mat3(v.model), cull,
                    nearestFirst, scratch);
    UploadViewRun(*run, scratch.kept);
    run->culled = cull;
    run->objectToClip = run->seenToClip = objectToClip;
    run->meshVersion = run->seenVersion = version;
    return {run->ibo, run->indexCount};
}

// Neighbours in drawing order that are sub-meshes of one object, lie back to back in its index buffer
// and draw alike become one draw call: the same triangles in the same order with the same state, at
// one call's cost in the driver. Depth-only neighbours (hidden roots: every third of a root on its own
// slot) join whatever their materials: depth does not depend on them. A see-through run that writes
// depth shows the front surface of all its sub-meshes together.
void MergeRuns(std::vector<DrawItem>& items) {
    if (items.size() < 2) return;
    size_t out = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        DrawItem& run = items[out];
        const DrawItem& next = items[i];
        const bool alike = OnlyDepth(*run.material) || OnlyDepth(*next.material)
                               ? OnlyDepth(*run.material) && OnlyDepth(*next.material)
                               : DrawsAlike(*run.material, *next.material);
        bool joins = alike && next.obj == run.obj && next.queue == run.queue &&
                     next.subMesh == run.subMesh + run.subCount;
        if (joins) {
            const auto& subs = run.obj->mesh->subMeshes;
            const GpuSubMesh& last = subs[static_cast<size_t>(run.subMesh + run.subCount - 1)];
            joins = last.offsetBytes + static_cast<unsigned>(last.count) * sizeof(uint32_t) ==
                    subs[static_cast<size_t>(next.subMesh)].offsetBytes;
        }
        if (joins)
            ++run.subCount;
        else
            items[++out] = next;
    }
    items.resize(out + 1);
}

bool InFrustum(const glm::mat4& vp, const Bounds& b) {
    // Planes from the rows of the view-projection matrix; a box is out if all of it lies behind one.
    const glm::mat4 m = glm::transpose(vp);
    const Vector4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        const float r = glm::dot(b.extents, glm::abs(n));
        if (glm::dot(n, b.center) + p.w + r < 0) return false;
    }
    return true;
}

// What a frame works with, found in one walk over the scene's components. The walk compares exact
// types (renderers, filters, lights, overlays and cameras are final classes): a
// dynamic_cast per component cost more than the rest of a frame's submission in the head scene.
struct FrameSet {
    std::vector<Visible> objects;
    std::vector<Light*> lights;
    std::vector<OverlayImage*> overlays;
    std::vector<Camera*> cameras;
};

MeshFilter* FilterOf(const GameObject& go) {
    for (auto& c : go.components()) {
        const Component& comp = *c; // typeid of a plain reference: clang warns on *c
        if (typeid(comp) == typeid(MeshFilter)) return static_cast<MeshFilter*>(c.get());
    }
    return go.GetComponent<MeshFilter>();
}

Bounds TransformBounds(const Bounds& b, const Matrix4x4& m) {
    const glm::mat3 r(m);
    const glm::mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    return {Vector3(m * Vector4(b.center, 1)), a * b.extents};
}

FrameSet Gather(Scene& scene) {
    FrameSet f;
    for (Component* c : scene.allComponents()) {
        if (!c || !c->enabled) continue; // destroyed components leave holes until the list is compacted
        const std::type_info& t = typeid(*c);
        if (t == typeid(MeshRenderer)) {
            auto* r = static_cast<MeshRenderer*>(c);
            if (r->sharedMaterials().empty() || !r->isActiveAndEnabled()) continue;
            MeshFilter* mf = FilterOf(*r->gameObject());
            if (!mf || !mf->mesh) continue;
            GpuMesh* gm = PrepareMesh(*mf->mesh);
            if (!gm) continue;
            Visible v{r, gm, mf->mesh.get(), r->transform()->localToWorldMatrix(), {}, false, {}};
            v.bounds = TransformBounds(mf->mesh->bounds, v.model);
            const glm::mat3 m3(v.model);
            v.mirrored = glm::determinant(m3) < 0;
            v.normalMat = glm::transpose(glm::inverse(m3));
            f.objects.push_back(v);
        } else if (t == typeid(Light)) {
            if (c->isActiveAndEnabled()) f.lights.push_back(static_cast<Light*>(c));
        } else if (t == typeid(OverlayImage)) {
            if (c->isActiveAndEnabled()) f.overlays.push_back(static_cast<OverlayImage*>(c));
        } else if (t == typeid(Camera)) {
            if (c->isActiveAndEnabled()) f.cameras.push_back(static_cast<Camera*>(c));
        }
    }
    std::stable_sort(f.cameras.begin(), f.cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return f;
}

// ==== Camera pass =================================================================================
void DrawItemNow(const DrawItem& it, const glm::mat4& vp, const glm::mat3& view, const PassLights& L,
                 bool depthOnly, const ViewChoice& chosen) {
    if (chosen.indexCount == 0) return; // nothing of it in view
    Material& mat = *it.material;
    const Shader* sh = mat.shader;
    Look look = depthOnly ? Look::DepthOnly : LookOf(sh);
    if (look == Look::VertexLit) look = Look::Diffuse;
    SceneProgram& p = look == Look::Diffuse && L.count < 2 ? st().diffuseOneLight
                                                           : st().programs[static_cast<size_t>(look)];
    UseProgram(p.id);
    const glm::mat4 mvp = vp * it.obj->model;
    glUniformMatrix4fv(p.uMVP, 1, GL_FALSE, &mvp[0][0]);
    if (!depthOnly) {
        ApplyLights(p, L);
        if (p.uNormalMat >= 0) {
            const glm::mat3 n = view * it.obj->normalMat;
            glUniformMatrix3fv(p.uNormalMat, 1, GL_FALSE, &n[0][0]);
        }
        // A program keeps its uniforms: values it already holds are not sent again.
        const float st4[4] = {mat.mainTextureScale.x, mat.mainTextureScale.y, mat.mainTextureOffset.x,
                              mat.mainTextureOffset.y};
        if (std::memcmp(st4, p.st, sizeof st4) != 0) {
            glUniform4fv(p.uST, 1, st4);
            std::memcpy(p.st, st4, sizeof st4);
        }
        const bool transparent = sh && sh->transparent;
        if (p.uLit >= 0) {
            // Ambient and light colours times the material colour; alpha from the texture when blended.
            float lit[9];
            const float* from[3] = {L.ambient, &L.color[0], &L.color[3]};
            for (int i = 0; i < 3; ++i) {
                lit[i * 3 + 0] = from[i][0] * mat.color.r;
                lit[i * 3 + 1] = from[i][1] * mat.color.g;
                lit[i * 3 + 2] = from[i][2] * mat.color.b;
            }
            if (std::memcmp(lit, p.lit, sizeof lit) != 0) {
                glUniform3fv(p.uLit, &p == &st().diffuseOneLight ? 2 : 3, lit);
                std::memcpy(p.lit, lit, sizeof lit);
            }
            const float alpha[2] = {transparent ? mat.color.a : 0.0f, transparent ? 0.0f : 1.0f};
            if (std::memcmp(alpha, p.alpha, sizeof alpha) != 0) {
                glUniform2fv(p.uAlpha, 1, alpha);
                std::memcpy(p.alpha, alpha, sizeof alpha);
            }
        } else {
            const float color[4] = {mat.color.r, mat.color.g, mat.color.b, mat.color.a};
            if (std::memcmp(color, p.color, sizeof color) != 0) {
                glUniform4fv(p.uColor, 1, color);
                std::memcpy(p.color, color, sizeof color);
            }
            const float opaque = transparent ? 0.0f : 1.0f;
            if (opaque != p.opaque) {
                glUniform1f(p.uOpaque, opaque);
                p.opaque = opaque;
            }
        }
        // Both prepared before either is bound: an upload disturbs the active unit's binding.
        unsigned tex = mat.mainTexture ? Prepare(*mat.mainTexture) : 0;
        if (!tex) tex = Prepare(*st().white);
        unsigned bumpId = 0;
        if (look == Look::Bumped) {
            auto bump = mat.GetTexture("_BumpMap");
            bumpId = bump ? Prepare(*bump) : 0;
            if (!bumpId) bumpId = Prepare(*st().flatNormal);
        }
        BindTexture(0, tex);
        if (bumpId) BindTexture(1, bumpId);
    }
    SetFrontClockwise(!it.obj->mirrored);
    BindVao(it.obj->mesh->vao);
    const auto& subs = it.obj->mesh->subMeshes;
    const GpuSubMesh& sm = subs[static_cast<size_t>(it.subMesh)];
    int count = 0;
    for (int i = 0; i < it.subCount; ++i)
        count += subs[static_cast<size_t>(it.subMesh + i)].count;
    if (chosen.indexCount > 0) {
        count = chosen.indexCount;
        if (st().drawCalls) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, chosen.ibo); // part of the vertex array: put back below
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, it.obj->mesh->ibo);
        }
    } else if (st().drawCalls) {
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(sm.offsetBytes)));
    }
    ++st().stats.drawCalls;
    st().stats.triangles += count / 3;
}

void RenderCamera(Camera& cam, const FrameSet& frame) {
    const std::vector<Visible>& objects = frame.objects;
    ++st().pass;
    const int W = Screen::width(), H = Screen::height();
    const int vx = static_cast<int>(cam.rect.x * W), vy = static_cast<int>(cam.rect.y * H);
    const int vw = static_cast<int>(cam.rect.width * W), vh = static_cast<int>(cam.rect.height * H);
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    const bool partial = vx != 0 || vy != 0 || vw != W || vh != H;
    if (partial) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
    }
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox: // no sky here: the background colour stands in
    case CameraClearFlags::SolidColor:
        SetColorWrite(true);
        SetDepthWrite(true);
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b,
                     cam.backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth:
        SetDepthWrite(true);
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    if (partial) glDisable(GL_SCISSOR_TEST);
    ++st().stats.cameras;

    const glm::mat4 viewMatrix = cam.worldToCameraMatrix();
    const glm::mat4 vp = cam.projectionMatrix() * viewMatrix;
    const glm::mat3 view(viewMatrix);
    const Vector3 eye = cam.transform()->position();
    std::vector<DrawItem> opaque, transparent;
    for (const Visible& v : objects) {
        if (!(cam.cullingMask & (1 << (v.renderer->gameObject()->layer & 31)))) continue;
        const auto& mats = v.renderer->sharedMaterials();
        const int subs = std::min(static_cast<int>(v.mesh->subMeshes.size()), static_cast<int>(mats.size()));
        if (!InFrustum(vp, v.bounds)) {
            st().stats.culled += subs;
            continue;
        }
        // Opaque: distance to the nearest point of the bounds, so that an object enclosing others (the
        // head around the teeth) counts as near and hides them early. Transparent: distance to the
        // centre, the usual order for blending.
        const Vector3 d = v.bounds.center - eye;
        const float centreDist = glm::dot(d, d);
        const Vector3 n = glm::max(glm::abs(d) - v.bounds.extents, Vector3(0));
        const float nearDist = glm::dot(n, n);
        for (int i = 0; i < subs; ++i) {
            Material* m = mats[static_cast<size_t>(i)].get();
            if (!m || v.mesh->subMeshes[static_cast<size_t>(i)].count == 0) continue;
            const int q = m->renderQueue() + v.renderer->sortingOrder;
            if (q >= 2500)
                transparent.push_back({&v, i, m, q, centreDist});
            else
                opaque.push_back({&v, i, m, q, nearDist});
        }
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        const int la = ProgramOrder(a.material->shader), lb = ProgramOrder(b.material->shader);
        return la != lb ? la < lb : a.distance < b.distance;
    });
    std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.queue != b.queue ? a.queue < b.queue : a.distance > b.distance;
    });

    MergeRuns(opaque);
    MergeRuns(transparent);

    const PassLights L = GatherLights(cam, frame.lights, view);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    SetColorWrite(true);
    SetBlend(false);
    SetDepthWrite(true);
    for (const DrawItem& it : opaque)
        DrawItemNow(it, vp, view, L, false, ChooseView(it, &cam, vp, eye, false));
    for (const DrawItem& it : transparent) {
        const Shader* sh = it.material->shader;
        const bool writesDepth = sh && sh->writesDepth;
        if (it.material->color.a <= 0) {
            // Blending colour with alpha zero leaves every pixel as it was; with Z it still hides what
            // is drawn behind it later. The colour mask stays off for the next such item, so that a row
            // of them changes no state between their draws.
            if (!writesDepth) continue;
            SetBlend(false);
            SetColorWrite(false);
            SetDepthWrite(true);
            DrawItemNow(it, vp, view, L, true, ChooseView(it, &cam, vp, eye, false));
            continue;
        }
        const ViewChoice chosen = ChooseView(it, &cam, vp, eye, writesDepth);
        if (writesDepth && chosen.indexCount < 0) {
            // No triangles to order: depth first, then colour where this object is nearest.
            SetBlend(false);
            SetColorWrite(false);
            SetDepthWrite(true);
            DrawItemNow(it, vp, view, L, true, chosen);
        }
        SetColorWrite(true);
        SetBlend(true);
        SetDepthWrite(writesDepth);
        DrawItemNow(it, vp, view, L, false, chosen);
    }
    SetColorWrite(true);
    SetDepthWrite(true);
}

// ==== 2D batches: overlays and the draw list ========================================================
void EnsureGuiBuffers(size_t quads) {
    State& s = st();
    if (!s.guiVao) {
        glGenVertexArrays(1, &s.guiVao);
        glGenBuffers(1, &s.guiVbo);
        glGenBuffers(1, &s.guiIbo);
        glBindVertexArray(s.guiVao);
        glBindBuffer(GL_ARRAY_BUFFER, s.guiVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.guiIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex),
                              reinterpret_cast<void*>(offsetof(GuiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex),
                              reinterpret_cast<void*>(offsetof(GuiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GuiVertex),
                              reinterpret_cast<void*>(offsetof(GuiVertex, rgba)));
        glBindVertexArray(0);
        s.curVao = ~0u;
    }
    if (quads > s.guiIboQuads) {
        size_t n = std::max<size_t>(256, s.guiIboQuads * 2);
        while (n < quads)
            n *= 2;
        std::vector<uint32_t> idx(n * 6);
        for (size_t q = 0; q < n; ++q) {
            const uint32_t b = static_cast<uint32_t>(q * 4);
            const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::memcpy(&idx[q * 6], quad, sizeof quad);
        }
        BindVao(s.guiVao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
        s.guiIboQuads = n;
    }
}

uint8_t ToByte(float f) {
    return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Quads in screen pixels, origin top left; consecutive quads with the same texture, clip and mode
// go out in one draw.
void DrawQuads(const std::vector<DrawCommand>& cmds) {
    if (cmds.empty()) return;
    State& s = st();
    const int W = Screen::width(), H = Screen::height();
    EnsureGuiBuffers(cmds.size());
    std::vector<GuiVertex> verts;
    verts.reserve(cmds.size() * 4);
    for (const DrawCommand& c : cmds) {
        const uint8_t col[4] = {ToByte(c.color.r), ToByte(c.color.g), ToByte(c.color.b), ToByte(c.color.a)};
        const float x0 = c.rect.x, x1 = c.rect.x + c.rect.width, yTop = c.rect.y,
                    yBottom = c.rect.y + c.rect.height;
        const float u0 = c.uv.x, u1 = c.uv.x + c.uv.width, v0 = c.uv.y, v1 = c.uv.y + c.uv.height;
        // uv.(x, y) belongs to the quad's bottom-left corner.
        verts.push_back({x0, yBottom, u0, v0, {col[0], col[1], col[2], col[3]}});
        verts.push_back({x0, yTop, u0, v1, {col[0], col[1], col[2], col[3]}});
        verts.push_back({x1, yTop, u1, v1, {col[0], col[1], col[2], col[3]}});
        verts.push_back({x1, yBottom, u1, v0, {col[0], col[1], col[2], col[3]}});
    }
    BindVao(s.guiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.guiVbo);
    const size_t bytes = verts.size() * sizeof(GuiVertex);
    if (bytes > s.guiVboCapacity) {
        s.guiVboCapacity = std::max(bytes, s.guiVboCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.guiVboCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());

    glViewport(0, 0, W, H);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    SetDepthWrite(false);
    SetColorWrite(true);
    SetBlend(true);
    UseProgram(s.gui.id);
    glUniform2f(s.gui.uScreen, static_cast<float>(W), static_cast<float>(H));
    float alphaOnly = -1;
    size_t start = 0;
    while (start < cmds.size()) {
        const DrawCommand& c = cmds[start];
        size_t end = start + 1;
        while (end < cmds.size() && cmds[end].texture == c.texture && cmds[end].clip == c.clip &&
               cmds[end].alphaOnlyTexture == c.alphaOnlyTexture)
            ++end;
        const bool clipped = c.clip.width > 0 && c.clip.height > 0;
        if (clipped) {
            const int cx = static_cast<int>(std::floor(c.clip.x)),
                      cy = static_cast<int>(std::floor(c.clip.y));
            const int cw = static_cast<int>(std::ceil(c.clip.x + c.clip.width)) - cx;
            const int ch = static_cast<int>(std::ceil(c.clip.y + c.clip.height)) - cy;
            glEnable(GL_SCISSOR_TEST);
            glScissor(cx, H - (cy + ch), cw, ch); // GL counts rows from the bottom
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        unsigned tex = c.texture ? Prepare(*c.texture) : 0;
        if (!tex) tex = Prepare(*s.white);
        BindTexture(0, tex);
        const float a = c.alphaOnlyTexture ? 1.0f : 0.0f;
        if (a != alphaOnly) {
            glUniform1f(s.gui.uAlphaOnly, a);
            alphaOnly = a;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(start * 6 * sizeof(uint32_t)));
        ++s.stats.guiBatches;
        start = end;
    }
    glDisable(GL_SCISSOR_TEST);
    SetDepthWrite(true);
}

// ==== Frame digest ==================================================================================
// Everything a frame is drawn from, folded into one number (FNV-1a over the values): two frames with the
// same digest show the same picture, so a loop that draws only on change may stop after such a frame.
// Meshes and textures count by identity and content version.
class Digest {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    template <class T> void Add(const T& v) { Bytes(&v, sizeof v); }
    void AddTexture(const Texture2D* t) {
        Add(t);
        if (t) Add(t->version());
    }
    void AddMaterial(const Material* m) {
        Add(m);
        if (!m) return;
        Add(m->shader);
        Add(m->color);
        Add(m->mainTextureScale);
        Add(m->mainTextureOffset);
        Add(m->renderQueue());
        AddTexture(m->mainTexture.get());
        for (const auto& [name, tex] : m->textures()) {
            Bytes(name.data(), name.size());
            AddTexture(tex.get());
        }
    }
    void AddCommands(const std::vector<DrawCommand>& cmds) {
        Add(cmds.size());
        for (const DrawCommand& c : cmds) {
            Add(c.rect);
            Add(c.uv);
            Add(c.color);
            Add(c.clip);
            Add(c.alphaOnlyTexture);
            AddTexture(c.texture.get());
        }
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

uint64_t SceneDigest(const FrameSet& f, const std::vector<DrawCommand>& overlays) {
    Digest d;
    d.Add(Screen::width());
    d.Add(Screen::height());
    d.Add(st().target);
    d.Add(ambient());
    d.Add(st().drawCalls);
    d.Add(st().chooseTriangles);
    for (const Camera* c : f.cameras) {
        d.Add(c);
        d.Add(c->worldToCameraMatrix());
        d.Add(c->projectionMatrix());
        d.Add(c->rect);
        d.Add(c->clearFlags);
        d.Add(c->backgroundColor);
        d.Add(c->cullingMask);
        d.Add(c->depth);
    }
    for (const Light* l : f.lights) {
        d.Add(l);
        d.Add(l->color);
        d.Add(l->intensity);
        d.Add(l->transform()->localToWorldMatrix());
    }
    for (const Visible& v : f.objects) {
        d.Add(v.renderer);
        d.Add(v.model);
        d.Add(v.source);
        d.Add(v.source->version());
        d.Add(v.renderer->gameObject()->layer);
        d.Add(v.renderer->sortingOrder);
        for (const auto& m : v.renderer->sharedMaterials())
            d.AddMaterial(m.get());
    }
    d.AddCommands(overlays);
    return d.value();
}

std::vector<DrawCommand> OverlayCommands(const std::vector<OverlayImage*>& overlays) {
    std::vector<DrawCommand> out;
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    for (OverlayImage* o : overlays) {
        if (!o->texture || o->texture->width() <= 0 || o->texture->height() <= 0) continue;
        DrawCommand d;
        d.texture = o->texture;
        d.color = o->color;
        // The area in pixels from the top left.
        Rect area(0, 0, W, H);
        if (o->pixelInset && o->pixelInset->width > 0 && o->pixelInset->height > 0) {
            const Rect& p = *o->pixelInset;
            area = Rect(W / 2 + p.x, H / 2 - (p.y + p.height), p.width, p.height);
        }
        d.rect = area;
        if (o->keepAspect) {
            const float ta =
                static_cast<float>(o->texture->width()) / static_cast<float>(o->texture->height());
            const float aw = area.width, ah = area.height;
            if (aw / ah > ta)
                d.rect = {area.x + (aw - ah * ta) / 2, area.y, ah * ta, ah};
            else
                d.rect = {area.x, area.y + (ah - aw / ta) / 2, aw, aw / ta};
        }
        out.push_back(std::move(d));
    }
    return out;
}
} // namespace

// ==== Public =======================================================================================
Color RenderSettings::ambientLight() {
    return ambient();
}
void RenderSettings::SetAmbientLight(Color c) {
    ambient() = c;
}

bool Renderer::Init(std::string* error) {
    State& s = st();
    if (s.ready) return true;
    for (int i = 0; i < static_cast<int>(Look::Count); ++i) {
        if (static_cast<Look>(i) == Look::VertexLit) continue; // drawn with the Diffuse programs
        if (!BuildSceneProgram(static_cast<Look>(i), kMaxLights, s.programs[static_cast<size_t>(i)], error)) {
            Shutdown();
            return false;
        }
    }
    if (!BuildSceneProgram(Look::Diffuse, 1, s.diffuseOneLight, error)) {
        Shutdown();
        return false;
    }
    if (!BuildGuiProgram(s.gui, error)) {
        Shutdown();
        return false;
    }
    s.white = SolidTexture({255, 255, 255, 255});
    s.flatNormal = SolidTexture({128, 128, 255, 255});
    ForgetState();
    s.ready = true;
    return true;
}

void Renderer::Shutdown() {
    State& s = st();
    RemoveHooks();
    for (auto& p : s.programs)
        if (p.id) glDeleteProgram(p.id);
    if (s.diffuseOneLight.id) glDeleteProgram(s.diffuseOneLight.id);
    if (s.gui.id) glDeleteProgram(s.gui.id);
    if (s.guiVao) glDeleteVertexArrays(1, &s.guiVao);
    if (s.guiVbo) glDeleteBuffers(1, &s.guiVbo);
    if (s.guiIbo) glDeleteBuffers(1, &s.guiIbo);
    s.white.reset();
    s.flatNormal.reset();
    const unsigned target = s.target;
    const bool drawCalls = s.drawCalls;
    s = State{};
    s.target = target;
    s.drawCalls = drawCalls;
}

bool Renderer::ready() {
    return st().ready;
}
void Renderer::SetTargetFramebuffer(unsigned fbo) {
    st().target = fbo;
}
unsigned Renderer::targetFramebuffer() {
    return st().target;
}

void Renderer::RenderScene() {
    State& s = st();
    if (!s.ready) return;
    s.stats = {};
    ForgetState();
    glBindFramebuffer(GL_FRAMEBUFFER, s.target);
    glViewport(0, 0, Screen::width(), Screen::height());
    Scene* scene = Scene::active();
    const FrameSet frame = scene ? Gather(*scene) : FrameSet{};
    // What no camera covers stays black, as on a device. When the first camera clears the whole screen
    // anyway, a second full clear would only cost time (a software rasteriser writes every pixel).
    const Camera* first = frame.cameras.empty() ? nullptr : frame.cameras.front();
    const bool firstClearsAll =
        first && first->rect == Rect(0, 0, 1, 1) &&
        (first->clearFlags == CameraClearFlags::SolidColor || first->clearFlags == CameraClearFlags::Skybox);
    if (!firstClearsAll) {
        SetColorWrite(true);
        SetDepthWrite(true);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const std::vector<DrawCommand> overlays = OverlayCommands(frame.overlays);
    s.sceneDigest = SceneDigest(frame, overlays);
    if (!scene) return;
    for (size_t i = 0; i < frame.cameras.size(); ++i) {
        // What the cameras before drew goes to the GPU now: a software rasteriser then fills those
        // pixels on its threads while this thread prepares the next camera's triangles.
        if (i > 0) glFlush();
        RenderCamera(*frame.cameras[i], frame);
    }
    DrawQuads(overlays);
    BindVao(0);
}

void Renderer::WarmUp() {
    State& s = st();
    if (!s.ready) return;
    // A software rasteriser generates a program's code for each set of states at its first draw, so
    // a first 3D frame would pay for every look it shows. A quad is drawn once per look, light count
    // and blend state into a pixel of its own.
    auto quad = Primitives::Quad();
    GpuMesh* gm = PrepareMesh(*quad);
    if (!gm) return;
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, 1, 1);
        ForgetState();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        const Visible v{nullptr, gm, quad.get(), Matrix4x4(1), glm::mat3(1), false, {}};
        const glm::mat4 vp(1);
        const glm::mat3 view(1);
        // Textures as the scenes' materials and the GUI's pictures have them: the code differs with
        // the texture's filtering, wrapping and levels, and the first upload of a texture with
        // smaller levels makes the code that makes them.
        auto texture = [](FilterMode filter, WrapMode wrap, bool mips) {
            auto t = std::make_shared<Texture2D>(4, 4, mips);
            t->Fill(Color32{255, 255, 255, 255});
            t->filterMode = filter;
            t->wrapMode = wrap;
            t->Apply();
            return t;
        };
        const std::shared_ptr<Texture2D> material = texture(FilterMode::Bilinear, WrapMode::Repeat, true);
        const std::shared_ptr<Texture2D> picture = texture(FilterMode::Trilinear, WrapMode::Clamp, true);
        for (const char* name : {"Diffuse", "Bumped Diffuse", "Transparent/Diffuse",
                                 "Transparent/VertexLit with Z", "Unlit/Texture", "Unlit/Transparent"})
            for (const std::shared_ptr<Texture2D>& tex : {std::shared_ptr<Texture2D>(), material}) {
                Material m(Shader::Find(name));
                m.color = {1, 1, 1, 0.5f};
                m.mainTexture = tex;
                const DrawItem it{&v, 0, &m, m.renderQueue(), 0};
                for (int lights = 1; lights <= 2; ++lights) {
                    PassLights L;
                    L.count = lights;
                    for (int i = 0; i < lights; ++i) {
                        L.dir[i * 3 + 2] = -1;
                        L.color[i * 3] = L.color[i * 3 + 1] = L.color[i * 3 + 2] = 0.5f;
                    }
                    for (const bool cw : {false, true}) {
                        ++s.pass; // lights are sent once per pass
                        SetFrontClockwise(cw);
                        SetColorWrite(true);
                        SetBlend(false);
                        SetDepthWrite(true);
                        DrawItemNow(it, vp, view, L, false, {});
                        SetBlend(true);
                        SetDepthWrite(false);
                        DrawItemNow(it, vp, view, L, false, {});
                        SetBlend(false);
                        SetColorWrite(false);
                        SetDepthWrite(true);
                        DrawItemNow(it, vp, view, L, true, {});
                    }
                }
            }
        std::vector<DrawCommand> quads(2);
        quads[0].rect = quads[1].rect = Rect(0, 0, 1, 1);
        quads[0].texture = picture;
        quads[1].texture = material;
        DrawQuads(quads);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.target);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    BindVao(0);
    SetColorWrite(true);
    SetDepthWrite(true);
    SetBlend(false);
    ForgetState();
    s.stats = {};
}

void Renderer::Upload(std::span<Texture2D* const> textures) {
    if (!st().ready) return;
    for (Texture2D* t : textures)
        if (t) PrepareTexture(*t);
    // The uploads bound their own names: the bindings this renderer remembers are not there any more.
    ForgetState();
}

void Renderer::RenderDrawList(const DrawList& list) {
    if (!st().ready) return;
    glBindFramebuffer(GL_FRAMEBUFFER, st().target);
    Digest d;
    d.AddCommands(list.commands);
    st().listDigest = d.value();
    DrawQuads(list.commands);
    BindVao(0);
}

uint64_t Renderer::lastFrameDigest() {
    return st().sceneDigest * 31 + st().listDigest;
}

void Renderer::InstallHooks() {
    RemoveHooks();
    st().hooks.push_back(Engine::AddHook(Engine::Stage::Render, [] { RenderScene(); }));
    st().hooks.push_back(Engine::AddHook(Engine::Stage::Present, [] { RenderDrawList(CurrentDrawList()); }));
}

void Renderer::RemoveHooks() {
    for (auto id : st().hooks)
        Engine::RemoveHook(id);
    st().hooks.clear();
}

const Renderer::FrameStats& Renderer::lastFrame() {
    return st().stats;
}
void Renderer::SetTriangleChoiceEnabled(bool on) {
    st().chooseTriangles = on;
}
void Renderer::SetDrawCallsEnabled(bool on) {
    st().drawCalls = on;
}
GpuStats Renderer::gpuStats() {
    return GpuContext::stats();
}

Image Renderer::ReadPixels() {
    Image img;
    if (!st().ready) return img;
    img.width = Screen::width();
    img.height = Screen::height();
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    glBindFramebuffer(GL_FRAMEBUFFER, st().target);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL's first row is the bottom one, which is the order Image keeps.
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    return img;
}

} // namespace engine
