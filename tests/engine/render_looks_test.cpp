// The five scene looks: lighting, colour and texture alpha, blending and depth writes, sorting,
// normal maps and texture scale.
#include "tests/engine/render_fixture.h"

namespace sarnevo::test {
namespace {

using engine::Color;
using engine::Color32;

std::shared_ptr<engine::Texture2D> SolidTex(Color32 c, int w = 4, int h = 4) {
    auto t = std::make_shared<engine::Texture2D>(w, h, false);
    t->Fill(c);
    t->Apply();
    return t;
}

// Blends straight-alpha colour over an opaque background, as the transparent looks should.
Color32 Over(Color src, Color32 dst) {
    auto ch = [&](float s, uint8_t d) {
        return static_cast<uint8_t>(std::lround(s * src.a * 255 + d * (1 - src.a)));
    };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), 255};
}

struct LookCase {
    const char* shader;
    Color color;
    uint8_t texAlpha;
    Color32 expected; // over a green background, lit head-on with intensity 1 and no ambient
};

TEST_F(RenderTest, LooksCombineColourTextureAndAlphaAsTheirNamesPromise) {
    const Color32 green{0, 255, 0, 255};
    const LookCase cases[] = {
        // Opaque looks: colour times texture, lit; alpha never shows through.
        {"Diffuse", {0.8f, 0.4f, 0.2f, 1}, 255, {204, 102, 51, 255}},
        {"Mobile/Diffuse", {0.8f, 0.4f, 0.2f, 0.3f}, 255, {204, 102, 51, 255}},
        {"Bumped Diffuse", {0.8f, 0.4f, 0.2f, 1}, 128, {204, 102, 51, 255}},
        // Transparent looks: colour alpha times texture alpha blends over what is behind.
        {"Transparent/Diffuse", {1, 0, 0, 0.5f}, 255, Over({1, 0, 0, 0.5f}, green)},
        {"Transparent/Diffuse", {1, 0, 0, 1}, 128, Over({1, 0, 0, 128 / 255.0f}, green)},
        {"Transparent/Diffuse", {1, 0, 0, 0.5f}, 128, Over({1, 0, 0, 0.5f * 128 / 255.0f}, green)},
        {"Transparent/VertexLit with Z", {0, 0, 1, 0.5f}, 255, Over({0, 0, 1, 0.5f}, green)},
        {"Transparent/VertexLit with Z", {0, 0, 1, 0.25f}, 128, Over({0, 0, 1, 0.25f * 128 / 255.0f}, green)},
    };
    AddCamera("Camera", {0, 1, 0, 1});
    AddFrontLight();
    for (const LookCase& c : cases) {
        auto* q = AddQuad(c.shader, c.color, {0, 0, 0}, 2, SolidTex({255, 255, 255, c.texAlpha}));
        const engine::Image img = Render();
        EXPECT_LE(ColorDistance(Center(img), c.expected), 6)
            << c.shader << " alpha " << c.color.a << "/" << int(c.texAlpha) << ": got " << Str(Center(img))
            << " want " << Str(c.expected);
        engine::DestroyImmediate(q);
    }
}

TEST_F(RenderTest, LightingFollowsTheLightAndTheAmbientTerm) {
    AddCamera();
    auto* light = AddFrontLight();
    auto* q = AddQuad("Diffuse", {1, 1, 1, 1}, {0, 0, 0});
    (void)q;
    const int headOn = Center(Render()).r;
    light->transform()->SetLocalEulerAngles({0, 60, 0}); // 60 degrees off: half the light
    const int oblique = Center(Render()).r;
    light->enabled = false; // no light: the head light stands in, so content is never black
    const int headLight = Center(Render()).r;
    light->enabled = true;
    light->transform()->SetLocalEulerAngles({0, 180, 0}); // from behind: only ambient
    engine::RenderSettings::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    const int ambientOnly = Center(Render()).r;
    EXPECT_GE(headOn, 250);
    EXPECT_NEAR(oblique, 128, 6);
    EXPECT_GT(headLight, 100);
    EXPECT_NEAR(ambientOnly, 51, 4);
}

// Two lights add up in every lit look, per vertex and per pixel alike; a third light does not count.
TEST_F(RenderTest, TwoLightsAddUpAndAThirdIsIgnored) {
    AddCamera();
    auto* red = AddFrontLight();
    red->color = {1, 0, 0, 1};
    auto* green = AddFrontLight();
    green->color = {0, 1, 0, 1};
    for (const char* shader :
         {"Diffuse", "Mobile/Diffuse", "Bumped Diffuse", "Transparent/VertexLit with Z"}) {
        auto* q = AddQuad(shader, {1, 1, 1, 1}, {0, 0, 0});
        const Color32 both = Center(Render());
        EXPECT_GE(both.r, 245) << shader;
        EXPECT_GE(both.g, 245) << shader;
        EXPECT_LE(both.b, 10) << shader;
        green->enabled = false;
        const Color32 one = Center(Render());
        EXPECT_GE(one.r, 245) << shader;
        EXPECT_LE(one.g, 10) << shader;
        green->enabled = true;
        engine::DestroyImmediate(q);
    }
    auto* blue = AddFrontLight();
    blue->color = {0, 0, 1, 1};
    AddQuad("Diffuse", {1, 1, 1, 1}, {0, 0, 0});
    EXPECT_LE(Center(Render()).b, 10);
}

