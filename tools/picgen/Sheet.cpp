/*
 * Lays pictures out as a grid on one white image and saves it as a PNG. The grid's size follows
 * from the picture count and column count, then each cell gets its scaled picture and a label cut
 * to fit. The font loads first, so a bad font ends the call before anything is written.
 */
#include "Sheet.h"

#include "../assetgen/Image.h"

#include <algorithm>
#include <filesystem>

namespace picgen {

// Textures are dereferenced unchecked, so none may be null; error may be. An empty list still
// gives a heading over one blank row.
bool WriteSheet(const std::vector<Labelled>& pictures, const std::string& heading, const std::string& file,
                const std::string& fontFile, std::string* error, int cols) {
    const int kCols = std::max(1, cols), kCellW = kCols > 3 ? 320 : 384, kCellH = kCellW * 3 / 4;
    constexpr int kLabel = 22, kHead = 30, kGap = 6;
    assetgen::Font font;
    if (!font.Load(fontFile)) {
        if (error) *error = "cannot read the font " + fontFile;
        return false;
    }
    const int n = static_cast<int>(pictures.size());
    // Rounds up: 5 pictures in 3 columns give (5 + 2) / 3 = 2 rows.
    const int rows = std::max(1, (n + kCols - 1) / kCols);
    const int rowH = kCellH + kLabel + kGap, width = kCols * (kCellW + kGap) + kGap;
    const int height = kHead + rows * rowH;
    assetgen::Image sheet(width, height, {255, 255, 255, 255});
    // Image rows run bottom-up: y grows upwards, so the heading sits at the highest rows.
    font.Draw(sheet, heading, kGap, static_cast<float>(height - 22), 18, {0, 0, 0, 1});
    for (int i = 0; i < n; ++i) {
        const int col = i % kCols, row = i / kCols;
        const auto& t = *pictures[static_cast<size_t>(i)].second;
        const int x0 = kGap + col * (kCellW + kGap);
        const int top = height - kHead - row * rowH; // just above the label
        // With one row of 288-high cells, height is 346, top 316 and y0 6, which leaves kGap
        // below.
        const int y0 = top - kLabel - kCellH;        // lowest row of the picture
        // The larger ratio wins, so the whole picture fits with its proportions kept: 768x576 in
        // 384x288 gives s = 2.
        const float s =
            std::max(static_cast<float>(t.width()) / kCellW, static_cast<float>(t.height()) / kCellH);
        const int w = std::min(kCellW, static_cast<int>(t.width() / s)),
                  h = std::min(kCellH, static_cast<int>(t.height() / s));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto c =
                    t.GetPixel32(static_cast<int>((x + 0.5f) * s), static_cast<int>((y + 0.5f) * s));
                // Adding kCellH - h pushes a shorter picture up against its label.
                sheet.Set(x0 + x, y0 + kCellH - h + y, {c.r, c.g, c.b, 255});
            }
        std::string label = pictures[static_cast<size_t>(i)].first;
        // The limit of 4 counts bytes, and stops the cutting even if the label is still too wide.
        while (label.size() > 4 && font.Measure(label, 14) > kCellW - 4) {
            label.pop_back();
            while (!label.empty() && (static_cast<unsigned char>(label.back()) & 0xC0) == 0x80)
                label.pop_back(); // never half a character
            if (!label.empty() && static_cast<unsigned char>(label.back()) >= 0xC0) label.pop_back();
        }
        font.Draw(sheet, label, static_cast<float>(x0 + 2), static_cast<float>(top - 16), 14, {0, 0, 0, 1});
    }
    std::error_code ec;
    // ec goes unchecked because a bare file name has an empty parent path; WritePng decides
    // success.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (!sheet.WritePng(file)) {
        if (error) *error = "cannot write " + file;
        return false;
    }
    return true;
}

} // namespace picgen
