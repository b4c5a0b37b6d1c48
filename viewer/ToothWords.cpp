/*
 * Turns a tooth chart into short lines of text, in German or English. The helpers ask a Words
 * lookup for phrases by key, so the wording sits in the language tables and only the choice of
 * phrase is made here. Describe joins connections into spans, then adds the teeth that differ from
 * a healthy chart and the appliances, and sorts them in reading order; ToothWords describes one
 * tooth by itself. DescribeChanges runs Describe on the plan and puts the findings' words in front
 * of lines that cover a changed tooth. The two language tables are the only shared state, loaded
 * once on first use.
 */
#include "viewer/ToothWords.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "fhir/FhirCodes.h"
#include "scene/Definitions.h"
#include "shell/Lang.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace sarnevo::handout {

namespace {
// The first call loads both languages, whichever was asked for, and they stay in memory until the
// program ends. Index 0 is English, index 1 German.
const Lang::Table& ChartTable(bool german) {
    static const std::array<Lang::Table, 2> tables = [] {
        std::array<Lang::Table, 2> t;
        for (bool de : {false, true}) {
            const std::string path = std::string("lang/chart_") + (de ? "de" : "en");
            const auto text = engine::Resources::LoadText(path);
            std::string error;
            // A missing file is only logged. Its table stays empty, lookups in it find nothing,
            // and Get then puts the bare keys into the text.
            if (!text)
                engine::Log::Error("language table " + path + ".json is missing below " +
                                   engine::Resources::root().string());
            else if (!Lang::ParseTable(text->text(), t[de ? 1 : 0], error))
                engine::Log::Error("language table " + path + ".json, " + error);
        }
        return t;
    }();
    return tables[german ? 1 : 0];
}
} // namespace

Words ChartWords(bool german) {
    const Lang::Table* t = &ChartTable(german);
    // Holds a pointer to the table, not a copy, which works because the table is a static inside
    // ChartTable and outlives each lookup. An unknown key gives an empty string, the sign Get uses
    // to fall back.
    return [t](std::string_view key) {
        const auto it = t->find(key);
        return it == t->end() ? std::string() : it->second;
    };
}

Words AppWords() {
    // The system language is read at this call; a lookup handed out earlier keeps its table if the
    // language changes later. Anything but these two spellings gets English.
    const std::string lang = engine::Application::systemLanguage();
    return ChartWords(lang == "de" || lang == "German");
}

namespace {

std::string Fdi(int slot) {
    return GetFDIForIndex(slot);
}

// Chart reading order: 18 … 11, 21 … 28, 48 … 41, 31 … 38.
int ReadingRank(int slot) {
    // In each block of eight, slots count from the midline outwards, so blocks 0 and 3 have to be
    // read backwards. Slot 7 (18) gets rank 0, slot 0 (11) rank 7, slot 8 (21) rank 8, slot 31
    // (48) rank 16 + 7 - 7 = 16 and slot 16 (31) rank 24.
    const int q = slot / 8, p = slot % 8;
    switch (q) {
    case 0:
        return 7 - p;
    case 1:
        return 8 + p;
    case 3:
        return 16 + 7 - p;
    default:
        return 24 + p;
    }
}

// Replaces the first occurrence only. If a phrase lacks the placeholder it comes back unchanged
// and the value is not shown.
std::string Replace(std::string s, std::string_view what, const std::string& with) {
    const auto at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
    return s;
}

// An entry that is absent or empty shows up as its own key, so a gap in a table is visible in the
// text instead of leaving a hole.
std::string Get(const Words& w, std::string_view key) {
    std::string s = w(key);
    return s.empty() ? std::string(key) : s;
}

// The table key is built from the material's FHIR code; a material without a code appears as its
// plain number. State does the same for objects, roots, connections and appliances.
std::string Material(const Words& w, int material) {
    const auto code = fhir::MaterialCode(material);
    return code ? Get(w, "mat_" + std::string(code->code)) : std::to_string(material);
}

std::string State(const Words& w, fhir::Kind kind, int value) {
    const fhir::ToothStateCode* t = fhir::FindToothState(kind, value);
    return t ? Get(w, "st_" + std::string(t->code.code)) : std::to_string(value);
}

// "a", "a and b", "a, b and c" in the language's words.
std::string List(const std::vector<std::string>& items, const Words& w) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " " + Get(w, "w_and") + " " : ", ";
        out += items[i];
    }
    return out;
}

