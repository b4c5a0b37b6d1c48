// Roots: canal treatments, root parts, lesions and the transparency of the normal roots.
#include "tests/scene/HeadScene.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::GameObject;
using engine::MeshRenderer;

using test::R;

// The first entry of a tooth's root list stands for its whole normal root: for 16 the list is 0,
// 5, 6, 7, 8, so slot 0 is read. Alpha and shader are compared together because a fade changes
// both.
class Roots : public test::HeadSceneTest {
protected:
    // Alpha and shader of the normal root of a tooth (its first listed root slot on the healthy mesh).
    std::pair<float, std::string> NormalRoot(const std::string& tooth) {
        const auto L = Interface::GetWurzelMaterialList(GetIndexForFDI(tooth));
        const auto& m = R(tooth + "_Master")->sharedMaterials()[L[0]];
        return {m->color.a, m->shader->name};
    }
};

TEST_F(Roots, ActionsShowTheirObjectsAndSetTheNormalRoot) {
    // Alpha alone would not tell the opaque states apart: a lesion leaves the root on "Diffuse",
    // while the reset and the roots switch leave it on "Bumped Diffuse".
    const std::pair<float, std::string> opaque{1.0f, "Diffuse"}, half{0.5f, "Transparent/VertexLit with Z"},
        gone{0.0f, "Transparent/VertexLit with Z"};
    // Action 1 shows a canal with a full filling, 2 with a half one; both make the normal root
    // half transparent. Actions 0, 3 and 4 replace it by parts: 0 shows parts 1 to 3, 3 shows 1
    // and 2, 4 only 3. Part 1 keeps the letter a even for an inner root, as in 17_Root_a1 with
    // 17_Root_c2. Action 5 adds a lesion and keeps the root opaque. The letter depends on the
    // tooth too: inner is c on 16 but b on 14 and 18.
    struct Case {
        const char* tooth;
        int pos, action;
        std::set<std::string> shown;
        std::pair<float, std::string> root;
    } cases[] = {
        {"16", BP_Innen, 1, {"16_kanal_c", "16_kanal_Fuellung_c"}, half},
        {"16", BP_Vorne, 1, {"16_kanal_a", "16_kanal_Fuellung_a"}, half},
        {"28", BP_Hinten, 2, {"28_kanal_b", "28_kanal_Fuellung_halb_b"}, half},
        {"11", BP_Vorne, 2, {"11_kanal", "11_kanal_Fuellung_halb"}, half},
        {"14", BP_Innen, 1, {"14_kanal_b", "14_kanal_Fuellung_b"}, half},
        {"46", BP_Oben, 1, {"46_kanal_b", "46_kanal_Fuellung_b"}, half},
        {"16", BP_Hinten, 4, {"16_Root_b3"}, gone},
        {"16", BP_Vorne, 3, {"16_Root_a1", "16_Root_a2"}, gone},
        {"17", BP_Innen, 0, {"17_Root_a1", "17_Root_c2", "17_Root_c3"}, gone},
        {"24", BP_Innen, 3, {"24_Root_a1", "24_Root_b2"}, gone},
        {"33", BP_Vorne, 4, {"33_Root_a3"}, gone},
        {"46", BP_Hinten, 5, {"46_apical_b"}, opaque},
        {"18", BP_Hinten, 5, {"18_apical_a"}, opaque},
        {"18", BP_Innen, 5, {"18_apical_b"}, opaque},
        {"26", BP_Innen, 5, {"26_apical_c"}, opaque},
        {"21", BP_Vorne, 9, {}, gone},
    };
    for (const Case& c : cases) {
        // Without the rebuild, objects shown by an earlier case would still be in Added() and
        // break the exact set comparison.
        test::ShowFindings(itf(), "");
        itf().ShowRoot(c.tooth, c.pos, c.action, 0, -1, -1, -1);
        EXPECT_EQ(Added(), c.shown) << c.tooth << " " << char(c.pos) << " " << c.action;
        EXPECT_EQ(NormalRoot(c.tooth), c.root) << c.tooth << " " << char(c.pos) << " " << c.action;
    }
    EXPECT_THROW(itf().ShowRoot("51", BP_Vorne, 1, 0, -1, -1, -1), SceneError);
}

