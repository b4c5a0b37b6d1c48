#include "engine/platform/Input.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <map>
#include <set>

namespace engine::Input {
namespace {
struct Event {
    int finger;
    TouchPhase phase;
    Vector2 pos;
};
struct State {
    std::vector<Event> queued;
    std::vector<std::pair<KeyCode, bool>> keys;
    std::string typed, text;
    Vector2 scrollQueued{0}, scroll{0};
    std::vector<Touch> touches;
    std::map<int, float> lastMoveTime; // finger -> time of its last event
    std::set<KeyCode> held, down, up;
};
// Typed text may be a password: its bytes are overwritten before the buffer is reused or freed.
void ZeroTyped(std::string& t) {
    volatile char* p = t.data();
    for (size_t i = 0; i < t.capacity(); ++i)
        p[i] = 0;
    t.clear();
}

State& st() {
    static State s;
    return s;
}
} // namespace

int touchCount() {
    return static_cast<int>(st().touches.size());
}
// An index out of range gives a default Touch, whose phase is Began, so check touchCount() first.
Touch GetTouch(int i) {
    if (i < 0 || i >= touchCount()) return {};
    return st().touches[static_cast<size_t>(i)];
}
const std::vector<Touch>& touches() {
    return st().touches;
}
bool GetKeyDown(KeyCode k) {
    return st().down.count(k) > 0;
}
bool GetKeyUp(KeyCode k) {
    return st().up.count(k) > 0;
}
bool GetKey(KeyCode k) {
    return st().held.count(k) > 0;
}
const std::string& inputString() {
    return st().text;
}
Vector2 mouseScrollDelta() {
    return st().scroll;
}
namespace {
bool gWheelPinch = true;
}
bool wheelPinch() {
    return gWheelPinch;
}
void SetWheelPinch(bool pinch) {
    gWheelPinch = pinch;
}

void QueueTouch(int f, TouchPhase p, Vector2 pos) {
    st().queued.push_back({f, p, pos});
}
void QueueKey(KeyCode k, bool d) {
    st().keys.emplace_back(k, d);
}
void ForgetTypedText() {
    ZeroTyped(st().text);
}
void QueueText(const std::string& t) {
    st().typed += t;
}
void QueueScroll(Vector2 d) {
    st().scrollQueued += d;
}

void BeginFrame() {
    auto& s = st();
    // Touches that ended last frame are gone; the rest are stationary until an event moves them.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    const float now = Time::time();
    std::set<int> seenThisFrame; // several events of one finger in one frame share one delta time
    for (const Event& e : s.queued) {
        auto it = std::find_if(s.touches.begin(), s.touches.end(),
                               [&](const Touch& t) { return t.fingerId == e.finger; });
        if (e.phase == TouchPhase::Began || it == s.touches.end()) {
            if (e.phase != TouchPhase::Began && e.phase != TouchPhase::Moved) continue;
            Touch t;
            t.fingerId = e.finger;
            t.phase = TouchPhase::Began;
            t.position = e.pos;
            t.deltaTime = Time::deltaTime();
            if (it == s.touches.end())
                s.touches.push_back(t);
            else
                *it = t;
            s.lastMoveTime[e.finger] = now;
            continue;
        }
        Touch& t = *it;
        t.deltaPosition += e.pos - t.position;
        t.position = e.pos;
        if (seenThisFrame.insert(e.finger).second) t.deltaTime = now - s.lastMoveTime[e.finger];
        s.lastMoveTime[e.finger] = now;
        // A touch that began this frame keeps Began; an end wins over a move.
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)
            t.phase = e.phase;
        else if (t.phase != TouchPhase::Began)
            t.phase = TouchPhase::Moved;
    }
    s.queued.clear();
    s.down.clear();
    s.up.clear();
    for (auto [k, d] : s.keys) {
        if (d) {
            if (!s.held.count(k)) s.down.insert(k);
            s.held.insert(k);
        } else {
            if (s.held.erase(k)) s.up.insert(k);
        }
    }
    s.keys.clear();
    ZeroTyped(s.text); // last frame's typing may have gone into a password field
    s.text = std::move(s.typed);
    s.typed.clear();
    s.scroll = s.scrollQueued;
    s.scrollQueued = {0, 0};
}

// Held keys vanish without a key-up, and queued events are lost. The wheel pinch setting lives
// outside State and keeps its value.
void Reset() {
    st() = State{};
}
} // namespace engine::Input
