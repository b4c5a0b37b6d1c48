// The dental chart as dentists read it: the 32 teeth in FDI order, upper row 18–11 | 21–28 with the
// roots up, lower row 48–41 | 31–38 with the roots down, each tooth a crown square of five surfaces
// (mesial toward the midline, buccal/labial toward the page's edge) and its root. Drawn with cairo, so
// the handout's PDF carries it as vectors and the chart page draws the same picture into a texture.
#pragma once

#include "engine/core/Math.h"
#include "scene/ToothChart.h"
#include "viewer/Handout.h"

#include <array>
#include <vector>

typedef struct _cairo cairo_t;

namespace sarnevo::handout {

struct ToothCell {
    int slot = 0;
    bool upper = true;
    bool mesialRight = true; // the mesial surface lies to the right (quadrants 1 and 4)
    Box cell;                // the whole column of the tooth: number, root and crown
    Box crown, root, number;
};

struct OdontogramLayout {
    std::array<ToothCell, 32> cells{}; // by slot
    Box bounds;                        // what is drawn
    double unit = 0;                   // the width of one tooth's column
};

// The chart fitted into area (any units), centred; its aspect is fixed by the teeth.
OdontogramLayout LayOutOdontogram(const Box& area);
// Height over width of the chart.
double OdontogramAspect();
// The surface of a crown square under point (x, y): side code 0–4, or -1 outside the square.
int SurfaceAt(const ToothCell& cell, double x, double y);

struct OdontogramStyle {
    std::vector<int> marked; // slots drawn as changed
    int selected = -1;       // a slot drawn as chosen (the chart page's tooth under the finger)
};
void DrawOdontogram(cairo_t* cr, const OdontogramLayout& layout, const ToothChart& chart,
                    const OdontogramStyle& style = {});

// The chart drawn on white into w x h pixels, rows bottom to top as textures keep them.
std::vector<engine::Color32> OdontogramPixels(const ToothChart& chart, const OdontogramStyle& style, int w,
                                              int h);

// The colour a material is drawn in (red, green, blue 0–1).
std::array<double, 3> MaterialColour(int material);

} // namespace sarnevo::handout
