// The app's pictures as built from their SVG sources: every icon and logo a screen asks for loads at
// its canvas size and three pixels per unit, shows on the background it is drawn on, and keeps the
// stroke colour in its transparent pixels (so filtering draws no dark seams); the rasteriser writes a
// given size, the same bytes every time, and refuses what it cannot draw.
#include "engine/assets/Resources.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Color32;
using engine::Texture2D;

enum class Back { Page, View }; // the pages' dark grey, the 3D view's light grey

struct Picture {
    const char* path;
    int w, h;
    Back back;
    bool mono; // drawn in the one light stroke colour only
};

const Picture kPictures[] = {
    {"Controls/ic_home", 32, 32, Back::Page, true},
    {"Controls/ic_grid", 32, 32, Back::Page, true},
    {"Controls/ic_search", 32, 32, Back::Page, true},
    {"Controls/ic_gear", 32, 32, Back::Page, true},
    {"Controls/ic_info", 32, 32, Back::Page, true},
    {"Controls/ic_question", 32, 32, Back::Page, true},
    {"Controls/ic_back", 32, 32, Back::Page, true},
    {"Controls/ic_forward", 32, 32, Back::Page, true},
    {"Controls/ic_plus", 28, 28, Back::Page, true},
    {"Controls/ic_minus", 28, 28, Back::Page, true},
    // Over gallery photos: must read on light and on dark pictures alike.
    {"Controls/btn_forward", 70, 70, Back::View, false},
    {"Controls/btn_back", 70, 70, Back::View, false},
    {"Controls/ic_denture_closed", 45, 45, Back::View, false},
    {"Controls/ic_denture_180", 45, 45, Back::View, false},
    {"Controls/ic_head_solid", 45, 45, Back::View, false},
    {"Controls/ic_head_transp", 45, 45, Back::View, false},
    {"Controls/ic_roots", 45, 45, Back::View, false},
    {"Controls/ic_handout", 45, 45, Back::View, false},
    {"Controls/ic_chart", 45, 45, Back::View, false},
    {"Logo/3d", 100, 40, Back::Page, false},
    {"Logo/sarnevo3D_banner", 800, 312, Back::Page, false},
    {"Logo/sarnevo3D_banner_en", 800, 312, Back::Page, false},
    {"Logo/sarnevo3D", 128, 128, Back::Page, false},
    {"Logo/tolmira", 128, 128, Back::Page, false},
    {"Logo/busy", 400, 400, Back::Page, false},
};

float Luma(float r, float g, float b) {
    return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

// Share of the pixels that, laid over the background grey, differ from it by at least 0.35 in
// brightness: what the eye picks out as the picture.
float VisibleShare(const Texture2D& t, float grey) {
    size_t seen = 0;
    for (const Color32& c : t.pixels32()) {
        const float a = c.a / 255.0f;
        const float over = Luma(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f) * a + grey * (1 - a);
        seen += std::fabs(over - grey) >= 0.35f;
    }
    return static_cast<float>(seen) / static_cast<float>(t.pixels32().size());
}

TEST(Icons, EveryPictureLoadsAtItsCanvasSizeAndShowsOnItsBackground) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.path);
        auto t = engine::Resources::Load<Texture2D>(p.path);
        ASSERT_TRUE(t) << "not built or not found";
        EXPECT_EQ(t->pixelsPerPoint, 3);
        EXPECT_EQ(t->width(), 3 * p.w);
        EXPECT_EQ(t->height(), 3 * p.h);
        EXPECT_EQ(t->pointSize(), engine::Vector2(p.w, p.h));
        uint8_t maxAlpha = 0;
        for (const Color32& c : t->pixels32())
            maxAlpha = std::max(maxAlpha, c.a);
        EXPECT_EQ(maxAlpha, 255) << "somewhere the picture is fully drawn";
        const float grey = p.back == Back::Page ? 0.18f : 0.79f;
        EXPECT_GT(VisibleShare(*t, grey), 0.01f) << "stands out from its background";
        if (p.back == Back::View && p.w == 70) { // over photos: dark ones as well as light ones
            for (float photo : {0.05f, 0.5f, 1.0f})
                EXPECT_GT(VisibleShare(*t, photo), 0.02f) << "over a photo of brightness " << photo;
        }
        if (p.mono) {
            // Transparent pixels carry the stroke colour, not black; edge pixels too, as closely as
            // their alpha lets the colour be stored.
            int off = 0;
            for (const Color32& c : t->pixels32()) {
                const int err = std::max({std::abs(c.r - 0xED), std::abs(c.g - 0xED), std::abs(c.b - 0xF0)});
                off += c.a == 0 ? err != 0 : err * c.a > 2 * 255;
            }
            EXPECT_EQ(off, 0) << "pixels of another colour than the light stroke";
        }
    }
}

