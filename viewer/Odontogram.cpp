/*
 * Draws the two-row tooth chart through a ChartPen and tells which crown surface lies under a
 * point. LayOutOdontogram fits 32 cells into an area and gives each its number, root and crown
 * boxes; the drawing code and SurfaceAt both work from those boxes, so a hit agrees with the
 * picture. DrawOdontogram paints back to front: column backgrounds, axes, connection bars, teeth,
 * numbers. DrawTooth first sorts a tooth's objects and root actions into flags, then draws root,
 * crown and marks from them. All sizes scale with u, the width of one column.
 */
#include "viewer/Odontogram.h"

#include "scene/Definitions.h"
#include "viewer/ToothWords.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sarnevo::handout {

namespace {
// Proportions of one tooth's column, in column widths.
constexpr double kNumber = 0.42, kRoot = 0.62, kCrown = 0.78, kPad = 0.1, kMidline = 0.35;
// 0.42 + 0.62 + 0.78 + 2 * 0.1 = 2.02 column widths. LayOutOdontogram stacks its boxes from the
// same parts, so a part added here needs its place there too.
constexpr double kRowHeight = kNumber + kRoot + kCrown + 2 * kPad;
constexpr double kRowGap = 0.18;

struct Rgb {
    double r, g, b;
};
void Set(ChartPen& cr, Rgb c) {
    cr.Colour(c.r, c.g, c.b);
}
constexpr Rgb kInk{0.22, 0.24, 0.27}, kFaint{0.72, 0.74, 0.77}, kWhite{1, 1, 1}, kCaries{0.45, 0.22, 0.06},
    kMark{0.86, 0.92, 1.0}, kMarkInk{0.1, 0.33, 0.75}, kRed{0.82, 0.12, 0.1}, kSelected{1.0, 0.93, 0.7};

// A range test, so it depends on the order of the BOI constants: a kind inserted between these two
// counts as an implant.
bool IsImplant(int k) {
    return k >= BOI_SchraubenimplantatEinzeitigKurz && k <= BOI_ZylinderimplantatZweizeitigLang;
}
bool IsCrownLike(int k) {
    return k == BOI_Krone || k == BOI_KroneMitKeramikschulter || k == BOI_Bruecke || k == BOI_ErsetzterZahn ||
           (k >= BOI_KroneHemisektionMesial && k <= BOI_BrueckeHemisektionDistal);
}
// Codes whose crown DrawTooth hatches. They are compared as plain numbers, so a renumbering of the
// materials has to be followed here, in IsVeneered and in the numeric cases of MaterialColour.
bool IsPlanned(int m) {
    return (m >= 25 && m <= 31) || (m >= 33 && m <= 38);
}
// Codes drawn in two colours. 33 to 38 are in IsPlanned as well: a crown of material 33 gets a
// gold square, a ceramic-coloured inner square and the hatching over both.
bool IsVeneered(int m) {
    return (m >= 14 && m <= 17) || (m >= 19 && m <= 20) || (m >= 33 && m <= 38);
}

// The five surfaces of a crown square as polygons: 0 mesial, 1 distal, 2 inner, 3 outer, 4 top.
void SurfacePath(ChartPen& cr, const ToothCell& c, int side) {
    // The crown box is square, so one inset taken from the width serves both directions: 28% on
    // each side leaves a centre of 44%. SurfaceAt repeats the 0.28 and must change with it.
    const Box& b = c.crown;
    const double in = b.width * 0.28;
    const double x0 = b.x, y0 = b.y, x1 = b.x + b.width, y1 = b.y + b.height;
    const double ix0 = x0 + in, iy0 = y0 + in, ix1 = x1 - in, iy1 = y1 - in;
    // Which edge of the square each side lies on: top edge is outer for the upper row (toward the
    // page's top), inner for the lower row.
    enum Edge { Top, Bottom, Left, Right, Centre } e = Centre;
    // Mesial faces the midline, which lies to the right of a cell with mesialRight and to the left
    // of the others. Any side outside 0 to 3 gives the centre.
    switch (side) {
    case 0:
        e = c.mesialRight ? Right : Left;
        break;
    case 1:
        e = c.mesialRight ? Left : Right;
        break;
    case 2:
        e = c.upper ? Bottom : Top;
        break;
    case 3:
        e = c.upper ? Top : Bottom;
        break;
    default:
        break;
    }
    switch (e) {
    case Top:
        cr.MoveTo(x0, y0), cr.LineTo(x1, y0), cr.LineTo(ix1, iy0), cr.LineTo(ix0, iy0);
        break;
    case Bottom:
        cr.MoveTo(x0, y1), cr.LineTo(x1, y1), cr.LineTo(ix1, iy1), cr.LineTo(ix0, iy1);
        break;
    case Left:
        cr.MoveTo(x0, y0), cr.LineTo(ix0, iy0), cr.LineTo(ix0, iy1), cr.LineTo(x0, y1);
        break;
    case Right:
        cr.MoveTo(x1, y0), cr.LineTo(ix1, iy0), cr.LineTo(ix1, iy1), cr.LineTo(x1, y1);
        break;
    case Centre:
        cr.Rectangle(ix0, iy0, ix1 - ix0, iy1 - iy0);
        break;
    }
    cr.ClosePath();
}

// Fills the box with 45-degree lines rising to the right. The step must be above zero, or the loop
// would not end for a box with any size.
void Hatch(ChartPen& cr, const Box& b, double step, Rgb ink) {
    cr.Save();
    // The lines run past the box on both sides; the clip trims them, and Save and Restore keep it
    // from cutting off what is drawn next.
    cr.Clip(b);
    Set(cr, ink);
    cr.LineWidth(step * 0.18);
    // Starting one box height to the left lets the first lines reach the upper left corner. With a
    // crown of 0.78 u and a step of 0.16 u, d runs from -0.78 u to 0.66 u: ten lines.
    for (double d = -b.height; d < b.width; d += step) {
        cr.MoveTo(b.x + d, b.y + b.height);
        cr.LineTo(b.x + d + b.height, b.y);
    }
    cr.Stroke();
    cr.Restore();
}

// A root: a tapering shape from the crown toward the tip; `length` 0–1 of the full root.
void RootPath(ChartPen& cr, const ToothCell& c, double length) {
    // The neck stays on the crown's edge and only the tip moves with length, upward in the upper
    // row and downward in the lower. The tip is two fifths as wide as the neck.
    const Box& r = c.root;
    const double cx = r.x + r.width / 2, w = r.width * 0.5;
    const double neck = c.upper ? r.y + r.height : r.y;
    const double tip = c.upper ? neck - r.height * length : neck + r.height * length;
    cr.MoveTo(cx - w / 2, neck);
    cr.LineTo(cx - w / 5, tip);
    cr.LineTo(cx + w / 5, tip);
    cr.LineTo(cx + w / 2, neck);
    cr.ClosePath();
}

Rgb Of(const std::array<double, 3>& c) {
    return {c[0], c[1], c[2]};
}

// The pen's line width is shared by the steps below, so a step that changes it and has strokes
// after it sets it back to line.
void DrawTooth(ChartPen& cr, const ToothCell& c, const ChartTooth& t, double u) {
    const double line = u * 0.035;
    cr.LineWidth(line);
    cr.RoundJoins();
    const ChartObject* implant = nullptr;
    const ChartObject* crown = nullptr;
    const ChartObject* other = nullptr;
    bool natural = false, gap = false, prepared = false, abraded = false;
    int wholeMaterial = 0; // a material on the natural tooth itself (caries, destroyed, ...)
    // A later object of the same group replaces an earlier one, so one implant, one crown and one
    // other part are drawn at most. Kinds in the post range at the end of the chain are passed
    // over without a mark.
    for (const auto& o : t.objects) {
        if (IsImplant(o.kind))
            implant = &o;
        else if (IsCrownLike(o.kind))
            crown = &o;
        else if (o.kind == BOI_GesunderZahn)
            natural = true, wholeMaterial = o.material;
        else if (o.kind == BOI_FehlenderZahn)
            gap = true;
        else if (o.kind == BOI_Praeparation)
            prepared = true;
        else if (o.kind == BOI_Abrasion)
            abraded = true;
        else if (o.kind < BOI_PfostenKronenaufbau || o.kind > BOI_PfostenKugelkopfAttachment)
            other = &o;
    }
    // A prepared or abraded tooth keeps its own root even when the list holds no BOI_GesunderZahn.
    const bool hasNaturalRoot = natural || prepared || abraded;
    bool retained = false, resected = false, filled = false, half = false, lesion = false;
    // The actions of all the tooth's roots are merged, because the chart draws a single root: one
    // root with a lesion is enough to mark the tooth.
    for (const auto& r : t.roots) {
        retained |= r.action == BRA_Wurzelrest;
        resected |= r.action == BRA_WurzelspitzeReseziert;
        filled |= r.action == BRA_WurzelfuellungIntakt;
        half |= r.action == BRA_WurzelfuellungUnvollstaendig;
        lesion |= r.action == BRA_Herd;
    }
    // Follows from what is absent, not from BOI_FehlenderZahn: a tooth with no objects and no
    // retained root counts as missing. A bridge unit alone is not missing, so it gets a crown and
    // no root.
    const bool missing = !implant && !crown && !natural && !prepared && !abraded && !retained;

    // Root.
    if (implant) {
        const Box& r = c.root;
        const double w = r.width * 0.36, cx = r.x + r.width / 2;
        // Material 0 means none was given; titanium's colour stands in, as BMI_NEM's does for
        // connections and small parts.
        Set(cr, Of(MaterialColour(implant->material ? implant->material : BMI_Titan)));
        cr.Rectangle(cx - w / 2, r.y + r.height * 0.08, w, r.height * 0.84);
        // Fill(true) keeps the path for the Stroke that outlines it. After Fill(false) the shape
        // has to be traced again, as the crown branch does with square().
        cr.Fill(true);
        Set(cr, kInk);
        cr.Stroke();
        for (int i = 1; i < 5; ++i) { // the thread
            const double y = r.y + r.height * (0.08 + 0.84 * i / 5.0);
            cr.MoveTo(cx - w * 0.8, y - w * 0.12);
            cr.LineTo(cx + w * 0.8, y + w * 0.12);
        }
        cr.Stroke();
    } else if (hasNaturalRoot || retained) {
        // The implant is tested first, so a root listed beside it is not drawn.
        RootPath(cr, c, resected ? 0.7 : 1.0);
        Set(cr, kWhite);
        cr.Fill(true);
        Set(cr, kInk);
        cr.Stroke();
        if (filled || half) {
            const Box& r = c.root;
            const double cx = r.x + r.width / 2, neck = c.upper ? r.y + r.height : r.y;
            // The filling ends just short of the drawn tip: 0.94 of a full root, 0.66 of one
            // resected to 0.7. An incomplete filling halves that, so on a resected root it reaches
            // 0.33.
            const double len = r.height * (resected ? 0.66 : 0.94) * (half ? 0.5 : 1.0);
            Set(cr, kRed);
            cr.LineWidth(u * 0.07);
            cr.MoveTo(cx, neck);
            cr.LineTo(cx, c.upper ? neck - len : neck + len);
            cr.Stroke();
            cr.LineWidth(line);
        }
    } else if (missing) {
        RootPath(cr, c, 1.0);
        Set(cr, kFaint);
        cr.Stroke();
    }
    if (lesion) {
        const Box& r = c.root;
        // Follows the tip that RootPath draws. The upper root's tip is at the top of its box, or
        // 0.3 down when resected; the lower root's is at the bottom, or 0.7 down.
        const double tipY =
            c.upper ? r.y + r.height * (resected ? 0.3 : 0.0) : r.y + r.height * (resected ? 0.7 : 1.0);
        Set(cr, kRed);
        cr.Circle(r.x + r.width / 2, tipY, r.width * 0.2);
        cr.Stroke();
    }

    // Crown.
    const Box& b = c.crown;
    auto square = [&] { cr.Rectangle(b.x, b.y, b.width, b.height); };
    // A crown hides the surfaces, so stamps on the tooth beneath it do not show. An implant
    // without a crown matches no branch here and leaves the crown box empty.
    if (crown) {
        square();
        Set(cr, Of(MaterialColour(crown->material)));
        cr.Fill(false);
        // The facing covers the middle 64% of the square, leaving an 18% rim in the frame's
        // colour. Codes 19 and 20 take the colour of BMI_Kunststoff, the others that of
        // BMI_Keramik.
        if (IsVeneered(crown->material)) { // a metal frame under a tooth-coloured facing
            Set(cr, Of(MaterialColour(crown->material >= 19 && crown->material <= 20 ? BMI_Kunststoff
                                                                                     : BMI_Keramik)));
            cr.Rectangle(b.x + b.width * 0.18, b.y + b.height * 0.18, b.width * 0.64, b.height * 0.64);
            cr.Fill(false);
        }
        // Hatched after the facing, or the facing would cover it, and before the outline, which
        // stays on top.
        if (IsPlanned(crown->material)) Hatch(cr, b, u * 0.16, kInk);
        square();
        Set(cr, kInk);
        cr.LineWidth(u * 0.075);
        cr.Stroke();
        cr.LineWidth(line);
    } else if (natural || prepared || abraded || retained) {
        // The five surfaces, each in its state.
        for (int side = 0; side < kChartSides; ++side) {
            SurfacePath(cr, c, side);
            Rgb fill = kWhite;
            if (retained && !natural) fill = kWhite;
            // The whole tooth's material is the starting colour; the surface's own values then
            // paint over it.
            if (wholeMaterial == BMI_Karioes || wholeMaterial == BMI_Zerstoert)
                fill = kCaries;
            else if (wholeMaterial != BMI_Zahn)
                fill = Of(MaterialColour(wholeMaterial));
            // The last value in the list decides the colour. A value that is neither caries nor
            // within the material range still shows, in pink, rather than passing for a sound
            // surface.
            for (int v : t.surfaces[static_cast<size_t>(side)]) {
                if (v == kStampCaries)
                    fill = kCaries;
                else if (v >= BMI_Plaque && v < BMI_Modelguss_Kunststoff)
                    fill = Of(MaterialColour(v)); // a stamp value is the material it shows
                else
                    fill = {0.93, 0.75, 0.9};
            }
            Set(cr, fill);
            cr.Fill(true);
            Set(cr, retained ? kFaint : kInk);
            cr.Stroke();
        }
        if (prepared) { // a stump: the occlusal square cut back
            Set(cr, kInk);
            cr.LineWidth(u * 0.06);
            cr.MoveTo(b.x, c.upper ? b.y + b.height : b.y);
            cr.LineTo(b.x + b.width, c.upper ? b.y + b.height : b.y);
            cr.Stroke();
            cr.LineWidth(line);
        }
        if (abraded) {
            Set(cr, kInk);
            const double y = c.upper ? b.y + b.height * 0.85 : b.y + b.height * 0.15;
            cr.MoveTo(b.x + b.width * 0.1, y);
            cr.LineTo(b.x + b.width * 0.9, y);
            cr.Stroke();
        }
    } else if (missing) {
        square();
        Set(cr, kFaint);
        cr.Stroke();
    }
    if (other) { // an attachment, clasp, post or brace part: a dot on the outer side
        const double y = c.upper ? b.y - u * 0.02 : b.y + b.height + u * 0.02;
        cr.Circle(b.x + b.width / 2, y, u * 0.1);
        Set(cr, Of(MaterialColour(other->material ? other->material : BMI_NEM)));
        cr.Fill(true);
        Set(cr, kInk);
        cr.Stroke();
    }
    // A missing tooth is crossed out, and so is one listed as BOI_FehlenderZahn that still has a
    // retained root. A crown or an implant fills the gap, so the listing alone then draws no
    // cross.
    if (missing || (gap && !crown && !implant)) { // crossed out, as charts mark an absent tooth
        Set(cr, kInk);
        cr.LineWidth(u * 0.06);
        // Spans the root and crown boxes in either row and leaves the number readable.
        const double top = std::min(c.crown.y, c.root.y),
                     bottom = std::max(c.crown.y + c.crown.height, c.root.y + c.root.height);
        const double x0 = c.crown.x, x1 = c.crown.x + c.crown.width;
        cr.MoveTo(x0, top), cr.LineTo(x1, bottom);
        cr.MoveTo(x1, top), cr.LineTo(x0, bottom);
        cr.Stroke();
        cr.LineWidth(line);
    }
    // Any recession above zero draws the same line, 45% of the root's height away from the neck;
    // the amount is not shown.
    if (t.recession > 0) { // the gum line drawn back toward the root
        Set(cr, kRed);
        const double y = c.upper ? c.root.y + c.root.height * 0.55 : c.root.y + c.root.height * 0.45;
        cr.MoveTo(c.cell.x + u * 0.12, y);
        // Both control points lie 0.12 u toward the crown, which makes the line sag by 0.09 u in
        // the middle.
        cr.CurveTo(c.cell.x + u * 0.4, y + (c.upper ? u * 0.12 : -u * 0.12), c.cell.x + u * 0.6,
                   y + (c.upper ? u * 0.12 : -u * 0.12), c.cell.x + u * 0.88, y);
        cr.Stroke();
    }
}

void Number(ChartPen& cr, const ToothCell& c, bool marked, double u) {
    Set(cr, marked ? kMarkInk : kInk);
    cr.Text(GetFDIForIndex(c.slot), c.number, u * 0.33, marked);
}

// Connections along the arch drawn as a bar through the crowns: drawn first, so that only the joins
// between neighbouring crowns show.
void DrawSpans(ChartPen& cr, const OdontogramLayout& l, const ToothChart& chart, double u) {
    // The slots of a span index the cells unchecked, so they must be 0 to 31. They must also share
    // a row: the height comes from the last tooth, the direction of the shift from the first.
    for (const ChartConnection& k : chart.connections) {
        const std::vector<int> span = ToothChart::SpanOf(k);
        if (span.size() < 2) continue;
        double x0 = 1e30, x1 = -1e30, y = 0;
        for (int s : span) {
            const ToothCell& c = l.cells[static_cast<size_t>(s)];
            x0 = std::min(x0, c.crown.x + c.crown.width / 2);
            x1 = std::max(x1, c.crown.x + c.crown.width / 2);
            y = c.crown.y + c.crown.height / 2;
        }
        const double h = k.kind == BCA_Steg ? u * 0.12 : u * 0.26;
        // These two kinds run beside the crowns, on the side facing the other row. A crown reaches
        // 0.39 u from its centre, so a BCA_Steg bar, 0.12 u thick at 0.5 u, stays 0.05 u clear of
        // it.
        const double yy = k.kind == BCA_Steg || k.kind == BCA_Modellguss
                              ? (l.cells[static_cast<size_t>(span.front())].upper ? y + u * 0.5 : y - u * 0.5)
                              : y;
        cr.Rectangle(x0, yy - h / 2, x1 - x0, h);
        Set(cr, Of(MaterialColour(k.material ? k.material : BMI_NEM)));
        cr.Fill(true);
        Set(cr, kInk);
        cr.LineWidth(u * 0.05);
        cr.Stroke();
    }
}
} // namespace

