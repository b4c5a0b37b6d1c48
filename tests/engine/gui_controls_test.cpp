// Behaviour of the controls across passes: press semantics, repeat, toggles, hot control, windows
// over controls, text editing with limits and the keyboard request, sliders, stable ids.
#include "engine/gui/GUILayout.h"
#include "engine/platform/Screen.h"
#include "tests/support/GuiDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace engine;
using sarnevo::test::GuiDriver;

namespace {

// The button covers x 100 to 300 and y 100 to 150. kInside is its centre, kOtherInside a second
// point within it, and kOutside lies clear of it in both directions.
const Rect kButton(100, 100, 200, 50);
const Vector2 kInside(200, 125), kOutside(600, 400), kOtherInside(120, 110);

// One pointer gesture, replayed step by step, with the number of presses the button must have
// reported once the whole gesture is over.
struct PressCase {
    const char* name;
    std::vector<std::pair<char, Vector2>> steps; // 'd' down, 'm' move, 'u' up
    int presses;
};

TEST(GuiButton, ReportsAPressOnReleaseInsideTheControlThatGotTheDown) {
    const PressCase cases[] = {
        {"down and up inside", {{'d', kInside}, {'u', kInside}}, 1},
        {"down inside, up at another point inside", {{'d', kInside}, {'u', kOtherInside}}, 1},
        {"down inside, up outside", {{'d', kInside}, {'u', kOutside}}, 0},
        {"down outside, up inside", {{'d', kOutside}, {'u', kInside}}, 0},
        {"dragged out and back in", {{'d', kInside}, {'m', kOutside}, {'m', kInside}, {'u', kInside}}, 1},
        {"dragged out and released outside", {{'d', kInside}, {'m', kOutside}, {'u', kOutside}}, 0},
    };
    for (const PressCase& c : cases) {
        int presses = 0;
        // Holds the event type seen right after Button returned true. It must be Used, because the
        // button consumes the release before it reports the press, so code behind that call sees a
        // spent event.
        std::vector<EventType> passes;
        // The driver runs this callback for each GUI pass, so a button that reported true in two
        // passes of one release would raise presses to 2 and fail the case.
        GuiDriver gui([&] {
            if (GUI::Button(kButton, "OK")) {
                ++presses;
                passes.push_back(Event::current().type);
            }
        });
        for (auto [kind, at] : c.steps) {
            if (kind == 'd')
                gui.Down(at);
            else if (kind == 'm')
                gui.Move(at);
            else
                gui.Up(at);
        }
        // Two idle frames follow the gesture, so a press reported late or a second time is still
        // counted.
        gui.Frame(2);
        EXPECT_EQ(presses, c.presses) << c.name;
        for (EventType t : passes)
            EXPECT_EQ(t, EventType::Used) << c.name << ": reported outside the release pass";
        // hotControl is static state that outlives the driver. A value left over here would leak
        // into the next case.
        EXPECT_EQ(GUIUtility::hotControl, 0) << c.name << ": the press must be released";
    }
}

TEST(GuiButton, HotControlFollowsThePressAndAButtonOnTopOfAnotherTakesIt) {
    int back = 0, front = 0;
    GuiDriver gui([&] {
        // Both buttons share one rectangle, so call order alone decides which of them gets the
        // event.
        if (GUI::Button(kButton, "front")) ++front; // called first: it gets the event first
        if (GUI::Button(kButton, "back")) ++back;
    });
    gui.Down(kInside);
    // Between down and up the pressed control is the hot one, and 0 means that no control is. The
    // release has to bring it back to 0.
    EXPECT_NE(GUIUtility::hotControl, 0);
    gui.Up(kInside);
    EXPECT_EQ(GUIUtility::hotControl, 0);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0) << "a used event must not press a second control";
}

TEST(GuiButton, DisabledButtonsIgnoreInput) {
    int presses = 0;
    GuiDriver gui([&] {
        GUI::enabled = false;
        if (GUI::Button(kButton, "off")) ++presses;
    });
    gui.Press("off");
    EXPECT_EQ(presses, 0);
}

