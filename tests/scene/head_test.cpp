// Gums, head and view mode on the head scene.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"

#include "engine/anim/Morph.h"
#include "engine/assets/Mesh.h"
#include "engine/assets/Resources.h"
#include "engine/render/Camera.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;

using test::R;
// The name must belong to an object in the loaded scene, because the result of Find is
// dereferenced at once.
engine::Camera* Cam(const char* name) {
    return GameObject::Find(name)->GetComponent<engine::Camera>();
}
// Turns an angle given as 0 to 360 degrees into one above -180 and up to 180: 270 becomes -90 and
// 359.9 becomes about -0.1. Without it, a jaw just below zero would fail the comparisons with 0.
float Signed(float deg) {
    return deg > 180 ? deg - 360 : deg;
}

class HeadAndGums : public test::HeadSceneTest {
protected:
    float JawX(engine::Transform* t) { return Signed(t->localEulerAngles().x); }
};

// The rows run one after another on the same scene, so each also checks the change from the row
// before. In rows two and four only the gender differs, so the visible head has to change while
// the mode stays the same.
TEST_F(HeadAndGums, ModesSwitchHeadsCamerasAndZoom) {
    const int both = engine::LayerMask::GetMask({"Ivories", "Default"});
    const int def = engine::LayerMask::GetMask({"Default"});
    struct Case {
        int gender, mode;
        bool man, woman, hair, tongue;
        int mask;
        bool secondCam;
        float maxZoom, orbit;
        const char* focus;
    } cases[] = {
        {0, BM_SolidHead, true, false, false, true, both, false, 80, 250, "DefaultTarget"},
        {1, BM_SolidHead, false, true, true, false, both, false, 80, 250, "DefaultTarget"},
        {0, BM_TransparentHead, true, false, false, false, def, true, 80, 250, "DefaultTarget"},
        {1, BM_TransparentHead, false, true, true, false, def, true, 80, 250, "DefaultTarget"},
        {1, BM_InvisibleHead, false, false, false, false, both, false, 60, 120, "DefaultTarget"},
        {0, BM_180Denture, false, false, false, false, both, false, 60, 120, "Rotation180"},
    };
    TouchCameraController* tc = itf().tcCameraController;
    ASSERT_NE(tc, nullptr);
    for (const Case& c : cases) {
        itf().SetGender(c.gender);
        itf().SetMode(c.mode);
        EXPECT_EQ(itf().GetMode(), c.mode);
        EXPECT_EQ(R("man_head")->enabled, c.man) << c.gender << "/" << c.mode;
        EXPECT_EQ(R("woman_head")->enabled, c.woman) << c.gender << "/" << c.mode;
        EXPECT_EQ(R("Hair")->enabled, c.hair) << c.gender << "/" << c.mode;
        EXPECT_EQ(R("Tongue")->enabled, c.tongue) << c.gender << "/" << c.mode;
        EXPECT_EQ(Cam("MainCamera")->cullingMask, c.mask) << c.gender << "/" << c.mode;
        // The transparent rows expect depth clearing together with the mask that leaves out
        // Ivories and an enabled SecondCam. All other rows expect a solid colour.
        EXPECT_EQ(Cam("MainCamera")->clearFlags, c.mode == BM_TransparentHead
                                                     ? engine::CameraClearFlags::Depth
                                                     : engine::CameraClearFlags::SolidColor);
        EXPECT_EQ(Cam("SecondCam")->enabled, c.secondCam);
        EXPECT_FLOAT_EQ(tc->maxZoom, c.maxZoom);
        EXPECT_FLOAT_EQ(tc->orbitDistance, c.orbit);
        EXPECT_EQ(TouchCameraController::sLastTargetName, c.focus);
    }
    itf().SetMode(7);
    EXPECT_EQ(itf().GetMode(), BM_180Denture) << "modes outside 0-3 are ignored";
    // The last row set gender 0, so 2 must leave that in place; clamping it to 1 would show up
    // here.
    itf().SetGender(2);
    EXPECT_EQ(itf().GetGender(), 0);
}

