#include "viewer/Handout.h"

#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/platform/PlayerPrefs.h"
#include "viewer/Odontogram.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stb/stb_image_write.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace sarnevo::handout {

namespace fs = std::filesystem;

// --- paper and layout --------------------------------------------------------------------------

PaperSize SizeOf(Paper p) {
    return p == Paper::Letter ? PaperSize{612, 792} : PaperSize{595.28, 841.89};
}

Paper PaperForLocale(std::string_view name) {
    // The region is the part after '_' up to the codeset or modifier: "en_US.UTF-8" -> "US".
    const auto us = name.find('_');
    if (us == std::string_view::npos) return Paper::A4;
    std::string_view region = name.substr(us + 1);
    region = region.substr(0, region.find_first_of(".@"));
    static constexpr std::array<std::string_view, 13> kLetter{"US", "CA", "MX", "PR", "CL", "CO", "CR",
                                                              "GT", "PA", "PH", "SV", "VE", "DO"};
    return std::find(kLetter.begin(), kLetter.end(), region) != kLetter.end() ? Paper::Letter : Paper::A4;
}

namespace {
constexpr double kMargin = 42.5; // 15 mm
constexpr double kHeader = 74;   // title (two lines at most), date line and the rule below
constexpr double kCaption = 150; // a gallery image's title and description
constexpr double kLabel = 20;    // a view's label above its picture
constexpr double kGap = 12;
} // namespace

Layout LayOut(Paper paper, int views, double aspect, double header) {
    const PaperSize ps = SizeOf(paper);
    const double cw = ps.width - 2 * kMargin;
    const double top = kMargin + (header > 0 ? header : kHeader);
    Layout l;
    if (aspect <= 0) aspect = 1.6;
    if (views <= 1) {
        const double avail = ps.height - kMargin - top - kCaption;
        double w = cw, h = w / aspect;
        if (h > avail) h = avail, w = h * aspect;
        l.pictures.push_back({kMargin + (cw - w) / 2, top, w, h});
        return l;
    }
    const double availH = ps.height - kMargin - top;
    const double n = views;
    // Stacked: each view a row with its label above.
    double sh = (availH - (n - 1) * kGap) / n - kLabel, sw = sh * aspect;
    if (sw > cw) sw = cw, sh = sw / aspect;
    // Side by side: each view a column.
    double cwEach = (cw - (n - 1) * kGap) / n, ch = cwEach / aspect;
    if (ch > availH - kLabel) ch = availH - kLabel, cwEach = ch * aspect;
    l.stacked = sw * sh >= cwEach * ch;
    for (int i = 0; i < views; ++i) {
        if (l.stacked)
            l.pictures.push_back({kMargin + (cw - sw) / 2, top + i * (sh + kLabel + kGap) + kLabel, sw, sh});
        else
            l.pictures.push_back({kMargin + i * (cwEach + kGap), top + kLabel, cwEach, ch});
    }
    return l;
}

void PixelsFor(const Box& box, double dpi, int& width, int& height) {
    width = static_cast<int>(std::ceil(box.width / 72.0 * dpi));
    height = static_cast<int>(std::ceil(box.height / 72.0 * dpi));
}

void PrintPixels(Paper paper, int views, double aspect, int& width, int& height) {
    const Layout l = LayOut(paper, views, aspect);
    PixelsFor(l.pictures.front(), kPrintDpi, width, height);
    // The picture keeps the screen's aspect exactly, so that it shows what the screen showed.
    height = std::max(1, static_cast<int>(std::lround(width / (aspect > 0 ? aspect : 1.6))));
}

// --- texts and names ---------------------------------------------------------------------------

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0; // overlong
    if (n == 3) {
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return 0; // overlong, surrogates
    }
    if (n == 4) {
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        if ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return 0;
    }
    return n;
}
// C1 controls (U+0080..U+009F) are two bytes C2 80..C2 9F.
bool IsC1(std::string_view s, size_t i, size_t n) {
    return n == 2 && static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0;
}
} // namespace

std::string CleanText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if ((n == 1 && (c < 0x20 || c == 0x7F)) || IsC1(s, i, n))
            out += ' ';
        else
            out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string DateLine(const std::tm& t, bool german, std::string_view label) {
    char date[48];
    if (german)
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    else
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return std::string(label) + ": " + date;
}

std::string FileName(const std::tm& t, std::string_view title, std::string_view extension) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    std::string clean;
    const std::string text = CleanText(title);
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::max<size_t>(1, Utf8Length(text, i));
        const auto c = static_cast<unsigned char>(text[i]);
        bool keep = std::isalnum(c) || c == '-' || c == '.';
        if (n > 1) {
            // Letters and digits of every script, and the accents written after them; no direction
            // marks, joiners, spaces or symbols (a right-to-left override would show "gpj.exe" as
            // "exe.jpg" in a file manager).
            UChar32 cp = 0;
            int32_t at = static_cast<int32_t>(i);
            U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), cp);
            keep = cp >= 0 && (u_isalnum(cp) ||
                               ((U_GET_GC_MASK(cp) & U_GC_M_MASK) && !clean.empty() && clean.back() != '_'));
        }
        if (keep && clean.size() + n <= 80)
            clean.append(text, i, n);
        else if (!keep && !clean.empty() && clean.back() != '_')
            clean += '_';
        if (keep && clean.size() + n > 80) break;
        i += n;
    }
    // No dots or underscores at the ends: no hidden file, no "..", no doubled separator.
    while (!clean.empty() && (clean.back() == '_' || clean.back() == '.'))
        clean.pop_back();
    size_t lead = 0;
    while (lead < clean.size() && (clean[lead] == '_' || clean[lead] == '.'))
        ++lead;
    clean.erase(0, lead);
    if (clean.empty()) clean = "Handout";
    return std::string(stamp) + "_" + clean + "." + std::string(extension);
}