TEST(GuiRepeatButton, ReportsHeldOncePerFrameWhilePressedAndInside) {
    int held = 0;
    GuiDriver gui([&] {
        if (GUI::RepeatButton(kButton, "+")) ++held;
    });
    // Down runs a frame of its own, so the count is 1 here and the next four frames bring it to 5.
    gui.Down(kInside); // frame 1 of holding
    gui.Frame(4);      // frames 2..5
    EXPECT_EQ(held, 5);
    gui.Move(kOutside); // still pressed, but the pointer left
    gui.Frame(2);
    EXPECT_EQ(held, 5);
    // Coming back with the pointer still down resumes the reports without a new press. The move
    // runs one frame, which takes the count from 5 to 6.
    gui.Move(kInside);
    EXPECT_EQ(held, 6);
    gui.Up(kInside);
    gui.Frame(3);
    EXPECT_EQ(held, 6) << "nothing after the release";
}

TEST(GuiToggle, FlipsOnEachPressAndSetsChanged) {
    bool value = false;
    int changes = 0;
    GuiDriver gui([&] {
        // Toggle keeps no state: it returns the new value, and the caller has to store it and pass
        // it in again on the next pass.
        value = GUI::Toggle(Rect(10, 10, 200, 30), value, "Wurzeln");
        // Counts the passes that end with changed set. Two presses must give exactly 2, so the
        // flag may not stay set in the passes after a flip.
        if (GUI::changed) ++changes;
    });
    gui.Press("Wurzeln");
    EXPECT_TRUE(value);
    EXPECT_TRUE(gui.Find("Wurzeln")->on);
    gui.Press("Wurzeln");
    EXPECT_FALSE(value);
    EXPECT_EQ(changes, 2);
}

TEST(GuiToolbar, SelectsThePressedItem) {
    int selected = 0;
    const GUIContent items[] = {GUIContent("Home"), GUIContent("Index"), GUIContent("Hilfe")};
    // The selected index goes in and the new one comes out, as with the toggle. Items count from
    // 0, so pressing the third one yields 2.
    GuiDriver gui([&] { selected = GUI::Toolbar(Rect(0, 0, 300, 40), selected, items); });
    gui.Press("Hilfe");
    EXPECT_EQ(selected, 2);
    // Each item is drawn as a control of its own, so it can be found by its text and has its own
    // on state. Selecting one item must switch the previous one off.
    EXPECT_TRUE(gui.Find("Hilfe")->on);
    EXPECT_FALSE(gui.Find("Home")->on);
}

TEST(GuiWindow, TakesThePointerBeforeTheControlsItCoversAndPlacesItsContents) {
    int under = 0, inWindow = 0;
    Rect returned;
    GuiDriver gui([&] {
        // The button spans x 100 to 700 and the window x 50 to 450, so the window hides its left
        // part. The button is called first and still must not get the pointer there: for windows,
        // call order does not decide.
        if (GUI::Button(Rect(100, 100, 600, 100), "unter")) ++under; // partly below the window
        returned = GUI::Window(
            0, Rect(50, 50, 400, 200),
            [&](int) {
                if (GUI::Button(Rect(10, 40, 100, 30), "im Fenster")) ++inWindow;
            },
            "Anmeldung");
    });
    EXPECT_EQ(returned, Rect(50, 50, 400, 200));
    // The window's origin is added to the inner rectangle: 50 + 10 gives x 60 and 50 + 40 gives y
    // 90.
    EXPECT_EQ(gui.RectOf("im Fenster"), Rect(60, 90, 100, 30))
        << "window contents are placed relative to the window";
    ASSERT_NE(gui.Find("Anmeldung", "Window"), nullptr);
    gui.Press("im Fenster");
    EXPECT_EQ(inWindow, 1);
    // This point is also clear of the button inside the window, which ends at x 160 and y 120, so
    // the tap lands on bare window and must be swallowed by it.
    gui.Tap({300, 150}); // the button below, where the window covers it
    EXPECT_EQ(under, 0);
    gui.Tap({600, 150}); // the same button beside the window
    EXPECT_EQ(under, 1);
}

