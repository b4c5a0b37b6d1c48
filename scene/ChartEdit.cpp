/*
 * Turns a menu choice into edits of one chart: a tooth's objects, roots and painted surfaces, and
 * the connections between teeth. States that replace the tooth first drop its connections, then
 * clear it and put in a fixed set of objects; root states and recession change just their own
 * part. Slots run from 0 to 31, with one jaw below 16 and the other from 16 up. Input is checked
 * before the first change, so a refused state leaves the chart as it was.
 */
#include "scene/ChartEdit.h"

#include "scene/Definitions.h"

#include <algorithm>

namespace sarnevo {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The chosen material becomes that of the crown or bridge object in SetToothState.
const std::vector<MenuMaterial>& CrownMaterials() {
    static const std::vector<MenuMaterial> m = {
        {BMI_Gold, "mm_gold"},
        {BMI_NEM, "mm_nem"},
        {BMI_Keramik_VollVerbl_Gold, "mm_vmk_gold"},
        {BMI_Keramik_VollVerbl_NEM, "mm_vmk_nem"},
        {BMI_Keramik, "mm_ceramic"},
        {BMI_Komposit, "mm_composite"},
        {BMI_Kunststoff, "m_temporary"},
    };
    return m;
}

// Here the chosen material is painted on surfaces and adds no object. Ceramic has a different
// language key from the one in the crown list.
const std::vector<MenuMaterial>& FillingMaterials() {
    static const std::vector<MenuMaterial> m = {
        {BMI_Amalgam, "mm_amalgam"},
        {BMI_Komposit, "mm_composite"},
        {BMI_Gold, "mm_gold"},
        {BMI_Keramik, "mm_filling_ceramic"},
        {BMI_Glasionomer, "mm_glass_ionomer"},
        {BMI_Kunststoff, "m_temporary"},
    };
    return m;
}

namespace {
// A connection that joins the tooth goes with its old state.
void DropConnections(ToothChart& c, int slot) {
    // The whole connection goes if the slot lies anywhere in its span, not just at an end. Only
    // the connection record is removed; the objects of the other teeth in the span stay.
    std::erase_if(c.connections, [&](const ChartConnection& k) {
        const auto span = ToothChart::SpanOf(k);
        return std::find(span.begin(), span.end(), slot) != span.end();
    });
}

// Leaves the roots, recession and label to the caller: Missing and Implant empty the roots
// afterwards, while Crown keeps most of them.
void Clear(ChartTooth& t) {
    t.objects.clear();
    t.plots = {};
    t.paintedOn = 0;
    t.RefreshSurfaces();
}
} // namespace

bool SetToothState(ToothChart& c, int slot, ToothState state, int material, int other,
                   const std::vector<int>& sides) {
    if (slot < 0 || slot > 31) return false;
    ChartTooth& t = c.teeth[static_cast<size_t>(slot)];
    switch (state) {
    case ToothState::Healthy:
        DropConnections(c, slot);
        // The whole record is replaced, so label, recession and roots go back to those of a
        // healthy tooth as well.
        t = ToothChart::Healthy().teeth[0];
        return true;
    case ToothState::Missing:
        DropConnections(c, slot);
        Clear(t);
        t.roots.clear();
        t.objects = {{BOI_FehlenderZahn, BMI_Zahn, 0}};
        return true;
    case ToothState::Prepared:
        DropConnections(c, slot);
        Clear(t);
        t.objects = {{BOI_Praeparation, BMI_Zahn, 0}};
        return true;
    case ToothState::Crown:
        DropConnections(c, slot);
        Clear(t);
        t.objects = {{BOI_Praeparation, BMI_Zahn, 0}, {BOI_Krone, material, 0}};
        // Root fillings and lesions survive under the crown. Only a retained root is removed, as
        // it would contradict the stump just set.
        std::erase_if(t.roots, [](const ChartRoot& r) { return r.action == BRA_Wurzelrest; });
        return true;
    case ToothState::Implant:
        DropConnections(c, slot);
        Clear(t);
        t.roots.clear();
        // Only the crown takes the chosen material; the implant and its abutment are titanium.
        t.objects = {{BOI_FehlenderZahn, BMI_Zahn, 0},
                     {BOI_SchraubenimplantatZweizeitigMittel, BMI_Titan, 0},
                     {BOI_PfostenKronenaufbau, BMI_Titan, 0},
                     {BOI_Krone, material, 0}};
        return true;
    case ToothState::Bridge: {
        // Slots 3 and 20 fail here, since only one of them is below 16. This and the span check
        // must stay ahead of the loops, which already change the chart.
        if (other < 0 || other > 31 || other == slot || (other < 16) != (slot < 16)) return false;
        // A connection names its ends by tooth number: slots 2 and 5 become "13" and "16".
        const ChartConnection k{GetFDIForIndex(slot), GetFDIForIndex(other), BCA_Verblockung, material};
        const std::vector<int> span = ToothChart::SpanOf(k);
        if (span.size() < 2) return false;
        // Older connections are dropped for the full span, so a bridge that shares just one tooth
        // with the new one goes too.
        for (int s : span)
            DropConnections(c, s);
        for (int s : span) {
            ChartTooth& u = c.teeth[static_cast<size_t>(s)];
            Clear(u);
            // For a bridge from slot 2 to 5, teeth 2 and 5 become prepared stumps that keep their
            // roots, and 3 and 4 become replaced teeth without roots.
            if (s == span.front() || s == span.back()) {
                std::erase_if(u.roots, [](const ChartRoot& r) { return r.action == BRA_Wurzelrest; });
                u.objects = {{BOI_Praeparation, BMI_Zahn, 0}, {BOI_Bruecke, material, 0}};
            } else {
                u.roots.clear();
                u.objects = {{BOI_FehlenderZahn, BMI_Zahn, 0}, {BOI_ErsetzterZahn, material, 0}};
            }
        }
        // Added last: the DropConnections calls above would otherwise remove it again.
        c.connections.push_back(k);
        return true;
    }
    case ToothState::RootFilling:
    case ToothState::IncompleteRootFilling:
    case ToothState::ApicalLesion: {
        // These states touch the roots alone, so a crown or bridge on the tooth stays. A lesion
        // and a filling can stand side by side: choosing the incomplete filling on a tooth with a
        // complete one and a lesion swaps the filling and keeps the lesion.
        const int action = state == ToothState::RootFilling             ? BRA_WurzelfuellungIntakt
                           : state == ToothState::IncompleteRootFilling ? BRA_WurzelfuellungUnvollstaendig
                                                                        : BRA_Herd;
        // One filling state per root: a complete filling replaces an incomplete one and the reverse.
        if (action != BRA_Herd)
            std::erase_if(t.roots, [](const ChartRoot& r) {
                return r.action == BRA_WurzelfuellungIntakt || r.action == BRA_WurzelfuellungUnvollstaendig;
            });
        // Choosing the same state twice adds no second entry.
        if (std::none_of(t.roots.begin(), t.roots.end(),
                         [&](const ChartRoot& r) { return r.action == action; }))
            t.roots.push_back({action, BP_Vorne});
        return true;
    }
    case ToothState::RetainedRoot:
        DropConnections(c, slot);
        Clear(t);
        // The assignment replaces the whole list, so earlier fillings and lesions go, and the
        // tooth is left without objects.
        t.roots = {{BRA_Wurzelrest, BP_Vorne}};
        return true;
    case ToothState::Filling:
    case ToothState::Caries: {
        if (sides.empty()) return false;
        // All sides are checked before any is painted, so a bad code late in the list cannot leave
        // the tooth half done.
        for (int side : sides)
            if (side < 0 || side >= kChartSides) return false;
        // Surfaces are painted on the natural tooth: a tooth without one gets it back first.
        if (!t.Has(BOI_GesunderZahn) && !t.Has(BOI_Praeparation) && !t.Has(BOI_Abrasion)) {
            // Reached, for example, by a missing tooth or an implant, whose objects are all
            // replaced by the natural tooth.
            DropConnections(c, slot);
            t.objects = {{BOI_GesunderZahn, BMI_Zahn, 0}};
        }
        // Caries is painted as a material of its own, so the material argument is ignored for it.
        const int value = state == ToothState::Caries ? BMI_Karioes : material;
        for (int side : sides)
            t.Paint(side, value);
        return true;
    }
    case ToothState::Abrasion:
        DropConnections(c, slot);
        Clear(t);
        t.objects = {{BOI_Abrasion, BMI_Zahn, 0}};
        return true;
    case ToothState::Recession:
        // Any positive value counts as on and goes to 0; otherwise recession is set to 0.5.
        t.recession = t.recession > 0 ? 0.0f : 0.5f;
        return true;
    }
    // Every listed state returns above, so only a value outside the enumeration gets here.
    return false;
}

void SetToothLabel(ToothChart& c, int slot, const std::string& text) {
    if (slot < 0 || slot > 31) return;
    std::string clean;
    // A label is one findings field: no field or record separator, no control characters.
    for (char ch : text)
        if (ch != '|' && static_cast<unsigned char>(ch) >= 0x20) clean += ch;
    // Short, as the label plate is; never cut inside a UTF-8 sequence.
    size_t n = std::min<size_t>(clean.size(), 16);
    // The limit is 16 bytes, not characters. With 15 ASCII letters and a two-byte "ü", byte 16 is
    // a continuation byte, so n drops to 15 and the "ü" is left out whole. A text of 16 bytes or
    // fewer skips the loop.
    while (n > 0 && n < clean.size() && (static_cast<unsigned char>(clean[n]) & 0xC0) == 0x80)
        --n;
    c.teeth[static_cast<size_t>(slot)].label = clean.substr(0, n);
}

} // namespace sarnevo
