/*
 * Keeps GL textures and buffers in step with the engine's textures and meshes. PrepareTexture and
 * PrepareMesh upload when the asset's version differs from the one last uploaded, and store the GL
 * object in the asset's gpu pointer, which owns it. Each object carries the generation of the
 * context it was made in: one from an earlier context is replaced, and its destructor makes no GL
 * calls. GpuContext::Begin must therefore run, with a context current, before anything is
 * prepared. Uploads and releases also keep the shared counts of objects and bytes.
 */
#include "engine/render/GpuObjects.h"

#include "engine/render/GL.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Generation 0 means no context. nextGeneration only grows, so a number is not used twice: Begin,
// End, Begin gives 1, 0, 2.
struct ContextState {
    uint64_t generation = 0;
    uint64_t nextGeneration = 1;
    GpuStats stats;
};
ContextState& ctx() {
    static ContextState c;
    return c;
}

// Interleaved vertex: position, normal, uv, tangent (w: handedness of the bitangent).
struct Vertex {
    float p[3], n[3], uv[2], t[4];
};
// 3 + 3 + 2 + 4 floats of 4 bytes: no padding, with the attributes at offsets 0, 12, 24 and 32.
static_assert(sizeof(Vertex) == 48);

// Adds each triangle's unnormalised cross product to its three corners. Its length is twice the
// triangle's area, so large triangles weigh more in a shared vertex's normal.
std::vector<Vector3> SmoothNormals(const Mesh& m) {
    std::vector<Vector3> n(m.vertices.size(), Vector3(0));
    for (auto& sub : m.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
            // A triangle with an index out of range adds nothing, rather than reading past the
            // vertices.
            if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
            // Clockwise front faces in a left-handed space: this cross product points out of the front.
            const Vector3 f = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    // A vertex no triangle uses, or whose normals cancel out, gets straight up; normalising a zero
    // vector would give NaN.
    for (auto& v : n)
        v = glm::length(v) > 1e-20f ? glm::normalize(v) : Vector3(0, 1, 0);
    return n;
}

// Finds per triangle the directions in which u and v grow, sums them at the corners, then makes
// each tangent perpendicular to its normal. Without one uv per vertex the sums stay zero and the
// fallback below supplies the tangents.
std::vector<Vector4> Tangents(const Mesh& m, const std::vector<Vector3>& normals) {
    const size_t nv = m.vertices.size();
    std::vector<Vector3> tan(nv, Vector3(0)), bit(nv, Vector3(0));
    if (m.uv.size() == nv)
        for (auto& sub : m.subMeshes)
            for (size_t i = 0; i + 2 < sub.size(); i += 3) {
                const uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
                if (a >= nv || b >= nv || c >= nv) continue;
                const Vector3 e1 = m.vertices[b] - m.vertices[a], e2 = m.vertices[c] - m.vertices[a];
                const Vector2 d1 = m.uv[b] - m.uv[a], d2 = m.uv[c] - m.uv[a];
                const float det = d1.x * d2.y - d2.x * d1.y;
                // The triangle has no area in uv space, so the directions cannot be solved for.
                if (std::fabs(det) < 1e-20f) continue;
                const float r = 1.0f / det;
                // Solves e1 = d1.x * t + d1.y * bt, and likewise for e2. With d1 = (1, 0) and d2 =
                // (0, 1), t is e1 and bt is e2; doubling the uvs halves both.
                const Vector3 t = (e1 * d2.y - e2 * d1.y) * r, bt = (e2 * d1.x - e1 * d2.x) * r;
                for (uint32_t v : {a, b, c}) {
                    tan[v] += t;
                    bit[v] += bt;
                }
            }
    std::vector<Vector4> out(nv);
    for (size_t i = 0; i < nv; ++i) {
        const Vector3 n = normals[i];
        // Removes the part along the normal, leaving the tangent in the surface's plane.
        Vector3 t = tan[i] - n * glm::dot(n, tan[i]);
        // The fallback crosses the normal with the y axis, or with the x axis when the normal is
        // nearly vertical, where the first product would vanish.
        if (glm::length(t) < 1e-12f) {
            // No usable texture mapping: any vector perpendicular to the normal will do.
            t = glm::cross(n, std::fabs(n.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
        }
        t = glm::normalize(t);
        // Mirrored uvs give -1, so that cross(n, t) * w points the way v grows.
        const float w = glm::dot(glm::cross(n, t), bit[i]) < 0 ? -1.0f : 1.0f;
        out[i] = Vector4(t, w);
    }
    return out;
}

// A mipmap filter on a texture without smaller levels would make it incomplete, so mips selects
// between the two families. Bilinear reads the nearest level; Trilinear blends two.
GLenum MinFilter(const Texture2D& t, bool mips) {
    switch (t.filterMode) {
    case FilterMode::Point:
        return mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    case FilterMode::Bilinear:
        return mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    case FilterMode::Trilinear:
        return mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    }
    return GL_LINEAR;
}
} // namespace

uint64_t GpuContext::generation() {
    return ctx().generation;
}
void GpuContext::Begin() {
    // Statistics restart with the new generation, because objects from older ones no longer
    // subtract themselves when destroyed.
    ctx().generation = ctx().nextGeneration++;
    ctx().stats = {};
}
void GpuContext::End() {
    // Objects still alive from here on are destroyed without GL calls, and the Prepare functions
    // return 0 or null.
    ctx().generation = 0;
    ctx().stats = {};
}
const GpuStats& GpuContext::stats() {
    return ctx().stats;
}

// Stamped with the generation current at construction. PrepareTexture adds to the texture count
// itself; the destructor takes it off.
GpuTexture::GpuTexture() : generation(ctx().generation) {}
GpuTexture::~GpuTexture() {
    // Names of a context that is gone died with it.
    if (generation == 0 || generation != ctx().generation) return;
    if (id) glDeleteTextures(1, &id);
    ctx().stats.textures -= 1;
    ctx().stats.textureBytes -= bytes;
}

GpuMesh::GpuMesh() : generation(ctx().generation) {}
GpuMesh::~GpuMesh() {
    // GL names are numbered per context, so deleting an old one could hit an unrelated object of
    // the current context.
    if (generation == 0 || generation != ctx().generation) return;
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    // Each run subtracts its own bytes; the mesh's bytes below cover only its vertex and index
    // buffers.
    for (GpuViewRun& r : viewRuns)
        ReleaseViewRun(r);
    ctx().stats.meshes -= 1;
    ctx().stats.bufferBytes -= bytes;
}

// Returns the GL name, or 0 without a context or for an empty texture. The texture is left bound
// only when an upload took place, so a caller must bind the result itself.
unsigned PrepareTexture(Texture2D& tex) {
    if (ctx().generation == 0 || tex.width() <= 0 || tex.height() <= 0) return 0;
    auto* g = dynamic_cast<GpuTexture*>(tex.gpu.get());
    // An object of an earlier context counts as absent and is destroyed when the fresh one takes
    // its place.
    if (g && g->generation != ctx().generation) g = nullptr;
    // Filter and wrap modes are set further down too, so they reach GL only when the version has
    // changed.
    if (g && g->uploadedVersion == tex.version()) return g->id;
    if (!g) {
        auto fresh = std::make_unique<GpuTexture>();
        glGenTextures(1, &fresh->id);
        ctx().stats.textures += 1;
        g = fresh.get();
        tex.gpu = std::move(fresh);
    }
    glBindTexture(GL_TEXTURE_2D, g->id);
    // Rows of four-byte pixels are always multiples of 4, so this alignment implies no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row 0 of our pixels is the bottom row, which is also GL's first row: no flip.
    const void* data = tex.pixels32().data();
    const bool mips = tex.mipmap();
    const bool newStorage = g->width != tex.width() || g->height != tex.height() || g->hasMips != mips;
    if (newStorage) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width(), tex.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     data);
        ctx().stats.textureBytes -= g->bytes;
        // An estimate: a full mip chain adds about a third. 256 x 256 takes 262144 bytes, or
        // 349525 with mips.
        g->bytes = static_cast<size_t>(tex.width()) * tex.height() * 4 * (mips ? 4 : 3) / 3;
        ctx().stats.textureBytes += g->bytes;
        g->width = tex.width();
        g->height = tex.height();
        g->hasMips = mips;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex.width(), tex.height(), GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
    // New storage has no smaller levels yet; without them the texture would sample as incomplete.
    if (mips && (tex.mipmapsDirty() || newStorage)) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(MinFilter(tex, mips)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    tex.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = tex.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g->uploadedVersion = tex.version();
    return g->id;
}

// Returns null without a context or vertices. The mesh owns the result, which is valid until its
// gpu object is replaced.
GpuMesh* PrepareMesh(Mesh& mesh) {
    if (ctx().generation == 0 || mesh.vertices.empty()) return nullptr;
    auto* g = dynamic_cast<GpuMesh*>(mesh.gpu.get());
    if (g && g->generation != ctx().generation) g = nullptr;
    if (g && g->uploadedVersion == mesh.version()) return g;

    const size_t nv = mesh.vertices.size();
    const std::vector<Vector3> computed =
        mesh.normals.size() == nv ? std::vector<Vector3>{} : SmoothNormals(mesh);
    // nv is not zero here, so an empty computed can only mean that the mesh's own normals fit.
    const std::vector<Vector3>& normals = computed.empty() ? mesh.normals : computed;
    // New buffers have no storage yet, so they must take the full upload path below.
    const bool fresh = !g;
    if (!g) {
        auto made = std::make_unique<GpuMesh>();
        glGenVertexArrays(1, &made->vao);
        glGenBuffers(1, &made->vbo);
        glGenBuffers(1, &made->ibo);
        ctx().stats.meshes += 1;
        g = made.get();
        mesh.gpu = std::move(made);
    }
    // Morphs move vertices every frame; their tangents barely change, so they are computed only when
    // the vertex count changes.
    if (g->tangents.size() != nv) g->tangents = Tangents(mesh, normals);

    std::vector<Vertex> verts(nv);
    const bool hasUV = mesh.uv.size() == nv;
    for (size_t i = 0; i < nv; ++i) {
        Vertex& v = verts[i];
        std::memcpy(v.p, &mesh.vertices[i], sizeof v.p);
        std::memcpy(v.n, &normals[i], sizeof v.n);
        if (hasUV)
            std::memcpy(v.uv, &mesh.uv[i], sizeof v.uv);
        else
            v.uv[0] = v.uv[1] = 0;
        std::memcpy(v.t, &g->tangents[i], sizeof v.t);
    }
    size_t indexCount = 0;
    for (auto& s : mesh.subMeshes)
        indexCount += s.size();
    // When the vertex, index and per-submesh counts agree, only the vertex data is sent again;
    // index buffer and attribute setup stay.
    bool sameLayout = !fresh && g->vertexCount == static_cast<int>(nv) && g->indexCount == indexCount &&
                      g->subMeshes.size() == mesh.subMeshes.size();
    for (size_t i = 0; sameLayout && i < mesh.subMeshes.size(); ++i)
        sameLayout = g->subMeshes[i].count == static_cast<int>(mesh.subMeshes[i].size() / 3 * 3);

    // Bound first because the vertex array records the element buffer and the attribute pointers
    // set below.
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    const auto vbytes = static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex));
    if (sameLayout)
        glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, verts.data());
    else
        glBufferData(GL_ARRAY_BUFFER, vbytes, verts.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    if (!sameLayout) {
        std::vector<uint32_t> indices;
        indices.reserve(indexCount);
        g->subMeshes.clear();
        for (auto& s : mesh.subMeshes) {
            // The offset is where this submesh starts, in bytes. The count drops an incomplete
            // last triangle, but its indices are still copied: 7 indices give a count of 6, and
            // the next submesh starts at byte 28.
            g->subMeshes.push_back({static_cast<unsigned>(indices.size() * sizeof(uint32_t)),
                                    static_cast<int>(s.size() / 3 * 3)});
            for (uint32_t i : s)
                indices.push_back(i < nv ? i : 0); // a bad index must not read past the buffer
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        // Locations 0 to 3 are position, normal, uv and tangent, and the shaders must use the
        // same. Each pointer refers to the vertex buffer bound at the time of the call.
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, n)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, t)));
        ctx().stats.bufferBytes -= g->bytes;
        g->bytes = static_cast<size_t>(vbytes) + indices.size() * sizeof(uint32_t);
        ctx().stats.bufferBytes += g->bytes;
        g->vertexCount = static_cast<int>(nv);
        g->indexCount = indexCount;
    }
    // Unbound so that a later element buffer binding does not change this mesh's vertex array.
    glBindVertexArray(0);
    g->uploadedVersion = mesh.version();
    return g;
}

