// Scene set-up and rebuild on the generated head scene.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::GameObject;
using engine::MeshRenderer;

using test::R;

// Loads the generated head scene and checks three things: what set-up leaves in the Interface,
// what happens when objects are deleted beforehand, and what a rebuild restores. The first three
// tests load a scene of their own through LoadHeadScene, while the Rebuild tests start from the
// fixture's scene, which has already been rebuilt once. Changes are driven by findings strings,
// and the results are read back from renderers, transforms and the Interface's arrays. Gum mode
// and opacity are static members of Interface, so they belong to no single scene.
TEST(SceneSetup, FindsTeethNormalisesNamesAndLoadsTheLibrary) {
    Interface* itf = test::LoadHeadScene();
    ASSERT_NE(itf, nullptr);
    // Jaw-named objects of the delivered scene answer to their tooth-object names.
    for (const char* n :
         {"16_Master", "27_Master", "36_Master", "47_Master", "16_Crown", "46_Crown", "26_Preparation",
          "13_Abrasion", "TotalProthese_UpperGum_MeshPart0", "TotalProthese_Modellguss_LowerGum"})
        EXPECT_NE(GameObject::Find(n), nullptr) << n;
    // The other half of the renaming: the jaw-named forms must no longer be found. A set-up that
    // left both names in place would pass the loop above and fail here.
    for (const char* n : {"16_UpperGum", "36_LowerGum", "16_Crown_LowerGum", "13_UpperGum_Abrasion"})
        EXPECT_EQ(GameObject::Find(n), nullptr) << n;

    // Slots run from 0 to 31 and follow GetFDIForIndex, so slot 0 is tooth 11, slot 1 is 12 and
    // slot 8 is 21. Comparing vBasePos with the present position is valid only here, before a
    // command has moved a tooth.
    for (int slot = 0; slot < 32; ++slot) {
        ASSERT_NE(itf->goFDI[slot], nullptr) << slot;
        EXPECT_EQ(itf->goFDI[slot]->name(), GetFDIForIndex(slot));
        EXPECT_EQ(itf->vBasePos[slot], itf->goFDI[slot]->transform()->localPosition);
        EXPECT_EQ(itf->iMovedTo[slot], -1) << "no rebuild yet";
    }

    // The order is a contract, because the library is read by index: 2 must be GoldTooth. The
    // back-tooth texture comes first at 0 and 1 but second in the pairs 10 and 11, and 12 and 13.
    const char* tooth[14] = {"BackTooth_DiffuseMap",
                             "ToothDefault_DiffuseMap",
                             "GoldTooth",
                             "MetallTooth",
                             "CeramicTooth",
                             "KunststoffTooth",
                             "GoldTooth_schraffiert",
                             "MetallTooth_schraffiert",
                             "CeramicTooth_schraffiert",
                             "KunststoffTooth_schraffiert",
                             "ToothZahnstein_DiffuseMap",
                             "BackZahnstein_DiffuseMap",
                             "ToothPlaque_DiffuseMap",
                             "BackPlaque_DiffuseMap"};
    for (int i = 0; i < 14; ++i) {
        ASSERT_NE(itf->maToothMaterials[i], nullptr) << i;
        EXPECT_EQ(itf->maToothMaterials[i]->name, tooth[i]);
    }
    for (auto& m : itf->maBaseRootMaterials)
        EXPECT_NE(m, nullptr);
    for (auto& t : itf->txGumDiffuse)
        EXPECT_NE(t, nullptr);
    ASSERT_NE(itf->maFallbackMaterial, nullptr);
    EXPECT_EQ(itf->maFallbackMaterial->name, "weiss");
    ASSERT_NE(itf->maModellConnect, nullptr);
    // A missing texture counts as width 0, so it fails the expectation instead of dereferencing
    // null. The enamel crack test reads a square of 256 by 256 pixels from this texture, which is
    // why less is not enough.
    EXPECT_GE(itf->txEnamelCrack ? itf->txEnamelCrack->width() : 0, 256);
    EXPECT_EQ(itf->shaVertexLit->name, "Bumped Diffuse");
    EXPECT_EQ(itf->shaBumpedDiffuseGums->name, "Mobile/Diffuse");
    EXPECT_EQ(itf->shaBumpedDiffuseGumsTrans->name, "Transparent/Diffuse");
    EXPECT_EQ(itf->shaTransparentVertexWithZ->name, "Transparent/VertexLit with Z");
    EXPECT_EQ(itf->shaDiffuse->name, "Diffuse");

    // Base materials are own copies of the delivered front-surface material.
    for (int slot = 0; slot < 32; ++slot) {
        ASSERT_NE(itf->maToothBaseMaterials[slot], nullptr);
        const auto& mats = R(GetFDIForIndex(slot) + "_Master")->sharedMaterials();
        const auto& front = mats[itf->GetMaterialBySide(slot, 0)];
        EXPECT_NE(itf->maToothBaseMaterials[slot], front);
        EXPECT_EQ(itf->maToothBaseMaterials[slot]->mainTexture, front->mainTexture);
    }
}