// Codes without a case come out white, the same as a sound tooth, so a new material stays
// invisible on the chart until it is added here.
std::array<double, 3> MaterialColour(int m) {
    switch (m) {
    case BMI_Gold:
    case BMI_Gold_Schraffiert:
    case BMI_Keramik_VestVerbl_Gold:
    case BMI_Keramik_VollVerbl_Gold:
    case BMI_Kunststoff_VestVerbl_Gold:
    case 33:
    case 35:
    case 37:
        return {0.93, 0.76, 0.27};
    case BMI_NEM:
    case BMI_NEM_Schraffiert:
    case BMI_Keramik_VestVerbl_NEM:
    case BMI_Keramik_VollVerbl_NEM:
    case BMI_Kunststoff_VestVerbl_NEM:
    case 34:
    case 36:
    case 38:
        return {0.68, 0.71, 0.75};
    case BMI_Titan:
        return {0.6, 0.62, 0.66};
    case BMI_Amalgam:
    case BMI_Amalgam_Schraffiert:
        return {0.47, 0.49, 0.53};
    case BMI_Keramik:
    case BMI_Keramik_Schraffiert:
        return {0.97, 0.95, 0.86};
    case BMI_Kunststoff:
    case BMI_Kunststoff_Schraffiert:
    case BMI_KunststoffKlar:
    case BMI_Modelguss_Kunststoff:
        return {0.99, 0.83, 0.62};
    case BMI_Komposit:
    case BMI_Komposit_Schraffiert:
        return {0.6, 0.8, 0.97};
    case BMI_Glasionomer:
    case BMI_Glasionomer_Schraffiert:
        return {0.66, 0.88, 0.66};
    case BMI_Kompomer:
        return {0.82, 0.72, 0.93};
    case BMI_Karioes:
    case BMI_Zerstoert:
        return {0.45, 0.22, 0.06};
    case BMI_Plaque:
    case BMI_Zahnstein:
        return {0.9, 0.86, 0.55};
    case BMI_Defekt:
    case BMI_Schmelzriss:
        return {0.95, 0.7, 0.6};
    case BMI_Praepariert:
        return {0.93, 0.84, 0.62};
    case BMI_Fissurenversiegelung:
        return {0.8, 0.93, 0.97};
    default:
        return {1, 1, 1};
    }
}

