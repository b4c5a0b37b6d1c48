// The chart in words and as a drawing: what the handout says about each tooth in both languages, and
// the odontogram's cells, surfaces and spans as they come out of cairo and of our own rasteriser.
#include "fhir/FhirCodes.h"
#include "scene/Definitions.h"
#include "viewer/Odontogram.h"
#include "viewer/ToothWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace sarnevo::handout {
namespace {

// Records end in a double bar and their fields are split by single bars, so findings can be joined
// by plain concatenation. An empty s leaves only the leading record, which the tests use as a
// chart with nothing to report.
ToothChart Chart(const std::string& s) {
    return ToothChart::FromFindings("6|0||" + s);
}

// Joins without a trailing newline, and an empty list gives an empty string, so one comparison
// covers the number, the order and the wording of the lines.
std::string Lines(const std::vector<ToothLine>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += (out.empty() ? "" : "\n") + l.Text();
    return out;
}

// Builds one record that gives a tooth the same value in all its readings at one position. The
// closing double bar lets several plots be added together.
std::string Plot(const std::string& tooth, int position, int value) {
    std::string s = "4|" + tooth + "|" + std::to_string(position) + "|0";
    // Counting starts at 4 because four fields are already written; 4 to 259 adds 256 values, 260
    // fields in all.
    for (int i = 4; i < 260; ++i)
        s += "|" + std::to_string(value);
    return s + "||";
}

TEST(ChartWords, EveryStateAndMaterialHasWordsInBothLanguages) {
    for (bool german : {false, true}) {
        const Words w = ChartWords(german);
        for (const auto& t : fhir::AllToothStates())
            EXPECT_FALSE(w("st_" + std::string(t.code.code)).empty())
                << t.code.code << (german ? " de" : " en");
        // Runs over the material numbers 0 to 39. The result of MaterialCode is dereferenced
        // unchecked, so each of these numbers needs an entry.
        for (int m = 0; m < 40; ++m)
            EXPECT_FALSE(w("mat_" + std::string(fhir::MaterialCode(m)->code)).empty())
                << m << (german ? " de" : " en");
        for (const char* k : {"w_crown", "w_bridge", "w_implant_crown", "side_occlusal", "handoutFindings",
                              "handoutPlan", "handoutAlternative", "handoutNotes"})
            EXPECT_FALSE(w(k).empty()) << k;
    }
    // The loop above only asks for some text; these pin the exact wording of the plan headings.
    EXPECT_EQ(ChartWords(true)("handoutPlan"), "Regelversorgung");
    EXPECT_EQ(ChartWords(true)("handoutAlternative"), "Alternativversorgung");
    EXPECT_EQ(ChartWords(false)("handoutAlternative"), "Alternative plan");
}

// One case per kind of object and per group of materials, in both languages.
TEST(ChartWords, EachKindOfStateSaysWhatItIs) {
    // Each row is a findings string with the complete text expected in both languages. Several
    // records for one tooth still have to give one line: the gold crown on 36 also has a record
    // that elsewhere reads as prepared, and only the crown is named. Surface words depend on the
    // tooth as well: position 111 is occlusal on 16, while on 11 the positions 111 and 118
    // together read as mesial and incisal.
    const struct {
        std::string findings, en, de;
    } cases[] = {
        // Natural tooth and its whole-tooth states.
        {"21|45||14|45|0|1|0|-1|-1|-1||", "45: missing", "45: fehlt"},
        {"21|45||", "45: missing", "45: fehlt"},
        {"14|16|0|0|3|-1|-1|-1||", "16: caries", "16: Karies"},
        {"14|13|0|0|2|-1|-1|-1||", "13: tartar", "13: Zahnstein"},
        {"21|13||14|13|0|2|0|-1|-1|-1||", "13: abraded", "13: abradiert"},
        {"21|13||14|13|0|3|0|-1|-1|-1||", "13: prepared", "13: beschliffen"},
        // Crowns by material group: precious, non-precious, ceramic, veneered, resin, planned.
        {"21|36||14|36|0|3|0|-1|-1|-1||14|36|0|4|9|-1|-1|-1||", "36: crown, gold", "36: Krone, Gold"},
        {"21|36||14|36|0|3|0|-1|-1|-1||14|36|0|4|10|-1|-1|-1||", "36: crown, non-precious metal",
         "36: Krone, Nichtedelmetall"},
        {"21|11||14|11|0|3|0|-1|-1|-1||14|11|0|4|13|-1|-1|-1||", "11: crown, ceramic", "11: Krone, Keramik"},
        {"21|11||14|11|0|3|0|-1|-1|-1||14|11|0|4|16|-1|-1|-1||", "11: crown, gold, fully ceramic-covered",
         "11: Krone, Gold, vollkeramisch verblendet"},
        {"21|11||14|11|0|3|0|-1|-1|-1||14|11|0|4|18|-1|-1|-1||", "11: crown, resin", "11: Krone, Kunststoff"},
        {"21|11||14|11|0|3|0|-1|-1|-1||14|11|0|4|25|-1|-1|-1||", "11: crown, gold (planned)",
         "11: Krone, Gold (geplant)"},
        {"21|11||14|11|0|3|0|-1|-1|-1||14|11|0|5|14|-1|-1|-1||",
         "11: crown with ceramic shoulder, gold with ceramic facing",
         "11: Krone mit Keramikschulter, Gold mit Keramikverblendung"},
        // Implants with and without a crown.
        {"21|11||14|11|0|29|11|-1|-1|-1||14|11|0|36|11|-1|-1|-1||14|11|0|4|13|-1|-1|-1||",
         "11: implant with ceramic crown", "11: Implantat mit Krone, Keramik"},
        {"21|11||14|11|0|29|11|-1|-1|-1||14|11|0|36|11|-1|-1|-1||", "11: implant with abutment",
         "11: Implantat mit Aufbau"},
        // Bridges: abutments and pontics, across the midline too.
        {"21|35||14|35|0|3|0|-1|-1|-1||14|35|0|6|9|-1|-1|-1||21|36||14|36|0|1|0|-1|-1|-1||14|36|0|12|9|-1|-1|"
         "-"
         "1||21|37||14|37|0|3|0|-1|-1|-1||14|37|0|6|9|-1|-1|-1||0|35|37|2|9|-1|-1|-1||",
         "35\u201337: bridge, gold (35, 37 abutments, 36 pontic)",
         "35\u201337: Brücke, Gold (35, 37 Pfeiler, 36 Zwischenglied)"},
        {"21|11||14|11|0|3|0|-1|-1|-1||14|11|0|4|13|-1|-1|-1||21|21||14|21|0|3|0|-1|-1|-1||14|21|0|4|13|-1|-"
         "1|-"
         "1||0|11|21|2|13|-1|-1|-1||",
         "11\u201321: splinted crowns, ceramic", "11\u201321: verblockte Kronen, Keramik"},
        // Other objects: their state's words with the material.
        {"14|17|0|20|9|-1|-1|-1||", "17: cast two-arm clasp, front, gold",
         "17: gegossene zweiarmige Klammer, vorn, Gold"},
        {"14|15|0|39|10|-1|-1|-1||", "15: brace bracket, outside, non-precious metal",
         "15: Bracket, außen, Nichtedelmetall"},
        // Roots, surfaces, gums and labels.
        {"15|11|118|1|0|-1|-1|-1||", "11: root canal filling", "11: Wurzelfüllung"},
        {"15|46|118|5|0|-1|-1|-1||", "46: inflammation at the root tip",
         "46: Entzündung an der Wurzelspitze"},
        {Plot("16", 111, 3), "16: caries (occlusal)", "16: Karies (okklusal)"},
        {Plot("11", 111, 3) + Plot("11", 118, 3), "11: caries (mesial and incisal)",
         "11: Karies (mesial und inzisal)"},
        {Plot("26", 105, FillingStamp(BMI_Komposit)), "26: filling, composite (palatal)",
         "26: Füllung, Komposit (palatinal)"},
        {Plot("46", 97, 27), "46: filling, amalgam (planned) (buccal)",
         "46: Füllung, Amalgam (geplant) (bukkal)"},
        {Plot("36", 111, 5), "36: defective (occlusal)", "36: defekt (okklusal)"},
        {Plot("36", 111, 48), "36: marked (occlusal)", "36: markiert (okklusal)"},
        {"8|31|0.5||", "31: gum recession", "31: Zahnfleischrückgang"},
        {"16|46|Sensibel||", "46: note: Sensibel", "46: Notiz: Sensibel"},
        {"13|1|0||", "upper jaw: full denture", "Oberkiefer: Totalprothese"},
    };
    // One parsed chart is described twice, so a difference between the languages can come only
    // from the words. The findings string is printed on failure, since the rows have no names.
    for (const auto& k : cases) {
        const ToothChart c = Chart(k.findings);
        EXPECT_EQ(Lines(Describe(c, ChartWords(false))), k.en) << k.findings;
        EXPECT_EQ(Lines(Describe(c, ChartWords(true))), k.de) << k.findings;
    }
}

// The plan is the first argument and the present findings the second; the text before the arrow
// comes from the second. Swapping them would turn each line round.
TEST(ChartWords, APlanSaysWhatItChangesAgainstTheFindings) {
    // Tooth 45 is put before 16 here, yet the expected text names 16 first, so the lines don't
    // follow the order of the records.
    const ToothChart now = Chart("21|45||14|45|0|1|0|-1|-1|-1||" + Plot("16", 111, 3));
    const ToothChart plan =
        Chart("21|45||14|45|0|27|11|-1|-1|-1||14|45|0|36|11|-1|-1|-1||14|45|0|4|13|-1|-1|-1||" +
              Plot("16", 111, FillingStamp(BMI_Komposit)));
    EXPECT_EQ(Lines(DescribeChanges(plan, now, ChartWords(false))),
              "16: caries (occlusal) \u2192 filling, composite (occlusal)\n"
              "45: missing \u2192 implant with ceramic crown");
    // A chart compared with itself has no changes, although both of its teeth have findings.
    EXPECT_TRUE(DescribeChanges(now, now, ChartWords(false)).empty());
    // A tooth the plan makes healthy is said too.
    EXPECT_EQ(Lines(DescribeChanges(Chart(""), now, ChartWords(true))),
              "16: Karies (okklusal) \u2192 gesund\n45: fehlt \u2192 gesund");
}

// --- the drawing ----------------------------------------------------------------------------------

TEST(Odontogram, TeethStandInTheirCellsAsDentistsReadTheChart) {
    // The area starts at 10, 20 and not at zero, so a layout that ignored its origin would fail
    // the bounds checks below.
    const OdontogramLayout l = LayOutOdontogram({10, 20, 600, 400});
    // Looks a cell up by the tooth's two-digit name, since the cells are stored by index. It
    // returns a copy.
    auto cell = [&](const char* fdi) { return l.cells[static_cast<size_t>(GetIndexForFDI(fdi))]; };
    // Left to right: 18 … 11 | 21 … 28 above, 48 … 41 | 31 … 38 below.
    const char* upper[] = {"18", "17", "16", "15", "14", "13", "12", "11",
                           "21", "22", "23", "24", "25", "26", "27", "28"};
    // Both arrays run from left to right on the page, so the same position in each is the same
    // column, such as 18 above 48 and 21 above 31.
    const char* lower[] = {"48", "47", "46", "45", "44", "43", "42", "41",
                           "31", "32", "33", "34", "35", "36", "37", "38"};
    // Starts at 1 to compare each tooth with its left neighbour; at 8 this pair is 11 and 21,
    // across the midline.
    for (int i = 1; i < 16; ++i) {
        EXPECT_LT(cell(upper[i - 1]).cell.x, cell(upper[i]).cell.x) << upper[i];
        EXPECT_LT(cell(lower[i - 1]).cell.x, cell(lower[i]).cell.x) << lower[i];
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(cell(upper[i]).cell.x, cell(lower[i]).cell.x) << "columns line up";
        // y grows downward, so the smaller value is the higher one on the page.
        EXPECT_LT(cell(upper[i]).crown.y, cell(lower[i]).crown.y);
        // Roots point away from the biting line: up in the upper row, down in the lower.
        EXPECT_LT(cell(upper[i]).root.y, cell(upper[i]).crown.y);
        EXPECT_GT(cell(lower[i]).root.y, cell(lower[i]).crown.y);
    }
    // A gap at the midline, and everything inside the area.
    EXPECT_GT(cell("21").cell.x - (cell("11").cell.x + cell("11").cell.width), 0.1 * l.unit);
    EXPECT_GE(l.bounds.x, 10);
    // The right edge is 10 + 600 and the bottom edge 20 + 400; the small excess allows for
    // rounding in the sums.
    EXPECT_LE(l.bounds.x + l.bounds.width, 610.0001);
    EXPECT_LE(l.bounds.y + l.bounds.height, 420.0001);
    // Surfaces: mesial toward the midline, buccal toward the page's edge, occlusal in the middle.
    const struct {
        const char* tooth;
        double fx, fy; // within the crown square
        // The expected surface number: 0 faces the midline, 1 faces away from it, 3 is toward the
        // page's edge, 2 is opposite that and 4 is the middle. Left and right swap between the
        // halves of the chart: 16 has its 0 at 0.95 of the width, 26 at 0.05. Top and bottom swap
        // between the rows: 3 is at the top of 16 but at the bottom of 46.
        int side;
    } hits[] = {{"16", 0.95, 0.5, 0}, {"16", 0.05, 0.5, 1}, {"26", 0.05, 0.5, 0}, {"16", 0.5, 0.05, 3},
                {"16", 0.5, 0.95, 2}, {"46", 0.5, 0.95, 3}, {"46", 0.5, 0.05, 2}, {"36", 0.5, 0.5, 4},
                {"36", 0.95, 0.5, 1}, {"46", 0.95, 0.5, 0}};
    // Turns the fractions into a point on the page: a crown at x 100 that is 20 wide is probed at
    // 119 for 0.95.
    for (const auto& h : hits) {
        const ToothCell& c = cell(h.tooth);
        EXPECT_EQ(SurfaceAt(c, c.crown.x + h.fx * c.crown.width, c.crown.y + h.fy * c.crown.height), h.side)
            << h.tooth << " at " << h.fx << ", " << h.fy;
    }
    // The origin lies outside the area and so outside every surface, which is reported as -1.
    EXPECT_EQ(SurfaceAt(cell("36"), 0, 0), -1);
}

// The chart drawn into pixels, by cairo or by our own rasteriser (the browser build's).
enum class Backend { Cairo, Raster };
// Renders a chart once and lets the tests read colours at places named by tooth. The layout is
// computed here a second time for the same size, so its boxes can serve as pixel coordinates.
struct Drawn {
    static constexpr int kW = 820, kH = 240;
    std::vector<std::array<double, 3>> px; // top row first
    OdontogramLayout l;
    Drawn(const ToothChart& c, const OdontogramStyle& style = {}, Backend backend = Backend::Cairo) {
        // This size must equal the one passed to the renderer below, or the probes would miss the
        // teeth.
        l = LayOutOdontogram({0, 0, kW, kH});
        const std::vector<engine::Color32> p = backend == Backend::Cairo
                                                   ? OdontogramPixels(c, style, kW, kH)
                                                   : RasterOdontogramPixels(c, style, kW, kH);
        px.resize(p.size());
        // Both give texture rows, bottom to top.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Row 0 of px is the last row of the texture: for y = 0 this reads from index 239
                // * 820 = 195980.
                const engine::Color32 q = p[static_cast<size_t>((kH - 1 - y) * kW + x)];
                px[static_cast<size_t>(y * kW + x)] = {q.r / 255.0, q.g / 255.0, q.b / 255.0};
            }
    }
    // Fractions are cut off, so 10.7, 2.0 reads index 2 * 820 + 10 = 1650. There is no range
    // check: x must be in 0 to 819 and y in 0 to 239.
    std::array<double, 3> At(double x, double y) const {
        return px[static_cast<size_t>(static_cast<int>(y) * kW + static_cast<int>(x))];
    }
    const ToothCell& Cell(const char* fdi) const { return l.cells[static_cast<size_t>(GetIndexForFDI(fdi))]; }
    // Between the crowns of two neighbouring teeth, halfway up.
    std::array<double, 3> Between(const char* a, const char* b) const {
        // The teeth may be given in either order, but must be neighbours in the same row, since
        // the height is taken from the first alone.
        const Box& ca = Cell(a).crown;
        const Box& cb = Cell(b).crown;
        const Box& left = ca.x < cb.x ? ca : cb;
        const Box& right = ca.x < cb.x ? cb : ca;
        // Middle of the gap: a left crown from 100 to 120 and a right one starting at 130 give
        // 125.
        const double x = (left.x + left.width + right.x) / 2;
        return At(x, ca.y + ca.height / 2);
    }
    std::array<double, 3> Centre(const char* fdi) const {
        const Box& c = Cell(fdi).crown;
        return At(c.x + c.width / 2, c.y + c.height / 2);
    }
};

