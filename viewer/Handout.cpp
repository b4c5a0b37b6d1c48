/*
 * Draws the handout with cairo and pango and writes it as a PDF, with a picture as PNG beside it
 * when asked. WriteHandout gives the data to a worker, WriteBoth runs the two files in parallel,
 * and both go through WriteAtomically, whose Sink carries cairo's output into an
 * engine::OutputFile. DrawPage fills the pages either with plan sections or with a grid of views.
 * Lengths are in points with y growing downwards, and the drawing helpers return a height or the
 * next y, from which the caller goes on. Between the steps, errors travel as text, and an empty
 * text means success.
 */
#include "viewer/Handout.h"

#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "viewer/Odontogram.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stb/stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>

namespace sarnevo::handout {

namespace fs = std::filesystem;

// --- writing -----------------------------------------------------------------------------------

namespace {
// What cairo gets as its closure. It does not own the file, which lives on WriteAtomically's
// stack, so cairo must have finished writing before that function goes on to commit.
struct Sink {
    engine::OutputFile* out = nullptr;
};

// cairo calls this for each chunk it has ready. A failed write becomes an error status that stays
// on the surface, which is where DrawPage finds it at the end.
cairo_status_t WriteTo(void* closure, const unsigned char* data, unsigned int length) {
    auto* s = static_cast<Sink*>(closure);
    return s->out->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Returns false so that a caller can report and leave in one statement. The reason is logged even
// when the caller passes no error string.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    engine::Log::Error("handout: " + why);
    return false;
}

// Lets write fill the one writer's temporary file beside path (engine/core/OutputFile.h), which takes
// path's name only when every byte reached the disk. write returns an empty text or why it failed.
bool WriteAtomically(const fs::path& path, const std::function<std::string(Sink&)>& write,
                     std::string* error) {
    engine::OutputFile out(path, 0644);
    if (!out.ok()) return Fail(error, "cannot write in " + path.parent_path().string() + ": " + out.cause());
    Sink sink{&out};
    const std::string why = write(sink);
    // The file's own error comes first: after a failed write, why holds only cairo's general write
    // error, while the file can tell more.
    if (!out.ok()) return Fail(error, out.error());
    if (!why.empty()) {
        // The file is fine but the drawing failed: without this step a half-made page could take
        // the target's name.
        out.Discard();
        return Fail(error, "cannot write " + path.string() + ": " + why);
    }
    if (!out.Commit()) return Fail(error, out.error());
    return true;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using Layout_ = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;

// The picture as an opaque cairo image, top row first.
Surface ToSurface(const engine::Image& img) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height), cairo_surface_destroy);
    // A failed surface is returned as it is, since its pixel pointer is null. cairo accepts such a
    // surface in later calls and carries the error on.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return s;
    // cairo wants a flush before its pixels are written directly and a mark_dirty afterwards;
    // otherwise it may work with stale contents.
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < img.height; ++y) {
        // The stride is in bytes and chosen by cairo, so rows are found through it and not through
        // width times four. Writing each pixel as a whole 32-bit word, red in bits 16 to 23, suits
        // either byte order.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // engine::Image keeps its bottom row first, so rows are taken from the end: with a height
        // of 100, row 0 of the surface reads row 99.
        const engine::Color32* src = img.pixels.data() + static_cast<size_t>(img.height - 1 - y) * img.width;
        for (int x = 0; x < img.width; ++x)
            row[x] = 0xFF000000u | (uint32_t(src[x].r) << 16) | (uint32_t(src[x].g) << 8) | src[x].b;
    }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Each line cleaned on its own, the line breaks kept.
