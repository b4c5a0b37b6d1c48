// Connections, bars, markers and prostheses on the head scene.
#include "tests/scene/HeadScene.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::GameObject;
using engine::MeshRenderer;

using test::R;

// Feeds findings strings to the scene model and checks which objects it switches on or off and in
// which material. A string is a run of commands, each with its number first, fields parted by
// single bars and a double bar at the end. The fixture's SetUp rebuilds empty findings and records
// what is visible then, so Added and Removed tell what a string changed. ShowFindings runs frames
// until the show routines are done, and only then is the scene read.
class Connections : public test::HeadSceneTest {};

TEST_F(Connections, EachCommandShowsExactlyItsObjects) {
    // A cast from 37 to 47 runs along the whole lower jaw and across the middle, from 37 down to
    // 31 and on from 41 up to 47, which makes fourteen objects.
    std::set<std::string> cast;
    for (const char* t : {"37", "36", "35", "34", "33", "32", "31", "41", "42", "43", "44", "45", "46", "47"})
        cast.insert(std::string(t) + "_modell_connect");
    // Command 0 carries start, end, kind, material and three colour components:
    // 0|36|35|2|0|-1|-1|-1|| joins 36 and 35 with kind 2 and shows 36_Bridge. Order does not
    // matter for the bridge between 31 and 41, but it does for bars: 17 to 15 shows Steg_17-15, 15
    // to 17 shows nothing.
    struct Case {
        const char* findings;
        // Empty where the command must show nothing, as for a bridge from 18 to 45 in the other
        // jaw, one from 17 to itself, or the kind 7.
        std::set<std::string> shown;
    } cases[] = {
        {"0|36|35|2|0|-1|-1|-1||", {"36_Bridge"}},
        {"0|41|42|2|0|-1|-1|-1||", {"42_Bridge"}},
        {"0|31|41|2|0|-1|-1|-1||", {"31_Bridge"}},
        {"0|41|31|2|0|-1|-1|-1||", {"31_Bridge"}},
        {"0|13|11|1|0|-1|-1|-1||", {"13_maryland", "12_maryland"}},
        {"0|21|23|2|0|-1|-1|-1||", {"22_Bridge", "23_Bridge"}},
        {"0|37|47|3|0|-1|-1|-1||", cast},
        {"0|17|17|3|0|-1|-1|-1||", {"17_modell_connect"}},
        {"0|11|21|0|0|-1|-1|-1||", {"11_AdhesivBridge", "21_AdhesivBridge", "11_Connect_AdhesivBridge"}},
        {"0|18|45|2|0|-1|-1|-1||", {}},
        {"0|17|17|2|0|-1|-1|-1||", {}},
        {"0|11|12|7|0|-1|-1|-1||", {}},
        {"0|15|17|4|9|-1|-1|-1||", {}},
        {"0|17|15|4|9|-1|-1|-1||", {"Steg_17-15"}},
        {"0|43|47|4|0|-1|-1|-1||", {"Steg_43-47"}},
        {"0|gaumen_2|null|3|0|-1|-1|-1||", {"modell_connect02"}},
        {"0|gaumen_02|End|3|0|-1|-1|-1||", {"modell_connect02"}},
        {"0|gaumen_10|null|3|0|-1|-1|-1||", {"modell_connect10"}},
        {"0|14_bind_mesial|15_bind_distal|0|0|-1|-1|-1||",
         {"14_bind_connect_mesial", "15_bind_connect_distal"}},
        {"12|21|1||", {"11_9er"}},
        {"12|41|1||", {"31_9er"}},
        {"12|18|0||", {"19_9er"}},
        {"12|27|0||", {"28_9er"}},
        {"12|34|1||", {"34_9er"}},
        {"13|0|0||", {"TotalProthese_LowerGum"}},
        {"13|1|0||",
         {"TotalProthese_UpperGum_MeshPart0", "TotalProthese_UpperGum_MeshPart1",
          "TotalProthese_UpperGum_MeshPart2"}},
        {"13|1|1||", {"Oberbissschiene"}},
        {"13|2|1||", {"Unterbissschiene"}},
    };
    for (const Case& c : cases) {
        // The baseline dates from SetUp and is not renewed between cases, so each string must also
        // clear away what the case before it had shown.
        test::ShowFindings(itf(), c.findings);
        // Commands that show nothing must still be read to the end and not halt the routine.
        EXPECT_EQ(itf().iLastStoppedAt, std::nullopt) << c.findings;
        EXPECT_EQ(Added(), c.shown) << c.findings;
        EXPECT_TRUE(Removed().empty()) << c.findings;
    }
}

