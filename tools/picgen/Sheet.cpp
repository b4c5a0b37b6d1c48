/*
 * Lays out finished pictures as labelled small copies on white pages and writes each page as a
 * numbered PNG. The font is loaded before anything is written, so a bad font leaves no partial
 * set. An empty picture list succeeds without writing a page.
 */
#include "Sheet.h"

#include "../assetgen/Image.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace picgen {

bool WriteSheets(const std::vector<Labelled>& pictures, const std::string& dir, const std::string& stem,
                 const std::string& fontFile, std::string* error) {
    constexpr int kCols = 6, kRows = 4, kCellW = 256, kCellH = 192, kLabel = 22;
    assetgen::Font font;
    if (!font.Load(fontFile)) {
        if (error) *error = "cannot read the font " + fontFile;
        return false;
    }
    std::filesystem::create_directories(dir);
    const size_t perSheet = kCols * kRows;
    // Each pass fills one page: 50 pictures give pages of 24, 24 and 2.
    for (size_t first = 0, n = 1; first < pictures.size(); first += perSheet, ++n) {
        assetgen::Image sheet(kCols * kCellW, kRows * (kCellH + kLabel), {255, 255, 255, 255});
        for (size_t i = first; i < std::min(pictures.size(), first + perSheet); ++i) {
            const int col = static_cast<int>(i - first) % kCols, row = static_cast<int>(i - first) / kCols;
            const auto& t = *pictures[i].second;
            // Image rows run bottom-up; the sheet's top row of cells is its highest rows.
            const int x0 = col * kCellW, y0 = (kRows - 1 - row) * (kCellH + kLabel) + kLabel;
            const float sx = static_cast<float>(t.width()) / kCellW,
                        sy = static_cast<float>(t.height()) / kCellH;
            // The larger ratio applies to both directions, so the whole picture fits undistorted.
            // A 512 x 512 picture gives max(2, 2.67) = 2.67 and covers 192 x 192; the samples
            // beyond it are skipped and stay white.
            const float s = std::max(sx, sy);
            for (int y = 0; y < kCellH; ++y)
                for (int x = 0; x < kCellW; ++x) {
                    const int tx = static_cast<int>((x + 0.5f) * s), ty = static_cast<int>((y + 0.5f) * s);
                    if (tx >= t.width() || ty >= t.height()) continue;
                    const auto c = t.GetPixel32(tx, ty);
                    sheet.Set(x0 + x, y0 + y, {c.r, c.g, c.b, 255});
                }
            // The text sits in the 22-pixel strip that y0 leaves free beneath each cell.
            font.Draw(sheet, pictures[i].first, static_cast<float>(x0 + 4), static_cast<float>(y0 - 16), 14,
                      {0, 0, 0, 1});
        }
        char name[32];
        std::snprintf(name, sizeof name, "-%02zu.png", n);
        if (!sheet.WritePng(dir + "/" + stem + name)) {
            if (error) *error = "cannot write " + dir + "/" + stem + name;
            return false;
        }
    }
    return true;
}

} // namespace picgen