fs::path FreePath(const fs::path& folder, const std::string& name) {
    fs::path p = folder / name;
    std::error_code ec;
    const std::string stem = p.stem().string(), ext = p.extension().string();
    for (int i = 2; fs::exists(p, ec) && i < 1000; ++i)
        p = folder / (stem + "-" + std::to_string(i) + ext);
    return p;
}

fs::path DefaultFolder() {
    if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR"); docs && *docs) return fs::path(docs) / "Sarnevo";
    const char* home = std::getenv("HOME");
    const fs::path h = home && *home ? fs::path(home) : fs::current_path();
    std::error_code ec;
    if (fs::is_directory(h / "Documents", ec)) return h / "Documents" / "Sarnevo";
    return h / "Sarnevo";
}

fs::path Folder() {
    const std::string pref = engine::PlayerPrefs::GetString(kFolderKey);
    return pref.empty() ? DefaultFolder() : fs::path(pref);
}

// --- writing -----------------------------------------------------------------------------------

namespace {
struct Sink {
    engine::OutputFile* out = nullptr;
};

cairo_status_t WriteTo(void* closure, const unsigned char* data, unsigned int length) {
    auto* s = static_cast<Sink*>(closure);
    return s->out->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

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
    if (!out.ok()) return Fail(error, out.error());
    if (!why.empty()) {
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
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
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
    if (text.empty()) return 0;
    Layout_ layout(pango_cairo_create_layout(cr), g_object_unref);
    // Points are the page's units.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 72);
    pango_layout_context_changed(layout.get());
    PangoFontDescription* fd = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout.get(), fd);
    pango_font_description_free(fd);
    pango_layout_set_width(layout.get(), static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_height(layout.get(), static_cast<int>(maxHeight * PANGO_SCALE));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    const std::string clean = CleanLines(text);
    pango_layout_set_text(layout.get(), clean.c_str(), static_cast<int>(clean.size()));
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    int pw = 0, ph = 0;
    pango_layout_get_size(layout.get(), &pw, &ph);
    return static_cast<double>(ph) / PANGO_SCALE;
}

void AppendBytes(void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(ctx);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

// The page carries its pictures as JPEG (quality 92): a print of a rendered view looks the same, and
// the file is written in a fraction of the time deflating the raw pixels takes.
void AttachJpeg(cairo_surface_t* s, const engine::Image& img) {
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
    if (img.empty()) return;
    Surface s = ToSurface(img);
    AttachJpeg(s.get(), img);
    cairo_save(cr);
    cairo_translate(cr, b.x, b.y);
    cairo_scale(cr, b.width / img.width, b.height / img.height);
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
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

constexpr double kCaptionBar = 22, kLine = 9.5;
const char* const kLineFont = "DejaVu Sans 9.5";

double ChartHeight(double cw) {
    return std::min(cw, 440.0) * OdontogramAspect();
}

double LinesHeight(cairo_t* cr, const PlanSection& s, double w) {
    std::string text;
    for (const auto& l : s.lines)
        text += (text.empty() ? "" : "\n") + l;
    double h = TextHeight(cr, s.heading, "DejaVu Sans Bold 9.5", w);
    if (h > 0) h += 3;
    return h + TextHeight(cr, text, kLineFont, w);
}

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
    ty += Text(cr, text, kLineFont, tx, ty, tw, 10000, 0.12);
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
        const double aspect =
            first && !first->empty() ? static_cast<double>(first->width) / first->height : 1.6;
        const Layout l = LayOut(page.paper, static_cast<int>(page.views.size()), aspect, y - kMargin);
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
            cy += Text(cr.get(), page.captionText, "DejaVu Sans 10.5", kMargin, cy, cw, bottom - notes - cy,
                       0.15);
            if (!page.notesLabel.empty() && cy + 90 <= bottom) DrawNotes(cr.get(), page, bottom - 84, cw);
        }
    }
    cairo_show_page(cr.get());
    cr.reset();
    cairo_surface_finish(surface.get());
    const cairo_status_t st = cairo_surface_status(surface.get());
    if (st != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(st);
    return "";
}
} // namespace

bool WritePdf(const Page& page, const fs::path& path, std::string* error) {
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
            Surface surface = ToSurface(image);
            const cairo_status_t st = cairo_surface_write_to_png_stream(surface.get(), WriteTo, &s);
            if (st != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(st);
            return "";
        },
        error);
}

} // namespace sarnevo::handout
