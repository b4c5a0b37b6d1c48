// What a chart shows, in the patient's words, tooth by tooth: "36: crown, gold", "35–37: bridge, gold
// (35, 37 abutments, 36 pontic)", "16: caries (occlusal)". The vocabulary is the FHIR code table's:
// every tooth state and material has its code, and the language tables give each code its words
// ("st_crown", "mat_gold"), so the bundle and the handout never name a state differently.
#pragma once

#include "scene/ToothChart.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo::handout {

// Key -> text in the patient's language; empty when the key is missing.
using Words = std::function<std::string(std::string_view key)>;
// The chart's vocabulary (tooth states, materials, surfaces, the handout's and the chart page's
// captions) is a table of its own beside the five language tables, "lang/chart_de" and
// "lang/chart_en", read once on first use; a table that is missing or does not read is logged and
// gives no words.
Words ChartWords(bool german);
// The app's language, chosen as the language tables are (German for "de" or "German").
Words AppWords();

struct ToothLine {
    std::string teeth;      // "36", "35–37"
    std::string words;      // "crown, gold"
    std::vector<int> slots; // the teeth the line is about
    std::string Text() const { return teeth + ": " + words; }
};

// A painted surface's stamp value is the MaterialIndex of what it shows: 3 a carious lesion, 5 a defect,
// 6 a fissure sealing, 8 a preparation, 9 and up a filling of that material (12 amalgam, 22 composite).
inline constexpr int kStampCaries = 3;
int FillingStamp(int material); // the stamp value of a filling of that material, 0 when none
int FillingMaterial(int stamp); // the material of a filling stamp, -1 when the stamp is no filling

// The words for one tooth ("crown, gold; root canal filling"), "healthy" when it is.
std::string ToothWords(const ToothChart& chart, int slot, const Words& words);
// The lines of every tooth and span that differs from healthy, in chart order (upper right to upper
// left, then lower left to lower right, as the chart is read), bridges and other spans as one line.
std::vector<ToothLine> Describe(const ToothChart& chart, const Words& words);
// The lines of what `plan` changes against `findings`: "45: missing → implant with ceramic crown".
std::vector<ToothLine> DescribeChanges(const ToothChart& plan, const ToothChart& findings,
                                       const Words& words);

// The name of a surface of a tooth for a plot side code: mesial, distal, palatal/lingual,
// buccal/labial, occlusal/incisal; as a language key ("side_occlusal").
std::string SideKey(int slot, int side);

} // namespace sarnevo::handout
