// A desktop user has a mouse and no touch screen: the window turns the mouse into the touches the
// screens expect. Left drag is one finger; Ctrl + drag is a two-finger pinch (dragging right or up
// spreads the fingers), the wheel is a short pinch around the pointer (away from the user spreads);
// Shift + drag is the three-finger spread (touches 1 and 2 move apart, touch 0 rests). Positions are
// pixels with the origin at the bottom left.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class MouseTouch {
public:
    enum class Mode { None, OneFinger, Pinch, Spread };

    // Half the distance of the fingers when a pinch starts, in pixels.
    float pinchHalfSpan = 80;
    // Pixels the fingers spread per wheel notch.
    float wheelStep = 12;

    void ButtonDown(Vector2 pos, bool ctrl, bool shift);
    void Motion(Vector2 pos);
    void ButtonUp(Vector2 pos);
    void Wheel(Vector2 pos, float notches);
    // Once per frame, before the frame's input is taken: moves the wheel's pinch along and lets go of a
    // click that was pressed and released within one frame (its touch must be seen beginning first).
    void Pump();
    // Ends whatever is held (the window lost focus).
    void Cancel();

    Mode mode() const { return mode_; }
    bool busy() const { return mode_ != Mode::None || wheelActive_; }

private:
    void QueueFingers(int phase, Vector2 pos);
    float Spread(Vector2 pos) const;

    Mode mode_ = Mode::None;
    bool downThisFrame_ = false;
    bool upPending_ = false;
    int upWaited_ = 0;
    Vector2 upAt_{0, 0};
    Vector2 start_{0, 0}, last_{0, 0};
    bool wheelActive_ = false;
    Vector2 wheelCenter_{0, 0};
    float wheelSpan_ = 0, wheelTarget_ = 0;
    int wheelIdle_ = 0;
};

} // namespace engine