// A range test that depends on the order of the enum: an implant kind placed outside these two
// bounds would be treated as an ordinary object.
bool IsImplant(int kind) {
    return kind >= BOI_SchraubenimplantatEinzeitigKurz && kind <= BOI_ZylinderimplantatZweizeitigLang;
}
bool IsBridgeUnit(int kind) {
    return kind == BOI_Bruecke || kind == BOI_ErsetzterZahn || kind == BOI_BrueckeHemisektionMesial ||
           kind == BOI_BrueckeHemisektionDistal;
}
// Objects that carry a tooth in a bridge: the natural tooth (healthy, prepared, abraded) or an implant.
bool Supports(const ChartTooth& t) {
    // A tooth can be a bridge unit and a support at once: BOI_BrueckeHemisektionDistal passes both
    // tests, and SpanWords then counts the tooth as an abutment, not a pontic.
    for (const auto& o : t.objects)
        if (o.kind == BOI_GesunderZahn || o.kind == BOI_Praeparation || o.kind == BOI_Abrasion ||
            IsImplant(o.kind) ||
            (o.kind >= BOI_KroneHemisektionMesial && o.kind <= BOI_BrueckeHemisektionDistal))
            return true;
    return false;
}

// A group of teeth joined by connections of one kind along the arch.
struct Span {
    int kind = 0;
    int material = 0;
    std::vector<int> slots; // arch order
};

std::vector<Span> Spans(const ToothChart& c) {
    std::vector<Span> spans;
    for (const ChartConnection& k : c.connections) {
        std::vector<int> s = ToothChart::SpanOf(k);
        if (s.empty()) continue;
        // A joined run that touches another of the same kind is one appliance (a bridge made of
        // connectors between neighbours).
        bool merged = false;
        // Touching means sharing a slot: runs 14-15 and 15-16 of one kind become 14, 15, 16, while
        // 14-15 and 16-17 stay two spans. The span keeps the material of the connection that
        // opened it.
        for (Span& sp : spans) {
            if (sp.kind != k.kind) continue;
            if (std::find_first_of(sp.slots.begin(), sp.slots.end(), s.begin(), s.end()) == sp.slots.end())
                continue;
            for (int x : s)
                if (std::find(sp.slots.begin(), sp.slots.end(), x) == sp.slots.end()) sp.slots.push_back(x);
            merged = true;
            break;
        }
        if (!merged) spans.push_back({k.kind, k.material, s});
    }
    // Merging appends slots at the end, so arch order is restored here. Teeth takes the first and
    // last slot as the ends of the span, and Describe places the line by the first.
    for (Span& sp : spans)
        std::sort(sp.slots.begin(), sp.slots.end(),
                  [](int a, int b) { return ReadingRank(a) < ReadingRank(b); });
    return spans;
}

// Tooth numbers as dentists write a span: lowest number first ("44–46", "11–21").
std::vector<int> ByNumber(std::vector<int> slots) {
    // Works on its own copy, so the caller's arch order is kept. std::stoi throws if the text does
    // not begin with a number, so each slot must be one that has a tooth number.
    std::sort(slots.begin(), slots.end(), [](int a, int b) { return std::stoi(Fdi(a)) < std::stoi(Fdi(b)); });
    return slots;
}

std::string Teeth(const std::vector<int>& arch) {
    if (arch.empty()) return "";
    if (arch.size() == 1) return Fdi(arch.front());
    // A span within one quadrant reads from its lower number; across the midline from end to end.
    const bool oneQuadrant = arch.front() / 8 == arch.back() / 8;
    // Arch order 46, 45, 44 lies in one quadrant and is turned round to give 44–46. For 12, 11, 21
    // the quadrants differ, and sorting by number would put 11 first, so the arch order stays and
    // gives 12–21.
    const std::vector<int> s = oneQuadrant ? ByNumber(arch) : arch;
    return Fdi(s.front()) + "\u2013" + Fdi(s.back());
}

std::string Numbers(const std::vector<int>& slots) {
    std::string out;
    for (int s : ByNumber(slots))
        out += (out.empty() ? "" : ", ") + Fdi(s);
    return out;
}

