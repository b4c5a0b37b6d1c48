/*
 * Paints vector shapes in memory as 8-bit pixels with smoothed edges, and draws the dental chart
 * that way for a texture. Path calls collect subpaths in path_; Fill and Stroke turn these into
 * polygons, while Text builds its own from stroke digits and leaves the path alone. All three end
 * in FillPolygons, which blends into pixels_. Colour, line width and clip are read from state_ at
 * the moment of painting, so they must be set before it. RasterOdontogramPixels runs
 * DrawOdontogram on such a pen and returns the rows flipped.
 */
#include "viewer/ChartRaster.h"

#include "viewer/Odontogram.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sarnevo::handout {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kSubRows = 4; // sample rows per pixel row: enough for edges that do not look stepped

// Segments for a circle of radius r pixels: smooth at any size without wasting work on small ones.
int CircleSegments(double r) {
    // Radius 4 gives 6, raised to 12; radius 20 gives 30; radius 100 gives 150, cut to 96.
    return std::clamp(static_cast<int>(std::ceil(r * 1.5)), 12, 96);
}
} // namespace

// Sizes below 1 become 1, so there is at least one pixel. The canvas starts opaque white.
// coverage_ is wider than a row because FillPolygons also clears the entry at index w_.
RasterPen::RasterPen(int width, int height)
    : w_(std::max(1, width)), h_(std::max(1, height)),
      pixels_(static_cast<size_t>(w_) * static_cast<size_t>(h_), engine::Color32{255, 255, 255, 255}),
      coverage_(static_cast<size_t>(w_) + 2, 0.0f) {}

// Components run from 0 to 1: FillPolygons multiplies them by 255 and narrows the blend to uint8_t
// without clamping the colour.
void RasterPen::Colour(double r, double g, double b) {
    state_.r = r, state_.g = g, state_.b = b;
}

RasterPen::SubPath& RasterPen::Current() {
    if (path_.empty()) path_.emplace_back();
    return path_.back();
}

void RasterPen::MoveTo(double x, double y) {
    // An empty last subpath is reused, so path_ does not gather empty ones.
    if (path_.empty() || !path_.back().points.empty()) path_.emplace_back();
    path_.back().points.push_back({x, y});
}

void RasterPen::LineTo(double x, double y) {
    SubPath& s = Current();
    // After a closed subpath, drawing goes on from that subpath's first point in a new open one.
    // The point is copied first because push_back may move path_ and leave s dangling, which is
    // also why the append below goes through path_.back().
    if (s.closed) {
        const Point start = s.points.front();
        path_.push_back({{start}, false});
    }
    path_.back().points.push_back({x, y});
}

void RasterPen::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    // With no current point the curve starts at its first control point.
    if (Current().points.empty()) Current().points.push_back({x1, y1});
    // Taken by value, since LineTo grows the vector this point lives in.
    const Point p0 = path_.back().points.back();
    const double len =
        std::hypot(x1 - p0.x, y1 - p0.y) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
    // About one segment per two pixels of the control polygon's length, which is never shorter
    // than the curve: 40 pixels give 20 segments.
    const int n = std::clamp(static_cast<int>(len / 2), 4, 64);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        LineTo(u * u * u * p0.x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
               u * u * u * p0.y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3);
    }
}

void RasterPen::Rectangle(double x, double y, double w, double h) {
    path_.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true});
}

void RasterPen::Circle(double cx, double cy, double r) {
    SubPath s;
    const int n = CircleSegments(r);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        s.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    // The first point is not repeated at the end; the closed flag makes Stroke add the last
    // segment and its joins.
    s.closed = true;
    path_.push_back(std::move(s));
}

void RasterPen::ClosePath() {
    if (!path_.empty() && !path_.back().points.empty()) path_.back().closed = true;
}