TEST_F(Roots, MaterialsOfCanalsFillingsPartsAndLesions) {
    // The last three arguments are the colour; -1 in them keeps the base material's red, green and
    // blue.
    itf().ShowRoot("16", BP_Innen, 1, 0, -1, -1, -1);
    const auto canal = R("16_kanal_c")->sharedMaterials()[0];
    EXPECT_EQ(canal->name, "wurzelkanal");
    EXPECT_EQ(canal->color,
              (engine::Color{itf().maBaseRootMaterials[0]->color.r, itf().maBaseRootMaterials[0]->color.g,
                             itf().maBaseRootMaterials[0]->color.b, 0.5f}));
    // The canal must have its own material: setting alpha 0.5 on the base material itself would
    // alter the source for later canals.
    EXPECT_NE(canal, itf().maBaseRootMaterials[0]);
    EXPECT_EQ(R("16_kanal_Fuellung_c")->sharedMaterials()[0]->name, "wurzelfuellung");
    EXPECT_FLOAT_EQ(R("16_kanal_Fuellung_c")->sharedMaterials()[0]->color.a, 1);

    itf().ShowRoot("21", BP_Vorne, 1, 0, 0, 1, 0);
    // A given colour replaces red, green and blue only; a canal keeps its alpha of 0.5, whereas
    // the parts and lesions below end up at 1.
    EXPECT_EQ(R("21_kanal")->sharedMaterials()[0]->color, (engine::Color{0, 1, 0, 0.5f}));

    itf().ShowRoot("46", BP_Vorne, 0, 0, 1, 0, 0);
    for (const char* n : {"46_Root_a1", "46_Root_a2", "46_Root_a3"}) {
        const auto& m = R(n)->sharedMaterials()[0];
        EXPECT_EQ(m->name, "BackTooth_DiffuseMap") << n;
        EXPECT_EQ(m->color, engine::Color(1, 0, 0, 1)) << n;
    }
    // Parts take the material of their tooth type: molar 46 the back tooth one, canine 43 the
    // default one.
    itf().ShowRoot("43", BP_Vorne, 3, 0, -1, -1, -1);
    EXPECT_EQ(R("43_Root_a1")->sharedMaterials()[0]->name, "ToothDefault_DiffuseMap");

    itf().ShowRoot("36", BP_Vorne, 5, 0, 1, 1, 0);
    EXPECT_EQ(R("36_apical_a")->sharedMaterials()[0]->name, "apical_diffuse");
    EXPECT_EQ(R("36_apical_a")->sharedMaterials()[0]->color, engine::Color(1, 1, 0, 1));
}

TEST_F(Roots, TransparencyTouchesOnlyTheRootSlots) {
    const auto crownBefore = R("16_Master")->sharedMaterials()[itf().GetMainToothMaterial(5)];
    // 0.999 looks opaque but is below 1, which is enough to select the transparent shader. Only
    // exactly 1, further down, brings the opaque one back.
    itf().NormalRootTransparency("16", 0.999f);
    const auto& m = R("16_Master")->sharedMaterials();
    for (int i : Interface::GetWurzelMaterialList(5)) {
        EXPECT_EQ(m[i]->shader->name, "Transparent/VertexLit with Z") << i;
        EXPECT_FLOAT_EQ(m[i]->color.a, 0.999f);
    }
    // After the rebuild the root slots shared the crown's material; the crown keeps its look.
    const auto& crown = m[itf().GetMainToothMaterial(5)];
    // The same pointer with unchanged alpha and shader proves that the root slots got a material
    // of their own. Fading the shared one in place would fade the crown as well.
    EXPECT_EQ(crown, crownBefore);
    EXPECT_FLOAT_EQ(crown->color.a, 1);
    EXPECT_EQ(crown->shader->name, crownBefore->shader->name);

    itf().NormalRootTransparency("16", 1);
    for (int i : Interface::GetWurzelMaterialList(5))
        EXPECT_EQ(R("16_Master")->sharedMaterials()[i]->shader->name, "Bumped Diffuse");
}

TEST_F(Roots, ShowingRootsAndTheReset) {
    // The third field is the side as a character code: 105 is 'i', 104 is 'h'. The final 11|0
    // hides the normal roots of all 32 teeth, including those without a treatment.
    test::ShowFindings(itf(),
                       "15|16|105|1|0|-1|-1|-1||15|16|104|4|0|-1|-1|-1||15|46|104|5|0|-1|-1|-1||11|0||");
    for (int slot = 0; slot < 32; ++slot)
        EXPECT_FLOAT_EQ(NormalRoot(GetFDIForIndex(slot)).first, 0) << slot;
    EXPECT_TRUE(R("16_kanal_c")->enabled) << "canals are not touched by the roots switch";
    EXPECT_TRUE(R("16_Root_b3")->enabled);

    // Switching the roots on sets every tooth to opaque, even 16, whose root the canal and part
    // had faded.
    itf().SetShowToothRoots(true);
    for (int slot = 0; slot < 32; ++slot)
        EXPECT_EQ(NormalRoot(GetFDIForIndex(slot)), (std::pair<float, std::string>{1, "Bumped Diffuse"}));

    // Reset ('o', action 0): parts, plain fillings and lesions go, the normal root is opaque; canals
    // and fillings of a named root are not in the reset's list.
    itf().ShowRoot("16", BP_Oben, 0, 0, -1, -1, -1);
    itf().ShowRoot("46", BP_Oben, 0, 0, -1, -1, -1);
    EXPECT_EQ(Added(), (std::set<std::string>{"16_kanal_c", "16_kanal_Fuellung_c"}));
    // Tooth 11 has one canal, so its objects carry no root letter. That makes its filling a plain
    // one, which the reset does turn off, while the canal stays.
    itf().ShowRoot("11", BP_Vorne, 1, 0, -1, -1, -1);
    itf().ShowRoot("11", BP_Oben, 0, 0, -1, -1, -1);
    EXPECT_FALSE(R("11_kanal_Fuellung")->enabled);
    EXPECT_TRUE(R("11_kanal")->enabled);
    EXPECT_EQ(NormalRoot("16"), (std::pair<float, std::string>{1, "Bumped Diffuse"}));
}

} // namespace
} // namespace sarnevo