std::string CleanLines(std::string_view text) {
    std::string out;
    size_t start = 0;
    // Each break found is put back, so empty lines survive: "a", an empty line and "b" pass
    // through as three pieces. The last piece has no break after it and ends the loop.
    while (true) {
        const size_t nl = text.find('\n', start);
        out +=
            CleanText(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

// A block of text at (x, y), width w, at most maxHeight high (the end ellipsised); returns its height.
double Text(cairo_t* cr, const std::string& text, const char* font, double x, double y, double w,
            double maxHeight, double grey) {
    // Empty text takes no room, so callers can add the result to y without testing first.
    if (text.empty()) return 0;
    Layout_ layout(pango_cairo_create_layout(cr), g_object_unref);
    // Points are the page's units.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 72);
    // The layout has to be told that its context changed, or it may keep measurements made at the
    // earlier resolution.
    pango_layout_context_changed(layout.get());
    PangoFontDescription* fd = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout.get(), fd);
    pango_font_description_free(fd);
    pango_layout_set_width(layout.get(), static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    // Pango counts in units of 1/PANGO_SCALE point. The height limit works only together with a
    // width and an ellipsize mode, so these settings belong together.
    pango_layout_set_height(layout.get(), static_cast<int>(maxHeight * PANGO_SCALE));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    const std::string clean = CleanLines(text);
    pango_layout_set_text(layout.get(), clean.c_str(), static_cast<int>(clean.size()));
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    int pw = 0, ph = 0;
    // Measured after wrapping and ellipsising, so the caller moves on by what was really drawn.
    pango_layout_get_size(layout.get(), &pw, &ph);
    return static_cast<double>(ph) / PANGO_SCALE;
}

// The encoder delivers its output in pieces; ctx is the vector that collects them.
void AppendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(ctx);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// The page carries its pictures as JPEG (quality 92): a print of a rendered view looks the same, and
// the file is written in a fraction of the time deflating the raw pixels takes.
void AttachJpeg(cairo_surface_t* s, const engine::Image& img) {
    // The encoder expects three bytes per pixel, top row first and no padding between rows, hence
    // a second flipped copy instead of the surface's own pixels. A 1600 by 1000 picture takes
    // 4,800,000 bytes.
    std::vector<unsigned char> rows(static_cast<size_t>(img.width) * img.height * 3);
    for (int y = 0; y < img.height; ++y) {
        const engine::Color32* src = img.pixels.data() + static_cast<size_t>(img.height - 1 - y) * img.width;
        unsigned char* dst = rows.data() + static_cast<size_t>(y) * img.width * 3;
        for (int x = 0; x < img.width; ++x) {
            dst[3 * x] = src[x].r;
            dst[3 * x + 1] = src[x].g;
            dst[3 * x + 2] = src[x].b;
        }
    }
    // On the heap because cairo keeps the pointer without copying the bytes, and needs them after
    // this function has returned. Once attached, they belong to the surface, whose callback
    // deletes them.
    auto* jpeg = new std::vector<unsigned char>();
    if (!stbi_write_jpg_to_func(AppendBytes, jpeg, img.width, img.height, 3, rows.data(), 92) ||
        jpeg->empty()) {
        delete jpeg; // cairo deflates the pixels instead
        return;
    }
    cairo_surface_set_mime_data(
        s, CAIRO_MIME_TYPE_JPEG, jpeg->data(), jpeg->size(),
        [](void* p) { delete static_cast<std::vector<unsigned char>*>(p); }, jpeg);
}

void Picture(cairo_t* cr, const engine::Image& img, const Box& b) {
    // Without pixels there is nothing to scale, and the divisions below would be by zero; not even
    // the frame is drawn.
    if (img.empty()) return;
    Surface s = ToSurface(img);
    AttachJpeg(s.get(), img);
    cairo_save(cr);
    cairo_translate(cr, b.x, b.y);
    // One image pixel becomes one user unit, so a picture 1600 wide in a box of 400 is scaled by
    // 0.25. Each axis has its own factor: a box of another aspect than the picture's stretches it.
    cairo_scale(cr, b.width / img.width, b.height / img.height);
    // Must follow the translate and scale, because cairo fixes the source to the coordinates in
    // force when it is set. cairo also takes its own reference, so s may go at the end of this
    // function.
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    // Back to page units before the frame is drawn, or its half-point line would be scaled with
    // the picture.
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 0.5);
    cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    cairo_stroke(cr);
}

// --- the page ----------------------------------------------------------------------------------

struct Colour {
    double r, g, b;
};
constexpr Colour kAccent{0.2, 0.5, 0.92}, kHeading{0.08, 0.2, 0.42};

// A block of text measured without drawing.
double TextHeight(cairo_t* cr, const std::string& text, const char* font, double w) {
    // Resolution, wrapping and cleaning must stay the same as in Text, or the heights planned here
    // will not match what is drawn. There is no height limit, so the full text counts.
    if (text.empty()) return 0;
    Layout_ layout(pango_cairo_create_layout(cr), g_object_unref);
    pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 72);
    pango_layout_context_changed(layout.get());
    PangoFontDescription* fd = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout.get(), fd);
    pango_font_description_free(fd);
    pango_layout_set_width(layout.get(), static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    const std::string clean = CleanLines(text);
    pango_layout_set_text(layout.get(), clean.c_str(), static_cast<int>(clean.size()));
    int pw = 0, ph = 0;
    pango_layout_get_size(layout.get(), &pw, &ph);
    return static_cast<double>(ph) / PANGO_SCALE;
}

void Rule(cairo_t* cr, double x0, double x1, double y, Colour c, double width) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    cairo_stroke(cr);
}