// Surfaces of the plots, grouped by what they show.
std::vector<std::string> SurfaceWords(const ChartTooth& t, int slot, const Words& w) {
    // Keyed by stamp value, so the same filling on two sides becomes one entry naming both, and
    // the entries come out in ascending order of value.
    std::map<int, std::vector<std::string>> bySides; // stamp value -> sides
    for (int side = 0; side < kChartSides; ++side)
        for (int v : t.surfaces[static_cast<size_t>(side)])
            bySides[v].push_back(Get(w, SideKey(slot, side)));
    std::vector<std::string> out;
    for (const auto& [v, sides] : bySides) {
        std::string what;
        if (FillingMaterial(v) >= 0)
            what = Replace(Get(w, "w_filling_m"), "{m}", Material(w, FillingMaterial(v)));
        else if (v >= BMI_Plaque && v <= BMI_Praepariert)
            what = Material(w, v); // caries, defect, fissure sealing, preparation, ...
        else
            what = Get(w, "w_painted");
        out.push_back(what + " (" + List(sides, w) + ")");
    }
    return out;
}

// The object words of a tooth, leaving out what a bridge line already says.
std::vector<std::string> ObjectWords(const ChartTooth& t, const Words& w, bool inBridge) {
    std::vector<std::string> out;
    // No objects at all reads the same as a lone missing-tooth object. Inside a bridge both stay
    // silent, because the bridge line already lists the slot as a pontic.
    if (t.objects.empty() || (t.objects.size() == 1 && t.Has(BOI_FehlenderZahn))) {
        if (!inBridge) out.push_back(Get(w, "w_missing"));
        return out;
    }
    // Both point into t.objects, and the first match of each sort wins. The loop below compares
    // addresses, so just that one crown is skipped and a second crown object would still be named.
    const ChartObject* implant = nullptr;
    const ChartObject* crown = nullptr;
    for (const auto& o : t.objects) {
        if (IsImplant(o.kind) && !implant) implant = &o;
        if ((o.kind == BOI_Krone || o.kind == BOI_KroneMitKeramikschulter ||
             (inBridge && IsBridgeUnit(o.kind))) &&
            !crown)
            crown = &o;
    }
    if (implant) {
        // Implant and crown are said in one phrase with the crown's material. In a bridge the
        // crown belongs to the bridge line, so only the implant, with or without its abutment, is
        // named.
        if (crown && !inBridge)
            out.push_back(Replace(Get(w, "w_implant_crown"), "{m}", Material(w, crown->material)));
        else if (t.Has(BOI_PfostenStegaufbau) || t.Has(BOI_PfostenKugelkopfAttachment) ||
                 t.Has(BOI_PfostenKronenaufbau))
            out.push_back(Get(w, "w_implant_abutment"));
        else
            out.push_back(Get(w, "w_implant"));
    }
    for (const auto& o : t.objects) {
        if (IsImplant(o.kind) ||
            (implant && o.kind >= BOI_PfostenKronenaufbau && o.kind <= BOI_PfostenKugelkopfAttachment))
            continue;
        if (implant && crown == &o) continue;
        if (inBridge && (IsBridgeUnit(o.kind) || &o == crown)) continue;
        switch (o.kind) {
        case BOI_GesunderZahn:
            // A natural tooth in its normal material adds nothing; ToothWords turns an empty
            // result into the healthy phrase.
            if (o.material != BMI_Zahn) out.push_back(Material(w, o.material));
            break;
        case BOI_FehlenderZahn:
            break; // the gap under a pontic or an implant says nothing more
        case BOI_Praeparation:
            // A stump under a crown is what a crown stands on.
            if (!t.Has(BOI_Krone) && !t.Has(BOI_KroneMitKeramikschulter) && !t.Has(BOI_Bruecke) &&
                !t.Has(BOI_ErsetzterZahn))
                out.push_back(Get(w, "w_prepared"));
            break;
        case BOI_Krone:
            out.push_back(Replace(Get(w, "w_crown"), "{m}", Material(w, o.material)));
            break;
        default: {
            std::string s = State(w, fhir::Kind::Object, o.kind);
            if (o.material != BMI_Zahn) s += ", " + Material(w, o.material);
            out.push_back(s);
        }
        }
    }
    return out;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "; ") + p;
    return out;
}

