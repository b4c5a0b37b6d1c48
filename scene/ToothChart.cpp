/*
 * Turns a findings string into a chart and a chart back into a string. FromFindings starts from 32
 * healthy teeth and replays the records in order, so a later record can replace or clear what an
 * earlier one set; ToFindings relies on the same rules and writes its records in an order that
 * survives the replay. Per tooth, `plots` holds the painted cells and `surfaces` is derived from
 * it, so code that changes `plots` must call RefreshSurfaces afterwards. ChangedAgainst compares
 * two charts and uses SpanOf to turn connections into tooth slots.
 */
#include "scene/ToothChart.h"

#include "scene/Definitions.h"
#include "scene/Findings.h"
#include "scene/FindingsCheck.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

namespace sarnevo {

namespace {
// The scene object a show command addresses: kinds 5 and 6 show the crown, the hemisection kinds one
// of the two halves by position (as the scene model names them).
std::string ObjectKey(int kind, int position) {
    // Crown, crown with ceramic shoulder and bridge share one key, so showing one of them replaces
    // whichever of the three the tooth already has.
    if (kind == BOI_KroneMitKeramikschulter || kind == BOI_Bruecke) kind = BOI_Krone;
    const bool front = position == BP_Vorne;
    // The halves are named by place, not by kind: a mesial kind at the front and a distal kind at
    // another position both give "hemi_a" and therefore replace each other.
    if (kind == BOI_KroneHemisektionMesial || kind == BOI_BrueckeHemisektionMesial)
        return front ? "hemi_a" : "hemi_b";
    if (kind == BOI_KroneHemisektionDistal || kind == BOI_BrueckeHemisektionDistal)
        return front ? "hemi_b" : "hemi_a";
    return std::to_string(kind);
}

// Indexed by side code. ToFindings writes the letter as its character code, so side 0 goes out as
// 118, the code of 'v'.
constexpr char kSideLetter[kChartSides] = {'v', 'h', 'i', 'a', 'o'};

// The object a plot paints, as the scene model chooses it: the healthy tooth when shown, else the
// prepared one, else the abraded one.
int PaintedKind(const ChartTooth& t) {
    if (t.Has(BOI_GesunderZahn)) return BOI_GesunderZahn;
    if (t.Has(BOI_Praeparation)) return BOI_Praeparation;
    // Also the result when the tooth shows none of the three kinds, for example after a hide.
    return BOI_Abrasion;
}

// Six significant digits hide the rounding of a float: 0.35f is written as "0.35", not as
// 0.349999994.
std::string Real(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
    return buf;
}
} // namespace

bool ChartTooth::Has(int kind) const {
    return Find(kind) != nullptr;
}

// The pointer refers into `objects` and becomes invalid when that list changes. If a kind occurs
// more than once, the first one is returned.
const ChartObject* ChartTooth::Find(int kind) const {
    for (const auto& o : objects)
        if (o.kind == kind) return &o;
    return nullptr;
}

// Compares all fields with a fresh healthy tooth, so a move, a tilt or a label alone already makes
// the tooth count as changed.
bool ChartTooth::Healthy() const {
    return *this == ToothChart::Healthy().teeth[0];
}

ToothChart ToothChart::Healthy() {
    ToothChart c;
    for (auto& t : c.teeth)
        t.objects = {{BOI_GesunderZahn, BMI_Zahn, 0}};
    return c;
}

const std::array<int, 16>& ArchRow(bool upper) {
    static const std::array<int, 16> up{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
    static const std::array<int, 16> low{38, 37, 36, 35, 34, 33, 32, 31, 41, 42, 43, 44, 45, 46, 47, 48};
    return upper ? up : low;
}

ChartTooth& ToothChart::operator[](std::string_view fdi) {
    return teeth.at(static_cast<size_t>(RequireSlot(fdi)));
}

const ChartTooth& ToothChart::operator[](std::string_view fdi) const {
    return teeth.at(static_cast<size_t>(RequireSlot(fdi)));
}

// Rebuilds the values of all five sides from the grids. The set removes duplicates and sorts:
// cells 3, 0, 3, 1 give {1, 3}.
void ChartTooth::RefreshSurfaces() {
    for (int s = 0; s < kChartSides; ++s) {
        std::set<int> v;
        for (const auto& row : plots[static_cast<size_t>(s)])
            for (int x : row)
                if (x != 0) v.insert(x);
        surfaces[static_cast<size_t>(s)].assign(v.begin(), v.end());
    }
}

void ChartTooth::Paint(int side, int value) {
    // A side outside 0 to 4 is ignored, because it would index past the arrays.
    if (side < 0 || side >= kChartSides) return;
    for (auto& row : plots[static_cast<size_t>(side)])
        row.fill(value);
    // Records which object carries the paint. FromFindings compares this kind with later records
    // to decide whether the paint still applies.
    paintedOn = PaintedKind(*this);
    RefreshSurfaces();
}

ToothChart ToothChart::FromFindings(std::string_view findings) {
    ToothChart c = Healthy();
    const FindingsCheckResult check = CheckFindings(findings);
    c.stopRecord = check.ok ? -1 : check.stopRecord;
    const CutResult cut = CutRecords(findings);
    for (size_t i = 0; i < cut.records.size(); ++i) {
        // The records before the stop still take effect: with stopRecord 2, records 0 and 1 are
        // applied.
        if (!check.ok && static_cast<int>(i) >= check.stopRecord) break;
        auto read = ReadRecord(cut.records[i]);
        if (!std::holds_alternative<FindingsCommand>(read)) break;
        const FindingsCommand& cmd = std::get<FindingsCommand>(read);
        // Looks up the tooth named in a field. The pointer is null when the name has no slot from
        // 0 to 31, and the cases below then skip the record without stopping the string.
        auto tooth = [&](size_t field) -> std::pair<ChartTooth*, int> {
            const int slot = GetIndexForFDI(cmd.Text(field));
            if (slot < 0 || slot > 31) return {nullptr, -1};
            return {&c.teeth[static_cast<size_t>(slot)], slot};
        };
        try {
            switch (cmd.number) {
            case 0: {
                ChartConnection k{cmd.Text(0), cmd.Text(1), cmd.Int(2), cmd.Int(3)};
                // An adhesive bridge shows its wing on every tooth it joins.
                if (k.kind == BCA_AdhaesiveBruecke && k.from != k.to)
                    for (int s : SpanOf(k)) {
                        ChartTooth& t = c.teeth[static_cast<size_t>(s)];
                        // A second adhesive bridge over the same tooth replaces the wing, so this
                        // step does not add a second one.
                        const ChartObject wing{BOI_AdhaesivBruecke, k.material, BP_Aussen};
                        auto it = std::find_if(t.objects.begin(), t.objects.end(), [](const ChartObject& x) {
                            return x.kind == BOI_AdhaesivBruecke;
                        });
                        if (it != t.objects.end())
                            *it = wing;
                        else
                            t.objects.push_back(wing);
                    }
                // Equality covers both ends, kind and material. Repeating a connection changes
                // nothing, while the same teeth with another material add a second entry.
                if (std::find(c.connections.begin(), c.connections.end(), k) == c.connections.end())
                    c.connections.push_back(std::move(k));
                break;
            }
            case 1:
                c.gumColour = cmd.Int(0);
                break;
            case 2:
                // A value outside -10 to 1 is ignored and the earlier elevation stays.
                if (auto [t, s] = tooth(0); t && cmd.Int(1) >= -10 && cmd.Int(1) <= 1)
                    t->elevation = cmd.Int(1);
                break;
            case 3:
                if (auto [t, s] = tooth(0); t) t->movedTo = cmd.Text(1);
                break;
            case 4:
                if (auto [t, s] = tooth(0); t) {
                    const int side = SideCode(cmd.Int(1));
                    if (side < 0 || side >= kChartSides) break;
                    // The plot paints over what an earlier plot painted on the same object; a different
                    // object starts from its own (unpainted) texture.
                    const int on = PaintedKind(*t);
                    // A change of painted object drops the paint of all five sides, not just of
                    // the side this record names.
                    if (on != t->paintedOn) {
                        t->plots = {};
                        t->paintedOn = on;
                    }
                    auto& g = t->plots[static_cast<size_t>(side)];
                    // A 0 in the record means "leave this cell": over an earlier 3, a 0 keeps 3
                    // and a 5 makes it 5.
                    for (size_t a = 0; a < 16; ++a)
                        for (size_t b = 0; b < 16; ++b)
                            if (cmd.matrix[a][b] != 0) g[a][b] = cmd.matrix[a][b];
                    t->RefreshSurfaces();
                }
                break;
            case 6:
                if (cmd.Int(0) == 0 || cmd.Int(0) == 1) c.gender = cmd.Int(0);
                break;
            case 8:
                // Out-of-range weights are limited rather than ignored: 1.4 becomes 1.
                if (auto [t, s] = tooth(0); t) t->recession = std::clamp(cmd.Real(1), 0.0f, 1.0f);
                break;
            case 13: {
                // Reduces both fields to two values before comparing, so differently written
                // records for the same jaw and kind count as duplicates.
                ChartAppliance a{cmd.Int(0) == BD_UpperTeeth ? 1 : 2, cmd.Int(1) == BPA_Schiene ? 1 : 0};
                if (std::find(c.appliances.begin(), c.appliances.end(), a) == c.appliances.end())
                    c.appliances.push_back(a);
                break;
            }
            case 14:
                if (auto [t, s] = tooth(0); t) {
                    // The record holds tooth, position, kind, material, while ChartObject is
                    // ordered kind, material, position; hence the field order 2, 3, 1.
                    const ChartObject o{cmd.Int(2), cmd.Int(3), cmd.Int(1)};
                    if (o.kind < 0 || o.kind >= BOI_NumberOfEntries) break;
                    const std::string key = ObjectKey(o.kind, o.position);
                    // A new material on the painted object replaces the painted texture.
                    if (o.kind == t->paintedOn && (o.kind != BOI_Abrasion || o.material != 0)) {
                        // Abrasion shown with material 0 does not get here, so paint on an abraded
                        // tooth survives that record.
                        t->plots = {};
                        t->RefreshSurfaces();
                    }
                    // Matching by key rather than by kind lets a bridge take the place of a crown.
                    // The replacement keeps the old one's position in the list, and ToFindings
                    // writes the objects in that order.
                    auto it = std::find_if(t->objects.begin(), t->objects.end(), [&](const ChartObject& x) {
                        return ObjectKey(x.kind, x.position) == key;
                    });
                    if (it != t->objects.end())
                        *it = o;
                    else
                        t->objects.push_back(o);
                }
                break;
            case 15:
                if (auto [t, s] = tooth(0); t) {
                    const ChartRoot r{cmd.Int(2), cmd.Int(1)};
                    // The standard action at the top position is a reset: it removes all roots and
                    // is not stored itself.
                    if (r.action == BRA_Standard && r.position == BP_Oben) {
                        t->roots.clear();
                        break;
                    }
                    auto it = std::find_if(t->roots.begin(), t->roots.end(), [&](const ChartRoot& x) {
                        return x.action == r.action && x.position == r.position;
                    });
                    if (it == t->roots.end()) t->roots.push_back(r);
                }
                break;
            case 16:
                if (auto [t, s] = tooth(0); t) t->label = cmd.Text(1);
                break;
            case 17:
                if (auto [t, s] = tooth(0); t) t->tipX = cmd.Int(1), t->tipZ = cmd.Int(2);
                break;
            case 19:
                c.connections.clear();
                break;
            case 20:
                c.appliances.clear();
                break;
            case 21:
                // Elevation, tilt, recession and movedTo outlive the hide, as they belong to the
                // tooth's place and not to what is shown on it. ToFindings can therefore write
                // them independently of the objects.
                if (auto [t, s] = tooth(0); t) {
                    // Everything below the tooth goes out of sight: its objects, roots, label and paint.
                    t->objects.clear();
                    t->roots.clear();
                    t->label.clear();
                    t->plots = {};
                    t->paintedOn = 0;
                    t->RefreshSurfaces();
                }
                break;
            default:
                break; // view settings and markers do not change the chart
            }
        } catch (const SceneError&) {
            // A field that cannot be read ends the string at this record. This break leaves the
            // record loop, as the switch is already behind it, and the records applied so far
            // stay.
            c.stopRecord = static_cast<int>(i);
            break;
        }
    }
    return c;
}

// Both ends must lie in the same jaw, and their order does not matter: 13 to 21 and 21 to 13 both
// cover positions 5 to 8 of the upper row, which are teeth 13, 12, 11 and 21. Names found in
// neither row, or ends in different jaws, give an empty list.
std::vector<int> ToothChart::SpanOf(const ChartConnection& k) {
    std::vector<int> out;
    int a = -1, b = -1;
    for (bool upper : {true, false}) {
        const auto& row = ArchRow(upper);
        int ia = -1, ib = -1;
        for (int p = 0; p < 16; ++p) {
            if (std::to_string(row[static_cast<size_t>(p)]) == k.from) ia = p;
            if (std::to_string(row[static_cast<size_t>(p)]) == k.to) ib = p;
        }
        if (ia >= 0 && ib >= 0) {
            a = std::min(ia, ib), b = std::max(ia, ib);
            for (int p = a; p <= b; ++p)
                out.push_back(GetIndexForFDI(std::to_string(row[static_cast<size_t>(p)])));
            return out;
        }
    }
    return out;
}

std::vector<int> ToothChart::ChangedAgainst(const ToothChart& other) const {
    // The set merges teeth reached in several ways and returns the slots in ascending order.
    std::set<int> slots;
    for (int s = 0; s < 32; ++s)
        if (!(teeth[static_cast<size_t>(s)] == other.teeth[static_cast<size_t>(s)])) slots.insert(s);
    // Finds what is in the first list but not in the second. It works in one direction, so it is
    // called twice per list to catch both additions and removals.
    auto diff = [&](const auto& mine, const auto& theirs, auto slotsOf) {
        for (const auto& x : mine)
            if (std::find(theirs.begin(), theirs.end(), x) == theirs.end())
                for (int s : slotsOf(x))
                    slots.insert(s);
    };
    diff(connections, other.connections, SpanOf);
    diff(other.connections, connections, SpanOf);
    auto jaw = [](const ChartAppliance& a) {
        std::vector<int> v;
        // Slots 0 to 15 are the upper jaw and 16 to 31 the lower, so one changed appliance marks
        // all 16 teeth of its jaw.
        for (int s = a.jaw == 1 ? 0 : 16; s < (a.jaw == 1 ? 16 : 32); ++s)
            v.push_back(s);
        return v;
    };
    diff(appliances, other.appliances, jaw);
    diff(other.appliances, appliances, jaw);
    return {slots.begin(), slots.end()};
}

std::string ToothChart::ToFindings() const {
    // Fields are separated by "|" and a record ends with "||", so a chart without changes gives
    // just "6|0||" or "6|1||".
    std::string s = "6|" + std::to_string(gender == 1 ? 1 : 0) + "||";
    if (gumColour != 0) s += "1|" + std::to_string(gumColour) + "||";
    const ChartTooth healthy = Healthy().teeth[0];
    // Moves first: a tooth moved into a place keeps what is shown on it.
    for (int slot = 0; slot < 32; ++slot) {
        const ChartTooth& t = teeth[static_cast<size_t>(slot)];
        if (!t.movedTo.empty()) s += "3|" + GetFDIForIndex(slot) + "|" + t.movedTo + "||";
    }
    for (int slot = 0; slot < 32; ++slot) {
        const ChartTooth& t = teeth[static_cast<size_t>(slot)];
        const std::string fdi = GetFDIForIndex(slot);
        const bool plainObjects = t.objects == healthy.objects;
        bool painted = false;
        for (const auto& v : t.surfaces)
            painted |= !v.empty();
        // The reader begins with a healthy tooth, so the hide empties it before the objects are
        // listed; otherwise an object missing from this chart would remain. A tooth with just a
        // label is also hidden, and its healthy object is then shown again.
        if (!plainObjects || !t.roots.empty() || !t.label.empty() || painted) {
            s += "21|" + fdi + "||";
            for (const ChartObject& o : t.objects)
                s += "14|" + fdi + "|" + std::to_string(o.position) + "|" + std::to_string(o.kind) + "|" +
                     std::to_string(o.material) + "|-1|-1|-1||";
        }
        // Plots have to follow the objects: the objects decide which kind is painted, and showing
        // the painted object again would clear the paint.
        if (painted) {
            for (int side = 0; side < kChartSides; ++side) {
                const auto& vals = t.surfaces[static_cast<size_t>(side)];
                if (vals.empty()) continue;
                const PlotMatrix& g = t.plots[static_cast<size_t>(side)];
                s += "4|" + fdi + "|" + std::to_string(static_cast<int>(kSideLetter[side])) + "|0";
                // The first index runs fastest: g[0][0], g[1][0] up to g[15][0], then g[0][1]. All
                // 256 cells are written, zeros included.
                for (int b = 0; b < 16; ++b)
                    for (int a = 0; a < 16; ++a)
                        s += "|" + std::to_string(g[static_cast<size_t>(a)][static_cast<size_t>(b)]);
                s += "||";
            }
        }
        for (const ChartRoot& r : t.roots)
            s += "15|" + fdi + "|" + std::to_string(r.position) + "|" + std::to_string(r.action) +
                 "|0|-1|-1|-1||";
        if (!t.label.empty()) s += "16|" + fdi + "|" + t.label + "||";
        // Values equal to the healthy default are left out here and below, since the reader starts
        // from them.
        if (t.recession > 0) s += "8|" + fdi + "|" + Real(t.recession) + "||";
        if (t.elevation != 0) s += "2|" + fdi + "|" + std::to_string(t.elevation) + "||";
        if (t.tipX != 0 || t.tipZ != 0)
            s += "17|" + fdi + "|" + std::to_string(t.tipX) + "|" + std::to_string(t.tipZ) + "||";
    }
    // Connections come after all teeth because a hide clears a tooth's objects, including the wing
    // an adhesive bridge puts there.
    for (const ChartConnection& k : connections)
        s += "0|" + k.from + "|" + k.to + "|" + std::to_string(k.kind) + "|" + std::to_string(k.material) +
             "|-1|-1|-1||";
    for (const ChartAppliance& a : appliances)
        s += "13|" + std::to_string(a.jaw) + "|" + std::to_string(a.kind) + "||";
    return s;
}

} // namespace sarnevo
