// The handout's page without drawing it: paper, where the pictures go, the texts' clean-up, the files'
// names and folder. Both the PDF (cairo) and the browser's print page lay out from these.
#include "viewer/Handout.h"

#include "engine/platform/PlayerPrefs.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

} // namespace sarnevo::handout
