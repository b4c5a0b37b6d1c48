// Layout rules the screens rely on: groups, margins and padding, fixed and limited sizes, stretch
// and flexible space, word-wrapped heights, areas, scroll views, windows and GetLastRect.
#include "engine/gui/GUILayout.h"
#include "engine/gui/GUIText.h"
#include "tests/support/GuiDriver.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using sarnevo::test::GuiDriver;

namespace {

// A style without content whose margin the case chooses; boxes drawn in its rectangles are found
// by their names.
GUIStyle Margin(int m) {
    // Stretching is off, so an item keeps its content width unless the case asks for more through
    // ExpandWidth or another option.
    GUIStyle s("item");
    s.margin = {m, m, m, m};
    s.stretchWidth = false;
    return s;
}

// Reserves space through the layout, then draws a box with the name as its text into the returned
// rectangle. The box itself takes no part in the layout; it only makes the result findable by name
// in the driver.
void Item(const char* name, float w, float h, int margin = 0, GUILayoutOptions options = {}) {
    const GUIStyle s = Margin(margin);
    const Rect r = GUILayoutUtility::GetRect(w, h, s, options);
    GUI::Box(r, name, GUIStyle::none());
}

// Call this straight after the End call of the group to be measured: GetLastRect then returns that
// group's rectangle. Any element laid out in between would be measured instead.
void Group(const char* name) {
    GUI::Box(GUILayoutUtility::GetLastRect(), name, GUIStyle::none());
}

// Sets only the padding; the margin stays at the style's default. The padded case expects its
// group at 0, 0, so it relies on that default adding no offset.
GUIStyle Padded(int p) {
    GUIStyle s("panel");
    s.padding = {p, p, p, p};
    return s;
}

// One row of the table: a layout to build and the rectangles it must give. Only names listed in
// expected are looked up, so a case may draw helper items it does not check.
struct LayoutCase {
    const char* name;
    std::function<void()> build; // inside an area of 400 x 300 at the origin
    std::vector<std::pair<const char*, Rect>> expected;
};

// Compares the four numbers separately and without aborting, so one failure shows which of them
// are off. The tolerance absorbs rounding in the layout's float arithmetic.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

TEST(GuiLayout, PlacesElementsByTheGroupRules) {
    const LayoutCase cases[] = {
        {"a vertical stack keeps margins, adjacent margins overlap",
         [] {
             // A covers y 4 to 24. The margins of 4 below A and 4 above B overlap to one gap of 4,
             // so B starts at 28 and not at 32.
             Item("A", 100, 20, 4);
             Item("B", 100, 20, 4);
         },
         {{"A", {4, 4, 100, 20}}, {"B", {4, 28, 100, 20}}}},
        {"of two adjacent margins the larger counts",
         [] {
             // A ends at 2 + 20 = 22 and the gap is max(2, 10) = 10, which puts B at y 32. Across
             // the stack each item uses its own left margin, hence x 2 and x 10.
             Item("A", 100, 20, 2);
             Item("B", 100, 20, 10);
         },
         {{"A", {2, 2, 100, 20}}, {"B", {10, 32, 100, 20}}}},
        {"a row places children side by side; heights stay their own",
         [] {
             // A covers x 4 to 104, the shared gap is 4, so B starts at 108. The taller B does not
             // pull A up to its height of 30.
             GUILayout::BeginHorizontal();
             Item("A", 100, 20, 4);
             Item("B", 50, 30, 4);
             GUILayout::EndHorizontal();
         },
         {{"A", {4, 4, 100, 20}}, {"B", {108, 4, 50, 30}}}},
        {"rows stack like elements, with the margins of their children",
         [] {
             // The row takes over its child's margin instead of adding one of its own: the first
             // row covers y 4 to 24 and the second starts at 28, just as two bare items would.
             GUILayout::BeginHorizontal();
             Item("A", 100, 20, 4);
             GUILayout::EndHorizontal();
             GUILayout::BeginHorizontal();
             Item("B", 100, 20, 4);
             GUILayout::EndHorizontal();
         },
         {{"A", {4, 4, 100, 20}}, {"B", {4, 28, 100, 20}}}},
        {"a fixed width wins over the content",
         [] { Item("A", 100, 20, 0, {GUILayout::Width(250)}); },
         {{"A", {0, 0, 250, 20}}}},
        {"a fixed height wins",
         [] { Item("A", 100, 20, 0, {GUILayout::Height(55)}); },
         {{"A", {0, 0, 100, 55}}}},
        {"stretching fills the width less the margins",
         [] { Item("A", 100, 20, 4, {GUILayout::ExpandWidth(true)}); },
         {{"A", {4, 4, 392, 20}}}},
        {"a maximum width caps stretching",
         [] {
             // Stretching alone would give the area's 400 units; the maximum stops it at 150, and
             // the item stays at the left edge.
             Item("A", 100, 20, 0, {GUILayout::ExpandWidth(true), GUILayout::MaxWidth(150)});
         },
         {{"A", {0, 0, 150, 20}}}},
        {"a minimum width widens",
         [] { Item("A", 100, 20, 0, {GUILayout::MinWidth(180)}); },
         {{"A", {0, 0, 180, 20}}}},
        {"a padded group insets its children and wraps them",
         [] {
             // Padding and child margin overlap too: the larger of 10 and 4 counts, so A starts at
             // 10 and not at 14. B follows at 30 + 4 = 34 and ends at 54, and the bottom padding
             // of 10 makes the group 64 high.
             GUILayout::BeginVertical(Padded(10), {GUILayout::Width(200)});
             Item("A", 100, 20, 4);
             Item("B", 100, 20, 4);
             GUILayout::EndVertical();
             Group("G");
         },
         {{"A", {10, 10, 100, 20}}, {"B", {10, 34, 100, 20}}, {"G", {0, 0, 200, 64}}}},
        {"flexible space pushes to the right",
         [] {
             // The space takes what the row has left, 400 - 100 = 300, and that becomes A's x.
             GUILayout::BeginHorizontal();
             GUILayout::FlexibleSpace();
             Item("A", 100, 20);
             GUILayout::EndHorizontal();
         },
         {{"A", {300, 0, 100, 20}}}},
        {"two flexible spaces centre",
         [] {
             // The 300 units left beside A are split evenly between the two spaces, so 150 lie on
             // each side.
             GUILayout::BeginHorizontal();
             GUILayout::FlexibleSpace();
             Item("A", 100, 20);
             GUILayout::FlexibleSpace();
             GUILayout::EndHorizontal();
         },
         {{"A", {150, 0, 100, 20}}}},
        {"flexible space in the area pushes to the bottom",
         [] {
             // No group is opened here: the area itself stacks vertically and has a fixed height,
             // so the space takes 300 - 20 = 280.
             GUILayout::FlexibleSpace();
             Item("A", 100, 20);
         },
         {{"A", {0, 280, 100, 20}}}},
        {"space adds exactly its size",
         [] {
             // Space works along the direction of the group it is in. In the area it moves B down
             // to 20 + 30 = 50; in the row, which starts at y 70, it moves D right to 10 + 25 =
             // 35.
             Item("A", 100, 20);
             GUILayout::Space(30);
             Item("B", 100, 20);
             GUILayout::BeginHorizontal();
             Item("C", 10, 10);
             GUILayout::Space(25);
             Item("D", 10, 10);
             GUILayout::EndHorizontal();
         },
         {{"B", {0, 50, 100, 20}}, {"C", {0, 70, 10, 10}}, {"D", {35, 70, 10, 10}}}},
        {"stretching children share the row equally",
         [] {
             // The surplus is shared equally, not the final width. The preferred widths 10 and 30
             // leave 400 - 40 = 360, each item gains 180, and the results are 190 and 210.
             GUILayout::BeginHorizontal();
             Item("A", 10, 20, 0, {GUILayout::ExpandWidth(true)});
             Item("B", 30, 20, 0, {GUILayout::ExpandWidth(true)});
             GUILayout::EndHorizontal();
         },
         {{"A", {0, 0, 190, 20}}, {"B", {190, 0, 210, 20}}}},
        {"fixed and stretching in one row: the stretching one takes the rest",
         [] {
             // The fixed width is both minimum and maximum for A, so the whole surplus goes to B:
             // 400 - 100 = 300.
             GUILayout::BeginHorizontal();
             Item("A", 10, 20, 0, {GUILayout::Width(100)});
             Item("B", 10, 20, 0, {GUILayout::ExpandWidth(true)});
             GUILayout::EndHorizontal();
         },
         {{"A", {0, 0, 100, 20}}, {"B", {100, 0, 300, 20}}}},
        {"a squeezed row shrinks between minimum and preferred",
         [] {
             // The items prefer 600 units together and need at least 200, but the row has 400.
             // That is halfway between the two, so each item gets 100 + 0.5 * 200 = 200.
             GUILayout::BeginHorizontal();
             Item("A", 300, 20, 0, {GUILayout::MinWidth(100)});
             Item("B", 300, 20, 0, {GUILayout::MinWidth(100)});
             GUILayout::EndHorizontal();
         },
         {{"A", {0, 0, 200, 20}}, {"B", {200, 0, 200, 20}}}},
        {"GetLastRect after a row is the row",
         [] {
             // The row spans the area less the children's outer margins, 400 - 4 - 4 = 392,
             // although its items do not stretch. Its height is that of the tallest child, 30.
             GUILayout::BeginHorizontal();
             Item("A", 100, 20, 4);
             Item("B", 50, 30, 4);
             GUILayout::EndHorizontal();
             Group("R");
         },
         {{"R", {4, 4, 392, 30}}}},
    };
    for (const LayoutCase& c : cases) {
        // Each case gets its own driver, so no layout state carries over from the previous one.
        // The area gives the cases a known size of 400 x 300 to fill.
        GuiDriver gui([&] {
            GUILayout::BeginArea(Rect(0, 0, 400, 300));
            c.build();
            GUILayout::EndArea();
        });
        for (auto& [name, want] : c.expected) {
            // A name that was not drawn ends the whole test here, before its rectangle is asked
            // for; the case name in the message tells which row of the table failed.
            ASSERT_NE(gui.Find(name), nullptr) << c.name << ": " << name << " not drawn";
            ExpectRect(gui.RectOf(name), want, std::string(c.name) + ": " + name);
        }
    }
}

TEST(GuiLayout, AreasAndGroupsOffsetTheirContents) {
    GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(50, 60, 200, 100));
        Item("A", 100, 20);
        GUILayout::EndArea();
        // Offsets of nested containers add up: B lands at 300 from the group, plus 10 from the
        // area, plus its margin of 5, which makes 315 on both axes.
        GUI::BeginGroup(Rect(300, 300, 100, 100));
        GUILayout::BeginArea(Rect(10, 10, 80, 80));
        Item("B", 20, 20, 5);
        GUILayout::EndArea();
        GUI::EndGroup();
    });
    ExpectRect(gui.RectOf("A"), {50, 60, 100, 20}, "area");
    ExpectRect(gui.RectOf("B"), {315, 315, 20, 20}, "area in a group");
}