// "with Z" writes depth, so something transparent drawn after it and behind it is hidden; the plain
// transparent look leaves depth alone and the later object shows through.
TEST_F(RenderTest, OnlyTheVertexLitWithZLookWritesDepth) {
    for (const char* nearShader : {"Transparent/VertexLit with Z", "Transparent/Diffuse"}) {
        SCOPED_TRACE(nearShader);
        engine::SceneManager::CreateEmptyScene("depth");
        AddCamera("Camera", {0, 0, 0, 1});
        AddFrontLight();
        AddQuad(nearShader, {1, 0, 0, 0.5f}, {0, 0, -1}, 1);
        auto* farQuad = AddQuad("Transparent/Diffuse", {0, 0, 1, 0.5f}, {0, 0, 1}, 3);
        farQuad->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetRenderQueue(3001); // drawn last
        const Color32 c = Center(Render());
        const bool writesDepth = std::string_view(nearShader) == "Transparent/VertexLit with Z";
        if (writesDepth)
            EXPECT_LT(c.b, 10) << Str(c);
        else
            EXPECT_GT(c.b, 100) << Str(c);
        EXPECT_NEAR(c.r, writesDepth ? 128 : 64, 6) << Str(c);
    }
}

TEST_F(RenderTest, TransparentObjectsBlendBackToFrontWhateverTheirCreationOrder) {
    for (bool nearFirst : {true, false}) {
        engine::SceneManager::CreateEmptyScene("order");
        AddCamera("Camera", {0, 0, 0, 1});
        AddFrontLight();
        auto addNear = [&] { AddQuad("Transparent/Diffuse", {1, 0, 0, 0.5f}, {0, 0, -1}, 1); };
        auto addFar = [&] { AddQuad("Transparent/Diffuse", {0, 0, 1, 0.5f}, {0, 0, 1}, 3); };
        if (nearFirst) {
            addNear();
            addFar();
        } else {
            addFar();
            addNear();
        }
        const Color32 c = Center(Render());
        // Red over (blue over black): red 128, blue 64.
        EXPECT_NEAR(c.r, 128, 6) << nearFirst << " " << Str(c);
        EXPECT_NEAR(c.b, 64, 6) << nearFirst << " " << Str(c);
    }
}

TEST_F(RenderTest, OpaqueHidesWhatIsBehindItAndTransparentDrawsAfterOpaque) {
    AddCamera("Camera", {0, 0, 0, 1});
    AddFrontLight();
    // The transparent quad is in front and created first; the opaque one behind must still show through it.
    AddQuad("Transparent/Diffuse", {1, 0, 0, 0.5f}, {0, 0, -1}, 1);
    AddQuad("Diffuse", {0, 0, 1, 1}, {0, 0, 1}, 3);
    AddQuad("Diffuse", {0, 1, 0, 1}, {0, 0, 2}, 4); // hidden by the blue one
    const Color32 c = Center(Render());
    EXPECT_NEAR(c.r, 128, 6) << Str(c);
    EXPECT_NEAR(c.b, 128, 6) << Str(c);
    EXPECT_LT(c.g, 10) << Str(c);
}

TEST_F(RenderTest, BumpedDiffuseShadesWithItsNormalMap) {
    AddCamera();
    AddFrontLight();
    auto* q = AddQuad("Bumped Diffuse", {1, 1, 1, 1}, {0, 0, 0});
    auto mat = q->GetComponent<engine::MeshRenderer>()->sharedMaterial();
    mat->SetTexture("_BumpMap", SolidTex({128, 128, 255, 255})); // straight out: full light
    const int flat = Center(Render()).r;
    mat->SetTexture("_BumpMap", SolidTex({255, 128, 128, 255})); // lying in the surface: grazing light
    const int tilted = Center(Render()).r;
    mat->SetTexture("_BumpMap", SolidTex({218, 128, 218, 255})); // 45 degrees
    const int half = Center(Render()).r;
    EXPECT_GE(flat, 245);
    EXPECT_LT(tilted, 20);
    EXPECT_NEAR(half, 180, 15);
    // Without a normal map the surface is flat.
    mat->SetTexture("_BumpMap", nullptr);
    EXPECT_GE(Center(Render()).r, 245);
}