// Height over width, the inverse of the aspect LayOut takes for pictures: 4.22 / 16.35 is about
// 0.258, so a chart 500 wide needs about 129 in height.
double OdontogramAspect() {
    return (2 * kRowHeight + kRowGap) / (16 + kMidline);
}

OdontogramLayout LayOutOdontogram(const Box& area) {
    OdontogramLayout l;
    // The tighter direction sets the column width and the chart is centred in the other. An area
    // of 500 by 200 gives min(30.6, 47.4) = 30.6, a chart about 129 high with about 35 free above
    // and below.
    const double u = std::min(area.width / (16 + kMidline), area.height / (2 * kRowHeight + kRowGap));
    l.unit = u;
    const double w = u * (16 + kMidline), h = u * (2 * kRowHeight + kRowGap);
    const double x0 = area.x + (area.width - w) / 2, y0 = area.y + (area.height - h) / 2;
    l.bounds = {x0, y0, w, h};
    const double side = u * kCrown, margin = (u - side) / 2;
    for (int slot = 0; slot < 32; ++slot) {
        const int q = slot / 8 + 1, p = slot % 8; // p 0 = central incisor
        ToothCell& c = l.cells[static_cast<size_t>(slot)];
        c.slot = slot;
        c.upper = q <= 2;
        c.mesialRight = q == 1 || q == 4;
        // Columns from the page's left: quadrants 1 and 4 run 8 … 1 toward the midline, 2 and 3 from it.
        const double col = c.mesialRight ? 7 - p : 8 + kMidline + p;
        const double x = x0 + col * u;
        const double rowY = c.upper ? y0 : y0 + u * (kRowHeight + kRowGap);
        c.cell = {x, rowY, u, u * kRowHeight};
        // The rows mirror each other: numbers lie on the outside and crowns face each other across
        // the gap. Root and crown touch, which RootPath needs to start its neck on the crown.
        if (c.upper) {
            c.number = {x, rowY, u, u * kNumber};
            c.root = {x + margin, rowY + u * (kNumber + kPad), side, u * kRoot};
            c.crown = {x + margin, rowY + u * (kNumber + kPad + kRoot), side, side};
        } else {
            c.crown = {x + margin, rowY + u * kPad, side, side};
            c.root = {x + margin, rowY + u * (kPad + kCrown), side, u * kRoot};
            c.number = {x, rowY + u * (kPad * 2 + kCrown + kRoot), u, u * kNumber};
        }
    }
    return l;
}