TEST(GuiLayout, WordWrappedLabelsGrowWhenNarrow) {
    // This is a copy, so switching on word wrap leaves the skin's own label as it was.
    GUIStyle style = GUI::CurrentSkin().label;
    style.wordWrap = true;
    const char* text =
        "Die Beschreibung eines Bildes ist oft länger als eine Zeile und bricht an Leerzeichen um.";
    // The screen function writes these in each pass. The layout pass stores only the placeholder
    // height of GetLastRect; the repaint then overwrites it with the real one, which is what the
    // checks read.
    float wide = 0, narrow = 0, unwrapped = 0;
    GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(0, 0, 1000, 700));
        GUILayout::Label(text, style, {GUILayout::Width(900)});
        wide = GUILayoutUtility::GetLastRect().height;
        GUILayout::Label(text, style, {GUILayout::Width(150)});
        narrow = GUILayoutUtility::GetLastRect().height;
        // The same text at the same narrow width but without wrapping: the height must stay at one
        // line, which shows that wrapping and not the width causes the growth.
        GUIStyle plain = style;
        plain.wordWrap = false;
        GUILayout::Label(text, plain, {GUILayout::Width(150)});
        unwrapped = GUILayoutUtility::GetLastRect().height;
        GUILayout::EndArea();
    });
    // The height of a one-line label is its line plus the top and bottom padding. Margins lie
    // outside the rectangle and are not part of it.
    const float line = style.lineHeight() + static_cast<float>(style.padding.vertical());
    EXPECT_NEAR(wide, line, 0.5f) << "one line at 900 units";
    EXPECT_GT(narrow, 4 * style.lineHeight()) << "many lines at 150 units";
    EXPECT_NEAR(narrow, style.CalcHeight(GUIContentRef(text), 150), 0.01f) << "layout and CalcHeight agree";
    EXPECT_NEAR(unwrapped, line, 0.5f);
}

