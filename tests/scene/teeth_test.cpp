// Tooth objects and materials: ShowObject's object choice and material rules, the library and crown
// look-ups, enamel crack, fissure sealing, hiding a tooth.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::Color;
using engine::GameObject;
using engine::MeshRenderer;

using test::R;
// Calls ShowObject with tables of tooth, kind and material, then looks at which renderers are on
// and which materials they hold. Mats returns a reference to the renderer's current list, so a
// test that needs the earlier state copies the list or the element before it acts. Equal pointers
// mean that slots share one material, different pointers mean separate copies, and names tell
// which library material a copy came from. Input that cannot be carried out ends in a SceneError,
// except where a test expects the call to do nothing.
const std::vector<std::shared_ptr<engine::Material>>& Mats(const std::string& name) {
    return R(name)->sharedMaterials();
}

class TeethObjects : public test::HeadSceneTest {};

TEST_F(TeethObjects, KindsChooseTheObjectToShow) {
    // The position matters only for the hemisection kinds, where it swaps the halves: mesial gives
    // hemi_a at BP_Vorne and hemi_b at BP_Oben, and distal gives the reverse. The set is compared
    // as a whole, so one extra visible object also fails the case.
    struct Case {
        int pos, kind;
        std::set<std::string> shown;
    } cases[] = {
        {0, BOI_Krone, {"11_Crown"}},
        {0, BOI_KroneMitKeramikschulter, {"11_Crown"}},
        {0, BOI_Bruecke, {"11_Crown"}},
        {BP_Vorne, BOI_KroneHemisektionMesial, {"11_hemi_a"}},
        {BP_Oben, BOI_KroneHemisektionMesial, {"11_hemi_b"}},
        {BP_Vorne, BOI_KroneHemisektionDistal, {"11_hemi_b"}},
        {BP_Oben, BOI_BrueckeHemisektionDistal, {"11_hemi_a"}},
        {BP_Vorne, BOI_BrueckeHemisektionMesial, {"11_hemi_a"}},
        {0, BOI_ErsetzterZahn, {"11_ReplacedTooth", "11_Crown"}},
        {0, BOI_FehlenderZahn, {"11_Missing"}},
        {0, BOI_SchraubenimplantatZweizeitigLang, {"11_ScrewDoubleLong"}},
        {0, BOI_BandInnenDistal, {"11_BandIn_Distal"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a rebuilt scene. Showing hides nothing, so without this the crown
        // of an earlier case would still be counted in Added().
        test::ShowFindings(itf(), "");
        itf().ShowObject("11", c.pos, c.kind, BMI_Gold, -1, -1, -1);
        EXPECT_EQ(Added(), c.shown) << "kind " << c.kind << " pos " << c.pos;
        EXPECT_TRUE(Removed().empty()) << "showing never hides";
    }
    // Two inputs are rejected: a kind without an object suffix, and text that is not a tooth
    // number. The well-formed number 51, which has no object in the scene, is ignored instead, and
    // an exception there would fail the test.
    EXPECT_THROW(itf().ShowObject("11", 0, 47, 0, -1, -1, -1), SceneError) << "no suffix";
    EXPECT_THROW(itf().ShowObject("1", 0, 0, 0, -1, -1, -1), SceneError) << "no tooth number";
    itf().ShowObject("51", 0, BOI_Krone, BMI_Gold, -1, -1, -1); // no such object: nothing happens
}

TEST_F(TeethObjects, CrownsGetBodyNeckAndVeneerFromTheCrownTable) {
    // The last three fields are the library names expected on body, neck and veneer. The ceramic
    // shoulder changes just the neck, a VestVerbl material just the veneer, and a VollVerbl
    // material both body and veneer. The three materials without crown parts of their own, 40
    // among them, fall back to "weiss" everywhere.
    struct Case {
        const char* tooth;
        int kind, material;
        const char *body, *neck, *veneer;
    } cases[] = {
        {"11", BOI_KroneMitKeramikschulter, BMI_Gold, "GoldTooth", "CeramicTooth", "GoldTooth"},
        {"11", BOI_Krone, BMI_Gold, "GoldTooth", "GoldTooth", "GoldTooth"},
        {"12", BOI_Krone, BMI_Keramik_VestVerbl_Gold, "GoldTooth", "GoldTooth", "CeramicTooth"},
        {"13", BOI_Bruecke, BMI_Keramik_VollVerbl_NEM, "CeramicTooth", "MetallTooth", "CeramicTooth"},
        {"36", BOI_Krone, BMI_Kunststoff_VestVerbl_NEM, "MetallTooth", "MetallTooth", "KunststoffTooth"},
        {"46", BOI_Krone, BMI_Keramik_VollVerbl_Gold_Schraffiert, "CeramicTooth_schraffiert",
         "GoldTooth_schraffiert", "CeramicTooth_schraffiert"},
        {"21", BOI_Krone, BMI_Karioes, "weiss", "weiss", "weiss"},
        {"22", BOI_Krone, BMI_Falschfarben, "weiss", "weiss", "weiss"},
        {"23", BOI_Krone, 40, "weiss", "weiss", "weiss"},
    };
    for (const Case& c : cases) {
        // There is no rebuild between the cases. Tooth 11 comes twice, so the second call must
        // also replace the ceramic neck that the first one left behind.
        itf().ShowObject(c.tooth, 0, c.kind, c.material, -1, -1, -1);
        const int slot = GetIndexForFDI(c.tooth);
        const auto& m = Mats(std::string(c.tooth) + "_Crown");
        // The row translates body, neck and veneer into slots. Tooth 12 has {1, 2, 0}, so its gold
        // body and neck land in slots 1 and 2 and its ceramic veneer in slot 0.
        const auto row = itf().iCrownMatIndex[slot];
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[row[0]]->name, c.body) << c.tooth << " material " << c.material;
        EXPECT_EQ(m[row[1]]->name, c.neck) << c.tooth << " material " << c.material;
        EXPECT_EQ(m[row[2]]->name, c.veneer) << c.tooth << " material " << c.material;
        // Slots get separate copies even when they carry the same library name, as all three do
        // for a plain gold crown.
        EXPECT_NE(m[0], m[1]);
        for (const auto& lib : itf().maToothMaterials)
            EXPECT_NE(m[row[0]], lib) << "copies, never the library itself";
    }
}

TEST_F(TeethObjects, AValidColourTintsAndAnyOtherLeavesColours) {
    // A colour tints only if each channel lies between 0 and 1, both ends included, so black and
    // white count as colours. One channel outside, such as 1.5 or -0.1, discards the whole colour;
    // nothing is clamped.
    struct Case {
        float r, g, b;
        bool tints;
    } cases[] = {{1, 0, 0, true},     {0, 0, 0, true},     {1, 1, 1, true},
                 {-1, -1, -1, false}, {1, 0, 1.5f, false}, {0.5f, -0.1f, 0, false}};
    // The reference colour is copied before any tinting. The untinted cases follow the tinted
    // ones, so they also show that neither the library nor the crown keeps an earlier tint.
    const Color gold = itf().maToothMaterials[2]->color;
    for (const Case& c : cases) {
        itf().ShowObject("11", 0, BOI_Krone, BMI_Gold, c.r, c.g, c.b);
        for (const auto& m : Mats("11_Crown"))
            EXPECT_EQ(m->color, c.tints ? Color(c.r, c.g, c.b, 1) : gold) << c.r << c.g << c.b;
        itf().ShowObject("21", 0, BOI_GesunderZahn, BMI_Karioes, c.r, c.g, c.b);
        // Slot 8 is tooth 21. With this material the healthy tooth takes its copy from
        // maModellConnect, so that material's colour is the one expected when no tint applies.
        const auto& main = Mats("21_Master")[itf().GetMainToothMaterial(8)];
        EXPECT_EQ(main->color, c.tints ? Color(c.r, c.g, c.b, 1) : itf().maModellConnect->color);
    }
    // Material 0 on an object other than the healthy or prepared tooth: coloured copies of its own.
    const auto before = Mats("31_Bolt");
    // Without a valid colour just the look is compared, since the pointers may or may not change.
    // With green, the slot must hold a different material that keeps the old texture.
    itf().ShowObject("31", 0, BOI_Stiftaufbau, BMI_Zahn, -1, -1, -1);
    ASSERT_EQ(Mats("31_Bolt").size(), before.size());
    EXPECT_EQ(Mats("31_Bolt")[0]->color, before[0]->color);
    EXPECT_EQ(Mats("31_Bolt")[0]->mainTexture, before[0]->mainTexture);
    itf().ShowObject("31", 0, BOI_Stiftaufbau, BMI_Zahn, 0, 1, 0);
    ASSERT_EQ(Mats("31_Bolt").size(), before.size());
    EXPECT_NE(Mats("31_Bolt")[0], before[0]);
    EXPECT_EQ(Mats("31_Bolt")[0]->mainTexture, before[0]->mainTexture);
    EXPECT_EQ(Mats("31_Bolt")[0]->color, Color(0, 1, 0, 1));
}

TEST_F(TeethObjects, HealthyAndPreparedTeethTakeTheLibraryMaterialOnAllSurfaces) {
    // The same material number can lead to different library entries, depending on the tooth:
    // BMI_Zerstoert gives ToothDefault_DiffuseMap on 11 but BackTooth_DiffuseMap on 16.
    struct Case {
        const char* tooth;
        int kind, material;
        const char* library;
    } cases[] = {
        {"11", BOI_GesunderZahn, BMI_Zerstoert, "ToothDefault_DiffuseMap"},
        {"16", BOI_GesunderZahn, BMI_Zerstoert, "BackTooth_DiffuseMap"},
        {"47", BOI_GesunderZahn, BMI_Zahnstein, "BackZahnstein_DiffuseMap"},
        {"42", BOI_GesunderZahn, BMI_Plaque, "ToothPlaque_DiffuseMap"},
        {"21", BOI_GesunderZahn, BMI_Karioes, "modell_connect"},
        {"24", BOI_Praeparation, BMI_Keramik, "CeramicTooth"},
        {"37", BOI_Praeparation, BMI_Amalgam, "MetallTooth"},
    };
    for (const Case& c : cases) {
        const std::string obj =
            std::string(c.tooth) + (c.kind == BOI_GesunderZahn ? "_Master" : "_Preparation");
        const int slot = GetIndexForFDI(c.tooth);
        // A copy of the whole list, because the reference taken after ShowObject shows only the
        // new state.
        const auto before = Mats(obj);
        itf().ShowObject(c.tooth, 0, c.kind, c.material, -1, -1, -1);
        const auto& m = Mats(obj);
        const auto& main = m[itf().GetMainToothMaterial(slot)];
        EXPECT_EQ(main->name, c.library) << c.tooth;
        EXPECT_EQ(main, m[itf().GetMaterialBySide(slot, 4)]) << "the top surface shares the copy";
        EXPECT_EQ(main, m[itf().GetMaterialBySide(slot, 2)]);
        // Here 6 is an index into the material list, not a side passed to GetMaterialBySide.
        // Painting the surfaces must leave this slot's pointer unchanged.
        EXPECT_EQ(m[6], before[6]) << c.tooth << ": the non-surface slot keeps its material";
        EXPECT_TRUE(R(obj)->enabled);
    }
    // Other objects: every slot its own copy.
    itf().ShowObject("26", 0, BOI_Abrasion, BMI_Gold, -1, -1, -1);
    const auto& ab = Mats("26_Abrasion");
    for (size_t i = 0; i < ab.size(); ++i)
        EXPECT_EQ(ab[i]->name, "GoldTooth");
    EXPECT_NE(ab[0], ab[1]);
}

TEST_F(TeethObjects, EnamelCrackPaintsTheCrackPatternIntoACopy) {
    const int slot = GetIndexForFDI("21");
    const int s = itf().GetMainToothMaterial(slot);
    // Holding the old material keeps its texture readable for the pixel comparison and its address
    // distinct from that of the new one.
    const auto before = Mats("21_Master")[s];
    itf().ShowObject("21", 0, BOI_GesunderZahn, BMI_Schmelzriss, -1, -1, -1);
    const auto& after = Mats("21_Master")[s];
    ASSERT_NE(after, before);
    ASSERT_NE(after->mainTexture, nullptr);
    EXPECT_EQ(after->mainTexture->width(), 256);
    EXPECT_FALSE(after->mainTexture->mipmap());
    const auto& crack = *itf().txEnamelCrack;
    const auto& tooth = *before->mainTexture;
    int cracked = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const auto c = crack.GetPixel32(x, y);
            // A pixel belongs to the crack only if all four channels are non-zero. A value of (10,
            // 10, 0, 255) would leave the tooth's own pixel in place.
            const bool onCrack = c.r && c.g && c.b && c.a;
            cracked += onCrack;
            // Both textures are read at the same x and y without scaling, so the result is the 256
            // by 256 part of the tooth texture that starts at the origin, with crack pixels
            // replaced by opaque grey 204.
            const auto expect = onCrack ? engine::Color32{204, 204, 204, 255} : tooth.GetPixel32(x, y);
            ASSERT_EQ(after->mainTexture->GetPixel32(x, y), expect) << x << "," << y;
        }
    // Without this the loop would also accept a plain copy of the tooth, as long as the crack
    // texture had no pattern.
    EXPECT_GT(cracked, 100) << "the crack texture has a pattern";
    EXPECT_EQ(Mats("21_Master")[itf().GetMaterialBySide(slot, 4)], after);
    EXPECT_EQ(itf().maToothBaseMaterials[slot]->mainTexture, before->mainTexture)
        << "the base material is untouched";

    // A tooth texture smaller than the crack square: the operation fails and the object keeps its look.
    const int s22 = itf().GetMainToothMaterial(GetIndexForFDI("22"));
    // The list is changed as a local copy and takes effect only through SetMaterials. A material
    // of its own carries the 64 by 64 texture, so the one used before is not altered.
    auto list = R("22_Master")->materials();
    const auto small = engine::Material::Copy(*list[s22]);
    small->mainTexture = std::make_shared<engine::Texture2D>(64, 64, false);
    list[s22] = small;
    R("22_Master")->SetMaterials(list);
    EXPECT_THROW(itf().ShowObject("22", 0, BOI_GesunderZahn, BMI_Schmelzriss, -1, -1, -1), SceneError);
    // The same pointer is still in the slot, so the failure comes before anything is replaced on
    // the renderer.
    EXPECT_EQ(Mats("22_Master")[s22], small);
}