// Collects everything to say about one slot, joined by semicolons. An empty string means nothing
// to say, and each caller decides what that means: ToothWords says healthy, Describe drops the
// line.
std::string Words_(const ToothChart& c, int slot, const Words& w, bool inBridge) {
    const ChartTooth& t = c.teeth[static_cast<size_t>(slot)];
    std::vector<std::string> parts = ObjectWords(t, w, inBridge);
    for (const ChartRoot& r : t.roots)
        if (r.action != BRA_Standard) {
            const std::string s = State(w, fhir::Kind::Root, r.action);
            // Several roots with the same treatment give one mention, not one for each root.
            if (std::find(parts.begin(), parts.end(), s) == parts.end()) parts.push_back(s);
        }
    for (auto& s : SurfaceWords(t, slot, w))
        parts.push_back(std::move(s));
    if (t.recession > 0) parts.push_back(Get(w, "w_recession"));
    if (t.elevation > 0) parts.push_back(Get(w, "w_raised"));
    if (t.elevation < 0) parts.push_back(Get(w, "w_lowered"));
    if (t.tipX != 0 || t.tipZ != 0) parts.push_back(Get(w, "w_tipped"));
    if (!t.movedTo.empty()) parts.push_back(Replace(Get(w, "w_moved"), "{t}", t.movedTo));
    if (!t.label.empty()) parts.push_back(Replace(Get(w, "w_label"), "{t}", t.label));
    return Join(parts);
}

// Besides returning the text, sets bridge to tell Describe that this line speaks for the crowns
// and units, so the lines of the single teeth must leave them out.
std::string SpanWords(const ToothChart& c, const Span& sp, const Words& w, bool& bridge) {
    std::vector<int> abutments, pontics;
    int material = sp.material;
    bool units = false;
    for (int s : sp.slots) {
        const ChartTooth& t = c.teeth[static_cast<size_t>(s)];
        for (const auto& o : t.objects)
            if (IsBridgeUnit(o.kind) || o.kind == BOI_Krone || o.kind == BOI_KroneMitKeramikschulter) {
                // The connection's material is only the starting value. Crowns overwrite it until
                // the first bridge unit has been seen, and that unit has the last word unless its
                // material is 0. With crown A, pontic B, crown C the result is B; with crowns A
                // and C and no unit it is C.
                if (!units && o.material != 0) material = o.material;
                units |= IsBridgeUnit(o.kind);
            }
        (Supports(t) ? abutments : pontics).push_back(s);
    }
    const std::string m = Material(w, material);
    bridge = false;
    switch (sp.kind) {
    case BCA_Verblockung:
        // Its crowns are said by the line: the teeth's own lines say only the rest.
        bridge = true;
        // Crowns joined with neither a bridge unit nor a gap between them are splinted crowns, not
        // a bridge.
        if (!units && pontics.empty()) return Replace(Get(w, "w_splinted"), "{m}", m);
        {
            std::string s = Replace(Get(w, "w_bridge"), "{m}", m);
            std::vector<std::string> parts;
            if (!abutments.empty())
                parts.push_back(Numbers(abutments) + " " +
                                Get(w, abutments.size() == 1 ? "w_abutment" : "w_abutments"));
            if (!pontics.empty())
                parts.push_back(Numbers(pontics) + " " +
                                Get(w, pontics.size() == 1 ? "w_pontic" : "w_pontics"));
            if (parts.size() == 2) s += " (" + parts[0] + ", " + parts[1] + ")";
            if (parts.size() == 1) s += " (" + parts[0] + ")";
            return s;
        }
    default:
        // Other connections leave bridge false, so crowns on these teeth are still named in the
        // teeth's own lines.
        return State(w, fhir::Kind::Connection, sp.kind) + (material != 0 ? ", " + m : "");
    }
}

} // namespace

// Same test as FillingMaterial, but 0 instead of -1 stands for a material that is no filling.
int FillingStamp(int material) {
    return FillingMaterial(material) >= 0 ? material : 0;
}

// Returns the stamp itself, so a hatched material keeps its own value and its own name. The bounds
// rely on the enum order.
int FillingMaterial(int stamp) {
    // The restorative materials, and their planned (hatched) forms.
    return stamp >= BMI_Gold && stamp <= BMI_Glasionomer_Schraffiert && stamp != BMI_Falschfarben ? stamp
                                                                                                  : -1;
}

std::string SideKey(int slot, int side) {
    // Positions 0 to 2 in a quadrant are the incisors and the canine. Side 3 of slot 2 (13) is
    // therefore labial, that of slot 3 (14) buccal.
    const bool upper = slot < 16, front = slot % 8 < 3;
    switch (side) {
    case 0:
        return "side_mesial";
    case 1:
        return "side_distal";
    case 2:
        return upper ? "side_palatal" : "side_lingual";
    case 3:
        return front ? "side_labial" : "side_buccal";
    default:
        return front ? "side_incisal" : "side_occlusal";
    }
}

std::string ToothWords(const ToothChart& chart, int slot, const Words& words) {
    const std::string s = Words_(chart, slot, words, false);
    return s.empty() ? Get(words, "w_healthy") : s;
}