// Replaces the run's whole index list, creating its buffer on first use; an empty list leaves a
// count of 0.
void UploadViewRun(GpuViewRun& run, const std::vector<uint32_t>& indices) {
    if (!run.ibo) {
        glGenBuffers(1, &run.ibo);
        // WebGL fixes what a buffer holds at its first binding: bound first as a copy target, it is
        // later refused as index data. So its first binding is as an element buffer, with no vertex
        // array bound, whose element buffer that would change.
        GLint vao = 0;
        // Remembered so that the caller's vertex array is bound again afterwards.
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, run.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindVertexArray(static_cast<GLuint>(vao));
    }
    // The copy target leaves the bound vertex array's element buffer alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, run.ibo);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // The old size comes off first: going from 600 indices to 300 lowers the total by 1200 bytes.
    ctx().stats.bufferBytes -= run.bytes;
    run.bytes = indices.size() * sizeof(uint32_t);
    ctx().stats.bufferBytes += run.bytes;
    run.indexCount = static_cast<int>(indices.size());
}

// Needs the context that made the buffer. The fields are zeroed, so a second call changes nothing
// and a later UploadViewRun makes a new buffer.
void ReleaseViewRun(GpuViewRun& run) {
    if (run.ibo) glDeleteBuffers(1, &run.ibo);
    ctx().stats.bufferBytes -= run.bytes;
    run.ibo = 0;
    run.bytes = 0;
    run.indexCount = 0;
}

} // namespace engine
