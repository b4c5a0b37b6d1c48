// Input scripts and the mouse-as-touch of the window: both must produce the touches the screens read.
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/platform/sdl/MouseTouch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sarnevo::test {
namespace {

using engine::InputScript;
using engine::Touch;
using engine::TouchPhase;

// The resize line comes last in the text but belongs to frame 1, and it is expected as the first
// event: the parser orders events by frame, not by line. The text also mixes in a comment line, a
// blank line, a trailing comment and one line ending in a carriage return, none of which may cost
// or add an event.
TEST(InputScript, ReadsEveryKindOfEventInFrameOrder) {
    const char* text = "# a tap, then back\n"
                       "3 touch 1 began 10.5 20\n"
                       "\n"
                       "4 touch 1 ended 11 20   # lifted\r\n"
                       "5 key escape press\n"
                       "6 text Müller Zahn\n"
                       "7 scroll 0 -1\n"
                       "1 resize 780 1248\n";
    std::string err;
    auto s = InputScript::Parse(text, &err);
    ASSERT_TRUE(s) << err;
    const auto& e = s->events();
    // Six event lines give seven events, because the press on frame 5 becomes a key down on frame
    // 5 and a key up on frame 6.
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0].kind, engine::ScriptEvent::Kind::Resize);
    EXPECT_EQ(e[0].position, engine::Vector2(780, 1248));
    EXPECT_EQ(e[1].finger, 1);
    EXPECT_EQ(e[1].position, engine::Vector2(10.5f, 20));
    EXPECT_EQ(e[2].phase, TouchPhase::Ended);
    EXPECT_EQ(e[3].key, engine::KeyCode::Escape);
    EXPECT_TRUE(e[3].down);
    // Frame 6 holds both the key release and the typed text. Only the frame is checked here, and
    // the loop below looks for the two by kind, so their order within the frame stays open.
    EXPECT_EQ(e[4].frame, 6);
    EXPECT_EQ(s->lastFrame(), 7);
    bool sawRelease = false, sawText = false;
    for (auto& ev : e) {
        sawRelease |= ev.kind == engine::ScriptEvent::Kind::Key && !ev.down && ev.frame == 6;
        sawText |= ev.kind == engine::ScriptEvent::Kind::Text && ev.text == "Müller Zahn";
    }
    EXPECT_TRUE(sawRelease) << "press releases the key a frame later";
    EXPECT_TRUE(sawText) << "text keeps its spaces";
}

TEST(InputScript, BadLinesAreRefusedWithTheirLineNumber) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x touch 0 began 1 1", "line 1: frame number"},
        {"0 touch 0 began 1 1", "line 1: frame number"},
        {"\n\n3 touch 0 bgan 1 1", "line 3: unknown phase 'bgan'"},
        {"3 touch 0 began 1", "line 1: touch needs"},
        {"3 touch 99 began 1 1", "finger must be 0..31"},
        {"3 touch 0 began 1 nan", "position must be two numbers"},
        {"3 key f13 down", "unknown key 'f13'"},
        {"3 key escape hold", "down, up or press"},
        {"3 text", "something to type"},
        {"3 resize 0 100", "whole sizes"},
        {"3 resize 10.5 100", "whole sizes"},
        {"3 scroll 1", "two numbers"},
        {"3 jump", "unknown event kind 'jump'"},
        {"3", "event kind missing"},
        {"99999999999999 touch 0 began 1 1", "frame number"},
        // Its release would fall on a frame that no number holds.
        {"2147483647 key escape press", "frame number"},
        {"3 resize 8193 100", "whole sizes"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(InputScript::Parse(c.text, &err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
    }
    std::string err;
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.txt", &err));
    // The same string is passed to the next call without being cleared, so the folder check below
    // also shows that a failed load writes its own reason.
    EXPECT_NE(err.find("cannot read"), std::string::npos);
    // A folder is not an empty script.
    EXPECT_FALSE(InputScript::Load(std::filesystem::temp_directory_path().string(), &err));
    EXPECT_NE(err.find("it is a folder"), std::string::npos) << err;
}

// The limit is tested from both sides: 8192 is accepted for each dimension and 8193 is refused. A
// size must fill the whole string, so a leading space, a third number or a capital X fails.
TEST(InputScript, SizesOnTheCommandLine) {
    int w = 0, h = 0;
    EXPECT_TRUE(engine::ParseSize("1248x780", w, h));
    EXPECT_EQ(w, 1248);
    EXPECT_EQ(h, 780);
    EXPECT_TRUE(engine::ParseSize("8192x8192", w, h)) << "a print page at 600 dpi fits";
    for (const char* bad : {"", "1248", "x780", "1248x", "0x780", "-5x5", "12x12x", "1248X780", "99999x10",
                            " 10x10", "8193x10", "16384x16384"})
        EXPECT_FALSE(engine::ParseSize(bad, w, h)) << bad;
}

// Input and time are static state shared with other tests, so both are reset before each test, and
// input again afterwards so that no touch is left over.
class MouseTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Input::Reset();
        engine::Time::Reset();
    }
    void TearDown() override { engine::Input::Reset(); }
    // What the frame after the queued events sees; the mouse is pumped as the window does, after the
    // frame's events and before its input is taken.
    std::vector<Touch> Frame() {
        mouse.Pump();
        engine::Time::BeginFrame(1 / 60.0f);
        engine::Input::BeginFrame();
        // Returned by value, so a test can keep one frame's touches while later calls advance the
        // input. Each call consumes a frame, even inside an expectation.
        return engine::Input::touches();
    }
    static float Span(const Touch& a, const Touch& b) { return glm::length(a.position - b.position); }
    engine::MouseTouch mouse;
};