std::vector<ToothLine> Describe(const ToothChart& chart, const Words& w) {
    const ToothChart healthy = ToothChart::Healthy();
    std::vector<std::pair<int, ToothLine>> lines; // reading rank of the first tooth
    std::set<int> inBridge;
    // Spans must come before the teeth: they fill inBridge, which the tooth loop needs to avoid
    // naming crowns twice.
    for (const Span& sp : Spans(chart)) {
        bool bridge = false;
        ToothLine l{Teeth(sp.slots), SpanWords(chart, sp, w, bridge), sp.slots};
        if (bridge)
            for (int s : sp.slots)
                inBridge.insert(s);
        // Doubling the rank leaves room for the order within one place: a span starting at 11 gets
        // 14 and the line of tooth 11 itself gets 15, so the span is read first.
        lines.push_back({ReadingRank(sp.slots.front()) * 2, std::move(l)});
    }
    for (int s = 0; s < 32; ++s) {
        const ChartTooth& t = chart.teeth[static_cast<size_t>(s)];
        if (t == healthy.teeth[static_cast<size_t>(s)]) continue;
        const std::string words = Words_(chart, s, w, inBridge.count(s) > 0);
        // Happens for a bridge tooth whose crown or pontic is all there is to tell.
        if (words.empty()) continue;
        lines.push_back({ReadingRank(s) * 2 + 1, {Fdi(s), words, {s}}});
    }
    // The upper jaw's -1 comes before every tooth. The lower jaw's 31 equals tooth 28 (15 * 2 +
    // 1); the stable sort keeps 28 ahead because it was added earlier, and 48 follows with 33.
    for (const ChartAppliance& a : chart.appliances)
        lines.push_back({a.jaw == 1 ? -1 : 31,
                         {Get(w, a.jaw == 1 ? "w_upper_jaw" : "w_lower_jaw"),
                          State(w, fhir::Kind::Appliance, a.kind),
                          {}}});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ToothLine> out;
    for (auto& [rank, l] : lines)
        out.push_back(std::move(l));
    return out;
}

std::vector<ToothLine> DescribeChanges(const ToothChart& plan, const ToothChart& findings, const Words& w) {
    const std::vector<int> changed = plan.ChangedAgainst(findings);
    const std::set<int> changedSet(changed.begin(), changed.end());
    std::set<int> said;
    // Gives the findings' words for the slots of a line. A single tooth needs no number, since the
    // line already names it; for a span each tooth mentioned carries its own number.
    auto before = [&](const std::vector<int>& slots) {
        if (slots.size() == 1) return ToothWords(findings, slots.front(), w);
        std::vector<std::string> parts;
        for (int s : slots)
            if (!(findings.teeth[static_cast<size_t>(s)] == ToothChart::Healthy().teeth[0]))
                parts.push_back(Fdi(s) + " " + ToothWords(findings, s, w));
        return parts.empty() ? Get(w, "w_healthy") : Join(parts);
    };
    std::vector<ToothLine> out;
    for (ToothLine l : Describe(plan, w)) {
        if (std::none_of(l.slots.begin(), l.slots.end(), [&](int s) { return changedSet.count(s) > 0; }))
            continue;
        // Unchanged lines stay out; a line that spans changed teeth says what it was before.
        l.words = before(l.slots) + " \u2192 " + l.words;
        // Records all slots of the line, changed or not, so the loop below does not repeat a tooth
        // already covered by a span.
        said.insert(l.slots.begin(), l.slots.end());
        out.push_back(std::move(l));
    }
    // Picks up changed teeth for which the plan gave no line, such as a tooth that is healthy
    // again in the plan: Describe skips it, so the change is written here from ToothWords of both
    // charts.
    for (int s : changed)
        if (!said.count(s)) {
            ToothLine l{Fdi(s), before({s}) + " \u2192 " + ToothWords(plan, s, w), {s}};
            out.push_back(std::move(l));
        }
    // The added teeth sit at the end and must be moved to their place. Stability matters where a
    // span and its first tooth share a rank: Describe put the span first and it stays first.
    std::stable_sort(out.begin(), out.end(), [](const ToothLine& a, const ToothLine& b) {
        return (a.slots.empty() ? -1 : ReadingRank(a.slots.front())) <
               (b.slots.empty() ? -1 : ReadingRank(b.slots.front()));
    });
    return out;
}

} // namespace sarnevo::handout
