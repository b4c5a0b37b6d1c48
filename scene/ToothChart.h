// The denture as a dental chart: per tooth what a findings string leaves shown (objects and their
// materials, painted surfaces, roots, label, gum recession, position changes) and what joins teeth.
// It follows the scene model's own rules without a scene (the rebuild to healthy teeth, a hide that
// clears a tooth, a show that adds or replaces one object, a string that stops at an unreadable
// record), so the handout's words and chart and the chart page agree with the 3D view. It is also the
// chart page's document: `ToFindings` writes it back as an ordinary findings string.
#pragma once

#include "engine/platform/Application.h"
#include "scene/Findings.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo {

// One object of a tooth as shown: its kind (ObjIndex as the command gave it; 5 and 6 show the crown
// object), material (MaterialIndex) and position letter.
struct ChartObject {
    int kind = 0;
    int material = 0;
    int position = 0;
    bool operator==(const ChartObject&) const = default;
};

struct ChartRoot {
    int action = 0;   // RootAktion
    int position = 0; // Position letter
    bool operator==(const ChartRoot&) const = default;
};

// Side codes of a plot: 0 front (mesial), 1 back (distal), 2 inner (lingual/palatal), 3 outer
// (buccal/labial), 4 top (occlusal/incisal).
inline constexpr int kChartSides = 5;

struct ChartTooth {
    std::vector<ChartObject> objects; // the objects shown, in the order they were shown
    // Stamp values painted per side (sorted, without 0); a plot that paints nothing keeps the side empty.
    std::array<std::vector<int>, kChartSides> surfaces{};
    // The merged grid of every plot per side (as the commands give it), so a string read in and written
    // back paints the same cells; and the object kind the plots went onto.
    std::array<PlotMatrix, kChartSides> plots{};
    int paintedOn = 0;
    std::vector<ChartRoot> roots;
    std::string label;
    float recession = 0; // gum recession weight, 0–1
    int elevation = 0;   // raised (+) or lowered (−) by steps
    int tipX = 0, tipZ = 0;
    std::string movedTo; // the tooth whose place it takes, or empty

    bool Has(int kind) const;
    const ChartObject* Find(int kind) const;
    bool Healthy() const; // exactly the delivered tooth, nothing added
    // Paints the whole side with one stamp value (0: clears it), as the chart page sets a filling.
    void Paint(int side, int value);
    void RefreshSurfaces();
    bool operator==(const ChartTooth&) const = default;
};

struct ChartConnection {
    std::string from, to; // tooth numbers (or the palate plates' "gaumen_N" names)
    int kind = 0;         // ConnectArt
    int material = 0;
    bool operator==(const ChartConnection&) const = default;
};

struct ChartAppliance {
    int jaw = 0;  // Denture: 1 upper, else lower
    int kind = 0; // ProthesenArt
    bool operator==(const ChartAppliance&) const = default;
};

struct ToothChart {
    std::array<ChartTooth, 32> teeth; // by slot
    std::vector<ChartConnection> connections;
    std::vector<ChartAppliance> appliances;
    int gumColour = 0;   // DyeGumsAktion
    int gender = 0;      // the head (Gender) the string sets; male when it sets none
    int stopRecord = -1; // where the string stopped (record index), -1 when it ran to its end

    // 32 healthy teeth, as the rebuild leaves them.
    static ToothChart Healthy();
    // The chart after the string, following the scene model's rules; records after a stop are not
    // applied.
    static ToothChart FromFindings(std::string_view findings);

    ChartTooth& operator[](std::string_view fdi);
    const ChartTooth& operator[](std::string_view fdi) const;
    // Slots whose tooth differs from `other`'s, or that a connection or appliance that is in one and not
    // the other touches.
    std::vector<int> ChangedAgainst(const ToothChart& other) const;
    // Slots that differ from healthy (the teeth the string concerns).
    std::vector<int> Concerned() const { return ChangedAgainst(Healthy()); }
    // The teeth a connection joins along the arch, both ends included; empty for a palate plate.
    static std::vector<int> SpanOf(const ChartConnection& c);

    // An ordinary findings string that gives this chart again: the head record, then per changed tooth
    // a hide and its objects, plots, roots and label, then connections and appliances. Reals are written
    // with a decimal point.
    std::string ToFindings() const;

    bool operator==(const ToothChart&) const = default;
};

// The arch order of one jaw from the last molar on one side to the other (upper 18 … 28, lower 38 … 48).
const std::array<int, 16>& ArchRow(bool upper);

} // namespace sarnevo