// The practice (when set), the title and the date; returns where the content begins.
double DrawHeader(cairo_t* cr, const Page& page, const PaperSize& ps) {
    const double cw = ps.width - 2 * kMargin;
    double y = kMargin;
    if (!page.practice.empty()) {
        y += Text(cr, page.practice.name, "DejaVu Sans Bold 11", kMargin, y, cw, 30, 0.15);
        std::string line = page.practice.address;
        // The dot separates the phone from an address; with no address the line begins with the
        // phone label.
        if (!page.practice.phone.empty())
            line += (line.empty() ? "" : "  \u00b7  ") + page.phoneLabel + " " + page.practice.phone;
        y += Text(cr, line, "DejaVu Sans 9", kMargin, y, cw, 24, 0.35);
        y += 5;
        Rule(cr, kMargin, ps.width - kMargin, y, {0.75, 0.75, 0.75}, 0.5);
        y += 8;
    }
    y += Text(cr, page.title, "DejaVu Sans Bold 15", kMargin, y, cw, 40, 0.1);
    y += 4;
    y += Text(cr, page.dateLine, "DejaVu Sans 10", kMargin, y, cw, 14, 0.35);
    y += 8;
    Rule(cr, kMargin, ps.width - kMargin, y, kAccent, 1);
    return y + 12;
}

// SectionHeight adds the 22 points at once, while DrawSection spends them as 18 down to the rule
// and 4 below it.
constexpr double kCaptionBar = 22, kLine = 9.5;
const char* const kLineFont = "DejaVu Sans 9.5";

double ChartHeight(double cw) {
    // The chart grows with the page up to 440 points: a content width of 500 still gives 440 times
    // the aspect, a width of 400 gives 400 times it.
    return std::min(cw, 440.0) * OdontogramAspect();
}

double LinesHeight(cairo_t* cr, const PlanSection& s, double w) {
    // Joins the lines just as DrawSection does, so that both wrap the same text.
    std::string text;
    for (const auto& l : s.lines)
        text += (text.empty() ? "" : "\n") + l;
    double h = TextHeight(cr, s.heading, "DejaVu Sans Bold 9.5", w);
    if (h > 0) h += 3;
    return h + TextHeight(cr, text, kLineFont, w);
}

// Must add up the same steps as DrawSection, since DrawPage decides on page breaks from it; a
// change of spacing belongs in both. With a chart 150 high, a picture of 120, words of 90, no
// legend and no screen picture, it gives 22 + 150 + 6 + 120 + 8 + 10 = 316.
double SectionHeight(cairo_t* cr, const Page& page, const PlanSection& s, double cw) {
    const double ph = kPlanPictureWidth / kPlanAspect;
    double h = kCaptionBar + ChartHeight(cw) + 6;
    if (!s.marked.empty() && !page.changedLegend.empty()) h += 12;
    h += std::max(ph, LinesHeight(cr, s, cw - kPlanPictureWidth - 14)) + 8;
    if (!s.screen.empty()) h += ph + 8;
    return h + 10;
}

