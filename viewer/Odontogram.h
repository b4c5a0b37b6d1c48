// The dental chart as dentists read it: the 32 teeth in FDI order, upper row 18–11 | 21–28 with the
// roots up, lower row 48–41 | 31–38 with the roots down, each tooth a crown square of five surfaces
// (mesial toward the midline, buccal/labial toward the page's edge) and its root. The drawing goes
// through a pen: cairo's, so that the handout's PDF carries it as vectors and the native chart page
// draws the same picture into a texture, or a small rasteriser of ours where cairo is not there.
#pragma once

#include "engine/core/Math.h"
#include "scene/ToothChart.h"
#include "viewer/Handout.h"

#include <array>
#include <string>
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

// What the chart is drawn with: paths of lines, curves, rectangles and circles, filled or stroked in
// one colour, and the teeth's numbers centred in their boxes.
class ChartPen {
public:
    virtual ~ChartPen() = default;
    virtual void Colour(double r, double g, double b) = 0;
    virtual void LineWidth(double w) = 0;
    virtual void RoundJoins() = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void Rectangle(double x, double y, double w, double h) = 0;
    virtual void Circle(double cx, double cy, double r) = 0;
    virtual void ClosePath() = 0;
    virtual void Fill(bool keepPath) = 0;
    virtual void Stroke() = 0;
    // Save keeps colour, line width, joins and clip until Restore; Clip narrows to a box.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void Clip(const Box& b) = 0;
    // A tooth's number centred in box, at font size (the em), bold for a changed tooth.
    virtual void Text(const std::string& text, const Box& box, double size, bool bold) = 0;
};

struct OdontogramStyle {
    std::vector<int> marked; // slots drawn as changed
    int selected = -1;       // a slot drawn as chosen (the chart page's tooth under the finger)
};
void DrawOdontogram(ChartPen& pen, const OdontogramLayout& layout, const ToothChart& chart,
                    const OdontogramStyle& style = {});
void DrawOdontogram(cairo_t* cr, const OdontogramLayout& layout, const ToothChart& chart,
                    const OdontogramStyle& style = {});

// The chart drawn on white into w x h pixels, rows bottom to top as textures keep them: by cairo where
// the build has it, else by RasterOdontogramPixels.
std::vector<engine::Color32> OdontogramPixels(const ToothChart& chart, const OdontogramStyle& style, int w,
                                              int h);
// The same through our own rasteriser (the tooth numbers in its own stroke digits).
std::vector<engine::Color32> RasterOdontogramPixels(const ToothChart& chart, const OdontogramStyle& style,
                                                    int w, int h);

// The colour a material is drawn in (red, green, blue 0–1).
std::array<double, 3> MaterialColour(int material);

} // namespace sarnevo::handout
