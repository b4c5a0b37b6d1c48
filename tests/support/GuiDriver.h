// Drives the GUI in tests: a scene with one component whose OnGUI is the test's function, frames
// with synthetic touches, keys and text, and what the last Repaint drew (controls by their text,
// rectangles, the draw list and its pixels).
//
//   GuiDriver gui([&] { if (GUI::Button(Rect(10, 10, 100, 30), "OK")) ++presses; });
//   gui.Press("OK");                       // down and up in the middle of the control
//   EXPECT_EQ(presses, 1);
#pragma once

#include "engine/gui/DrawList.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Input.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo::test {

class GuiDriver {
public:
    // A screen of width x height pixels; the GUI passes are installed for the driver's lifetime.
    // When the headless backend is open, its framebuffer is the screen and the GPU draws the GUI.
    explicit GuiDriver(std::function<void()> onGUI, int width = 1248, int height = 780, float dpi = 160);
    ~GuiDriver();
    GuiDriver(const GuiDriver&) = delete;
    GuiDriver& operator=(const GuiDriver&) = delete;

    // Runs frames of 1/60 s (input, GUI passes).
    void Frame(int n = 1);

    // Pointer in screen pixels with the origin at the top left (as the draw list); each runs a frame.
    void Down(engine::Vector2 px);
    void Move(engine::Vector2 px);
    void Up(engine::Vector2 px);
    void Tap(engine::Vector2 px);
    // Down at from, moves in steps, up at to.
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 4);
    // Presses (down and up, one frame each) the middle of the control drawn with this text; false
    // when no such control was drawn in the last frame.
    bool Press(std::string_view text, std::string_view kind = "");
    // Presses the field drawn with this text (empty: the first field) and types into it.
    bool Type(std::string_view fieldText, std::string_view typed);
    void TypeText(std::string_view utf8);
    void Key(engine::KeyCode key);

    // The control drawn with this text (and kind, if given) in the last Repaint; nullptr if none.
    const engine::ControlRecord* Find(std::string_view text, std::string_view kind = "") const;
    // Its rectangle in GUI root coordinates (a zero rectangle when not drawn).
    engine::Rect RectOf(std::string_view text, std::string_view kind = "") const;
    // Texts of every control of a kind, in drawing order ("Label" by default).
    std::vector<std::string> Texts(std::string_view kind = "Label") const;
    const std::vector<engine::ControlRecord>& Controls() const;
    const engine::DrawList& Drawn() const;
    // The last draw list rasterised on the CPU, top row first.
    std::vector<engine::Color32> Pixels(engine::Color background = {0.18f, 0.18f, 0.18f}) const;
    engine::Color32 PixelAt(const std::vector<engine::Color32>& pixels, engine::Vector2 px) const;

    int width() const { return width_; }
    int height() const { return height_; }

private:
    engine::Vector2 ToInput(engine::Vector2 topLeft) const;
    std::function<void()> onGUI_;
    int width_, height_;
    int inputHook_ = 0;
    int savedWidth_, savedHeight_;
    float savedDpi_;
};

} // namespace sarnevo::test