TEST(GuiLayout, TitleBarGrowsWithAWrappedTitleAtItsFixedWidth) {
    // The 3D screen's title: a box style with a fixed width and word wrap asked for its rectangle.
    GUIStyle title = GUI::CurrentSkin().box;
    title.wordWrap = true;
    title.fixedWidth = 500;
    std::string text = "Kurz";
    Rect r;
    // The text is captured by reference, so assigning a new string later changes what the next
    // frame measures.
    GuiDriver gui([&] { r = GUILayoutUtility::GetRect(GUIContentRef(text), title); });
    EXPECT_FLOAT_EQ(r.width, 500);
    const float shortH = r.height;
    // The words can only break at the two spaces. The later check asks for 1.8 times the short
    // height and not a full double, because padding counts once however many lines there are.
    text = std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z');
    gui.Frame();
    EXPECT_FLOAT_EQ(r.width, 500);
    EXPECT_GT(r.height, shortH * 1.8f);
}

TEST(GuiLayout, GetLastRectIsAPlaceholderInLayoutAndTheRectangleInRepaint) {
    // The screen function runs once per event, so each result is stored under the event type it
    // was seen in.
    Rect inLayout, inRepaint;
    GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(0, 0, 400, 300));
        Item("A", 120, 40, 3);
        const Rect r = GUILayoutUtility::GetLastRect();
        // During the layout pass elements are still being collected and have no position yet, so
        // code that keeps the result of GetLastRect must test for Repaint first.
        if (Event::current().type == EventType::Layout) inLayout = r;
        if (Event::current().type == EventType::Repaint) inRepaint = r;
        GUILayout::EndArea();
    });
    EXPECT_EQ(inLayout, Rect(0, 0, 1, 1));
    ExpectRect(inRepaint, {3, 3, 120, 40}, "repaint");
}

