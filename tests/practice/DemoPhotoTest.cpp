// The stand-in's patient photos, as a demo shows them: a neutral portrait silhouette, calm colours
// (nothing saturated), one figure that reads against its background, and not one look for everyone.
#include "engine/assets/Texture2D.h"
#include "tools/relay-sim/RelaySim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>
#include <span>
#include <tuple>

namespace {

int Luma(engine::Color32 c) {
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

TEST(DemoPhotos, AreCalmPortraitSilhouettes) {
    std::set<std::tuple<int, int, int>> backgrounds;
    for (int number : {1001, 1002, 1003, 1004, 1005, 1006, 1013, 0, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(number);
        const std::string png = relaysim::PortraitPng(105, 140, number);
        const auto tex =
            engine::DecodeImage(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
        ASSERT_TRUE(tex);
        ASSERT_EQ(tex->width(), 105);
        ASSERT_EQ(tex->height(), 140);
        const int w = tex->width(), h = tex->height();
        // Rows bottom to top: y counts from the bottom.
        const auto at = [&](int x, int yFromTop) { return tex->GetPixel32(x, h - 1 - yFromTop); };
        int worstSpread = 0, worstMirror = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const engine::Color32 c = at(x, y), m = at(w - 1 - x, y);
                worstSpread = std::max(worstSpread, std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}));
                worstMirror =
                    std::max({worstMirror, std::abs(c.r - m.r), std::abs(c.g - m.g), std::abs(c.b - m.b)});
            }
        EXPECT_LT(worstSpread, 50) << "a muted colour, never a loud one";
        EXPECT_LE(worstMirror, 2) << "a portrait facing the viewer";
        // Head (upper middle) and shoulders (lower middle) in the figure's tone, clearly apart from the
        // background at the upper corners.
        const engine::Color32 corner = at(3, 3), head = at(w / 2, h * 36 / 100),
                              chest = at(w / 2, h * 92 / 100);
        EXPECT_GT(Luma(corner) - Luma(head), 30);
        EXPECT_LE(std::abs(Luma(head) - Luma(chest)), 2) << "one figure tone";
        EXPECT_GT(Luma(at(2, h * 36 / 100)) - Luma(head), 30) << "the head stands free";
        backgrounds.insert({corner.r, corner.g, corner.b});
    }
    EXPECT_GE(backgrounds.size(), 3u) << "patients do not all look the same";
}

} // namespace
