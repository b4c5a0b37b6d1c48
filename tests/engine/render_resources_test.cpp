// Textures upload on Apply, with mipmaps when asked; GPU copies go with the assets' last reference,
// also over thousands of material copies; a new context rebuilds what an old one held.
#include "tests/engine/render_fixture.h"

namespace sarnevo::test {
namespace {

using engine::Color32;

TEST_F(RenderTest, PixelsReachTheScreenOnlyAfterApply) {
    AddCamera();
    auto tex = std::make_shared<engine::Texture2D>(4, 4, true);
    tex->Fill({255, 0, 0, 255});
    tex->Apply();
    AddQuad("Unlit/Texture", {1, 1, 1, 1}, {0, 0, 0}, 0.3f, tex); // small on screen: the smaller levels show
    EXPECT_EQ(Center(Render()), (Color32{255, 0, 0, 255}));
    tex->Fill({0, 0, 255, 255});
    EXPECT_EQ(Center(Render()), (Color32{255, 0, 0, 255})) << "painted but not applied";
    tex->Apply();
    EXPECT_EQ(Center(Render()), (Color32{0, 0, 255, 255}));
    tex->Reinitialize(64, 64); // a new size is a new upload, with new smaller levels even when not asked
    tex->Fill({0, 255, 0, 255});
    tex->Apply(false);
    EXPECT_EQ(Center(Render()), (Color32{0, 255, 0, 255}));
}

// A fine red/blue checker seen from far away: with mipmaps it averages to purple, without it stays
// one of the two colours (point sampling).
TEST_F(RenderTest, MipmapsOnlyWhereTheTextureAsksForThem) {
    AddCamera();
    for (bool mips : {true, false}) {
        auto tex = std::make_shared<engine::Texture2D>(64, 64, mips);
        tex->filterMode = engine::FilterMode::Point;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                tex->SetPixel32(x, y, (x + y) % 2 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255});
        tex->Apply();
        auto* q = AddQuad("Unlit/Texture", {1, 1, 1, 1}, {0, 0, 0}, 0.4f, tex); // about 8 pixels wide
        const Color32 c = Center(Render());
        if (mips) {
            EXPECT_GT(c.r, 70) << Str(c);
            EXPECT_GT(c.b, 70) << Str(c);
        } else {
            EXPECT_TRUE((c.r > 250 && c.b < 5) || (c.b > 250 && c.r < 5)) << Str(c);
        }
        engine::DestroyImmediate(q);
    }
}

TEST_F(RenderTest, ThousandsOfMaterialCopiesLeaveNoGpuObjectsBehind) {
    AddCamera();
    auto* q = AddQuad("Diffuse", {1, 1, 1, 1}, {0, 0, 0});
    auto* r = q->GetComponent<engine::MeshRenderer>();
    auto library = r->sharedMaterial();
    Render();
    const engine::GpuStats before = engine::Renderer::gpuStats();
    for (int i = 0; i < 2000; ++i) {
        // What a surface plot does: a copy of the material with a texture of its own.
        auto copy = engine::Material::Copy(*library);
        auto tex = std::make_shared<engine::Texture2D>(16, 16, true);
        tex->Fill({static_cast<uint8_t>(i), 0, 0, 255});
        tex->Apply();
        copy->mainTexture = tex;
        r->SetMaterials({copy});
        if (i % 100 == 0) Render();
    }
    Render();
    EXPECT_EQ(engine::Renderer::gpuStats().textures, before.textures + 1)
        << "only the copy in use holds a texture";
    r->SetSharedMaterials({library});
    Render();
    const engine::GpuStats after = engine::Renderer::gpuStats();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.textureBytes, before.textureBytes);
    EXPECT_EQ(after.meshes, before.meshes);

    // A mesh goes with its last reference too.
    engine::DestroyImmediate(q);
    EXPECT_EQ(engine::Renderer::gpuStats().meshes, before.meshes - 1);
}

TEST_F(RenderTest, ANewContextRebuildsWhatTheOldOneHeld) {
    AddCamera();
    auto tex = std::make_shared<engine::Texture2D>(2, 2, true);
    tex->Fill({10, 200, 30, 255});
    tex->Apply();
    AddQuad("Unlit/Texture", {1, 1, 1, 1}, {0, 0, 0}, 2, tex);
    EXPECT_EQ(Center(Render()), (Color32{10, 200, 30, 255}));
    engine::Headless::Close();
    std::string err;
    ASSERT_TRUE(engine::Headless::Open(W, H, 160, &err)) << err;
    EXPECT_EQ(Center(Render()), (Color32{10, 200, 30, 255}));
    EXPECT_EQ(engine::Renderer::gpuStats().textures, 1) << "ours, uploaded again into the new context";
}

TEST_F(RenderTest, MorphedMeshesUploadTheirNewVertices) {
    AddCamera();
    auto* q = AddQuad("Unlit/Texture", {1, 1, 1, 1}, {-1.5f, 0, 0}, 1);
    EXPECT_LT(Center(Render()).r, 10);
    auto mesh = q->GetComponent<engine::MeshFilter>()->mesh;
    for (auto& v : mesh->vertices)
        v.x += 1.5f; // the quad moves onto the centre in its own space
    mesh->RecalculateBounds();
    mesh->MarkModified();
    EXPECT_GT(Center(Render()).r, 250);
}

} // namespace
} // namespace sarnevo::test