TEST(GuiLayout, ALayoutChangeInsideAPassNeverBreaksTheFrame) {
    // A press that adds elements (a category that expands) changes the layout between the Layout
    // pass and the rest of the pass; the elements appear in the next frame.
    bool open = false;
    GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(0, 0, 400, 600));
        // The button reports the press in the middle of a pass and open flips at once. The same
        // pass then asks for three labels that its layout pass never recorded.
        if (GUILayout::Button("Kategorie")) open = !open;
        if (open)
            for (int i = 0; i < 3; ++i)
                GUILayout::Label("Galerie " + std::to_string(i));
        // This label comes after the optional ones, so its place in the recorded sequence shifts
        // by three when they appear. The last check makes sure it ends up below them.
        GUILayout::Label("Ende");
        GUILayout::EndArea();
    });
    gui.Press("Kategorie");
    ASSERT_TRUE(open);
    ASSERT_NE(gui.Find("Galerie 2"), nullptr);
    EXPECT_GT(gui.RectOf("Ende").y, gui.RectOf("Galerie 2").y);
}

// ---- Scroll views -------------------------------------------------------------------------------

struct ScrollCase {
    const char* name;
    Rect view;
    // The offset passed in, and the clamped offset that BeginScrollView must return for it.
    Vector2 asked, expected;
    bool vBar, hBar;
};

