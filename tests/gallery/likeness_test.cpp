// No two gallery pictures with different titles look the same. The measure: both pictures box-filtered
// to 256 x 192; a pixel differs where one of its channels differs by more than 24; two pictures look
// the same when fewer than 0.25 % of the pixels differ. A patient choosing between two treatments must
// not be shown one picture twice.
#include "engine/assets/Resources.h"
#include "gallery/Pictures.h"
#include "shell/Data.h"
#include "shell/Lang.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace sarnevo {
namespace {

constexpr int kW = 256, kH = 192, kChannelStep = 24;

// RGB at 256 x 192, each pixel the mean of the block of the picture it covers.
std::vector<uint8_t> Shrink(const engine::Texture2D& t) {
    std::vector<uint8_t> out(static_cast<size_t>(kW) * kH * 3);
    const auto& px = t.pixels32();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int x0 = x * t.width() / kW, x1 = std::max(x0 + 1, (x + 1) * t.width() / kW);
            const int y0 = y * t.height() / kH, y1 = std::max(y0 + 1, (y + 1) * t.height() / kH);
            int sum[3] = {0, 0, 0};
            for (int j = y0; j < y1; ++j)
                for (int i = x0; i < x1; ++i) {
                    const auto c = px[static_cast<size_t>(j) * t.width() + i];
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                }
            const int n = (x1 - x0) * (y1 - y0);
            for (int k = 0; k < 3; ++k)
                out[(static_cast<size_t>(y) * kW + x) * 3 + k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
        }
    return out;
}

// Pixels that differ, counted up to stopAt (a pair is decided as soon as it is known to differ).
int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int stopAt) {
    int n = 0;
    for (size_t p = 0; p < a.size() && n < stopAt; p += 3)
        if (std::abs(a[p] - b[p]) > kChannelStep || std::abs(a[p + 1] - b[p + 1]) > kChannelStep ||
            std::abs(a[p + 2] - b[p + 2]) > kChannelStep)
            ++n;
    return n;
}

// The smallest count of differing pixels at which two pictures no longer look the same (0.25 %).
constexpr int kEnough = (kW * kH + 399) / 400;

bool LookTheSame(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return Differing(a, b, kEnough) < kEnough;
}

TEST(PictureLikeness, TheMeasureCountsPixelsWhoseChannelDiffersByMoreThan24) {
    // A picture at the gallery's size with a pattern, and copies changed in whole 4 x 4 blocks (one
    // block is one pixel at the compared size).
    std::vector<engine::Color32> px(static_cast<size_t>(Pictures::kWidth) * Pictures::kHeight);
    for (int y = 0; y < Pictures::kHeight; ++y)
        for (int x = 0; x < Pictures::kWidth; ++x)
            px[static_cast<size_t>(y) * Pictures::kWidth + x] = {
                static_cast<uint8_t>(60 + (x / 4) % 100), static_cast<uint8_t>(80 + (y / 4) % 90), 120, 255};
    const engine::Texture2D base(Pictures::kWidth, Pictures::kHeight, px, false);
    const auto changed = [&](int blocks, int channel, int by) {
        auto copy = px;
        for (int b = 0; b < blocks; ++b) {
            const int bx = (b * 7) % kW, by4 = (b * 7) / kW; // distinct blocks
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    auto& c = copy[static_cast<size_t>(by4 * 4 + j) * Pictures::kWidth + bx * 4 + i];
                    uint8_t* ch = channel == 0 ? &c.r : channel == 1 ? &c.g : &c.b;
                    *ch = static_cast<uint8_t>(*ch + by);
                }
        }
        return Shrink(engine::Texture2D(Pictures::kWidth, Pictures::kHeight, std::move(copy), false));
    };
    const auto a = Shrink(base);
    ASSERT_EQ(a.size(), static_cast<size_t>(kW) * kH * 3);
    const struct {
        int blocks, channel, by;
        int differing;
        bool same;
    } cases[] = {
        {0, 0, 0, 0, true},
        {500, 0, 24, 0, true},    // 24 is not more than 24
        {500, 2, 25, 500, false}, // 25 is
        {500, 1, -25, 500, false},
        {kEnough - 1, 1, 40, kEnough - 1, true}, // 122 of 49152: under 0.25 %
        {kEnough, 1, 40, kEnough, false},        // 123: not under
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks) + " blocks, channel " + std::to_string(c.channel) + " by " +
                     std::to_string(c.by));
        const auto b = changed(c.blocks, c.channel, c.by);
        EXPECT_EQ(Differing(a, b, kW * kH), c.differing);
        EXPECT_EQ(LookTheSame(a, b), c.same);
    }
}

TEST(PictureLikeness, NoTwoDifferentlyTitledPicturesLookTheSame) {
    const Data data;
    ASSERT_TRUE(data.ok()) << data.error();
    const Lang lang;
    struct Picture {
        std::string key, title;
        std::vector<uint8_t> small;
    };
    std::vector<Picture> pictures;
    for (const auto& [id, img] : data.img) {
        std::string why;
        const auto t = Pictures::Load(Pictures::PicturePath(img.ImgImg), &why);
        ASSERT_TRUE(t) << img.Text << ": " << why;
        const auto de = lang.languageImageDE.find(img.Text + ".Title");
        const auto en = lang.languageImageEN.find(img.Text + ".Title");
        ASSERT_TRUE(de != lang.languageImageDE.end() && en != lang.languageImageEN.end()) << img.Text;
        pictures.push_back({img.Text, de->second + " / " + en->second, Shrink(*t)});
    }
    ASSERT_GT(pictures.size(), 300u);
    std::ostringstream same;
    int pairs = 0;
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) {
            const auto &a = pictures[i], &b = pictures[j];
            if (a.title == b.title) continue;
            const int n = Differing(a.small, b.small, kEnough);
            if (n >= kEnough) continue;
            ++pairs;
            same << "\n  " << a.key << " and " << b.key << ": " << n << " of " << kW * kH
                 << " pixels differ (" << a.title << " | " << b.title << ")";
        }
    EXPECT_EQ(pairs, 0) << "pairs of differently titled pictures that look the same:" << same.str();
}

} // namespace
} // namespace sarnevo
