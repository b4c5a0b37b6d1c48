// The event a GUI pass handles. Every pass handles exactly one: Layout gathers sizes, the input
// events let controls react, Repaint draws.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

#include <string>

namespace engine {

enum class EventType {
    MouseDown,
    MouseUp,
    MouseDrag,
    KeyDown,
    TextInput,
    ScrollWheel,
    Repaint,
    Layout,
    Used,
    Ignore
};

class Event {
public:
    EventType type = EventType::Ignore;
    Vector2 screenPosition{0, 0}; // pointer in screen pixels, origin top left
    Vector2 delta{0, 0};          // drag movement in pixels; scroll wheel steps for ScrollWheel
    KeyCode keyCode = KeyCode::None;
    std::string text; // TextInput: the UTF-8 text typed
    int clickCount = 1;

    // The pointer in the coordinates of the current group (GUI units).
    Vector2 mousePosition() const;
    bool isMouse() const {
        return type == EventType::MouseDown || type == EventType::MouseUp || type == EventType::MouseDrag;
    }
    // Marks the event as handled: later controls in this pass ignore it.
    void Use();

    // The event of the running pass.
    static Event& current();
};

} // namespace engine