TEST_F(HeadAndGums, TheTransparentHeadAndBack) {
    itf().SetGender(BG_Female);
    itf().SetMode(BM_TransparentHead);
    for (const auto& m : R("Hair")->sharedMaterials()) {
        EXPECT_EQ(m->shader->name, "Transparent/VertexLit with Z");
        EXPECT_EQ(m->color, Color(1, 1, 1, 0.5f));
    }
    // Counts the two specially named materials. If the head lacked them, the loop would still pass
    // without ever having checked an alpha of 0 or 0.2.
    int seen = 0;
    for (const auto& m : R("woman_head")->sharedMaterials()) {
        EXPECT_EQ(m->shader->name, "Transparent/VertexLit with Z") << m->name;
        // The alpha depends on the exact material name, including the " (Instance)" suffix: tongue
        // 0, throat 0.2, everything else 0.5.
        const float a = m->name == "_Tongue_DiffuseMap (Instance)"   ? 0
                        : m->name == "_Throat_DiffuseMap (Instance)" ? 0.2f
                                                                     : 0.5f;
        seen += m->name == "_Tongue_DiffuseMap (Instance)" || m->name == "_Throat_DiffuseMap (Instance)";
        EXPECT_EQ(m->color, Color(1, 1, 1, a)) << m->name;
    }
    EXPECT_EQ(seen, 2) << "the head carries tongue and throat materials";
    itf().SetMode(BM_SolidHead);
    for (const auto& m : R("woman_head")->sharedMaterials())
        EXPECT_EQ(m->shader->name, "Mobile/Diffuse") << m->name;
    for (const auto& m : R("Hair")->sharedMaterials())
        EXPECT_EQ(m->shader->name, "Mobile/Diffuse");
}

TEST_F(HeadAndGums, FoldingOpenAndTheMouth) {
    itf().SetParamsHead(0.5f);
    test::RunFrames(2);
    EXPECT_NEAR(JawX(itf().trUpperGum), 90, 1e-3f);
    // Read now and kept for the comparison with the full opening angle further down, because the
    // mode changes in between put the lower jaw back to 0.
    const float half = JawX(itf().trLowerGum);
    EXPECT_GT(std::fabs(half), 5) << "half open";

    itf().SetMode(BM_180Denture);
    EXPECT_NEAR(JawX(itf().trUpperGum), -90, 1e-3f);
    EXPECT_NEAR(JawX(itf().trLowerGum), 0, 1e-3f) << "folded arches lie flat";
    // In the folded mode this field does not describe the jaw: it still holds 0.5 while the lower
    // gum lies at 0 degrees.
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 0.5f) << "the folded mode keeps the last opening";
    EXPECT_EQ(TouchCameraController::sLastTargetName, "Rotation180");

    itf().SetMode(BM_180Denture); // the same mode again: nothing is closed or opened
    // If the repeated call went through the step that leaves the folded mode, the value would be 0
    // here, as it is after the change to BM_SolidHead below.
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 0.5f);

    itf().SetMode(BM_SolidHead);
    EXPECT_NEAR(JawX(itf().trUpperGum), 90, 1e-3f);
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 0) << "leaving the folded mode closes the mouth";
    EXPECT_NEAR(JawX(itf().trLowerGum), 0, 1e-3f);
    EXPECT_EQ(TouchCameraController::sLastTargetName, "DefaultTarget");

    // A value beyond 1 opens fully but is kept as given.
    itf().SetParamsHead(2);
    auto* morph = GameObject::Find("man_head")->GetComponent<engine::MorphComponent>();
    auto* updater = GameObject::Find("man_head")->GetComponent<engine::MorphUpdater>();
    // Has to be checked before any frame runs, since the updater is off again after the two frames
    // below.
    EXPECT_TRUE(updater->enabled) << "on for the frame of the change";
    // The input 2 is limited to 100 percent here and to MAX_MOUTH_OPEN_ANGLE at the jaw; only
    // fCurrentMouthAngle keeps the 2.
    EXPECT_FLOAT_EQ(morph->GetPercent("Mouth"), 100);
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 2);
    EXPECT_NEAR(std::fabs(JawX(itf().trLowerGum)), Interface::MAX_MOUTH_OPEN_ANGLE, 0.01f);
    // The jaw angle grows in proportion to the parameter: 0.5 gave half of the full angle, within
    // half a degree. fabs leaves the direction of the rotation open.
    EXPECT_NEAR(std::fabs(half), Interface::MAX_MOUTH_OPEN_ANGLE / 2, 0.5f);
    test::RunFrames(2);
    EXPECT_FALSE(updater->enabled) << "and off again";
    itf().SetParamsHead(0);
    test::RunFrames(2);
}

