// Bad input to the GUI gives a clear message in the log and never a crash: malformed markup,
// invalid UTF-8, absurd sizes, unbalanced groups, runaway windows, a throwing screen.
#include "engine/gui/GUILayout.h"
#include "engine/gui/GUIText.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace engine;
using sarnevo::test::GuiDriver;
using sarnevo::test::LogCapture;

namespace {

// One kind of bad input. A case whose logged is nullptr passes by running to the end; the others
// must also leave a matching line in the log.
struct BadCase {
    const char* name;
    std::function<void()> onGUI;
    const char* logged; // part of a log line the case must produce, or nullptr
};

// Each window's content opens the next one with a new id, and nothing here ends the chain, so the
// GUI itself has to stop it. The depth is captured by value because the content function may run
// after this call has returned.
void RecursiveWindow(int depth) {
    GUI::Window(
        depth, Rect(10, 10, 100, 100), [depth](int) { RecursiveWindow(depth + 1); }, "w");
}

TEST(GuiRobustness, BadInputIsReportedAndNeverCrashes) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const BadCase cases[] = {
        {"unclosed and unknown tags", [] { GUI::Label(Rect(0, 0, 300, 40), "<b>fett <wackel>x</i>"); },
         "rich text"},
        {"invalid UTF-8 in a button",
         [] {
             // A lone byte FC is not valid UTF-8. The literal is split because the c of "ck" is a
             // hex digit and would otherwise be read as part of the escape.
             GUI::Button(Rect(0, 0, 300, 40), "Zur\xFC"
                                              "ck");
         },
         "UTF-8"},
        {"huge rich text size", [] { GUI::Label(Rect(0, 0, 300, 40), "<size=99999999>A</size>"); }, nullptr},
        {"huge style font size",
         [] {
             GUIStyle s = GUI::CurrentSkin().label;
             s.fontSize = 1 << 30;
             GUILayout::Label("Riesig", s);
         },
         nullptr},
        {"not-a-number and infinite rectangles",
         [=] {
             GUI::Box(Rect(nan, 0, 100, 100), "a");
             GUI::Button(Rect(0, 0, inf, 40), "b");
             GUILayout::Label("c", {GUILayout::Width(nan), GUILayout::Height(inf)});
             GUILayout::Space(nan);
         },
         nullptr},
        {"groups left open and closed too often",
         [] {
             // Opens two layout groups and one GUI group, then closes three and two, the
             // horizontal one with the wrong kind of End. The scroll view and the extra area end
             // were never opened by the case.
             GUILayout::BeginVertical();
             GUILayout::BeginHorizontal();
             GUI::BeginGroup(Rect(0, 0, 10, 10));
             GUILayout::Label("offen");
             GUILayout::EndVertical();
             GUILayout::EndVertical();
             GUILayout::EndVertical();
             GUI::EndGroup();
             GUI::EndGroup();
             GUI::EndScrollView();
             GUILayout::EndArea();
         },
         nullptr},
        {"groups opened without end",
         [] {
             for (int i = 0; i < 100000; ++i)
                 GUILayout::BeginVertical();
             GUILayout::Label("tief");
         },
         nullptr},
        {"a window that opens windows without end", [] { RecursiveWindow(0); }, nullptr},
        {"a screen that throws",
         [] {
             // The exception leaves this group open, and its message must still reach the log.
             GUILayout::BeginVertical();
             throw std::runtime_error("Seite kaputt");
         },
         "Seite kaputt"},
        {"a very long text",
         [] {
             // Static, so the 409600 letters are built once and not again in each pass.
             static const std::string big(400 * 1024, 'a');
             GUI::Label(Rect(0, 0, 300, 40), big);
         },
         "cut"},
        {"a slider with an empty or reversed range",
         [=] {
             // Here the range has no length and the value lies outside it. The next two use a
             // reversed range with a value that is not a number, and a rectangle without any size.
             GUI::HorizontalSlider(Rect(0, 0, 200, 24), 5, 1, 1);
             GUI::HorizontalSlider(Rect(0, 40, 200, 24), nan, 1, 0);
             GUI::HorizontalSlider(Rect(0, 80, 0, 0), 0.5f, 0, 1);
         },
         nullptr},
    };
    for (const BadCase& c : cases) {
        // A new capture per case, set up before the driver runs, so a line logged by an earlier
        // case cannot satisfy this one.
        LogCapture log;
        TextCache::Clear(); // texts report their problems when first read
        GuiDriver gui(c.onGUI);
        // The point lies inside the 300 x 40 rectangles many cases use, so the bad input also goes
        // through press handling and not only through drawing.
        gui.Tap({50, 20});
        gui.Frame(2);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        }
    }
}

TEST(GuiRobustness, AFailingPassLeavesTheNextOneWhole) {
    int frame = 0, presses = 0;
    GuiDriver gui([&] {
        // The group shifts its contents by 100. If it stayed open after the failing frame, the
        // button in the next one would be found at x 110 instead of 10.
        GUI::BeginGroup(Rect(100, 0, 400, 400));
        if (frame == 1) throw std::runtime_error("einmal");
        GUI::EndGroup();
        if (GUI::Button(Rect(10, 10, 100, 30), "OK")) ++presses;
    });
    LogCapture log;
    // The screen throws only while this is 1, so one whole frame fails and the following one runs
    // normally.
    frame = 1;
    gui.Frame();
    frame = 2;
    gui.Frame();
    EXPECT_EQ(gui.RectOf("OK"), Rect(10, 10, 100, 30)) << "the group opened before the failure does not leak";
    // The press shows that input, too, finds the button at its proper place after the failure.
    gui.Press("OK");
    EXPECT_EQ(presses, 1);
}

} // namespace