TEST(Icons, EverySourceIsBuiltAndEveryPictureHasASource) {
    const fs::path sources = SARNEVO_ICON_SOURCES;
    std::set<std::string> svgs, listed;
    for (const auto& e : fs::recursive_directory_iterator(sources))
        if (e.path().extension() == ".svg") {
            std::string rel = fs::relative(e.path(), sources).replace_extension().generic_string();
            EXPECT_TRUE(fs::is_regular_file(engine::Resources::root() / (rel + "@3x.png")))
                << rel << " not built";
            svgs.insert(rel);
        }
    for (const Picture& p : kPictures)
        listed.insert(p.path);
    EXPECT_EQ(svgs, listed) << "a source without its check here, or a picture without its source";
}

// Runs the rasteriser; its exit code.
int Raster(const std::string& args) {
    return sarnevo::test::RunProgram({"/bin/sh", "-c", std::string("'") + SARNEVO_ICONRASTER + "' " + args})
        .exitCode;
}

std::string Bytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(IconRaster, WritesTheSizeAskedForTheSameEveryTimeAndRefusesWhatItCannotDraw) {
    const fs::path dir = fs::temp_directory_path() / ("sarnevo-iconraster-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string mark = std::string("'") + SARNEVO_ICON_SOURCES + "/Logo/sarnevo3D.svg'";
    const std::string banner = std::string("'") + SARNEVO_ICON_SOURCES + "/Logo/sarnevo3D_banner.svg'";
    struct Case {
        std::string svg, size;
        int w, h;
    };
    // The desktop icon's sizes, and a wide picture by width alone or by both sides.
    const Case cases[] = {{mark, "16", 16, 16},
                          {mark, "48", 48, 48},
                          {mark, "512", 512, 512},
                          {banner, "400", 400, 156},
                          {banner, "200x100", 200, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg + " " + c.size);
        const fs::path out = dir / ("out-" + c.size + ".png");
        ASSERT_EQ(Raster(c.svg + " '" + out.string() + "' " + c.size), 0);
        std::string bytes = Bytes(out);
        auto t = engine::DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), c.w);
        EXPECT_EQ(t->height(), c.h);
        EXPECT_GT(
            std::count_if(t->pixels32().begin(), t->pixels32().end(), [](Color32 p) { return p.a > 0; }),
            c.w * c.h / 4);
        ASSERT_EQ(Raster(c.svg + " '" + (dir / "again.png").string() + "' " + c.size), 0);
        EXPECT_EQ(Bytes(dir / "again.png"), bytes) << "deterministic";
    }
    std::ofstream(dir / "broken.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\"";
    std::ofstream(dir / "nosize.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0h5v5z\"/></svg>";
    std::ofstream(dir / "half.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10.5\" height=\"10\"/>";
    const std::string d = "'" + dir.string() + "'";
    struct Bad {
        std::string args;
        int rc;
    };
    const Bad bad[] = {
        {"'" + (dir / "absent.svg").string() + "' " + d + "/x.png 16", 1},
        {"'" + (dir / "broken.svg").string() + "' " + d + "/x.png 16", 1},
        {"'" + (dir / "nosize.svg").string() + "' " + d + "/x.png 16", 1},
        {mark + " " + d + "/x.png 0", 2},
        {mark + " " + d + "/x.png 16x", 2},
        {mark + " " + d + "/x.png 99999", 2},
        {mark + " " + d + "/x.png", 2},
        {"--batch " + d + " " + d + "/out 3 half.svg", 1}, // fractional units would blur every edge
        {"--batch " + d + " " + d + "/out 0 nosize.svg", 2},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.args);
        EXPECT_EQ(Raster(b.args), b.rc);
    }
    EXPECT_FALSE(fs::exists(dir / "x.png")) << "nothing written for a refused picture";
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing written for a refused picture";
    fs::remove_all(dir);
}

} // namespace
