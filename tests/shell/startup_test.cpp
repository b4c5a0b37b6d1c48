// The loading scene's busy picture: drawn fitted into the screen, centred and undistorted, in
// landscape and in portrait.
#include "engine/gui/GUI.h"
#include "shell/Icons.h"
#include "shell/Startup.h"
#include "tests/support/GuiDriver.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

TEST(LevelLoader, BusyPictureIsFittedIntoTheScreenNotStretched) {
    LevelLoader loader;
    loader.busyScreen = Icon("Logo/busy");
    // Stops the test if the picture did not load, because the next line dereferences it.
    ASSERT_TRUE(loader.busyScreen) << "the built busy picture";
    const float aspect = loader.busyScreen->pointSize().x / loader.busyScreen->pointSize().y;
    struct Screen {
        int w, h;
    };
    // The same two sides swapped, so the height limits the fit first and the width second.
    for (const Screen s : {Screen{1248, 780}, Screen{780, 1248}}) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        test::GuiDriver gui([&] { loader.OnGUI(); }, s.w, s.h);
        int quads = 0;
        for (const engine::DrawCommand& c : gui.Drawn().commands) {
            // Matched by texture, so anything else drawn in the pass is ignored.
            if (c.texture != loader.busyScreen) continue;
            ++quads;
            EXPECT_NEAR(c.rect.width / c.rect.height, aspect, 0.01f) << "keeps its shape";
            // The shorter side is 780 on both screens. A picture can meet that in both only if it
            // is square: at 2:1 it would be 780 x 390 upright.
            EXPECT_NEAR(std::min(c.rect.width, c.rect.height), static_cast<float>(std::min(s.w, s.h)), 0.5f)
                << "as large as the screen allows";
            EXPECT_NEAR(c.rect.center().x, s.w / 2.0f, 0.5f);
            EXPECT_NEAR(c.rect.center().y, s.h / 2.0f, 0.5f);
        }
        // Without this count, a picture that was not drawn would pass, as the checks in the loop
        // would not run.
        EXPECT_EQ(quads, 1);
    }
}

} // namespace
} // namespace sarnevo
