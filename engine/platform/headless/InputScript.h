// Scripted input for headless runs: a small text file, one event per line, '#' starts a comment.
// Frame 1 is the first frame of the run; an event is queued just before its frame runs. Positions are
// pixels with the origin at the bottom left, as touches are.
//
//   12 touch 0 began 600 400        <frame> touch <finger> began|moved|stationary|ended|canceled <x> <y>
//   14 touch 0 moved 640 400
//   16 touch 0 ended 640 400
//   20 key escape press             <frame> key <name> down|up|press   (press: down, up a frame later)
//   30 text Müller                  <frame> text <the rest of the line>
//   40 scroll 0 -1                  <frame> scroll <dx> <dy>
//   50 resize 780 1248              <frame> resize <width> <height>    (a rotation or window resize)
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/Input.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptEvent {
    enum class Kind { Touch, Key, Text, Scroll, Resize };
    int frame = 1;
    Kind kind = Kind::Touch;
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{0, 0}; // touch position, scroll delta, or resize width and height
    KeyCode key = KeyCode::None;
    bool down = true;
    std::string text;
};

class InputScript {
public:
    // The last frame an event may name.
    static constexpr int kMaxFrame = 1'000'000'000;

    // The events in frame order; nothing and a reason ("line 3: unknown phase 'bgan'") when a line
    // cannot be read.
    static std::optional<InputScript> Parse(std::string_view text, std::string* error = nullptr);
    static std::optional<InputScript> Load(const std::string& path, std::string* error = nullptr);

    const std::vector<ScriptEvent>& events() const { return events_; }
    int lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }
    // Queues the input events of one frame; resizes are left to the caller (they are returned).
    std::vector<ScriptEvent> QueueFrame(int frame) const;

private:
    std::vector<ScriptEvent> events_;
};

// "1248x780" -> 1248, 780. False for anything else, including sizes of zero or above
// Screen::kMaxSide.
bool ParseSize(std::string_view text, int& width, int& height);
// Key names of the scripts ("escape", "return", ...).
std::optional<KeyCode> KeyFromName(std::string_view name);

} // namespace engine
