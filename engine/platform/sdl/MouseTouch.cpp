/*
 * Translates mouse buttons, motion and the wheel into touches, so that gestures of one, two or
 * three fingers can be made with a mouse. Button and motion handlers queue touches at once, except
 * for a release in the same frame as its press, which is held back. Wheel only sets a target span;
 * Pump, meant to run once per frame after the mouse events, plays it out as a pinch.
 */
#include "engine/platform/sdl/MouseTouch.h"

#include "engine/platform/Input.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kBegan = 0, kMoved = 1, kEnded = 2;
TouchPhase PhaseOf(int p) {
    return p == kBegan ? TouchPhase::Began : p == kMoved ? TouchPhase::Moved : TouchPhase::Ended;
}
// Fingers never come closer than this, so a pinch cannot collapse into one point.
constexpr float kMinHalfSpan = 6;
} // namespace

// The drag's two components are summed: moving by (30, 10) from the press point adds 40 to the
// half span, and moving back takes it off again, down to the minimum of 6.
float MouseTouch::Spread(Vector2 pos) const {
    const Vector2 d = pos - start_;
    return std::max(kMinHalfSpan, pinchHalfSpan + d.x + d.y);
}

void MouseTouch::QueueFingers(int phase, Vector2 pos) {
    const TouchPhase p = PhaseOf(phase);
    switch (mode_) {
    case Mode::None:
        break;
    case Mode::OneFinger:
        Input::QueueTouch(0, p, pos);
        break;
    case Mode::Pinch: {
        const float s = Spread(pos);
        Input::QueueTouch(0, p, start_ - Vector2(s, 0));
        Input::QueueTouch(1, p, start_ + Vector2(s, 0));
        break;
    }
    // Finger 0 stays put below the press point while the other two move apart or together on
    // either side of it.
    case Mode::Spread: {
        const float s = Spread(pos);
        Input::QueueTouch(0, p, start_ - Vector2(0, pinchHalfSpan));
        Input::QueueTouch(1, p, start_ - Vector2(s, 0));
        Input::QueueTouch(2, p, start_ + Vector2(s, 0));
        break;
    }
    }
}

void MouseTouch::ButtonDown(Vector2 pos, bool ctrl, bool shift) {
    if (upPending_) {
        upPending_ = false;
        // The held-back release must go out before mode_ and start_ are overwritten, because
        // QueueFingers works out the old fingers' positions from them.
        QueueFingers(kEnded, upAt_);
        mode_ = Mode::None;
    }
    if (mode_ != Mode::None) ButtonUp(last_);
    if (wheelActive_) {
        // The wheel's pinch uses the same fingers: finish it first.
        Input::QueueTouch(0, TouchPhase::Ended, wheelCenter_ - Vector2(wheelSpan_, 0));
        Input::QueueTouch(1, TouchPhase::Ended, wheelCenter_ + Vector2(wheelSpan_, 0));
        wheelActive_ = false;
    }
    mode_ = shift ? Mode::Spread : ctrl ? Mode::Pinch : Mode::OneFinger;
    start_ = last_ = pos;
    QueueFingers(kBegan, pos);
    downThisFrame_ = true;
}

void MouseTouch::Motion(Vector2 pos) {
    if (mode_ == Mode::None || upPending_ || pos == last_) return;
    last_ = pos;
    QueueFingers(kMoved, pos);
}

void MouseTouch::ButtonUp(Vector2 pos) {
    if (mode_ == Mode::None || upPending_) return;
    // Press and release within one frame would leave no frame with the finger down. The first Pump
    // only raises upWaited_ from 0 to 1; the second sends the release.
    if (downThisFrame_) {
        upPending_ = true;
        upWaited_ = 0;
        upAt_ = pos;
        return;
    }
    last_ = pos;
    QueueFingers(kEnded, pos);
    mode_ = Mode::None;
}

void MouseTouch::Wheel(Vector2 pos, float notches) {
    if (mode_ != Mode::None || notches == 0) return;
    if (!wheelActive_) {
        wheelCenter_ = pos;
        wheelSpan_ = wheelTarget_ = pinchHalfSpan;
    }
    wheelTarget_ = std::max(kMinHalfSpan, wheelTarget_ + notches * wheelStep);
    wheelIdle_ = 0;
}

void MouseTouch::Pump() {
    downThisFrame_ = false;
    // A release deferred in this frame's events goes out with the next frame's.
    if (upPending_ && upWaited_++ > 0) {
        upPending_ = false;
        last_ = upAt_;
        QueueFingers(kEnded, upAt_);
        mode_ = Mode::None;
    }
    // Exact comparison works because the span is copied from the target once it is reached. One
    // notch plays out over four Pumps: began, moved, one idle, ended.
    const bool pending = wheelTarget_ != wheelSpan_;
    if (!wheelActive_) {
        if (!pending) return;
        // Fingers go down one frame, move the next: a pinch needs a start to measure from.
        Input::QueueTouch(0, TouchPhase::Began, wheelCenter_ - Vector2(wheelSpan_, 0));
        Input::QueueTouch(1, TouchPhase::Began, wheelCenter_ + Vector2(wheelSpan_, 0));
        wheelActive_ = true;
        wheelIdle_ = 0;
        return;
    }
    if (pending) {
        wheelSpan_ = wheelTarget_;
        Input::QueueTouch(0, TouchPhase::Moved, wheelCenter_ - Vector2(wheelSpan_, 0));
        Input::QueueTouch(1, TouchPhase::Moved, wheelCenter_ + Vector2(wheelSpan_, 0));
        wheelIdle_ = 0;
        return;
    }
    if (++wheelIdle_ >= 2) {
        Input::QueueTouch(0, TouchPhase::Ended, wheelCenter_ - Vector2(wheelSpan_, 0));
        Input::QueueTouch(1, TouchPhase::Ended, wheelCenter_ + Vector2(wheelSpan_, 0));
        wheelActive_ = false;
    }
}

void MouseTouch::Cancel() {
    downThisFrame_ = false;
    if (upPending_) {
        upPending_ = false;
        last_ = upAt_;
    }
    ButtonUp(last_);
    if (wheelActive_) {
        // Dropping the remaining movement and presetting the idle count makes this Pump lift the
        // fingers immediately.
        wheelTarget_ = wheelSpan_;
        wheelIdle_ = 2;
        Pump();
    }
}

} // namespace engine