TEST(GuiScrollView, ClampsTheOffsetToTheContentAndShowsBarsOnlyWhenNeeded) {
    // Position 200 x 100; the default bars are 10 units thick.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The end of the range is content size minus visible size, for example 300 - 100 = 200. In the
    // case with two bars the content is 195 wide and would fit into 200, but the vertical bar
    // leaves only 190, so x can reach 5. The horizontal bar in turn leaves 90 units of height, so
    // y can reach 300 - 90 = 210.
    const ScrollCase cases[] = {
        {"taller content scrolls to its end", {0, 0, 150, 300}, {0, 500}, {0, 200}, true, false},
        {"negative offsets stop at the start", {0, 0, 150, 300}, {-5, -50}, {0, 0}, true, false},
        {"content that fits does not scroll", {0, 0, 150, 80}, {30, 30}, {0, 0}, false, false},
        {"wider content scrolls sideways", {0, 0, 500, 50}, {400, 0}, {300, 0}, false, true},
        {"a vertical bar can make a horizontal one necessary",
         {0, 0, 195, 300},
         {100, 500},
         {5, 210},
         true,
         true},
        {"not a number becomes the start", {0, 0, 150, 300}, {nan, nan}, {0, 0}, true, false},
    };
    for (const ScrollCase& c : cases) {
        Vector2 got;
        GuiDriver gui([&] {
            // The asked offset is passed anew in each pass and the result is not fed back, so the
            // check sees a single clamp of the original value.
            got = GUI::BeginScrollView(Rect(10, 10, 200, 100), c.asked, c.view);
            GUI::Label(Rect(0, 0, 100, 20), "Inhalt");
            GUI::EndScrollView();
        });
        EXPECT_NEAR(got.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 0.01f) << c.name;
        int thumbs = 0;
        for (const DrawCommand& d : gui.Drawn().commands)
            if (d.texture && d.texture->name == "GUI scroll thumb") ++thumbs;
        // Each thumb is a nine-slice of up to nine quads; count bars by thumb quads present.
        EXPECT_EQ(thumbs > 0, c.vBar || c.hBar) << c.name;
        // The label sits at the top of the content, which is y 10 on the screen when nothing is
        // scrolled. An offset can only move it up from there.
        const Rect label = gui.RectOf("Inhalt");
        EXPECT_LE(label.y, 10.01f) << c.name << ": content moves up by the offset";
    }
}

TEST(GuiScrollView, ContentIsClippedAndScrolledOutPartsCannotBePressed) {
    int presses = 0;
    Vector2 scroll{0, 100};
    GuiDriver gui([&] {
        // The returned offset is fed back, as a screen does it. The content is 280 wide and fits
        // beside a 10-unit vertical bar, and 100 lies within the range of 400 - 100 = 300, so
        // clamping leaves it alone.
        scroll = GUI::BeginScrollView(Rect(0, 0, 300, 100), scroll, Rect(0, 0, 280, 400));
        if (GUI::Button(Rect(0, 20, 200, 40), "oben")) ++presses; // scrolled above the view
        GUI::Button(Rect(0, 120, 200, 40), "sichtbar");
        GUI::EndScrollView();
    });
    ExpectRect(gui.RectOf("sichtbar"), {0, 20, 200, 40}, "scrolled by 100");
    EXPECT_LE(gui.RectOf("oben").height, 0.01f) << "nothing of it is visible";
    // Screen y 5 is content y 105. That is below the first button, which ends at 60, and above the
    // second, which starts at 120, so no press may be counted.
    gui.Tap({100, 5});
    EXPECT_EQ(presses, 0);
    for (const DrawCommand& d : gui.Drawn().commands) {
        // Commands with an empty clip width are skipped. For the rest, the quad must reach down to
        // the clip's top, and the clip must not extend below the view's height of 100.
        if (d.clip.width <= 0) continue;
        EXPECT_GE(d.rect.yMax(), d.clip.y);
        EXPECT_LE(d.clip.yMax(), 100.01f);
    }
}

TEST(GuiScrollView, LayoutScrollViewNarrowsItsContentForTheBar) {
    // Deliberately far beyond the end, so that the first clamp has to bring it back to 200 - 100 =
    // 100.
    Vector2 scroll{0, 1000};
    GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(0, 0, 400, 300));
        scroll = GUILayout::BeginScrollView(scroll, {GUILayout::Height(100)});
        // The rows stretch, so their width shows how much room the scroll view gives its content:
        // 400 less the bar of 10. The last row lies at content y 180 and appears at 80 after
        // scrolling.
        for (int i = 0; i < 10; ++i)
            Item(("row" + std::to_string(i)).c_str(), 10, 20, 0, {GUILayout::ExpandWidth(true)});
        GUILayout::EndScrollView();
        GUILayout::EndArea();
    });
    gui.Frame();
    EXPECT_NEAR(scroll.y, 100, 0.01f) << "10 rows of 20 in a view of 100";
    EXPECT_NEAR(gui.RectOf("row9").width, 390, 0.01f) << "rows leave room for the 10-unit bar";
    EXPECT_NEAR(gui.RectOf("row9").y, 80, 0.01f);
}

