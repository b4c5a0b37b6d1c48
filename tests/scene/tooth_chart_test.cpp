// The chart a findings string leaves: the scene model's rules per tooth without a scene, checked
// against the head scene itself over the whole gallery catalogue, and written back as a findings
// string that gives the same chart.
#include "scene/ChartEdit.h"
#include "scene/FindingsCheck.h"
#include "scene/ToothChart.h"
#include "tests/scene/HeadScene.h"

#include "engine/assets/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace sarnevo {
namespace {

// These tests hold the per-tooth chart model to three standards: the head scene that shows the
// same findings string, hand-written expectations, and its own output read back in. Each test
// builds a chart from a string or through the edit functions, then compares it as a value. The
// scene test reduces both sides to sets of object names. The round-trip tests go from chart to
// string, through the findings check, and back to a chart that must be equal. The catalogue helper
// supplies the real strings for the scene test and one round trip, and both set a minimum count so
// that an empty catalogue cannot pass.
ToothChart Chart(const std::string& s) {
    return ToothChart::FromFindings(s);
}

// Every findings string of the catalogue, with the head record the viewer puts before it.
std::vector<std::string> CatalogueStrings() {
    std::vector<std::string> out;
    const auto text = engine::Resources::LoadText("img");
    if (!text) return out;
    // With exceptions turned off, malformed JSON yields a discarded value instead of a throw, so
    // the failure shows up later as too few strings.
    const auto j = nlohmann::json::parse(text->text(), nullptr, false);
    for (const auto& [key, img] : j.items())
        if (img.contains("Param3D") && img["Param3D"].is_string())
            out.push_back("6|0||" + img["Param3D"].get<std::string>());
    return out;
}

// The tooth objects the chart says are shown, named as the scene names them.
std::set<std::string> ExpectedObjects(const ToothChart& c) {
    std::set<std::string> out;
    for (int slot = 0; slot < 32; ++slot) {
        const std::string fdi = GetFDIForIndex(slot);
        for (const ChartObject& o : c.teeth[static_cast<size_t>(slot)].objects) {
            int k = o.kind;
            // The scene has one crown object per tooth for these three kinds, so a bridge abutment
            // on 44 is expected under the same name as a plain crown on 44.
            if (k == BOI_KroneMitKeramikschulter || k == BOI_Bruecke) k = BOI_Krone;
            const bool front = o.position == BP_Vorne;
            // The letter depends on both the half and its position: a mesial half in front is
            // _hemi_a, a distal half in front is _hemi_b, and each takes the other letter when the
            // position is not BP_Vorne.
            if (k == BOI_KroneHemisektionMesial || k == BOI_BrueckeHemisektionMesial)
                out.insert(fdi + (front ? "_hemi_a" : "_hemi_b"));
            else if (k == BOI_KroneHemisektionDistal || k == BOI_BrueckeHemisektionDistal)
                out.insert(fdi + (front ? "_hemi_b" : "_hemi_a"));
            else
                out.insert(fdi + Definitions::GetObjNameByObjIndex(k));
            // A replaced tooth shows two objects, its own and a crown. The set absorbs the second
            // name if another object on the tooth already gave it.
            if (k == BOI_ErsetzterZahn) out.insert(fdi + "_Crown");
        }
    }
    return out;
}

// The tooth objects the scene shows (only names of the object kinds, not roots, labels or markers).
std::set<std::string> SceneObjects() {
    // This is the list of names the comparison may consider. Anything else the scene shows is
    // dropped below, because ExpectedObjects has no counterpart for it and the sets would never
    // match.
    std::set<std::string> kinds;
    for (int slot = 0; slot < 32; ++slot) {
        const std::string fdi = GetFDIForIndex(slot);
        for (const auto& suffix : Definitions::ObjString)
            kinds.insert(fdi + suffix);
        kinds.insert(fdi + "_hemi_a");
        kinds.insert(fdi + "_hemi_b");
    }
    std::set<std::string> out;
    for (const auto& n : test::ShownObjects())
        if (kinds.count(n)) out.insert(n);
    return out;
}

class ToothChartScene : public test::HeadSceneTest {};

TEST_F(ToothChartScene, EveryCatalogueStringShowsTheObjectsItsChartNames) {
    const auto strings = CatalogueStrings();
    ASSERT_GT(strings.size(), 200u);
    // Plus the rules that the catalogue does not exercise: a show that replaces, a hide after a show,
    // a pontic, hemisection halves and a string that stops.
    std::vector<std::string> all = strings;
    // In the first string, kind 6 follows kind 4 on tooth 36 with no hide between them, so the
    // later crown has to take the earlier one's place. In the last, the tooth field x1 is no tooth
    // number, and the crown for 11 stands behind it.
    all.insert(all.end(),
               {
                   "6|0||14|36|0|4|9|-1|-1|-1||14|36|0|6|13|-1|-1|-1||",
                   "6|0||14|26|0|4|9|-1|-1|-1||21|26||",
                   "6|0||21|45||14|45|0|12|9|-1|-1|-1||",
                   "6|0||21|46||14|46|118|8|0|-1|-1|-1||14|46|111|9|9|-1|-1|-1||",
                   "6|0||21|11||14|11|0|3|0|-1|-1|-1||14|x1|0|4|9|-1|-1|-1||14|11|0|4|9|-1|-1|-1||",
               });
    int checked = 0;
    for (const auto& s : all) {
        test::ShowFindings(itf(), s);
        const ToothChart c = Chart(s);
        // Sets compare presence only: materials, roots and labels play no part here.
        EXPECT_EQ(SceneObjects(), ExpectedObjects(c)) << s;
        // Both sides must agree on whether the string stopped. The record at which it stopped is
        // not compared.
        EXPECT_EQ(c.stopRecord >= 0, itf().iLastStoppedAt.has_value()) << s;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(all.size()));
}

TEST(ToothChart, FollowsTheSceneModelsRulesPerTooth) {
    const std::string plot16 = [] {
        std::string s = "4|16|111|0";
        // The counter is the field index: four fields stand before the grid, so 4 to 259 gives 256
        // values, 16 rows of 16. Only field 4 + 16 * 7 + 7 = 123, row 7 and column 7 counted from
        // zero, holds a 3.
        for (int i = 4; i < 260; ++i)
            s += i == 4 + 16 * 7 + 7 ? "|3" : "|0";
        return s + "||";
    }();
    // Each findings text gets "6|0||" put before it, so the rebuild is record 0 and the first
    // record written in a case is record 1.
    const struct {
        const char* why;
        std::string findings;
        std::function<bool(const ToothChart&)> holds;
    } cases[] = {
        {"the rebuild leaves healthy teeth", "6|1||",
         [](const ToothChart& c) { return c.teeth == ToothChart::Healthy().teeth && c.gender == 1; }},
        {"a hide clears the tooth", "21|36||", [](const ToothChart& c) { return c["36"].objects.empty(); }},
        {"a show adds, a second show of the same object replaces",
         "21|36||14|36|0|3|0|-1|-1|-1||14|36|0|4|9|-1|-1|-1||14|36|0|6|13|-1|-1|-1||",
         [](const ToothChart& c) {
             // Kind 3 stays because the crown is added to it. Kind 6 with material 13 then
             // displaces kind 4 with material 9, since both are the tooth's crown. Order in the
             // vector counts too.
             return c["36"].objects == std::vector<ChartObject>{{3, 0, 0}, {6, 13, 0}};
         }},
        {"a plot paints one side", plot16,
         [](const ToothChart& c) {
             // The zeros of the grid leave no entry, so the one painted cell gives exactly {3}.
             // The 111 in the record selects side 4, and side 0 must stay untouched.
             return c["16"].surfaces[4] == std::vector<int>{3} && c["16"].surfaces[0].empty();
         }},
        {"a new material on the painted tooth replaces the paint", plot16 + "14|16|0|0|0|-1|-1|-1||",
         [](const ToothChart& c) { return c["16"].surfaces[4].empty(); }},
        {"a hide takes roots and label with it", "15|11|118|1|0|-1|-1|-1||16|11|x||21|11||",
         [](const ToothChart& c) { return c["11"].roots.empty() && c["11"].label.empty(); }},
        {"the root reset", "15|11|118|1|0|-1|-1|-1||15|11|111|0|0|-1|-1|-1||",
         [](const ToothChart& c) { return c["11"].roots.empty(); }},
        {"a record that does not read stops the string", "21|11||14|11|0|1||21|12||",
         [](const ToothChart& c) {
             // Record 0 is the rebuild, 1 hides tooth 11, and 2 is a show with too few fields. The
             // hide before the stop still counts, so 11 is empty, while 12 stays healthy because
             // its hide comes after.
             return c.stopRecord == 2 && c["11"].objects.empty() && c["12"].Healthy();
         }},
        {"a tooth without a slot stops the string", "21|51||21|12||",
         [](const ToothChart& c) { return c.stopRecord == 1 && c["12"].Healthy(); }},
        {"connections, appliances and the hides that clear them",
         "0|44|46|2|9|-1|-1|-1||13|1|0||19||0|34|36|2|9|-1|-1|-1||",
         [](const ToothChart& c) {
             // The 19 record removes the connection from 44 to 46 but leaves the appliance set
             // just before it. The connection from 34 to 36 comes afterwards and so survives.
             return c.connections == std::vector<ChartConnection>{{"34", "36", 2, 9}} &&
                    c.appliances == std::vector<ChartAppliance>{{1, 0}};
         }},
    };
    for (const auto& k : cases)
        EXPECT_TRUE(k.holds(Chart("6|0||" + k.findings))) << k.why << ": " << k.findings;
}

// Slots run in eights by quadrant, 11 to 18 being 0 to 7 and 41 to 48 being 24 to 31, so 44, 45
// and 46 are 27, 28 and 29.
TEST(ToothChart, ChangedTeethIncludeWhatAConnectionJoins) {
    const ToothChart now = Chart("6|0||21|45||14|45|0|1|0|-1|-1|-1||");
    const ToothChart plan =
        Chart("6|0||21|45||14|45|0|1|0|-1|-1|-1||14|45|0|12|9|-1|-1|-1||0|44|46|2|9|-1|-1|-1||");
    // 45 has a new object; 44 and 46 are unchanged teeth that the bridge now joins.
    EXPECT_EQ(plan.ChangedAgainst(now), (std::vector<int>{27, 28, 29}));
    EXPECT_EQ(now.Concerned(), std::vector<int>{28});
    // A span may cross the midline: 11 is slot 0, its neighbour 21 is slot 8 and 22 is slot 9, so
    // the slots are not consecutive numbers.
    EXPECT_EQ(ToothChart::SpanOf({"11", "22", 2, 9}), (std::vector<int>{0, 8, 9}));
    EXPECT_EQ(ToothChart::SpanOf({"18", "45", 2, 9}), std::vector<int>{}) << "not one jaw";
}

TEST(ToothChart, WrittenBackItGivesTheSameChart) {
    auto strings = CatalogueStrings();
    // This string brings together many record types, with a negative number, a fraction and a
    // label among the values, so that the writer has to carry them all through.
    strings.push_back("6|1||1|2||3|12|13||2|38|1||17|11|0|-5||8|31|0.5||16|46|Karies||13|2|1||");
    ASSERT_GT(strings.size(), 200u);
    for (const auto& s : strings) {
        const ToothChart c = Chart(s);
        const std::string again = c.ToFindings();
        // This holds even when the original string stopped early, because only what the chart took
        // in is written.
        EXPECT_TRUE(CheckFindings(again).ok) << again;
        ToothChart expected = c;
        expected.stopRecord = -1; // the records after a stop are not part of the chart
        EXPECT_EQ(Chart(again), expected) << s << "\nwritten as\n" << again;
    }
}

} // namespace
} // namespace sarnevo

