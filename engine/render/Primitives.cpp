/*
 * Builds the cube, quad and sphere meshes and wraps them in ready-made scene objects. The flat
 * shapes are put together from AddFace calls, the sphere from a grid of rings and segments; both
 * write into sub-mesh 0, which has to exist before indices are added. CreatePrimitive then joins a
 * mesh to a renderer, a material and a collider of the same size. Meshes and materials are made
 * anew on each call, so changing one object's does not affect another's.
 */
#include "engine/render/Primitives.h"

#include "engine/assets/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Physics.h"

namespace engine {

namespace {
// Adds a face spanned by u and v around c (u = n x v, as long as v). Winding: cross(b - a, c - a) points
// along n, which is what clockwise-seen-from-the-front means in our left-handed space.
void AddFace(Mesh& m, Vector3 c, Vector3 n, Vector3 v) {
    // n must have length 1 and be perpendicular to v. For the quad, n = (0, 0, -1) and v = (0,
    // 0.5, 0) give u = (0.5, 0, 0), so the corners run lower left, upper left, upper right, lower
    // right.
    const Vector3 u = glm::cross(n, v);
    // Taken before the vertices are added, so the indices refer to this face's own four. Faces
    // share no vertices, which keeps a cube's edges hard: 24 vertices and 36 indices.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    const Vector3 corners[4] = {c - u - v, c - u + v, c + u + v, c + u - v};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(n);
        m.uv.push_back(uvs[i]);
    }
    auto& t = m.subMeshes[0];
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        t.push_back(base + i);
}
} // namespace

std::shared_ptr<Mesh> Primitives::Cube() {
    auto m = std::make_shared<Mesh>();
    m->name = "Cube";
    m->subMeshes.resize(1);
    // v has half the edge length, so u = n x v has it too: a unit cube.
    const Vector3 Y(0, 0.5f, 0), Z(0, 0, 0.5f);
    AddFace(*m, {0, 0, -0.5f}, {0, 0, -1}, Y);
    AddFace(*m, {0, 0, 0.5f}, {0, 0, 1}, Y);
    AddFace(*m, {-0.5f, 0, 0}, {-1, 0, 0}, Y);
    AddFace(*m, {0.5f, 0, 0}, {1, 0, 0}, Y);
    AddFace(*m, {0, 0.5f, 0}, {0, 1, 0}, Z);
    // With -Z, u points along +X as it does on the top face; with Z it would point along -X.
    AddFace(*m, {0, -0.5f, 0}, {0, -1, 0}, -Z);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Primitives::Quad() {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    m->subMeshes.resize(1);
    AddFace(*m, {0, 0, 0}, {0, 0, -1}, {0, 0.5f, 0});
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Primitives::Sphere(int segments, int rings) {
    // Fewer than 3 segments or 2 rings would enclose no volume.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    m->subMeshes.resize(1);
    for (int r = 0; r <= rings; ++r) {
        const float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings); // from the bottom
        // Runs to segments inclusive: the last column repeats the first one's positions with
        // texture u = 1 instead of 0, so the texture closes at the seam. The defaults give 25 x 17
        // = 425 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
            m->vertices.push_back(n * 0.5f);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    auto& t = m->subMeshes[0];
    const int row = segments + 1;
    auto tri = [&](int a, int b, int c) {
        const Vector3 pa = m->vertices[static_cast<size_t>(a)], pb = m->vertices[static_cast<size_t>(b)],
                      pc = m->vertices[static_cast<size_t>(c)];
        const Vector3 f = glm::cross(pb - pa, pc - pa);
        // At a pole a whole row falls on one point, so one triangle of each cell there has no
        // area. The test uses a small threshold because rounding can leave the top row's points
        // slightly apart.
        if (glm::dot(f, f) < 1e-14f) return;                // the poles' degenerate corners
        // The sphere is centred on the origin, so the sum of the corners points outwards; a face
        // normal against it means the winding has to be turned round.
        if (glm::dot(f, pa + pb + pc) < 0) std::swap(b, c); // keep the outside the front
        t.insert(t.end(), {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // i0 and i1 lie on ring r, i2 and i3 on the ring above. With 24 segments, r = 1 and s
            // = 2 give 27, 28, 52 and 53.
            const int i0 = r * row + s, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            tri(i0, i2, i3);
            tri(i0, i3, i1);
        }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Primitives::Create(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Cube:
        return Cube();
    case PrimitiveType::Quad:
        return Quad();
    case PrimitiveType::Sphere:
        return Sphere();
    }
    return Cube();
}

GameObject* CreatePrimitive(PrimitiveType type, std::string name, Transform* parent) {
    // Indexed by the enum's value, so the order must follow PrimitiveType.
    static const char* names[] = {"Cube", "Quad", "Sphere"};
    if (name.empty()) name = names[static_cast<int>(type)];
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<MeshFilter>()->mesh = Primitives::Create(type);
    auto mat = std::make_shared<Material>(Shader::Find("Diffuse"));
    mat->name = "Default-Material";
    // Assigned as shared, so the first materials() call on this renderer swaps it for an instance.
    go->AddComponent<MeshRenderer>()->SetSharedMaterials({mat});
    switch (type) {
    case PrimitiveType::Sphere:
        // The collider's default radius of 0.5 matches the sphere mesh, as the default box size of
        // 1 matches the cube.
        go->AddComponent<SphereCollider>();
        break;
    case PrimitiveType::Quad:
        go->AddComponent<BoxCollider>()->size = {1, 1, 0};
        break;
    case PrimitiveType::Cube:
        go->AddComponent<BoxCollider>();
        break;
    }
    return go;
}

} // namespace engine