TEST(SceneSetup, CrownSlotsFollowTheMaterialNames) {
    Interface* itf = test::LoadHeadScene();
    ASSERT_NE(itf, nullptr);
    // Tooth 12's crown carries "verblendung", "zahn", "zahnhals" in this order.
    EXPECT_EQ(itf->iCrownMatIndex[1], (std::array<int, 3>{1, 2, 0}));
    for (int slot = 0; slot < 32; ++slot) {
        const auto& mats = R(GetFDIForIndex(slot) + "_Crown")->sharedMaterials();
        ASSERT_EQ(mats.size(), 3u);
        // A row gives the material slots in the order body, neck, veneer. For tooth 12 the row {1,
        // 2, 0} means that mats[1] is "zahn", mats[2] is "zahnhals" and mats[0] is "verblendung".
        const auto row = itf->iCrownMatIndex[slot];
        EXPECT_EQ(mats[row[0]]->name, "zahn (Instance)") << slot;
        EXPECT_EQ(mats[row[1]]->name, "zahnhals (Instance)") << slot;
        EXPECT_EQ(mats[row[2]]->name, "verblendung (Instance)") << slot;
    }
}

TEST(SceneSetup, AnIncompleteSceneIsReportedAndStaysUsable) {
    // The capture must exist before the scene is loaded, since the messages checked below are
    // written during set-up.
    test::LogCapture log;
    Interface* itf = test::LoadHeadScene([] {
        for (const char* n : {"11", "22_Crown", "UpperGum_", "woman_head"})
            engine::DestroyImmediate(engine::Scene::active()->FindAny(n));
    });
    ASSERT_NE(itf, nullptr);
    EXPECT_TRUE(log.Contains("missing object 11")) << "the tooth parent";
    // 11_Master is not in the list of deleted names. It is reported because it goes together with
    // its parent, 11.
    EXPECT_TRUE(log.Contains("missing object 11_Master"));
    EXPECT_TRUE(log.Contains("missing object 22_Crown"));
    EXPECT_TRUE(log.Contains("missing object UpperGum_"));
    EXPECT_TRUE(log.Contains("missing object woman_head"));
    EXPECT_EQ(itf->goFDI[0], nullptr);

    // Records end with a double bar and are counted from 0. Record 0 shows the crown of 12, record
    // 1 addresses the missing 11 and stops the string, so record 2 never reaches 13.
    test::ShowFindings(*itf, "14|12|0|4|9|-1|-1|-1||21|11||14|13|0|4|9|-1|-1|-1||");
    EXPECT_EQ(itf->iLastStoppedAt, 1) << "a findings command on the missing tooth ends the string";
    EXPECT_TRUE(R("12_Crown")->enabled);
    EXPECT_FALSE(R("13_Crown")->enabled);
    EXPECT_TRUE(R("21_Master")->enabled) << "the other teeth are rebuilt";
    // A missing tooth keeps the -1 it had before the first rebuild, while a present one gets its
    // own slot number.
    EXPECT_EQ(itf->iMovedTo[0], -1);
    EXPECT_EQ(itf->iMovedTo[1], 1);
    // Head and gum operations skip what is missing.
    test::ShowFindings(*itf, "6|1||9|1||7|0|0.5||1|1||8|16|0.5||");
    // Unlike a command on a missing tooth, these commands let the string run to its end although
    // the head and the upper gum are gone.
    EXPECT_EQ(itf->iLastStoppedAt, std::nullopt);
    EXPECT_EQ(Interface::eLastGumMode, BG_BothGums) << "a gum change that cannot be made is not remembered";
    test::ShowFindings(*itf, "6|0||9|0||");
}

class Rebuild : public test::HeadSceneTest {};