// ---- Accessible names ----------------------------------------------------------------------------

// Every kind of control carries the name it was given, else its text; a field or picture is known only
// by a given name (never by what is typed into it), and a name set for the next control names exactly
// one control, even when the control it was meant for draws nothing.
TEST(GuiNames, EachControlCarriesItsGivenNameElseItsText) {
    std::string typed = "Müll", secret = "geheim";
    int presses = 0;
    const GUIContent cells[] = {GUIContent("A"), GUIContent(std::string()).Named("second cell")};
    GuiDriver gui([&] {
        if (GUI::Button(Rect(10, 10, 45, 45), GUIContentRef().Named("solid head"))) ++presses;
        GUI::Button(Rect(60, 10, 100, 45), "Back");
        GUI::Toggle(Rect(170, 10, 45, 45), true, GUIContentRef().Named("roots"));
        GUI::Label(Rect(10, 60, 200, 30), GUIContentRef("Hinweis").Named("hint"));
        GUI::Toolbar(Rect(10, 100, 200, 40), 0, cells);
        // The name waits for the next control call, which takes it. It does not stay in force for
        // the controls after that one.
        GUI::SetNextControlName("patient search");
        GUI::TextField(Rect(10, 150, 200, 30), typed);
        GUI::SetNextControlName("unused");
        GUI::DrawTexture(Rect(0, 0, 10, 10), nullptr); // draws nothing: the name goes with it
        GUI::PasswordField(Rect(10, 190, 200, 30), secret);
        GUI::SetNextControlName("opacity");
        GUI::HorizontalSlider(Rect(10, 230, 200, 20), 0.5f, 0, 1);
        GUI::Window(
            1, Rect(300, 300, 200, 100), [&](int) { GUI::Label(Rect(10, 30, 100, 30), "inside"); },
            GUIContentRef("Anmeldung").Named("login"));
    });
    gui.Frame();
    // Listed in drawing order. The toolbar gives one entry for each cell, the texture call gives
    // none, and the window comes before the label inside it. The password field has an empty name,
    // which shows that "unused" did not slip through to it.
    const struct {
        const char* kind;
        const char* text; // what the control shows
        const char* name;
    } expected[] = {
        {"Button", "", "solid head"},
        {"Button", "Back", "Back"},
        {"Toggle", "", "roots"},
        {"Label", "Hinweis", "hint"},
        {"Toolbar", "A", "A"},
        {"Toolbar", "", "second cell"},
        {"TextField", "Müll", "patient search"},
        {"PasswordField", "******", ""},
        {"HorizontalSlider", "", "opacity"},
        {"Window", "Anmeldung", "login"},
        {"Label", "inside", "inside"},
    };
    const auto& drawn = gui.Controls();
    // This has to stop the test on a mismatch, since the loop below uses the index of a drawn
    // control to read from expected.
    ASSERT_EQ(drawn.size(), std::size(expected));
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].kind, expected[i].kind) << i;
        EXPECT_EQ(drawn[i].text, expected[i].text) << expected[i].kind;
        EXPECT_EQ(drawn[i].name, expected[i].name) << expected[i].kind << " " << expected[i].text;
    }
    // A name that is only a name still finds and presses the control.
    const Rect r = drawn[0].screenRect;
    gui.Tap({r.x + r.width / 2, r.y + r.height / 2});
    EXPECT_EQ(presses, 1);
}

// ---- Text fields --------------------------------------------------------------------------------

struct EditCase {
    const char* name;
    std::string initial;
    // Counted in characters. The cases pass -1 where the text should be free to grow.
    int maxLength;
    // Played in order: a KeyCode is a key press, a string is typed text.
    std::vector<std::variant<KeyCode, std::string>> actions;
    std::string expected;
};