void RasterPen::Restore() {
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

// Intersects with the clip in force, so a clip can shrink here but not grow; Restore brings back a
// saved one. Boxes that do not overlap leave an empty range, and FillPolygons then paints nothing.
void RasterPen::Clip(const Box& b) {
    state_.clipX0 = std::max(state_.clipX0, b.x);
    state_.clipY0 = std::max(state_.clipY0, b.y);
    state_.clipX1 = std::min(state_.clipX1, b.x + b.width);
    state_.clipY1 = std::min(state_.clipY1, b.y + b.height);
}

// Subpaths are filled together, so their windings add up: an inner one running the opposite way
// cuts a hole, one running the same way does not. keepPath leaves the path for a following Stroke.
void RasterPen::Fill(bool keepPath) {
    std::vector<std::vector<Point>> polygons;
    for (const SubPath& s : path_)
        if (s.points.size() >= 3) polygons.push_back(s.points);
    FillPolygons(polygons);
    if (!keepPath) path_.clear();
}

// A polyline's outline as polygons of one winding: a quad per segment and a disc at every join, so
// that with nonzero filling the union is the stroke, overlaps drawn once.
void RasterPen::StrokePolyline(const std::vector<Point>& pts, bool closed, double width,
                               std::vector<std::vector<Point>>& out) const {
    const double hw = width / 2;
    const size_t n = pts.size();
    // Needs at least one point, or n - 1 wraps around; callers pass two or more.
    const size_t segments = closed ? n : n - 1;
    // The shoelace sum's sign tells the direction. Pieces wound opposite ways would cancel to 0
    // where they overlap and leave gaps in the stroke.
    auto ccw = [](std::vector<Point> poly) {
        double area = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point& a = poly[i];
            const Point& b = poly[(i + 1) % poly.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0) std::reverse(poly.begin(), poly.end());
        return poly;
    };
    for (size_t i = 0; i < segments; ++i) {
        const Point a = pts[i], b = pts[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Repeated points have no direction, and dividing by their length would fail.
        if (len < 1e-9) continue;
        const double nx = -dy / len * hw, ny = dx / len * hw;
        out.push_back(
            ccw({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}));
    }
    const int discSegments = CircleSegments(hw);
    // Open lines get discs at inner points only, so their ends stay flat: three points give two
    // quads and one disc. A closed line gets one at every point.
    for (size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
        std::vector<Point> disc;
        for (int k = 0; k < discSegments; ++k) {
            const double a = 2 * kPi * k / discSegments;
            disc.push_back({pts[i].x + hw * std::cos(a), pts[i].y + hw * std::sin(a)});
        }
        out.push_back(ccw(std::move(disc)));
    }
}

void RasterPen::Stroke() {
    std::vector<std::vector<Point>> polygons;
    // The polygons of all subpaths go into one fill, so strokes that cross are blended once and
    // edge pixels do not darken twice.
    for (const SubPath& s : path_)
        if (s.points.size() >= 2) StrokePolyline(s.points, s.closed, state_.lineWidth, polygons);
    FillPolygons(polygons);
    path_.clear();
}

// Scanline fill with the nonzero rule. Each pixel row is sampled at kSubRows heights, the covered
// widths are summed per pixel in coverage_, and the sum serves as the opacity of the current
// colour.
void RasterPen::FillPolygons(const std::vector<std::vector<Point>>& polygons) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const auto& poly : polygons)
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            minX = std::min({minX, a.x, b.x}), maxX = std::max({maxX, a.x, b.x});
            minY = std::min({minY, a.y, b.y}), maxY = std::max({maxY, a.y, b.y});
            // Level edges cross no sample row, and the slope below would divide by zero. The
            // others are stored with the smaller y first, dir keeping the original direction.
            if (a.y == b.y) continue;
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
        }
    if (edges.empty()) return;
    const State& st = state_;
    // Bounds are cut to the clip and the canvas, which keeps every index below inside pixels_ and
    // coverage_.
    minX = std::max({minX, st.clipX0, 0.0}), maxX = std::min({maxX, st.clipX1, static_cast<double>(w_)});
    minY = std::max({minY, st.clipY0, 0.0}), maxY = std::min({maxY, st.clipY1, static_cast<double>(h_)});
    if (minX >= maxX || minY >= maxY) return;
    const int py0 = static_cast<int>(std::floor(minY)), py1 = static_cast<int>(std::ceil(maxY));
    const int px0 = static_cast<int>(std::floor(minX)), px1 = std::min(w_, static_cast<int>(std::ceil(maxX)));
    std::vector<std::pair<double, int>> crossings;
    const float weight = 1.0f / kSubRows;
    for (int py = py0; py < py1; ++py) {
        // Clears through px1 inclusive, as a span ending exactly on the right bound still adds a
        // zero share there.
        std::fill(coverage_.begin() + px0, coverage_.begin() + px1 + 1, 0.0f);
        bool any = false;
        for (int sub = 0; sub < kSubRows; ++sub) {
            // Samples sit at the middle of each quarter: py + 0.125, 0.375, 0.625 and 0.875.
            const double y = py + (sub + 0.5) / kSubRows;
            if (y < minY || y >= maxY) continue;
            crossings.clear();
            for (const Edge& e : edges)
                if (y >= e.y0 && y < e.y1)
                    crossings.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                if (winding == 0) continue;
                // The span from this crossing to the next, clipped; its end pixels get their share.
                const double xa = std::max(crossings[i].first, minX),
                             xb = std::min(crossings[i + 1].first, maxX);
                if (xb <= xa) continue;
                any = true;
                const int ia = static_cast<int>(std::floor(xa)), ib = static_cast<int>(std::floor(xb));
                // A span from 2.25 to 5.5 adds 0.1875 to pixel 2, 0.25 each to pixels 3 and 4, and
                // 0.125 to pixel 5. One within a single pixel adds just its width times the
                // weight.
                if (ia == ib) {
                    coverage_[static_cast<size_t>(ia)] += weight * static_cast<float>(xb - xa);
                    continue;
                }
                coverage_[static_cast<size_t>(ia)] += weight * static_cast<float>(ia + 1 - xa);
                for (int x = ia + 1; x < ib; ++x)
                    coverage_[static_cast<size_t>(x)] += weight;
                // A span reaching the right border has ib equal to w_, which is no pixel.
                if (ib < w_) coverage_[static_cast<size_t>(ib)] += weight * static_cast<float>(xb - ib);
            }
        }
        if (!any) continue;
        engine::Color32* row = pixels_.data() + static_cast<size_t>(py) * static_cast<size_t>(w_);
        const float r = static_cast<float>(st.r * 255), g = static_cast<float>(st.g * 255),
                    b = static_cast<float>(st.b * 255);
        for (int x = px0; x < px1; ++x) {
            // Summing floats can land slightly above 1, which would overshoot the colour.
            const float a = std::min(1.0f, coverage_[static_cast<size_t>(x)]);
            if (a <= 0) continue;
            engine::Color32& p = row[x];
            // Black at coverage 0.25 over white gives 191. Alpha is left at 255.
            p.r = static_cast<uint8_t>(std::lround(p.r + (r - p.r) * a));
            p.g = static_cast<uint8_t>(std::lround(p.g + (g - p.g) * a));
            p.b = static_cast<uint8_t>(std::lround(p.b + (b - p.b) * a));
        }
    }
}