TEST_F(Rebuild, ReturnsEveryToothToItsHealthyHomeState) {
    // After SetUp's rebuild: each tooth shows its healthy object only, at home, with one material on
    // all surface slots.
    for (int slot = 0; slot < 32; ++slot) {
        const std::string n = GetFDIForIndex(slot);
        EXPECT_EQ(itf().iMovedTo[slot], slot);
        EXPECT_TRUE(baseline_.count(n + "_Master")) << n;
        for (const char* s : {"_Missing", "_Crown", "_Preparation", "_9er", "_Bridge", "_kanal"})
            EXPECT_FALSE(baseline_.count(n + s)) << n << s;
        auto* r = R(n + "_Master");
        const auto& mats = r->sharedMaterials();
        const int main = itf().GetMainToothMaterial(slot);
        for (int i = 0; i < static_cast<int>(mats.size()); ++i)
            if (itf().IsToothMaterialNr(slot, i)) {
                // The pointers are compared, not the names: the surface slots share one material
                // object. Slots that IsToothMaterialNr rejects are left out because they keep a
                // material of their own.
                EXPECT_EQ(mats[i], mats[main]) << n << " slot " << i;
            }
        EXPECT_EQ(mats[main]->mainTexture, itf().maToothBaseMaterials[slot]->mainTexture);
    }

    const std::string busy =
        "14|11|0|0|3|-1|-1|-1||21|27||14|27|0|3|0|-1|-1|-1||14|27|0|4|9|1|0|0||3|26|25||2|26|-2||"
        "17|25|10|0||0|36|35|2|0|-1|-1|-1||0|17|15|4|9|-1|-1|-1||12|21|1||13|1|1||16|14|+||"
        "15|16|105|1|0|-1|-1|-1||";
    test::ShowFindings(itf(), busy);
    // The whole string has to run. Had it stopped early, the rebuild below would be tested against
    // fewer changes than intended.
    ASSERT_EQ(itf().iLastStoppedAt, std::nullopt);
    EXPECT_FALSE(Added().empty());
    // This copies the shared pointer, so the painted material stays alive after the rebuild. Its
    // address therefore cannot be reused, and the later comparison with the healthy material is
    // reliable.
    const auto painted = R("11_Master")->sharedMaterials()[itf().GetMainToothMaterial(0)];

    test::ShowFindings(itf(), "");
    // The message after the expectation is evaluated only on failure, so begin() is never
    // dereferenced on an empty set.
    EXPECT_TRUE(Added().empty()) << *Added().begin();
    EXPECT_TRUE(Removed().empty());
    for (int slot = 0; slot < 32; ++slot) {
        const engine::Transform* t = itf().goFDI[slot]->transform();
        // The position must match exactly, but the angles are read back through a call and may
        // differ by up to 0.001. The plain difference knows no wrap-around: 360 read for a base of
        // 0 would fail.
        EXPECT_EQ(t->localPosition, itf().vBasePos[slot]) << slot;
        EXPECT_LT(glm::length(t->localEulerAngles() - itf().vBaseRot[slot]), 1e-3f) << slot;
    }
    const auto healthy = R("11_Master")->sharedMaterials()[itf().GetMainToothMaterial(0)];
    EXPECT_NE(healthy, painted);
    EXPECT_EQ(healthy->mainTexture, itf().maToothBaseMaterials[0]->mainTexture);
    EXPECT_EQ(healthy->color, itf().maToothBaseMaterials[0]->color);
    // The label stays, switched off below its tooth; it is removed only by an empty text.
    GameObject* label = GameObject::Find("14_ShowText");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->GetComponent<MeshRenderer>()->enabled);
    itf().ShowText("14", "");
}

TEST_F(Rebuild, ResetsTheGumsForNewFindingsAndKeepsThemOtherwise) {
    // The material is fetched anew on each call, because a rebuild may put another one into the
    // slot.
    auto upperAlpha = [] { return R("UpperGum_")->sharedMaterials()[0]->color.a; };
    Interface::SetBefund("7|1|0.4||", "", "");
    itf().ShowBefund(0);
    test::RunFrames(5);
    EXPECT_FLOAT_EQ(upperAlpha(), 0.4f);
    EXPECT_EQ(Interface::eLastGumMode, BG_UpperGum);

    itf().ShowBefund(1); // same patient, another string: the last gum setting is re-applied
    test::RunFrames(5);
    EXPECT_FLOAT_EQ(upperAlpha(), 0.4f);
    EXPECT_EQ(R("UpperGum_")->sharedMaterials()[0]->shader->name, "Transparent/Diffuse");

    // Calling SetBefund again is what makes the findings new. The same ShowBefund(1) gave an
    // opacity of 0.4 before this call and gives 1.0 after it, and the gum's shader changes back
    // with it.
    Interface::SetBefund("", "", "");
    itf().ShowBefund(1); // new findings: both gums opaque again
    test::RunFrames(5);
    EXPECT_FLOAT_EQ(upperAlpha(), 1.0f);
    EXPECT_EQ(R("UpperGum_")->sharedMaterials()[0]->shader->name, "Mobile/Diffuse");
    EXPECT_EQ(Interface::eLastGumMode, BG_BothGums);
    EXPECT_FLOAT_EQ(Interface::fLastGumOpacity, 1.0f);
}

} // namespace
} // namespace sarnevo