TEST_F(RenderTest, TextureOrientationAndMainTextureScale) {
    AddCamera();
    // 2 x 2 texels: bottom row red | green, top row blue | white.
    auto tex = std::make_shared<engine::Texture2D>(2, 2, false);
    tex->filterMode = engine::FilterMode::Point;
    tex->SetPixel32(0, 0, {255, 0, 0, 255});
    tex->SetPixel32(1, 0, {0, 255, 0, 255});
    tex->SetPixel32(0, 1, {0, 0, 255, 255});
    tex->SetPixel32(1, 1, {255, 255, 255, 255});
    tex->Apply();
    auto* q = AddQuad("Unlit/Texture", {1, 1, 1, 1}, {0, 0, 0}, 2, tex);
    // The quad covers 2 / (10 tan 30°) of the height, centred; it is square on screen.
    const float side = 2.0f / (10.0f * std::tan(30 * engine::Mathf::Deg2Rad)) * H;
    const float x0 = W / 2.0f - side / 2, y0 = H / 2.0f - side / 2;
    auto at = [&](const engine::Image& img, float fx, float fy) {
        return img.At(static_cast<int>(x0 + fx * side), static_cast<int>(y0 + fy * side));
    };
    engine::Image img = Render();
    EXPECT_EQ(at(img, 0.25f, 0.25f), (Color32{255, 0, 0, 255})) << "bottom left";
    EXPECT_EQ(at(img, 0.75f, 0.25f), (Color32{0, 255, 0, 255})) << "bottom right";
    EXPECT_EQ(at(img, 0.25f, 0.75f), (Color32{0, 0, 255, 255})) << "top left";
    q->GetComponent<engine::MeshRenderer>()->sharedMaterial()->mainTextureScale = {2, 1};
    img = Render();
    const Color32 row[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(img, (i + 0.5f) / 4, 0.25f), row[i])
            << "column " << i << " " << Str(at(img, (i + 0.5f) / 4, 0.25f));
}

} // namespace
} // namespace sarnevo::test

namespace sarnevo::test {
namespace {

// A quad split into three sub-meshes (two triangles each side by side) with one material each.
engine::GameObject* AddSplitQuad(const std::vector<std::shared_ptr<engine::Material>>& mats, float z) {
    auto mesh = std::make_shared<engine::Mesh>();
    for (int i = 0; i < 4; ++i)
        for (float y : {-1.5f, 1.5f})
            mesh->vertices.push_back({-1.5f + static_cast<float>(i), y, 0});
    mesh->normals.assign(mesh->vertices.size(), {0, 0, -1});
    mesh->uv.assign(mesh->vertices.size(), {0, 0});
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
        mesh->subMeshes.push_back({a, b, d, a, d, c});
    }
    mesh->RecalculateBounds();
    auto* go = engine::GameObject::Create("split");
    go->transform()->localPosition = {0, 0, z};
    go->AddComponent<engine::MeshFilter>()->mesh = mesh;
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(mats);
    return go;
}

// Sub-meshes that only write depth (see-through with Z at alpha zero, each with its own material,
// as hidden roots are) go out as one depth draw, and that depth still hides what is drawn behind later.
TEST_F(RenderTest, DepthOnlySubMeshesOfOneObjectShareADrawAndStillHide) {
    AddCamera("Camera", {0, 0, 0, 1});
    AddFrontLight();
    std::vector<std::shared_ptr<engine::Material>> mats;
    for (int i = 0; i < 3; ++i)
        mats.push_back(MakeMaterial("Transparent/VertexLit with Z", {1, 0, 0, 0}));
    AddSplitQuad(mats, -1);
    auto* farQuad = AddQuad("Transparent/Diffuse", {0, 0, 1, 1}, {0, 0, 1}, 8);
    farQuad->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetRenderQueue(3001); // drawn last
    const engine::Image img = Render();
    EXPECT_EQ(engine::Renderer::lastFrame().drawCalls, 2) << "one depth draw for the three, one quad";
    EXPECT_LT(Center(img).b, 10) << Str(Center(img));
    EXPECT_GT(img.At(W / 2 + 60, H / 2).b, 200) << "outside the invisible quad the far one shows";

    // One of them visible: it is drawn on its own (once: blended, writing depth, nearest first), and
    // the two hidden ones beside it no longer join.
    mats[1]->color.a = 0.5f;
    Render();
    EXPECT_EQ(engine::Renderer::lastFrame().drawCalls, 4);
}

// The warm-up draws every look out of sight: the frames after it look exactly as before, whatever
// state it went through.
TEST_F(RenderTest, WarmingUpTheProgramsChangesNoPixelOfTheNextFrame) {
    AddCamera("Camera", {0.1f, 0.2f, 0.3f, 1});
    AddFrontLight();
    AddQuad("Diffuse", {1, 0, 0, 1}, {-0.5f, 0, 0});
    AddQuad("Transparent/Diffuse", {0, 1, 0, 0.5f}, {0.5f, 0, -0.5f});
    engine::DrawCommand gui;
    gui.rect = {10, 10, 30, 20};
    gui.color = {0, 0, 1, 0.5f};
    engine::CurrentDrawList().Add(gui);
    const engine::Image before = Render();
    engine::Renderer::WarmUp();
    const engine::Image after = Render();
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i)
        differ += ColorDistance(before.pixels[i], after.pixels[i]) != 0;
    EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace sarnevo::test