double DrawSection(cairo_t* cr, const Page& page, const PlanSection& s, double y, double cw) {
    // Caption.
    Text(cr, s.caption, "DejaVu Sans Bold 12.5", kMargin, y, cw, 18, 0.08);
    y += kCaptionBar - 4;
    Rule(cr, kMargin, kMargin + cw, y, {0.8, 0.85, 0.92}, 0.75);
    y += 4;
    // Chart.
    const double chartW = std::min(cw, 440.0), chartH = ChartHeight(cw);
    // Centred when the content is wider than the chart: 500 points leave 30 on either side of 440.
    const OdontogramLayout ol = LayOutOdontogram({kMargin + (cw - chartW) / 2, y, chartW, chartH});
    OdontogramStyle style;
    style.marked = s.marked;
    DrawOdontogram(cr, ol, s.chart, style);
    y += chartH + 6;
    if (!s.marked.empty() && !page.changedLegend.empty()) {
        const double lx = ol.bounds.x + ol.bounds.width - 150;
        cairo_set_source_rgb(cr, 0.86, 0.92, 1.0);
        cairo_rectangle(cr, lx, y + 1, 9, 9);
        cairo_fill(cr);
        Text(cr, page.changedLegend, "DejaVu Sans 8", lx + 13, y, 140, 12, 0.3);
        y += 12;
    }
    // Picture and words.
    const double ph = kPlanPictureWidth / kPlanAspect;
    const Box pic{kMargin, y, kPlanPictureWidth, ph};
    Picture(cr, s.picture, pic);
    const double tx = kMargin + kPlanPictureWidth + 14, tw = cw - kPlanPictureWidth - 14;
    double ty = y;
    if (!s.heading.empty()) ty += Text(cr, s.heading, "DejaVu Sans Bold 9.5", tx, ty, tw, 40, 0.1) + 3;
    std::string text;
    for (const auto& l : s.lines)
        text += (text.empty() ? "" : "\n") + l;
    // The limit is far above a page's height, so the words are not shortened and keep the height
    // LinesHeight measured.
    ty += Text(cr, text, kLineFont, tx, ty, tw, 10000, 0.12);
    // Continues below whichever is longer: a picture of 120 beside words of 90 puts the next item
    // 128 points down.
    y = std::max(y + ph, ty) + 8;
    if (!s.screen.empty()) {
        const Box sp{kMargin, y, kPlanPictureWidth, ph};
        Picture(cr, s.screen, sp);
        Text(cr, s.screenCaption, "DejaVu Sans Oblique 9", tx, y, tw, 30, 0.35);
        y += ph + 8;
    }
    return y + 10;
}

void DrawNotes(cairo_t* cr, const Page& page, double y, double cw) {
    Text(cr, page.notesLabel, "DejaVu Sans Bold 10", kMargin, y, cw, 16, 0.2);
    // The lines fall 38, 60 and 82 points below y, which is why DrawPage sets 90 points aside for
    // the block.
    for (int i = 1; i <= 3; ++i)
        Rule(cr, kMargin, kMargin + cw, y + 16 + i * 22, {0.7, 0.7, 0.7}, 0.5);
}