// ---- Windows ------------------------------------------------------------------------------------

TEST(GuiLayoutWindow, LaysOutItsContentsInsideItsPadding) {
    GuiDriver gui([&] {
        GUILayout::Window(
            1, Rect(100, 50, 300, 200),
            [](int) {
                GUILayout::Label("erste Zeile");
                GUILayout::Button("OK");
            },
            "Titel");
    });
    const GUIStyle& w = GUI::CurrentSkin().window;
    const GUIStyle& label = GUI::CurrentSkin().label;
    const Rect first = gui.RectOf("erste Zeile");
    // The same overlap rule as for a padded group: the first label is inset by the larger of the
    // window's padding and its own margin, not by their sum.
    EXPECT_NEAR(first.x, 100 + std::max(w.padding.left, label.margin.left), 0.01f);
    EXPECT_NEAR(first.y, 50 + std::max(w.padding.top, label.margin.top), 0.01f);
    EXPECT_GT(gui.RectOf("OK").y, first.yMax());
    // 400 is the window's right edge, 100 + 300; the button has to stop before the right padding.
    EXPECT_LE(gui.RectOf("OK").xMax(), 400 - w.padding.right + 0.01f);
}

} // namespace

namespace {

// The page frame of the 2D screens: an absolute scroll view whose content height is the bottom of
// the last element laid out in the previous repaint, with a layout area inside it.
TEST(GuiPageFrame, ContentHeightFromTheLastRepaintLetsThePageScrollToItsEnd) {
    const float W = 600, H = 400;
    // A starting guess of one page, used as the content size until the first repaint has measured
    // the real one.
    Rect latest(0, 0, W - 40, H);
    Vector2 scroll{0, 0};
    int rows = 30;
    GuiDriver gui(
        [&] {
            scroll =
                GUI::BeginScrollView(Rect(0, 0, W, H), scroll, Rect(0, 0, W - 40, latest.y + latest.height));
            GUILayout::BeginArea(Rect(0, 0, W, latest.y + latest.height));
            GUILayout::Space(50); // the banner
            GUILayout::Box("Kopf", {GUILayout::Width(W)});
            // The rows are wrapped in a group so that GetLastRect after EndVertical covers them
            // together. Its bottom edge is the content height.
            GUILayout::BeginVertical();
            for (int i = 0; i < rows; ++i)
                GUILayout::Button("Zeile " + std::to_string(i));
            GUILayout::EndVertical();
            // Only the repaint may store this. The layout pass returns a 1 x 1 placeholder, which
            // would shrink the content height to 1 and throw the scroll offset back to the start.
            if (Event::current().type == EventType::Repaint) latest = GUILayoutUtility::GetLastRect();
            GUILayout::EndArea();
            GUI::EndScrollView();
        },
        800, 600);
    // The content height used in a frame was measured in the one before, so more than one frame is
    // needed before the two agree.
    gui.Frame(2);
    const float contentBottom = latest.yMax();
    EXPECT_GT(contentBottom, 30 * 30.0f);
    EXPECT_GT(latest.y, 50) << "the content group starts below banner and header";
    scroll.y = 1e6f; // a finger dragged far down
    gui.Frame();
    // The largest offset is the content's bottom less the page height, so the requested 1000000 is
    // cut to that value.
    EXPECT_NEAR(scroll.y, contentBottom - H, 0.5f) << "clamped to the content of the last repaint";
    const Rect lastRow = gui.Find("Zeile 29")->rect;
    EXPECT_LE(lastRow.yMax(), H + 0.5f) << "the last row is visible at the end";
    rows = 5; // content shrinks: the offset follows once the repaint has measured it
    // The first frame still scrolls with the old height and measures the shorter content; the
    // second clamps with the new height.
    gui.Frame(2);
    // If five rows fit on the page the difference is negative, and the offset has to stop at 0.
    EXPECT_NEAR(scroll.y, std::max(0.0f, latest.yMax() - H), 0.5f);
}

} // namespace