namespace sarnevo {
namespace {

// Every state of the chart page's menu on every tooth, alone and on top of another, written as a
// findings string that the findings check reads to its end and that gives the same chart again.
TEST(ChartEdit, EveryMenuStateOnEveryToothComesBackFromItsString) {
    struct Choice {
        std::string what;
        ToothState state;
        int material = 0;
        std::vector<int> sides;
    };
    // The order matters: the loop below picks its second states by index, 3 for the root filling
    // and 10 for the first entry after these ten, which is the first crown. Inserting an entry
    // shifts both.
    std::vector<Choice> choices = {
        {"healthy", ToothState::Healthy, 0, {}},
        {"missing", ToothState::Missing, 0, {}},
        {"prepared", ToothState::Prepared, 0, {}},
        {"root filling", ToothState::RootFilling, 0, {}},
        {"incomplete", ToothState::IncompleteRootFilling, 0, {}},
        {"retained root", ToothState::RetainedRoot, 0, {}},
        {"lesion", ToothState::ApicalLesion, 0, {}},
        {"abrasion", ToothState::Abrasion, 0, {}},
        {"recession", ToothState::Recession, 0, {}},
        {"caries", ToothState::Caries, 0, {4, 0}},
    };
    for (const auto& m : CrownMaterials()) {
        choices.push_back({"crown " + std::to_string(m.material), ToothState::Crown, m.material, {}});
        choices.push_back({"implant " + std::to_string(m.material), ToothState::Implant, m.material, {}});
    }
    for (const auto& m : FillingMaterials())
        choices.push_back(
            {"filling " + std::to_string(m.material), ToothState::Filling, m.material, {1, 2, 3}});
    int checked = 0;
    for (int slot = 0; slot < 32; ++slot)
        for (const Choice& first : choices)
            for (const Choice* second : std::vector<const Choice*>{nullptr, &choices[3], &choices[10]}) {
                // A fresh chart for each combination keeps one tooth's state from leaking into the
                // next. The -1 passed below means that there is no second tooth, as only a bridge
                // needs one.
                ToothChart c = ToothChart::Healthy();
                ASSERT_TRUE(SetToothState(c, slot, first.state, first.material, -1, first.sides))
                    << first.what;
                if (second) SetToothState(c, slot, second->state, second->material, -1, second->sides);
                // Every fifth slot gets a label and the others an empty one, so both forms pass
                // through the string.
                SetToothLabel(c, slot, slot % 5 == 0 ? "Kontrolle" : "");
                const std::string s = c.ToFindings();
                const auto check = CheckFindings(s);
                ASSERT_TRUE(check.ok)
                    << first.what << " on " << GetFDIForIndex(slot) << ": " << check.reason << "\n"
                    << s;
                ASSERT_EQ(ToothChart::FromFindings(s), c)
                    << first.what << " on " << GetFDIForIndex(slot) << "\n"
                    << s;
                ++checked;
            }
    // Three charts per tooth and choice: the choice alone, then with a root filling and with a
    // crown set over it.
    EXPECT_EQ(checked, 32 * static_cast<int>(choices.size()) * 3);
}

TEST(ChartEdit, BridgesJoinTwoTeethOfOneJawAndStatesCombine) {
    for (const auto& m : CrownMaterials()) {
        ToothChart c = ToothChart::Healthy();
        // Only the two end teeth are named. Tooth 45 between them must become the replaced tooth,
        // with one connection for the whole bridge.
        ASSERT_TRUE(
            SetToothState(c, GetIndexForFDI("44"), ToothState::Bridge, m.material, GetIndexForFDI("46")));
        EXPECT_EQ(ToothChart::FromFindings(c.ToFindings()), c);
        EXPECT_TRUE(c["45"].Has(BOI_ErsetzterZahn) && c["44"].Has(BOI_Bruecke) && c["46"].Has(BOI_Bruecke));
        EXPECT_EQ(c.connections.size(), 1u);
        // A new state on a tooth of the bridge takes the bridge's connection with it.
        SetToothState(c, GetIndexForFDI("46"), ToothState::Healthy);
        EXPECT_TRUE(c.connections.empty());
    }
    ToothChart c = ToothChart::Healthy();
    EXPECT_FALSE(SetToothState(c, GetIndexForFDI("14"), ToothState::Bridge, BMI_Gold, GetIndexForFDI("44")))
        << "across the jaws";
    EXPECT_FALSE(SetToothState(c, GetIndexForFDI("14"), ToothState::Bridge, BMI_Gold, GetIndexForFDI("14")));
    EXPECT_FALSE(SetToothState(c, GetIndexForFDI("14"), ToothState::Filling, BMI_Gold, -1, {}))
        << "a filling needs its surfaces";
    // The three refused calls above must leave the chart exactly as it was, so a refusal has to
    // come before any change.
    EXPECT_EQ(c, ToothChart::Healthy());
    // A crown on a root-filled tooth keeps the filling; a label never carries a field separator.
    SetToothState(c, GetIndexForFDI("36"), ToothState::RootFilling);
    SetToothState(c, GetIndexForFDI("36"), ToothState::Crown, BMI_Gold);
    EXPECT_EQ(c["36"].roots.size(), 1u);
    // A single bar separates fields and a double bar ends a record, so a bar left in the label
    // would break up the string. The line break is dropped as well.
    SetToothLabel(c, GetIndexForFDI("36"), "a|b||c\n");
    EXPECT_EQ(c["36"].label, "abc");
    EXPECT_TRUE(CheckFindings(c.ToFindings()).ok);
}

} // namespace
} // namespace sarnevo