TEST_F(TeethObjects, FissureSealingUsesTheMapOfTheFirstOrFourthQuadrant) {
    // Teeth of the second and third quadrants borrow the map of their mirror tooth: 26 uses the
    // one for 16, and 36 the one for 46. Tooth 17 already lies in the first quadrant and uses its
    // own.
    struct Case {
        const char* tooth;
        const char* map;
    } cases[] = {{"26", "Textures/FissureSeal/_16_NormFissu"},
                 {"36", "Textures/FissureSeal/_46_NormFissu"},
                 {"17", "Textures/FissureSeal/_17_NormFissu"}};
    for (const Case& c : cases) {
        const int slot = GetIndexForFDI(c.tooth);
        const auto before = Mats(std::string(c.tooth) + "_Master")[itf().GetMainToothMaterial(slot)];
        itf().ShowObject(c.tooth, 0, BOI_GesunderZahn, BMI_Fissurenversiegelung, 0.9f, 0.9f, 1);
        const auto& m = Mats(std::string(c.tooth) + "_Master");
        const auto& main = m[itf().GetMainToothMaterial(slot)];
        ASSERT_NE(main, before);
        EXPECT_EQ(main->mainTexture, before->mainTexture);
        EXPECT_EQ(main->color, Color(0.9f, 0.9f, 1, 1));
        EXPECT_EQ(m[itf().GetMaterialBySide(slot, 4)], main);
        auto src = engine::Resources::Load<engine::Texture2D>(c.map);
        auto bump = main->GetTexture("_BumpMap");
        ASSERT_NE(src, nullptr);
        ASSERT_NE(bump, nullptr);
        ASSERT_EQ(bump->width(), src->width());
        // A sample of pixels, with the first and the last index included so that a conversion
        // ending too early is noticed.
        for (int i : {0, 1000, 4097, static_cast<int>(src->pixels32().size()) - 1}) {
            const auto s = src->pixels32()[i];
            // The channels are reordered to green, red, blue, red. A source pixel (10, 20, 30, 40)
            // becomes (20, 10, 30, 10), and the source alpha is dropped.
            EXPECT_EQ(bump->pixels32()[i], (engine::Color32{s.g, s.r, s.b, s.r}))
                << c.tooth << " pixel " << i;
        }
    }
}

TEST_F(TeethObjects, HidingAToothSwitchesOffEverythingBelowItAndItsGap) {
    // Gap, crown and label are switched on first; otherwise the checks after hiding would pass for
    // objects that were off anyway.
    itf().ShowObject("11", 0, BOI_FehlenderZahn, 0, -1, -1, -1);
    itf().ShowObject("11", 0, BOI_Krone, BMI_Gold, -1, -1, -1);
    itf().ShowText("11", "A");
    ASSERT_TRUE(R("11_ShowText")->enabled);
    itf().HideToothObjects("11");
    for (const char* n : {"11_Master", "11_Missing", "11_Crown", "11_ShowText"})
        EXPECT_FALSE(R(n)->enabled) << n;
    EXPECT_TRUE(R("12_Master")->enabled);
    // HideToothObjects rejects a tooth that is not in the scene, whereas ShowObject ignores the
    // same number.
    EXPECT_THROW(itf().HideToothObjects("51"), SceneError);
    // An empty text removes the label, so this test leaves no extra object behind.
    itf().ShowText("11", "");
}

} // namespace
} // namespace sarnevo