TEST_F(HeadAndGums, FourHeadParametersSetTheCameraFirst) {
    test::ShowFindings(itf(), "10|20|35|45|0.25||");
    TouchCameraController* tc = itf().tcCameraController;
    // The first two fields go to the axes crosswise: field 1 (20) is the rotation about Y and
    // field 2 (35) the one about X. Field 3 sets the field of view of both cameras, field 4 the
    // mouth.
    EXPECT_FLOAT_EQ(tc->fOrbitRotationX, 35);
    EXPECT_FLOAT_EQ(tc->fOrbitRotationY, 20);
    EXPECT_FLOAT_EQ(Cam("MainCamera")->fieldOfView, 45);
    EXPECT_FLOAT_EQ(Cam("SecondCam")->fieldOfView, 45);
    EXPECT_FLOAT_EQ(itf().fCurrentMouthAngle, 0.25f);
    test::ShowFindings(itf(), "10|0|0|60|0||");
}

// The rows depend on their order: the unknown name in the last row must keep the focus "16" that
// the row before it set. "Frau" and "Default" both end at the target belonging to the current
// mode.
TEST_F(HeadAndGums, CameraFocus) {
    struct Case {
        int mode;
        const char* target;
        const char* focus;
    } cases[] = {{BM_SolidHead, "Frau", "DefaultTarget"},
                 {BM_180Denture, "Default", "Rotation180"},
                 {BM_SolidHead, "16", "16"},
                 {BM_SolidHead, "no such object", "16"}};
    for (const Case& c : cases) {
        // A mode change sets a focus of its own, so it is made only when the mode differs. Another
        // one before the last row could replace the "16" which that row expects to keep.
        if (itf().GetMode() != c.mode) itf().SetMode(c.mode);
        itf().SetCameraFocus(c.target);
        EXPECT_EQ(TouchCameraController::sLastTargetName, c.focus) << c.target;
    }
    // Checks the target's position as well as its name: after the unknown name it must still lie
    // at tooth 16.
    EXPECT_LT(glm::length(itf().tcCameraController->target->position() -
                          GameObject::Find("16")->transform()->position()),
              1e-3f);
}

TEST_F(HeadAndGums, GumOpacity) {
    struct Case {
        int gums;
        float opacity;
        bool upper, lower;
    } cases[] = {{BG_BothGums, 1, true, true},     {BG_BothGums, 0.999f, true, true},
                 {BG_UpperGum, 0.3f, true, false}, {BG_LowerGum, 0.6f, false, true},
                 {BG_BothGums, 0, true, true},     {5, 0.2f, false, false}};
    for (const Case& c : cases) {
        // Makes both gums opaque before each row, so that a gum the row does not address is
        // expected at alpha 1, whatever the previous row did.
        itf().SetGumOpacity(BG_BothGums, 1);
        itf().SetGumOpacity(c.gums, c.opacity);
        // The comparison is exact: 0.999 already counts as transparent and needs the transparent
        // shader, although it looks almost the same as 1.
        const bool opaque = c.opacity == 1;
        auto check = [&](const char* gum, bool changed, int firstSlot) {
            const float a = changed ? c.opacity : 1;
            const bool trans = changed && !opaque;
            const auto& m = R(gum)->sharedMaterials()[0];
            EXPECT_EQ(m->color, Color(1, 1, 1, a)) << gum << " " << c.gums << " " << c.opacity;
            EXPECT_EQ(m->shader->name, trans ? "Transparent/Diffuse" : "Mobile/Diffuse") << gum;
            // Takes one gap object per arch as a sample: slot 3 for the upper gum and slot 19 for
            // the lower.
            const auto& gap = R(GetFDIForIndex(firstSlot + 3) + "_Missing")->sharedMaterials()[0];
            // Gaps get half the opacity of their gum: 0.3 gives 0.15, and an opaque gum gives 0.5.
            // Even at that 0.5 the gap is expected to use the plain "Diffuse" shader.
            EXPECT_EQ(gap->color, Color(0.85f, 0.85f, 0.85f, std::clamp(a * 0.5f, 0.0f, 1.0f))) << gum;
            EXPECT_EQ(gap->shader->name, trans ? "Transparent/Diffuse" : "Diffuse") << gum;
        };
        check("UpperGum_", c.upper, 0);
        check("LowerGum_", c.lower, 16);
        // The last values are stored even when no gum changes: the row with gums 5 leaves both
        // opaque but still records 5 and 0.2.
        EXPECT_EQ(Interface::eLastGumMode, c.gums);
        EXPECT_FLOAT_EQ(Interface::fLastGumOpacity, c.opacity);
    }
}

