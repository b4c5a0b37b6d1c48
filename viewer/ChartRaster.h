// A small rasteriser for the dental chart where cairo is not there (the browser build): filled and
// stroked paths with anti-aliased edges (nonzero winding, round joins, butt ends), rectangle clips,
// and the teeth's numbers in stroke digits of its own. Pixels are white until drawn.
#pragma once

#include "engine/core/Math.h"
#include "viewer/Odontogram.h"

#include <vector>

namespace sarnevo::handout {

class RasterPen : public ChartPen {
public:
    RasterPen(int width, int height);
    void Colour(double r, double g, double b) override;
    void LineWidth(double w) override { state_.lineWidth = w; }
    void RoundJoins() override {} // joins are always round here
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void Rectangle(double x, double y, double w, double h) override;
    void Circle(double cx, double cy, double r) override;
    void ClosePath() override;
    void Fill(bool keepPath) override;
    void Stroke() override;
    void Save() override { saved_.push_back(state_); }
    void Restore() override;
    void Clip(const Box& b) override;
    void Text(const std::string& text, const Box& box, double size, bool bold) override;

    // Top row first.
    const std::vector<engine::Color32>& pixels() const { return pixels_; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    struct Point {
        double x, y;
    };
    struct SubPath {
        std::vector<Point> points;
        bool closed = false;
    };
    struct State {
        double r = 0, g = 0, b = 0, lineWidth = 2;
        double clipX0 = -1e30, clipY0 = -1e30, clipX1 = 1e30, clipY1 = 1e30;
    };
    // Fills polygons (each closed) with nonzero winding in the current colour and clip.
    void FillPolygons(const std::vector<std::vector<Point>>& polygons);
    void StrokePolyline(const std::vector<Point>& pts, bool closed, double width,
                        std::vector<std::vector<Point>>& out) const;
    SubPath& Current();

    int w_, h_;
    std::vector<engine::Color32> pixels_;
    std::vector<SubPath> path_;
    State state_;
    std::vector<State> saved_;
    std::vector<float> coverage_; // one row, reused
};

} // namespace sarnevo::handout