// The tolerance applies to each channel separately. 0.08 is about 20 of 255 steps, so 20 steps
// still match and 21 don't.
bool Near(const std::array<double, 3>& a, const std::array<double, 3>& b, double tol = 0.08) {
    return std::fabs(a[0] - b[0]) < tol && std::fabs(a[1] - b[1]) < tol && std::fabs(a[2] - b[2]) < tol;
}
const std::array<double, 3> kWhite{1, 1, 1};

// The parameter picks the renderer, so both have to meet the same expectations.
class OdontogramDrawn : public ::testing::TestWithParam<Backend> {};

// One chart holds a bridge from 35 to 37, caries on 16, a filling on 26 and a missing 45; teeth
// without findings serve as the controls.
TEST_P(OdontogramDrawn, StatesAndSpansShowInTheirColours) {
    const ToothChart c = Chart("21|35||14|35|0|3|0|-1|-1|-1||14|35|0|6|9|-1|-1|-1||21|36||14|36|0|1|0|-1|-1|-"
                               "1||14|36|0|12|9|-1|-1|-1||"
                               "21|37||14|37|0|3|0|-1|-1|-1||14|37|0|6|9|-1|-1|-1||0|35|37|2|9|-1|-1|-1||" +
                               Plot("16", 111, 3) + Plot("26", 111, FillingStamp(BMI_Amalgam)) +
                               "21|45||14|45|0|1|0|-1|-1|-1||");
    // The style marks tooth 26, whose tinted column is checked at the end.
    const Drawn d(c, {{GetIndexForFDI("26")}}, GetParam());
    const auto gold = MaterialColour(BMI_Gold);
    EXPECT_TRUE(Near(d.Centre("36"), gold)) << "the pontic in the bridge's material";
    EXPECT_TRUE(Near(d.Between("35", "36"), gold)) << "the span joins its crowns";
    EXPECT_TRUE(Near(d.Between("36", "37"), gold));
    // Without these two negative checks, a bar drawn across the whole row would pass.
    EXPECT_FALSE(Near(d.Between("37", "38"), gold)) << "and ends at its last abutment";
    EXPECT_FALSE(Near(d.Between("34", "35"), gold));
    EXPECT_TRUE(Near(d.Centre("16"), {0.45, 0.22, 0.06})) << "occlusal caries";
    EXPECT_TRUE(Near(d.Centre("26"), MaterialColour(BMI_Amalgam))) << "occlusal amalgam filling";
    EXPECT_TRUE(Near(d.Centre("17"), kWhite)) << "a healthy tooth";
    // A pontic has no root; an abutment has its own.
    auto rootEdge = [&](const char* fdi) {
        // Counts dark pixels along one horizontal line, 30 percent down the root's box. An
        // outlined root crosses that line, an absent one leaves it at zero.
        const ToothCell& c = d.Cell(fdi);
        int ink = 0;
        for (double x = c.root.x; x < c.root.x + c.root.width; x += 1)
            ink += d.At(x, c.root.y + c.root.height * 0.3)[0] < 0.5;
        return ink;
    };
    EXPECT_EQ(rootEdge("36"), 0);
    EXPECT_GT(rootEdge("35"), 0);
    // The missing tooth is crossed out: where the cross's lines meet is ink, not white.
    const ToothCell& gap = d.Cell("45");
    // The cross covers crown and root together. Taking the minimum and maximum makes this work in
    // either row, whichever of the two boxes is on top.
    const double top = std::min(gap.crown.y, gap.root.y);
    const double bottom = std::max(gap.crown.y + gap.crown.height, gap.root.y + gap.root.height);
    EXPECT_LT(d.At(gap.crown.x + gap.crown.width / 2, (top + bottom) / 2)[0], 0.5);
    // The marked tooth's column is tinted where nothing else is drawn.
    const ToothCell& m = d.Cell("26");
    // The point lies near the column's left edge, beside the root. The tolerance is cut to 0.02,
    // about 5 of 255 steps, so that a faint tint isn't taken for white.
    EXPECT_FALSE(Near(d.At(m.cell.x + m.cell.width * 0.1, m.root.y + m.root.height * 0.5), kWhite, 0.02));
    // The same point in the unmarked neighbour has to stay white, so the tint keeps to its own
    // column.
    const ToothCell& u = d.Cell("27");
    EXPECT_TRUE(Near(d.At(u.cell.x + u.cell.width * 0.1, u.root.y + u.root.height * 0.5), kWhite, 0.02));
}