TEST_F(HeadAndGums, GumColoursAndRecession) {
    for (int action : {1, 2, 0}) {
        itf().DyeGums(action);
        // The textures lie in pairs, upper gum first: action 2 uses entries 4 and 5. The loop ends
        // with action 0, so the ignored action 3 below must leave entry 0 in place.
        EXPECT_EQ(R("UpperGum_")->sharedMaterials()[0]->mainTexture, itf().txGumDiffuse[2 * action]);
        EXPECT_EQ(R("LowerGum_")->sharedMaterials()[0]->mainTexture, itf().txGumDiffuse[2 * action + 1]);
    }
    itf().DyeGums(3);
    EXPECT_EQ(R("UpperGum_")->sharedMaterials()[0]->mainTexture, itf().txGumDiffuse[0]);

    // Lower teeth drive the channel of the opposite side (36 moves zfo_46, 46 moves zfo_36), while
    // upper teeth drive the channel with their own number. The weight is limited to 0 to 1 and
    // then multiplied by 100, so 1.5 gives 100 and -1 gives 0.
    struct Case {
        const char* tooth;
        float weight;
        const char *gum, *channel;
        float percent;
    } cases[] = {{"36", 0.5f, "LowerGum_", "zfo_46", 50},
                 {"46", 1, "LowerGum_", "zfo_36", 100},
                 {"16", 0.25f, "UpperGum_", "zfo_16", 25},
                 {"24", 1.5f, "UpperGum_", "zfo_24", 100},
                 {"31", -1, "LowerGum_", "zfo_41", 0}};
    for (const Case& c : cases) {
        auto* gum = GameObject::Find(c.gum);
        auto* morph = gum->GetComponent<engine::MorphComponent>();
        auto* updater = gum->GetComponent<engine::MorphUpdater>();
        // Starts from a value that no row expects, so a call that does nothing fails, even in the
        // row that wants 0.
        morph->SetPercent(c.channel, 33);
        itf().SetGumWeight(c.tooth, c.weight);
        EXPECT_FLOAT_EQ(morph->GetPercent(c.channel), c.percent) << c.tooth;
        EXPECT_TRUE(updater->enabled);
        test::RunFrames(1);
        EXPECT_FALSE(updater->enabled) << "the updater runs for one frame only";
    }
    // Command 8 goes the same way.
    test::ShowFindings(itf(), "8|37|0.5||");
    EXPECT_FLOAT_EQ(
        GameObject::Find("LowerGum_")->GetComponent<engine::MorphComponent>()->GetPercent("zfo_47"), 50);
}

TEST_F(HeadAndGums, HidingTheModel) {
    itf().Set3DVisualization(false);
    EXPECT_FALSE(itf().goIvories->activeSelf());
    EXPECT_FALSE(itf().goHeadMan->activeSelf());
    EXPECT_FALSE(itf().goHeadWoman->activeSelf());
    itf().Set3DVisualization(true);
    // activeInHierarchy also requires every parent to be active, which activeSelf would not show.
    EXPECT_TRUE(itf().goIvories->activeInHierarchy());
}

// The focus and camera records of every catalogue picture: what places the camera.
std::set<std::string> CatalogueCameras() {
    std::set<std::string> out;
    const auto text = engine::Resources::LoadText("img");
    // A missing catalogue gives an empty set, which the size check in the calling test then
    // reports.
    if (!text) return out;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const auto j = nlohmann::json::parse(text->text(), nullptr, false);
    for (const auto& [key, img] : j.items()) {
        // The key has to be tested first, because operator[] on a const JSON object requires that
        // the key exists.
        if (!img.contains("Param3D") || !img["Param3D"].is_string()) continue;
        const std::string f = img["Param3D"].get<std::string>();
        std::string kept;
        for (size_t at = 0; at < f.size();) {
            size_t end = f.find("||", at);
            // Unlike CutRecords, this also takes the text after the last separator as a record,
            // and an empty record does not end the loop.
            if (end == std::string::npos) end = f.size();
            const std::string rec = f.substr(at, end - at);
            // The bar is part of the prefix, so "5|" does not match a record starting with "51|".
            // Each kept record gets its separator back, so the result can be appended directly to
            // another findings string.
            if (rec.rfind("5|", 0) == 0 || rec.rfind("10|", 0) == 0) kept += rec + "||";
            at = end + 2;
        }
        // Pictures with the same camera records share one entry; those without any share the empty
        // string.
        out.insert(kept);
    }
    return out;
}