// Returns the side numbers of SurfacePath, or -1 outside the crown square, which includes the root
// and the number. Points on the border count as inside.
int SurfaceAt(const ToothCell& c, double x, double y) {
    const Box& b = c.crown;
    if (x < b.x || y < b.y || x > b.x + b.width || y > b.y + b.height) return -1;
    const double in = b.width * 0.28;
    if (x >= b.x + in && x <= b.x + b.width - in && y >= b.y + in && y <= b.y + b.height - in) return 4;
    // Nearest edge of the square.
    const double dl = x - b.x, dr = b.x + b.width - x, dt = y - b.y, db = b.y + b.height - y;
    // The nearest edge divides the ring along the same diagonals as the drawn polygons. On a tie,
    // top and bottom win over left and right.
    const double m = std::min({dl, dr, dt, db});
    if (m == dt) return c.upper ? 3 : 2;
    if (m == db) return c.upper ? 2 : 3;
    const bool right = m == dr;
    // Mesial is the edge toward the midline: the right edge where mesialRight is set, the left
    // edge where it is not. Both cases make the two flags equal.
    return right == c.mesialRight ? 0 : 1;
}

void DrawOdontogram(ChartPen& cr, const OdontogramLayout& l, const ToothChart& chart,
                    const OdontogramStyle& style) {
    const double u = l.unit;
    cr.Save();
    // Marked and selected columns behind everything.
    for (int s : style.marked) {
        // Slots outside the chart are skipped before they can index the cells.
        if (s < 0 || s > 31) continue;
        const Box& b = l.cells[static_cast<size_t>(s)].cell;
        Set(cr, kMark);
        cr.Rectangle(b.x + u * 0.03, b.y, b.width - u * 0.06, b.height);
        cr.Fill(false);
    }
    // Painted over the marks, so a column both marked and selected shows the selection colour
    // while its number keeps the mark's ink. A value outside 0 to 31 selects nothing.
    if (style.selected >= 0 && style.selected < 32) {
        const Box& b = l.cells[static_cast<size_t>(style.selected)].cell;
        Set(cr, kSelected);
        cr.Rectangle(b.x + u * 0.03, b.y, b.width - u * 0.06, b.height);
        cr.Fill(false);
    }
    // The two axes of the chart: the occlusal line between the rows and the midline.
    Set(cr, kFaint);
    cr.LineWidth(u * 0.03);
    // 8.175 columns from the left, the centre of the gap between the quadrants.
    const double midX = l.bounds.x + u * (8 + kMidline / 2);
    const double midY = l.bounds.y + u * (kRowHeight + kRowGap / 2);
    cr.MoveTo(l.bounds.x, midY);
    cr.LineTo(l.bounds.x + l.bounds.width, midY);
    cr.MoveTo(midX, l.bounds.y + u * kNumber);
    cr.LineTo(midX, l.bounds.y + l.bounds.height - u * kNumber);
    cr.Stroke();
    DrawSpans(cr, l, chart, u);
    for (int s = 0; s < 32; ++s)
        DrawTooth(cr, l.cells[static_cast<size_t>(s)], chart.teeth[static_cast<size_t>(s)], u);
    // Numbers come after all the teeth because a lesion's ring at a full-length root tip reaches
    // slightly into the number box.
    for (int s = 0; s < 32; ++s)
        Number(cr, l.cells[static_cast<size_t>(s)],
               std::find(style.marked.begin(), style.marked.end(), s) != style.marked.end(), u);
    cr.Restore();
}

} // namespace sarnevo::handout