TEST(GuiTextField, EditsWithCaretKeysAndLengthLimit) {
    using K = KeyCode;
    // Cases with initial text start with Home or End, because the focusing tap leaves the caret at
    // a spot that depends on the text's width. "äöüß" is four characters but eight bytes, so a
    // limit of 4 applied to bytes would stop after "äö". The literal with \xff is split in two
    // because the compiler would otherwise read the b as a further hex digit.
    const EditCase cases[] = {
        {"typing stops at the limit", "", 5, {std::string("Hallo Welt")}, "Hallo"},
        {"limit counts characters, not bytes", "", 4, {std::string("äöüßx")}, "äöüß"},
        {"full field takes nothing", "12345", 5, {K::End, std::string("6")}, "12345"},
        {"append at the end", "abc", -1, {K::End, std::string("d")}, "abcd"},
        {"backspace removes one character", "Müll", 25, {K::End, K::Backspace}, "Mül"},
        {"backspace over an umlaut", "Mü", 25, {K::End, K::Backspace}, "M"},
        {"delete at the start", "abc", -1, {K::Home, K::Delete}, "bc"},
        {"insert after moving right", "abc", -1, {K::Home, K::Right, std::string("X")}, "aXbc"},
        {"left moves over a multi-byte character", "aß", -1, {K::End, K::Left, std::string("-")}, "a-ß"},
        {"line breaks and control characters are dropped", "", 10, {std::string("a\nb\tc\x01")}, "abc"},
        {"invalid bytes are not inserted",
         "",
         10,
         {std::string("a\xff"
                      "b")},
         "ab"},
        {"backspace at the start does nothing", "x", -1, {K::Home, K::Backspace}, "x"},
    };
    for (const EditCase& c : cases) {
        std::string text = c.initial;
        GuiDriver gui([&] {
            GUILayout::BeginArea(Rect(0, 0, 600, 400));
            GUILayout::TextField(text, c.maxLength, {GUILayout::Width(400)});
            GUILayout::EndArea();
        });
        // The field is the one control drawn, so front() is it. Tapping its centre gives it the
        // keyboard focus that the actions need.
        gui.Tap(gui.Controls().front().screenRect.center());
        ASSERT_NE(GUIUtility::keyboardControl, 0) << c.name;
        for (const auto& a : c.actions) {
            if (std::holds_alternative<KeyCode>(a))
                gui.Key(std::get<KeyCode>(a));
            else
                gui.TypeText(std::get<std::string>(a));
        }
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(GuiTextField, FocusAsksForTheOnScreenKeyboardAndATapElsewhereGivesItBack) {
    std::string text = "Suche";
    GuiDriver gui([&] { GUI::TextField(Rect(10, 10, 300, 32), text, 25); });
    EXPECT_FALSE(Screen::keyboardRequested());
    gui.Press("Suche", "TextField");
    EXPECT_TRUE(Screen::keyboardRequested());
    EXPECT_TRUE(gui.Find("Suche")->on);
    // The point hits no control at all, so the tap has to clear the focus by itself, without
    // another field taking it over.
    gui.Tap({800, 600});
    EXPECT_FALSE(Screen::keyboardRequested());
    EXPECT_EQ(GUIUtility::keyboardControl, 0);
    gui.TypeText("x");
    EXPECT_EQ(text, "Suche") << "typing without focus changes nothing";
}

TEST(GuiTextField, FocusEndsWhenTheFieldIsNoLongerDrawn) {
    std::string text;
    bool show = true;
    GuiDriver gui([&] {
        if (show) GUI::TextField(Rect(10, 10, 300, 32), text);
    });
    gui.Type("", "ab");
    EXPECT_EQ(text, "ab");
    // One frame without the field is enough to drop its focus and withdraw the keyboard request.
    show = false;
    gui.Frame();
    EXPECT_FALSE(Screen::keyboardRequested());
    // Showing the field again must not bring the focus back, so the "c" typed next goes nowhere
    // and the text stays "ab".
    show = true;
    gui.TypeText("c");
    EXPECT_EQ(text, "ab");
}

TEST(GuiPasswordField, ShowsOneMaskPerCharacterAndEditsTheRealText) {
    std::string pw;
    GuiDriver gui([&] { GUI::PasswordField(Rect(10, 10, 300, 32), pw, U'*', 6); });
    // Nine characters are typed against a limit of 6, so "geheim" is kept. The limit applies to
    // the real text, and the mask follows with six asterisks.
    gui.Type("", "geheimnis");
    EXPECT_EQ(pw, "geheim");
    EXPECT_EQ(gui.Controls().front().text, "******");
    gui.Key(KeyCode::Backspace);
    EXPECT_EQ(pw, "gehei");
    EXPECT_EQ(gui.Controls().front().text, "*****");
}

// How often needle stands in the process's writable memory (heap, stacks, anonymous mappings).
size_t CopiesInMemory(const std::string& needle) {
    std::ifstream maps("/proc/self/maps");
    // The mappings are read through this file and not through pointers, so a range that cannot be
    // read makes pread fail instead of crashing the test.
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    size_t copies = 0;
    std::vector<char> buf;
    for (std::string line; std::getline(maps, line);) {
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        // Keeps the mappings that are both readable and writable. perms has five bytes: four for
        // the flags and one for the terminator that %4s adds.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) != 3 || perms[0] != 'r' ||
            perms[1] != 'w' || line.find("[vvar]") != std::string::npos)
            continue;
        // The sanitizer's shadow memory spans terabytes and holds no program data.
        if (to - from > (1ul << 30)) continue;
        buf.resize(to - from);
        const ssize_t n = ::pread(mem, buf.data(), buf.size(), static_cast<off_t>(from));
        if (n <= 0) continue;
        // The search ends at the n bytes really read, since buf may be larger. After a hit it
        // moves on by one byte, so overlapping matches count separately.
        for (auto it = buf.begin();
             (it = std::search(it, buf.begin() + n, needle.begin(), needle.end())) != buf.begin() + n; ++it)
            ++copies;
    }
    ::close(mem);
    return copies;
}

TEST(GuiPasswordField, WhatIsTypedStaysOnlyInTheFieldsOwnText) {
    // Made at run time: the program's own data holds only the reversed text.
    std::string typed = "7311-trowSSak-tseT";
    std::reverse(typed.begin(), typed.end());
    // A deliberate second copy: typed is wiped below, while this one stays for the comparison and
    // the search and accounts for one of the expected hits.
    std::string needle = typed;
    std::string pw;
    // Growing the string would free the old buffer with the typed text still in it, and the search
    // would count that remnant.
    pw.reserve(64); // the field's text never reallocates while typed into
    GuiDriver gui([&] { GUI::PasswordField(Rect(10, 10, 300, 32), pw); });
    gui.Tap(gui.Controls().front().screenRect.center());
    Input::QueueText(typed);
    // Overwrites the test's own copy in place once the text is queued. Otherwise it would add a
    // hit that has nothing to do with the GUI.
    std::fill(typed.begin(), typed.end(), '\0');
    gui.Frame();
    gui.Frame();
    // Checked before counting, because the expected numbers hold only if the field received the
    // complete text.
    ASSERT_EQ(pw, needle);
    // The needle and the field's text: nothing else.
    EXPECT_EQ(CopiesInMemory(needle), 2u);
    // Overwriting the field's text must lower the count by exactly one, which shows that the
    // second hit was this string and not a stray copy elsewhere.
    std::fill(pw.begin(), pw.end(), '\0');
    EXPECT_EQ(CopiesInMemory(needle), 1u);
}

TEST(GuiTwoFields, TypingGoesToTheFocusedOne) {
    std::string a = "eins", b = "zwei";
    GuiDriver gui([&] {
        GUI::TextField(Rect(10, 10, 300, 32), a);
        GUI::TextField(Rect(10, 60, 300, 32), b);
    });
    gui.Press("zwei", "TextField");
    // The press may put the caret anywhere in the word, so End fixes it behind "zwei" before the
    // "!" is typed.
    gui.Key(KeyCode::End);
    gui.TypeText("!");
    EXPECT_EQ(a, "eins");
    EXPECT_EQ(b, "zwei!");
}

// ---- Slider -------------------------------------------------------------------------------------

TEST(GuiSlider, FollowsTheThumbAndClampsToItsRange) {
    float v = 0.25f;
    // A width of 422 less the 22 of the thumb leaves 400 units of travel. At 0.25 the thumb's left
    // edge is at 200 and its centre at 211.
    GuiDriver gui([&] { v = GUI::HorizontalSlider(Rect(100, 100, 422, 24), v, 0, 1); });
    // Thumb 22 wide: travel 400 units from x = 100.
    const float thumbCentre = 100 + 0.25f * 400 + 11;
    // Moving 100 of 400 units adds 0.25, hence 0.5. The next drag starts at the thumb's new centre
    // and runs far past the right end, where the value must stop at 1.
    gui.Drag({thumbCentre, 112}, {thumbCentre + 100, 112});
    EXPECT_NEAR(v, 0.5f, 0.01f);
    gui.Drag({thumbCentre + 100, 112}, {2000, 112});
    EXPECT_FLOAT_EQ(v, 1.0f);
    // The thumb centres itself on the tap at x 151, which puts its left edge at 140: 40 of 400
    // units is 0.1.
    gui.Tap({100 + 11 + 40, 112}); // on the track: the thumb jumps there
    EXPECT_NEAR(v, 0.1f, 0.01f);
}

// ---- Ids ----------------------------------------------------------------------------------------

TEST(GuiIds, APressSurvivesControlsAppearingInAnotherGroup) {
    bool extra = false;
    int presses = 0;
    GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(0, 0, 600, 600));
        GUILayout::BeginVertical();
        GUILayout::Button("eins");
        // This adds a control ahead of "zwei" in call order. If ids were simply numbered through
        // the whole pass, the id of "zwei" would shift while it is held, and the release would no
        // longer match the press.
        if (extra) GUILayout::Button("neu");
        GUILayout::EndVertical();
        GUILayout::BeginVertical();
        if (GUILayout::Button("zwei")) ++presses;
        GUILayout::EndVertical();
        GUILayout::EndArea();
    });
    const Vector2 at = gui.Find("zwei")->screenRect.center();
    gui.Down(at);
    extra = true; // the first group grows while "zwei" is held
    gui.Frame();
    // The position is looked up again because the grown first group may have moved the button
    // since the down.
    gui.Up(gui.Find("zwei")->screenRect.center());
    EXPECT_EQ(presses, 1);
}

} // namespace

