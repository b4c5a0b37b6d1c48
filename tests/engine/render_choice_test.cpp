// What the renderer leaves out on the CPU (back faces and triangles beyond the view, once the view
// holds still) must not change the picture; see-through shells with Z show their front surface from
// wherever they are seen.
#include "tests/engine/render_fixture.h"

#include "engine/assets/Mesh.h"

#include <vector>

namespace sarnevo::test {
namespace {

using engine::Color32;

engine::GameObject* AddMesh(const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                            std::shared_ptr<engine::Material> mat, engine::Vector3 pos,
                            engine::Vector3 scale = {1, 1, 1}) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->localPosition = pos;
    go->transform()->localScale = scale;
    go->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({std::move(mat)});
    return go;
}

int MaxDifference(const engine::Image& a, const engine::Image& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            worst = std::max(worst, ColorDistance(a.At(x, y), b.At(x, y)));
    return worst;
}

// Spheres (one mirrored, one stretched and partly out of the view, two textured) seen from several
// places, and a mesh that moves: the frame with the chosen triangles is the frame with all of them,
// and it really draws fewer.
TEST_F(RenderTest, ChosenTrianglesDrawTheSamePictureAsAllOfThem) {
    auto* cam = AddCamera("Camera", {0.1f, 0.1f, 0.2f, 1});
    AddFrontLight();
    auto ball = engine::Primitives::Sphere(48, 32); // about 3,000 triangles: enough to be chosen
    auto texture = std::make_shared<engine::Texture2D>(4, 4, false);
    for (int i = 0; i < 16; ++i)
        texture->SetPixel32(i % 4, i / 4, i % 2 ? Color32{250, 200, 40, 255} : Color32{40, 90, 250, 255});
    texture->Apply(false);
    AddMesh("plain", ball, MakeMaterial("Diffuse", {0.9f, 0.4f, 0.3f, 1}, texture), {-1.1f, 0.3f, 0});
    AddMesh("mirrored", ball, MakeMaterial("Mobile/Diffuse", {0.3f, 0.9f, 0.4f, 1}, texture),
            {1.1f, 0.3f, 0.5f}, {-1.2f, 1, 1});
    auto moving = engine::Primitives::Sphere(48, 32);
    AddMesh("edge", moving, MakeMaterial("Diffuse", {0.5f, 0.5f, 0.9f, 1}), {0, -2.1f, 1}, {2.5f, 1, 1});

    struct View {
        const char* what;
        engine::Vector3 position, euler;
    };
    const View views[] = {
        {"front", {0, 0, -5}, {0, 0, 0}},
        {"from the right and above", {4, 2, -3}, {20, -50, 0}},
        {"from behind", {0.5f, 0, 5}, {0, 180, 0}},
        {"close, most of it outside", {-1.1f, 0.3f, -1.6f}, {0, 10, 5}},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        cam->transform()->localPosition = v.position;
        cam->transform()->SetLocalEulerAngles(v.euler);
        engine::Renderer::SetTriangleChoiceEnabled(false);
        const engine::Image all = Render();
        const long allTriangles = engine::Renderer::lastFrame().triangles;
        engine::Renderer::SetTriangleChoiceEnabled(true);
        Render();
        EXPECT_EQ(engine::Renderer::lastFrame().triangles, allTriangles) << "moving: drawn whole";
        const engine::Image chosen = Render(); // held still for a frame: chosen now
        EXPECT_LT(engine::Renderer::lastFrame().triangles, allTriangles * 3 / 4) << "of " << allTriangles;
        EXPECT_LE(MaxDifference(all, chosen), 3);
    }

    // The mesh moves under a still camera (as a morph does): the choice follows it once it holds still.
    for (auto& p : moving->vertices)
        p = engine::Vector3(-p.x, p.y + 0.3f * p.x, p.z * 1.5f);
    moving->MarkModified();
    engine::Renderer::SetTriangleChoiceEnabled(false);
    const engine::Image all = Render();
    engine::Renderer::SetTriangleChoiceEnabled(true);
    Render();
    EXPECT_LE(MaxDifference(all, Render()), 3);
}

// Two layers of one see-through shell, in either order in its index buffer, seen from either side:
// only the layer nearest the camera shows (one blend over the background, not two).
TEST_F(RenderTest, ASeeThroughShellShowsItsNearestLayerWhereverItIsSeenFrom) {
    engine::RenderSettings::SetAmbientLight({1, 1, 1, 1}); // every face fully lit, whichever way it faces
    // Four quads: at z = 0 and z = 1, each once facing -Z and once facing +Z.
    auto quads = [](bool nearFirst) {
        auto mesh = std::make_shared<engine::Mesh>();
        const float zs[2] = {nearFirst ? 0.0f : 1.0f, nearFirst ? 1.0f : 0.0f};
        for (float z : zs)
            for (bool towardsMinusZ : {true, false}) {
                const auto b = static_cast<uint32_t>(mesh->vertices.size());
                for (engine::Vector3 p : {engine::Vector3(-1, -1, z), {-1, 1, z}, {1, 1, z}, {1, -1, z}})
                    mesh->vertices.push_back(p);
                for (int i = 0; i < 4; ++i)
                    mesh->normals.push_back({0, 0, towardsMinusZ ? -1.0f : 1.0f});
                mesh->uv.insert(mesh->uv.end(), 4, engine::Vector2(0, 0));
                if (mesh->subMeshes.empty()) mesh->subMeshes.emplace_back();
                auto& t = mesh->subMeshes[0];
                if (towardsMinusZ)
                    t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
                else
                    t.insert(t.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
            }
        mesh->RecalculateBounds();
        return mesh;
    };
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "z = 0 first in the buffer" : "z = 1 first in the buffer");
        engine::SceneManager::CreateEmptyScene("shell");
        auto* cam = AddCamera("Camera", {0, 0, 0, 1});
        AddMesh("shell", quads(nearFirst), MakeMaterial("Transparent/VertexLit with Z", {1, 0, 0, 0.5f}),
                {0, 0, 0});
        for (float side : {-1.0f, 1.0f, -1.0f}) {
            cam->transform()->localPosition = {0.2f, 0.1f, 5 * side};
            cam->transform()->SetLocalEulerAngles({0, side < 0 ? 0.0f : 180.0f, 0});
            const Color32 c = Center(Render());
            EXPECT_NEAR(c.r, 128, 6) << "camera at z = " << 5 * side << ": " << Str(c);
        }
    }
}

} // namespace
} // namespace sarnevo::test