TEST_F(MouseTouchTest, LeftDragIsOneFinger) {
    mouse.ButtonDown({100, 50}, false, false);
    auto t = Frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    EXPECT_EQ(t[0].position, engine::Vector2(100, 50));
    mouse.Motion({110, 45});
    mouse.Motion({130, 40});
    t = Frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    // The moves are (10, -5) and (20, -5), which add up to (30, -10) from the press at (100, 50).
    EXPECT_EQ(t[0].deltaPosition, engine::Vector2(30, -10)) << "moves of one frame add up";
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Stationary);
    mouse.ButtonUp({130, 40});
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Frame().empty());
}

// A quick click lies within one frame; its touch still begins in one frame and ends in the next.
TEST_F(MouseTouchTest, AClickWithinOneFrameBeginsAndEndsInTwo) {
    mouse.ButtonDown({50, 60}, false, false);
    mouse.Motion({55, 60});
    mouse.ButtonUp({55, 60});
    auto t = Frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Began);
    t = Frame();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].phase, TouchPhase::Ended);
    EXPECT_EQ(t[0].position, engine::Vector2(55, 60));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(MouseTouchTest, CtrlDragPinchesAndShiftDragSpreadsThreeFingers) {
    mouse.ButtonDown({400, 300}, true, false);
    auto t = Frame();
    ASSERT_EQ(t.size(), 2u);
    const float start = Span(t[0], t[1]);
    EXPECT_EQ((t[0].position + t[1].position) / 2.0f, engine::Vector2(400, 300)) << "centred on the pointer";
    mouse.Motion({420, 300}); // right: spread
    t = Frame();
    // The pointer went 20 to the right and the span grows by 40, twice the pointer's way.
    EXPECT_NEAR(Span(t[0], t[1]), start + 40, 0.01f);
    mouse.Motion({360, 290}); // left and down: pinch
    t = Frame();
    EXPECT_LT(Span(t[0], t[1]), start);
    mouse.Motion({0, 0}); // never collapses into one point
    EXPECT_GT(Span(Frame()[0], engine::Input::touches()[1]), 5);
    mouse.ButtonUp({0, 0});
    t = Frame();
    EXPECT_EQ(t[0].phase, TouchPhase::Ended);
    EXPECT_EQ(t[1].phase, TouchPhase::Ended);
    // Lets the ended touches drop out, so that the three counted next all belong to the new
    // gesture.
    Frame();

    mouse.ButtonDown({400, 300}, false, true);
    t = Frame();
    ASSERT_EQ(t.size(), 3u);
    const float spread = Span(t[1], t[2]);
    mouse.Motion({400, 330});
    t = Frame();
    // The drag is vertical this time: 30 along y widens the gap by 60.
    EXPECT_NEAR(Span(t[1], t[2]), spread + 60, 0.01f) << "touches 1 and 2 move apart";
    // The phase is Moved although the position is unchanged, so the phase alone does not tell
    // whether this finger travelled.
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    EXPECT_EQ(t[0].deltaPosition, engine::Vector2(0, 0)) << "touch 0 rests";
}

TEST_F(MouseTouchTest, WheelIsAShortPinchAroundThePointer) {
    for (float notches : {2.0f, -2.0f}) {
        SCOPED_TRACE(notches);
        mouse.Wheel({300, 200}, notches);
        auto t = Frame();
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].phase, TouchPhase::Began);
        const float start = Span(t[0], t[1]);
        t = Frame();
        EXPECT_EQ(t[0].phase, TouchPhase::Moved);
        // With 2 notches the span grows by four times wheelStep, with -2 it shrinks by as much.
        EXPECT_NEAR(Span(t[0], t[1]) - start, 2 * notches * mouse.wheelStep, 0.01f)
            << "away from the user spreads";
        // The gesture lasts four frames: it begins, moves, passes this frame unchecked and ends in
        // the next.
        Frame();
        t = Frame();
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].phase, TouchPhase::Ended);
        // No touch may remain here, since the second pass of the loop starts its own gesture with
        // the same mouse.
        EXPECT_TRUE(Frame().empty());
    }
}

} // namespace
} // namespace sarnevo::test
