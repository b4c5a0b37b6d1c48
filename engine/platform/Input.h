// Touches and keys of the current frame. Backends queue events; the frame loop's input stage turns
// them into this frame's state. Positions are pixels with the origin at the bottom left.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    float deltaTime = 0;
    int tapCount = 1;
};

enum class KeyCode { None, Escape, Return, Backspace, Delete, Left, Right, Home, End, Tab, Up, Down };

namespace Input {
int touchCount();
Touch GetTouch(int index); // index 0..touchCount()-1
const std::vector<Touch>& touches();
bool GetKeyDown(KeyCode key); // pressed in this frame
bool GetKeyUp(KeyCode key);   // released in this frame
bool GetKey(KeyCode key);     // held
// Text typed this frame (UTF-8).
const std::string& inputString();
Vector2 mouseScrollDelta();
// Whether the desktop's mouse wheel also acts as a two-finger pinch (for a 3D view). Off, the wheel
// only scrolls: 2D pages must not see fingers touch down under the pointer.
bool wheelPinch();
void SetWheelPinch(bool pinch);

// Backends: what happened since the last frame.
void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
void QueueKey(KeyCode key, bool down);
void QueueText(const std::string& utf8);
// Overwrites this frame's typed text once a password field has taken it.
void ForgetTypedText();
void QueueScroll(Vector2 delta);
// Input stage of the frame loop: applies the queue to this frame's state.
void BeginFrame();
void Reset();
} // namespace Input

} // namespace engine