// Whether a point lies inside a closed mesh: a ray from it crosses the surface an odd number of times.
bool Inside(const engine::Mesh& m, engine::Transform* t, engine::Vector3 p) {
    // The oblique direction makes it unlikely that the ray hits an edge shared by two triangles,
    // where a crossing could be counted twice or missed and the parity would flip.
    const engine::Vector3 dir = glm::normalize(engine::Vector3(0.31f, 0.83f, 0.47f));
    // The point is given in world space, so the vertices are moved there once, before the
    // triangles index them.
    const auto toWorld = t->localToWorldMatrix();
    std::vector<engine::Vector3> w(m.vertices.size());
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = engine::Vector3(toWorld * engine::Vector4(m.vertices[i], 1));
    int n = 0;
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& tri = m.GetTriangles(s);
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            const engine::Vector3 a = w[tri[i]], e1 = w[tri[i + 1]] - a, e2 = w[tri[i + 2]] - a;
            // Solves p + t * dir = a + u * e1 + v * e2 by determinants. The ray hits the triangle
            // if u and v are not negative and their sum is at most 1: u 0.7 with v 0.5 lies
            // outside.
            const engine::Vector3 q = glm::cross(dir, e2);
            const float det = glm::dot(e1, q);
            // A determinant near zero means a ray parallel to the triangle or a triangle without
            // area, and the divisions below would be meaningless. Its sign does not matter, so
            // triangles count from both sides.
            if (std::fabs(det) < 1e-9f) continue;
            const engine::Vector3 o = p - a;
            const float u = glm::dot(o, q) / det;
            if (u < 0 || u > 1) continue;
            const engine::Vector3 r = glm::cross(o, e1);
            const float v = glm::dot(dir, r) / det;
            if (v < 0 || u + v > 1) continue;
            // Adds 1 only for a crossing in front of the point; counting those behind it as well
            // would spoil the parity.
            n += glm::dot(e2, r) / det > 0;
        }
    }
    // From outside, a ray through the mesh goes in and out again, giving 2 crossings or none; from
    // inside, one exit remains and the count is odd.
    return n % 2 == 1;
}

TEST_F(HeadAndGums, NoHeadModeOrPictureCameraPutsTheCameraInsideTheSkin) {
    // Every camera a catalogue picture sets, in both heads and both modes that show one: set before the
    // picture's focus and camera (a string that shows the head) and switched to afterwards (the head
    // buttons of the 3D screen). The camera stays outside the skin and the hair.
    const auto cameras = CatalogueCameras();
    // Without this check an empty or unreadable catalogue would skip the loops over the cameras.
    ASSERT_GT(cameras.size(), 20u);
    int checked = 0;
    for (int gender : {0, 1})
        for (int mode : {BM_SolidHead, BM_TransparentHead})
            for (bool before : {true, false})
                for (const std::string& cam : cameras) {
                    SCOPED_TRACE(cam + " gender " + std::to_string(gender) + " mode " + std::to_string(mode) +
                                 (before ? " set first" : " switched to"));
                    const std::string head = "6|" + std::to_string(gender) + "||";
                    if (before) {
                        test::ShowFindings(itf(), head + "9|" + std::to_string(mode) + "||" + cam);
                    } else {
                        // Places the camera while mode 2 is active and changes the mode only
                        // afterwards, so the switch itself has to keep the eye outside the head.
                        test::ShowFindings(itf(), head + "9|2||" + cam);
                        itf().SetMode(mode);
                        test::RunFrames(3);
                    }
                    GameObject* h = GameObject::Find(gender ? "woman_head" : "man_head");
                    ASSERT_TRUE(h);
                    const engine::Vector3 eye = GameObject::Find("MainCamera")->transform()->position();
                    EXPECT_FALSE(Inside(*h->GetComponent<engine::MeshFilter>()->mesh, h->transform(), eye))
                        << "the camera at " << eye.x << ", " << eye.y << ", " << eye.z
                        << " is inside the skin";
                    // The mode table above expects Hair to be enabled only with gender 1, so only
                    // then can the camera end up in it.
                    if (gender) {
                        GameObject* hair = GameObject::Find("Hair");
                        ASSERT_TRUE(hair);
                        EXPECT_FALSE(
                            Inside(*hair->GetComponent<engine::MeshFilter>()->mesh, hair->transform(), eye))
                            << "inside the hair";
                    }
                    ++checked;
                }
    // At least 21 cameras in 2 x 2 x 2 combinations make 168 checks or more, so a complete run is
    // well above this bound.
    EXPECT_GT(checked, 80);
}

} // namespace
} // namespace sarnevo