TEST_F(Connections, HideCommandsSwitchOffWhatTheyOwn) {
    const std::string all =
        "0|36|35|2|0|-1|-1|-1||0|37|47|3|0|-1|-1|-1||0|17|15|4|9|-1|-1|-1||0|gaumen_2|null|3|0|-1|-1|-1||"
        "0|14_bind_mesial|15_bind_distal|0|0|-1|-1|-1||12|21|1||12|18|0||13|1|0||13|2|1||";
    // Each hide command clears one family and leaves the others: 19 the connections of command 0,
    // 18 the markers of command 12, 20 the prostheses of command 13.
    struct Case {
        const char* hide;
        std::vector<std::string> gone, kept;
    } cases[] = {
        {"19||",
         {"36_Bridge", "37_modell_connect", "Steg_17-15", "modell_connect02", "15_bind_connect_distal"},
         {"11_9er", "Unterbissschiene"}},
        {"18||", {"11_9er", "19_9er"}, {"36_Bridge", "TotalProthese_UpperGum_MeshPart1"}},
        {"20||", {"TotalProthese_UpperGum_MeshPart0", "Unterbissschiene"}, {"19_9er", "Steg_17-15"}},
    };
    for (const Case& c : cases) {
        // Commands take effect in order, so the hide command goes last, when everything it should
        // switch off is on.
        test::ShowFindings(itf(), all + c.hide);
        for (const auto& n : c.gone)
            EXPECT_FALSE(R(n)->enabled) << c.hide << n;
        for (const auto& n : c.kept)
            EXPECT_TRUE(R(n)->enabled) << c.hide << n;
    }
}

TEST_F(Connections, MaterialRules) {
    // Material 0 without colour only switches on: the delivered material stays.
    const auto delivered = R("36_Bridge")->sharedMaterials()[0];
    test::ShowFindings(itf(), "0|36|35|2|0|-1|-1|-1||");
    // Texture and colour are compared, not the pointers, so a copy that looks the same passes too.
    EXPECT_EQ(R("36_Bridge")->sharedMaterials()[0]->mainTexture, delivered->mainTexture);
    EXPECT_EQ(R("36_Bridge")->sharedMaterials()[0]->color, delivered->color);

    // Material 9 without colour: an uncoloured copy of the gold library material.
    test::ShowFindings(itf(), "0|36|35|2|9|-1|-1|-1||");
    auto m = R("36_Bridge")->sharedMaterials()[0];
    EXPECT_EQ(m->name, "GoldTooth");
    // It has to be a separate object, because changing the library material itself would change
    // everything that shares it.
    EXPECT_NE(m, itf().maToothMaterials[2]);
    EXPECT_EQ(m->color, itf().maToothMaterials[2]->color);

    // Material 0 with a colour: connectors colour a copy of the library's natural tooth, bars a copy
    // of their own material.
    const auto ownBar = R("Steg_17-15")->sharedMaterials()[0];
    const auto ownCast = R("17_modell_connect")->sharedMaterials()[0];
    // Three commands in one string: the connector from 36 to 35 and the bar from 17 to 15 get the
    // colour 0, 0, 1, while the cast from 17 to 16 has red at -1 with green and blue at 0.5.
    test::ShowFindings(itf(), "0|36|35|2|0|0|0|1||0|17|15|4|0|0|0|1||0|17|16|3|0|-1|0.5|0.5||");
    m = R("36_Bridge")->sharedMaterials()[0];
    EXPECT_EQ(m->name, "ToothDefault_DiffuseMap");
    // The string holds no alpha; the expected colour is fully opaque.
    EXPECT_EQ(m->color, engine::Color(0, 0, 1, 1));
    const auto bar = R("Steg_17-15")->sharedMaterials()[0];
    EXPECT_EQ(bar->color, engine::Color(0, 0, 1, 1));
    // The texture still being the bar's own shows that only the colour was replaced, not the
    // material exchanged for the library's tooth.
    EXPECT_EQ(bar->mainTexture, ownBar->mainTexture);
    // A negative red with material 0 keeps the material even though other components are given.
    EXPECT_TRUE(R("17_modell_connect")->enabled);
    EXPECT_EQ(R("17_modell_connect")->sharedMaterials()[0]->color, ownCast->color);
    EXPECT_EQ(R("17_modell_connect")->sharedMaterials()[0]->mainTexture, ownCast->mainTexture);

    // Adhesive bridges show the wings in the bridge's material.
    test::ShowFindings(itf(), "0|11|21|0|9|-1|-1|-1||");
    EXPECT_EQ(R("11_AdhesivBridge")->sharedMaterials()[0]->name, "GoldTooth");
    EXPECT_EQ(R("21_AdhesivBridge")->sharedMaterials()[0]->name, "GoldTooth");
}

} // namespace
} // namespace sarnevo