std::string DrawPage(const Page& page, Sink& sink) {
    const PaperSize ps = SizeOf(page.paper);
    Surface surface(cairo_pdf_surface_create_for_stream(WriteTo, &sink, ps.width, ps.height),
                    cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return cairo_status_to_string(cairo_surface_status(surface.get()));
    const std::string title = CleanText(page.title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Sarnevo 3D");
    Context cr(cairo_create(surface.get()), cairo_destroy);
    const double cw = ps.width - 2 * kMargin, bottom = ps.height - kMargin;

    double y = DrawHeader(cr.get(), page, ps);
    if (!page.plans.empty()) {
        const double top = y;
        for (const PlanSection& s : page.plans) {
            const double h = SectionHeight(cr.get(), page, s, cw);
            // Breaks before a section that would cross the bottom margin: with bottom 800, y 500
            // and height 316, 816 is too far. The test against top keeps a section that is taller
            // than the page from leaving an empty page before it, since y equals top right after
            // each header.
            if (y + h > bottom && y > top) {
                cairo_show_page(cr.get());
                y = DrawHeader(cr.get(), page, ps);
            }
            y = DrawSection(cr.get(), page, s, y, cw);
        }
        if (!page.notesLabel.empty()) {
            if (y + 90 > bottom) {
                cairo_show_page(cr.get());
                y = DrawHeader(cr.get(), page, ps);
            }
            DrawNotes(cr.get(), page, y, cw);
        }
    } else {
        const engine::Image* first = page.views.empty() ? nullptr : &page.views.front().image;
        // The first view's shape sets the boxes for all views. The 1.6 stands in when there is no
        // view to measure, and spares a division by zero.
        const double aspect =
            first && !first->empty() ? static_cast<double>(first->width) / first->height : 1.6;
        // LayOut is given the header's height without the top margin, hence the subtraction.
        const Layout l = LayOut(page.paper, static_cast<int>(page.views.size()), aspect, y - kMargin);
        // Bounded by both lists, so a view without a box is not drawn.
        for (size_t i = 0; i < page.views.size() && i < l.pictures.size(); ++i) {
            const Box& b = l.pictures[i];
            Text(cr.get(), page.views[i].label, "DejaVu Sans Bold 11", b.x, b.y - kLabel + 3, b.width, kLabel,
                 0.1);
            Picture(cr.get(), page.views[i].image, b);
        }
        if (!l.pictures.empty()) {
            const Box& b = l.pictures.back();
            double cy = b.y + b.height + kGap;
            // The title stands once: in the header when it is the page's title already.
            const bool titleShown =
                !page.captionTitle.empty() && page.title.find(page.captionTitle) != std::string::npos;
            if (!titleShown)
                cy += Text(cr.get(), page.captionTitle, "DejaVu Sans Bold 12", kMargin, cy, cw, 34, 0.1) + 4;
            const double notes = page.notesLabel.empty() ? 0 : 90;
            // The caption may use what is left above the space for notes: with bottom 800 and cy
            // 500, 210 points when there are notes and 300 when not.
            cy += Text(cr.get(), page.captionText, "DejaVu Sans 10.5", kMargin, cy, cw, bottom - notes - cy,
                       0.15);
            if (!page.notesLabel.empty() && cy + 90 <= bottom) DrawNotes(cr.get(), page, bottom - 84, cw);
        }
    }
    cairo_show_page(cr.get());
    cr.reset();
    // Finishing sends the rest of the PDF through WriteTo, so it has to happen while the sink is
    // alive, and the status counts only afterwards: a full disk may show up no earlier than here.
    // The context is released first, as nothing may be drawn after this.
    cairo_surface_finish(surface.get());
    const cairo_status_t st = cairo_surface_status(surface.get());
    if (st != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(st);
    return "";
}
} // namespace

bool WritePdf(const Page& page, const fs::path& path, std::string* error) {
    // Checked before the file is opened, so a handout with a missing picture leaves the target
    // path untouched.
    for (const View& v : page.views)
        if (v.image.empty()) return Fail(error, "a view of the handout has no picture");
    for (const PlanSection& p : page.plans)
        if (p.picture.empty()) return Fail(error, "a plan of the handout has no picture");
    return WriteAtomically(
        path, [&](Sink& s) { return DrawPage(page, s); }, error);
}

bool WritePng(const engine::Image& image, const fs::path& path, std::string* error) {
    if (image.empty()) return Fail(error, "the view has no picture");
    return WriteAtomically(
        path,
        [&](Sink& s) -> std::string {
            // No JPEG is attached here, so the PNG holds the view's exact pixels.
            Surface surface = ToSurface(image);
            const cairo_status_t st = cairo_surface_write_to_png_stream(surface.get(), WriteTo, &s);
            if (st != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(st);
            return "";
        },
        error);
}

namespace {
// The picture and the page side by side, on the worker: both or neither, since the picture alone is not
// the handout. Only what this handout wrote is taken back; a file that was there before stays.
std::string WriteBoth(const Page& page, const engine::Image& png, const fs::path& pdfPath,
                      const fs::path& pngPath) {
    // The task refers to this function's arguments, which is sound because its result is awaited
    // before the return; on an exception the future's destructor waits as well. An empty path
    // means that file is not wanted, and counts as success.
    auto pngDone = std::async(std::launch::async, [&]() -> std::string {
        std::string error;
        if (!pngPath.empty() && !WritePng(png, pngPath, &error)) return error;
        return "";
    });
    std::string error;
    const bool pdfOk = pdfPath.empty() || WritePdf(page, pdfPath, &error);
    // Both results must be in before anything is removed, or a picture still being written could
    // appear after the clean-up.
    const std::string pngError = pngDone.get();
    std::error_code ec;
    // The error_code form does not throw, so a failed removal cannot hide the error that led to
    // it.
    if (!pdfOk && pngError.empty() && !pngPath.empty()) std::filesystem::remove(pngPath, ec);
    if (pdfOk && !pngError.empty() && !pdfPath.empty()) std::filesystem::remove(pdfPath, ec);
    // When both files fail, the page's error is the one reported.
    return error.empty() ? pngError : error;
}

} // namespace

bool WritesPdf() {
    return true;
}

// Encoding and compressing take longer than a frame may: a worker does it from the copies.
std::future<std::string> WriteHandout(Page page, engine::Image png, fs::path pdfPath, fs::path pngPath) {
    // Everything is moved into the task, so it depends on nothing the caller may change or destroy
    // meanwhile. The caller must keep the future: one from std::async waits in its destructor, so
    // dropping it would block right there. Its text is empty on success.
    return std::async(std::launch::async,
                      [page = std::move(page), png = std::move(png), pdfPath = std::move(pdfPath),
                       pngPath = std::move(pngPath)] { return WriteBoth(page, png, pdfPath, pngPath); });
}

} // namespace sarnevo::handout