namespace {

TEST(GuiMatrix, AppliesToDrawingAndToInput) {
    // A 1248 x 780 canvas on a 2560 x 1600 screen: scale 2.05, the canvas centred vertically.
    int presses = 0;
    // s is about 2.051, and 780 times s is 1600, so the canvas fills the screen's height and ty
    // comes to 0 apart from rounding.
    const float s = 2560.0f / 1248.0f, ty = (1600 - s * 780) / 2;
    GuiDriver gui(
        [&] {
            // The scale applies first and the shift after it, so y becomes y * s + ty. In the
            // opposite order the shift would be scaled as well.
            GUI::matrix = glm::translate(Matrix4x4(1.0f), Vector3(0, ty, 0)) *
                          glm::scale(Matrix4x4(1.0f), Vector3(s, s, 1));
            if (GUI::Button(Rect(100, 100, 200, 50), "Zurück")) ++presses;
        },
        2560, 1600, 320);
    const Rect px = gui.Find("Zurück")->screenRect;
    EXPECT_NEAR(px.x, 100 * s, 0.01f);
    EXPECT_NEAR(px.y, 100 * s + ty, 0.01f);
    EXPECT_NEAR(px.width, 200 * s, 0.01f);
    // The scaled button starts at about x 205, so (150, 130) hits it only if input ignores the
    // matrix.
    gui.Tap({150, 130}); // inside the unscaled rectangle, outside the scaled one
    EXPECT_EQ(presses, 0);
    // The GUI point (290, 145) lands at about (595, 297) on screen, which is far outside the
    // unscaled rectangle.
    gui.Tap({(100 + 190) * s, (100 + 45) * s + ty}); // near the scaled button's far corner
    EXPECT_EQ(presses, 1);
    // The way back must undo the matrix: this screen point stands for GUI y 20, and 19.99 leaves
    // room for float rounding.
    EXPECT_GE(GUIUtility::ScreenToGUIPoint({s * 10, ty + s * 20}).y, 19.99f);
}

TEST(GuiLayoutTextField, LongTextScrollsInsideInsteadOfWideningTheField) {
    std::string text(300, 'w');
    GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(0, 0, 400, 200));
        GUILayout::TextField(text);
        GUILayout::EndArea();
    });
    // 300 letters are far wider than the area's 400 units, yet the field must end at the area's
    // edge, give or take rounding.
    EXPECT_LE(gui.Controls().front().rect.xMax(), 400.01f);
    gui.Type("", "!");
    EXPECT_EQ(text.size(), 301u);
}

} // namespace

