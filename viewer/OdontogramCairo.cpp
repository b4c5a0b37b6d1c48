// The chart through cairo: vectors on the handout's PDF, and the native chart page's pixels.
#include "viewer/Odontogram.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace sarnevo::handout {

namespace {
// Each call goes straight to a borrowed cairo context, which holds the path, colour, clip and
// font. The pen neither references nor destroys the context, so the caller must keep it alive
// while drawing.
class CairoPen : public ChartPen {
public:
    explicit CairoPen(cairo_t* cr) : cr_(cr) {}
    void Colour(double r, double g, double b) override { cairo_set_source_rgb(cr_, r, g, b); }
    void LineWidth(double w) override { cairo_set_line_width(cr_, w); }
    void RoundJoins() override { cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); }
    void MoveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
    void LineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override {
        cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
    }
    void Rectangle(double x, double y, double w, double h) override { cairo_rectangle(cr_, x, y, w, h); }
    void Circle(double cx, double cy, double r) override { cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI); }
    void ClosePath() override { cairo_close_path(cr_); }
    // cairo_fill consumes the path; the preserving variant leaves it in place so that a following
    // Stroke can outline the same shape.
    void Fill(bool keepPath) override { keepPath ? cairo_fill_preserve(cr_) : cairo_fill(cr_); }
    void Stroke() override { cairo_stroke(cr_); }
    void Save() override { cairo_save(cr_); }
    void Restore() override { cairo_restore(cr_); }
    // cairo_clip intersects with the clip already set, so a clip can only shrink until Restore
    // brings back the saved one.
    void Clip(const Box& b) override {
        cairo_rectangle(cr_, b.x, b.y, b.width, b.height);
        cairo_clip(cr_);
    }
    void Text(const std::string& text, const Box& box, double size, bool bold) override {
        cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t e;
        cairo_text_extents(cr_, text.c_str(), &e);
        // cairo places text by its baseline origin, while the extents describe the ink, so the
        // bearings are subtracted. With box.x 0, width 20, ink width 12 and x_bearing 1, the
        // origin is 3 and the ink runs from 4 to 16.
        cairo_move_to(cr_, box.x + (box.width - e.width) / 2 - e.x_bearing,
                      box.y + (box.height - e.height) / 2 - e.y_bearing);
        cairo_show_text(cr_, text.c_str());
    }

private:
    cairo_t* cr_;
};
} // namespace

void DrawOdontogram(cairo_t* cr, const OdontogramLayout& layout, const ToothChart& chart,
                    const OdontogramStyle& style) {
    CairoPen pen(cr);
    DrawOdontogram(pen, layout, chart, style);
}

std::vector<engine::Color32> OdontogramPixels(const ToothChart& chart, const OdontogramStyle& style, int w,
                                              int h) {
    // A zero or negative size becomes one pixel, so the returned vector is sized by the raised
    // values.
    w = std::max(1, w), h = std::max(1, h);
    std::vector<engine::Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return pixels;
    }
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawOdontogram(cr, LayOutOdontogram({0, 0, static_cast<double>(w), static_cast<double>(h)}), chart,
                   style);
    cairo_destroy(cr);
    // Pending drawing must reach the image memory before its bytes are read directly.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        // cairo's first row is the top one, so rows are stored in reverse: with h = 4, row 0 lands
        // in row 3.
        engine::Color32* dst = pixels.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x)
            dst[x] = {static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8),
                      static_cast<uint8_t>(row[x]), 255};
    }
    cairo_surface_destroy(s);
    return pixels;
}

} // namespace sarnevo::handout