namespace {
// Stroke digits in a box 0.56 wide and 1 high (y down), as polylines.
using Polyline = std::vector<std::array<double, 2>>;
// Angles grow clockwise on screen because y points down: 0 is right, 90 is below. Steps are about
// 12 degrees, at least 4 of them; a toDeg below fromDeg runs the arc backwards.
Polyline Arc(double cx, double cy, double rx, double ry, double fromDeg, double toDeg) {
    Polyline p;
    const int n = std::max(4, static_cast<int>(std::abs(toDeg - fromDeg) / 12));
    for (int i = 0; i <= n; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / n) * kPi / 180;
        p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
}
// The last point of a and the first of b end up linked by a straight segment, which forms the
// diagonal of the 2.
Polyline Join(Polyline a, const Polyline& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<Polyline> Digit(char d) {
    switch (d) {
    case '0':
        return {Arc(0.28, 0.5, 0.25, 0.48, 0, 360)};
    case '1':
        return {{{0.1, 0.2}, {0.34, 0.0}, {0.34, 1.0}}};
    case '2':
        return {Join(Arc(0.28, 0.27, 0.25, 0.25, 195, 390), {{0.03, 1.0}, {0.55, 1.0}})};
    case '3':
        return {Arc(0.27, 0.26, 0.23, 0.23, 200, 450), Arc(0.27, 0.73, 0.26, 0.26, 270, 500)};
    case '4':
        return {{{0.42, 1.0}, {0.42, 0.0}, {0.02, 0.7}, {0.56, 0.7}}};
    case '5':
        return {Join({{0.5, 0.02}, {0.12, 0.02}, {0.07, 0.47}}, Arc(0.28, 0.69, 0.27, 0.29, 220, 510))};
    case '6':
        // The second arc is the stem; it ends at (0.03, 0.71), the leftmost point of the bowl.
        return {Arc(0.29, 0.71, 0.26, 0.27, 0, 360), Arc(0.63, 0.71, 0.6, 0.62, 258, 180)};
    case '7':
        return {{{0.02, 0.0}, {0.54, 0.0}, {0.2, 1.0}}};
    case '8':
        return {Arc(0.28, 0.25, 0.22, 0.24, 0, 360), Arc(0.28, 0.73, 0.27, 0.26, 0, 360)};
    case '9': {
        // A 9 is the 6 turned by half a circle within the 0.56 by 1 box.
        std::vector<Polyline> six = Digit('6');
        for (Polyline& p : six)
            for (auto& q : p)
                q = {0.56 - q[0], 1.0 - q[1]};
        return six;
    }
    default:
        // Other characters draw nothing, but Text still advances past them, leaving a gap.
        return {};
    }
}
} // namespace

void RasterPen::Text(const std::string& text, const Box& box, double size, bool bold) {
    // Digits as tall as the font's figures (about 0.73 em), a stroke as heavy as its regular or bold.
    const double h = size * 0.73, advance = h * 0.66, width = h * 0.56;
    // The max keeps an empty text from wrapping the unsigned count below zero.
    const double total = width + advance * static_cast<double>(std::max<size_t>(1, text.size()) - 1);
    const double x0 = box.x + (box.width - total) / 2, y0 = box.y + (box.height - h) / 2;
    const double stroke = size * (bold ? 0.15 : 0.1);
    std::vector<std::vector<Point>> polygons;
    double x = x0;
    for (char c : text) {
        for (const Polyline& line : Digit(c)) {
            std::vector<Point> pts;
            for (const auto& q : line)
                pts.push_back({x + q[0] * h, y0 + q[1] * h});
            if (pts.size() >= 2) StrokePolyline(pts, false, stroke, polygons);
        }
        x += advance;
    }
    FillPolygons(polygons);
}

std::vector<engine::Color32> RasterOdontogramPixels(const ToothChart& chart, const OdontogramStyle& style,
                                                    int w, int h) {
    RasterPen pen(w, h);
    DrawOdontogram(
        pen, LayOutOdontogram({0, 0, static_cast<double>(pen.width()), static_cast<double>(pen.height())}),
        chart, style);
    // Textures keep their rows bottom to top.
    std::vector<engine::Color32> out(pen.pixels().size());
    // Sizes come from the pen, not from w and h, because it raises values below 1.
    const size_t rw = static_cast<size_t>(pen.width());
    // In an image 3 rows high, row 0 goes to row 2 and row 1 stays.
    for (int y = 0; y < pen.height(); ++y)
        std::copy_n(pen.pixels().begin() + static_cast<long>(static_cast<size_t>(y) * rw), rw,
                    out.begin() + static_cast<long>(static_cast<size_t>(pen.height() - 1 - y) * rw));
    return out;
}

} // namespace sarnevo::handout