namespace {

TEST(GuiTextField, DraggingSelectsAndTypingReplacesTheSelection) {
    std::string text = "Zahnkrone";
    const Rect field(100, 100, 400, 40);
    GuiDriver gui([&] { GUI::TextField(field, text); });
    // From behind the text to the field's left edge: everything selected.
    gui.Drag({480, 120}, {102, 120});
    gui.TypeText("Brücke");
    EXPECT_EQ(text, "Brücke");
    // Moves the caret away from the end, so that the next tap has to put it back. At the start,
    // Backspace would do nothing and the text would remain "Brücke".
    gui.Key(KeyCode::Home);
    // Start and end are the same point, so no selection may result and the Backspace after it
    // removes just the final "e".
    gui.Drag({480, 120}, {480, 120}); // a tap behind the text puts the caret at the end
    gui.Key(KeyCode::Backspace);
    EXPECT_EQ(text, "Brück");
}

} // namespace

namespace {

TEST(GuiPointer, OnlyTheFirstFingerPressesAndTheRestOfAGestureDoesNot) {
    int presses = 0;
    GuiDriver gui([&] {
        if (GUI::Button(kButton, "OK")) ++presses;
    });
    // Touches are queued with y counted from the bottom of the screen, while the GUI counts from
    // the top, so y 125 becomes the height less 125.
    auto at = [&](Vector2 topLeft) {
        return Vector2(topLeft.x, static_cast<float>(gui.height()) - topLeft.y);
    };
    // Two fingers on the button; the first lifts (a press), then the second lifts (nothing).
    Input::QueueTouch(1, TouchPhase::Began, at(kInside));
    gui.Frame();
    Input::QueueTouch(2, TouchPhase::Began, at(kOtherInside));
    gui.Frame();
    Input::QueueTouch(1, TouchPhase::Ended, at(kInside));
    gui.Frame();
    EXPECT_EQ(presses, 1);
    // A frame with finger 2 still down after finger 1 has gone: it must not take over as the
    // pointer, or its own release would count as a press.
    gui.Frame();
    Input::QueueTouch(2, TouchPhase::Ended, at(kOtherInside));
    gui.Frame(2);
    EXPECT_EQ(presses, 1) << "the second finger was never the pointer";
    // A tap that begins and ends within one frame still presses.
    Input::QueueTouch(3, TouchPhase::Began, at(kInside));
    // Both events are queued before a frame runs, so the frame must handle the down and the up one
    // after the other and not just look at the final state.
    Input::QueueTouch(3, TouchPhase::Ended, at(kInside));
    gui.Frame();
    EXPECT_EQ(presses, 2);
}

} // namespace