// The lambda names the variants; without it the test names would end in 0 and 1. GoogleTest allows
// only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(CairoAndRaster, OdontogramDrawn, ::testing::Values(Backend::Cairo, Backend::Raster),
                         [](const auto& info) { return info.param == Backend::Cairo ? "Cairo" : "Raster"; });

// The browser's chart against the printed one: the same picture but for anti-aliasing at the edges and
// the numbers' own digits.
TEST(Odontogram, OurRasterDrawsWhatCairoDraws) {
    ToothChart c = Chart(
        "21|35||14|35|0|3|0|-1|-1|-1||14|35|0|6|9|-1|-1|-1||21|36||14|36|0|1|0|-1|-1|-1||14|36|0|"
        "12|9|-1|-1|-1||21|37||14|37|0|3|0|-1|-1|-1||14|37|0|6|9|-1|-1|-1||0|35|37|2|9|-1|-1|-1||" +
        Plot("16", 111, 3) + Plot("26", 111, FillingStamp(BMI_Amalgam)) + "21|45||14|45|0|1|0|-1|-1|-1||");
    // Besides two marked teeth, the style's second member is set to 14, so the comparison covers
    // that drawing too.
    const OdontogramStyle style{{GetIndexForFDI("26"), GetIndexForFDI("45")}, GetIndexForFDI("14")};
    const Drawn cairo(c, style, Backend::Cairo), raster(c, style, Backend::Raster);
    int differ = 0, outside = 0, inkCairo = 0, inkRaster = 0;
    for (int y = 0; y < Drawn::kH; ++y)
        for (int x = 0; x < Drawn::kW; ++x) {
            // The digits come from different sources in the two pictures, so pixels inside a
            // number box are kept out of the comparison and only counted as ink.
            bool inNumber = false;
            for (const ToothCell& cell : cairo.l.cells)
                inNumber |= x >= cell.number.x && x < cell.number.x + cell.number.width &&
                            y >= cell.number.y && y < cell.number.y + cell.number.height;
            const auto a = cairo.At(x, y), b = raster.At(x, y);
            if (inNumber) {
                inkCairo += a[0] < 0.6;
                inkRaster += b[0] < 0.6;
                continue;
            }
            ++outside;
            // A pixel differs if any channel is off by more than 0.25, about 64 of 255 steps,
            // which lets small shifts in edge smoothing pass.
            differ += std::fabs(a[0] - b[0]) > 0.25 || std::fabs(a[1] - b[1]) > 0.25 ||
                      std::fabs(a[2] - b[2]) > 0.25;
        }
    // Less than one percent may differ. The picture has 820 * 240 = 196800 pixels, so the limit is
    // below 1968 once the number boxes are taken out.
    EXPECT_LT(differ, outside / 100) << differ << " of " << outside << " pixels differ";
    // The numbers are there, about as heavy as the font's.
    EXPECT_GT(inkRaster, inkCairo / 2);
    // Together with the lower limit this also fails when cairo drew no digits at all, since no
    // count is both above and below zero.
    EXPECT_LT(inkRaster, inkCairo * 2);
}

} // namespace
} // namespace sarnevo::handout
