/*
 * Turns a frame's touches, keys, typed text and wheel movement into a queue of events and runs the
 * GUI code for them, pass after pass. Collect fills the queue and RunFrame walks it, giving each
 * event to RunPass, which resets the shared State, calls the scene, the callbacks and the windows,
 * then settles focus. Layout has to run before each event or Repaint pass, because those take
 * their rectangles from it. A Repaint pass also publishes the window list and control records that
 * later passes and tests read.
 */
#include "engine/gui/GUIPasses.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIState.h"
#include "engine/gui/GUIText.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <exception>

namespace engine {

using namespace gui_detail;

namespace gui_detail {
void RunWindows();
}

namespace {
// What has to outlive a single pass or frame. A hook of 0 means not installed, and callback ids
// start at 1.
struct Driver {
    int hook = 0;
    std::vector<std::pair<int, GUIPasses::Callback>> callbacks;
    int nextCallback = 1;
    std::vector<Event> events;
    int primaryFinger = -1;
    bool primaryDown = false;
    std::vector<int> seen; // fingers down at the end of the last frame
    Event pass;
    std::vector<ControlRecord> records, recording;
    std::vector<Font*> fonts;
};
// A function-local static is built on first use, so callbacks can be added during static
// initialisation.
Driver& D() {
    static Driver d;
    return d;
}

// Queue order is fixed: pointer events, keys, text, then wheel, whatever order they happened in
// within the frame.
void Collect() {
    Driver& d = D();
    d.events.clear();
    auto pointer = [&](EventType t, Vector2 bottomLeft, Vector2 delta, int taps = 1) {
        Event e;
        e.type = t;
        e.clickCount = std::max(taps, 1);
        // Touches count y from the bottom and the GUI from the top: on a screen 1080 high, y 1000
        // becomes 80. The vertical delta changes sign for the same reason.
        e.screenPosition = {bottomLeft.x, static_cast<float>(Screen::height()) - bottomLeft.y};
        e.delta = {delta.x, -delta.y};
        d.events.push_back(e);
    };
    for (const Touch& t : Input::touches()) {
        // A finger becomes the pointer when it goes down while no other is the pointer; one that
        // began and ended within this frame (a quick tap) too. A finger of a gesture that outlives
        // the pointer never becomes it, so lifting it presses nothing.
        const bool known = std::find(d.seen.begin(), d.seen.end(), t.fingerId) != d.seen.end();
        if (d.primaryFinger < 0 &&
            (t.phase == TouchPhase::Began || (t.phase == TouchPhase::Ended && !known))) {
            d.primaryFinger = t.fingerId;
            d.primaryDown = false;
        }
        // Runs for every finger, so it must stay above the check that skips fingers other than the
        // pointer. Forgetting a lifted finger lets its id count as new when it is used again.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            std::erase(d.seen, t.fingerId);
        else if (!known)
            d.seen.push_back(t.fingerId);
        if (t.fingerId != d.primaryFinger) continue;
        switch (t.phase) {
        case TouchPhase::Began:
            pointer(EventType::MouseDown, t.position, {0, 0}, t.tapCount);
            d.primaryDown = true;
            break;
        case TouchPhase::Moved:
            if (!d.primaryDown) {
                pointer(EventType::MouseDown, t.position - t.deltaPosition, {0, 0});
                d.primaryDown = true;
            }
            pointer(EventType::MouseDrag, t.position, t.deltaPosition);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            // A tap that began and ended within one frame still presses.
            if (!d.primaryDown) pointer(EventType::MouseDown, t.position, {0, 0});
            pointer(EventType::MouseUp, t.position, {0, 0});
            // Frees the pointer at once, so a finger that begins later in this same list can take
            // it.
            d.primaryFinger = -1;
            d.primaryDown = false;
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
    static const KeyCode keys[] = {KeyCode::Escape, KeyCode::Return, KeyCode::Backspace, KeyCode::Delete,
                                   KeyCode::Left,   KeyCode::Right,  KeyCode::Home,      KeyCode::End,
                                   KeyCode::Tab,    KeyCode::Up,     KeyCode::Down};
    for (KeyCode k : keys)
        if (Input::GetKeyDown(k)) {
            Event e;
            e.type = EventType::KeyDown;
            e.keyCode = k;
            d.events.push_back(e);
        }
    if (!Input::inputString().empty()) {
        Event e;
        e.type = EventType::TextInput;
        e.text = TextUtf8::Sanitize(Input::inputString());
        d.events.push_back(e);
    }
    const Vector2 wheel = Input::mouseScrollDelta();
    if (wheel.x != 0 || wheel.y != 0) {
        Event e;
        e.type = EventType::ScrollWheel;
        // The wheel brings no position, so it acts where the last pass left the pointer; this
        // frame's pointer events have not run yet.
        e.screenPosition = S().pointerPx;
        e.delta = {wheel.x, -wheel.y};
        d.events.push_back(e);
    }
}
} // namespace

namespace GUIPasses {

void RunPass(EventType type) {
    Event e;
    e.type = type;
    e.screenPosition = S().pointerPx;
    RunPass(e);
}

void RunPass(const Event& ev) {
    State& s = S();
    Driver& d = D();
    if (s.inPass) return; // a control must not start passes from inside one
    s.inPass = true;
    s.event.type = ev.type;
    s.event.screenPosition = ev.screenPosition;
    s.event.delta = ev.delta;
    s.event.keyCode = ev.keyCode;
    s.event.text.assign(ev.text);
    s.event.clickCount = ev.clickCount;
    s.passType = ev.type;
    if (ev.isMouse() || ev.type == EventType::ScrollWheel) {
        s.pointerPx = ev.screenPosition;
        s.pointerPresent = true;
    }
    // Counters restart from one fixed seed in every pass, so ids built from call order can match
    // between passes only if the GUI code makes the same calls.
    s.ids.assign(1, IdScope{0x5a17u, 0, 0});
    s.clips.assign(1, ClipFrame{});
    s.windowCount = 0;
    s.currentWindow = -1;
    s.keyboardTaken = false;
    s.nextName.clear();
    GUI::matrix = Matrix4x4(1.0f);
    GUI::color = Color::white();
    GUI::enabled = true;
    GUI::changed = false;
    GUI::skin = GUI::DefaultSkin();
    // The topmost window drawn last time under the pointer gets it.
    s.pointerWindow = -1;
    // Searched from the back, where the topmost window is. The list is replaced at the end of a
    // Repaint, so a window first opened in this frame cannot take the pointer until it has been
    // drawn.
    if (s.pointerPresent)
        for (auto it = s.shownWindows.rbegin(); it != s.shownWindows.rend(); ++it)
            if (it->screenRect.Contains(s.pointerPx)) {
                s.pointerWindow = it->id;
                break;
            }
    LayoutBeginPass();
    const bool repaint = ev.type == EventType::Repaint;
    if (repaint) {
        // Cleared only here, so Layout and event passes leave the last drawn frame intact.
        CurrentDrawList().Clear();
        s.shownThisPass.clear();
        d.recording.clear();
        s.records = &d.recording;
        TextCache::SetFrame(static_cast<uint64_t>(Time::frameCount()));
    }
    // An exception skips the remaining callbacks and windows of this pass, but the clean-up below
    // still runs; otherwise inPass would stay set and block later passes.
    try {
        if (Scene* scene = Scene::active()) scene->OnGUI();
        for (size_t i = 0; i < d.callbacks.size(); ++i)
            if (d.callbacks[i].second) d.callbacks[i].second();
        RunWindows();
    } catch (const std::exception& ex) {
        Log::Error(std::string("GUI pass ended by an error: ") + ex.what());
    }
    LayoutEndPass();
    // Done after the GUI code, so the control that was pressed can still find itself hot while
    // handling the release.
    if (ev.type == EventType::MouseUp) {
        // Whatever held the pointer is released, even if it was not drawn in this pass.
        GUIUtility::hotControl = 0;
        s.pointerPresent = false;
    }
    // A press that no control claimed for the keyboard, such as a tap beside a text field, drops
    // the focus.
    if (ev.type == EventType::MouseDown && !s.keyboardTaken && GUIUtility::keyboardControl != 0) {
        GUIUtility::keyboardControl = 0;
        Screen::SetKeyboardRequested(false);
    }
    if (repaint) {
        // A focused field that is no longer drawn gives the keyboard back.
        if (GUIUtility::keyboardControl != 0 && !s.keyboardTaken) {
            GUIUtility::keyboardControl = 0;
            Screen::SetKeyboardRequested(false);
        }
        s.shownWindows.swap(s.shownThisPass);
        GUI::DefaultSkin();
        // Upload the glyphs rasterised in this pass.
        for (const auto& f : {Font::Default()})
            f->ApplyChanges();
        if (GUI::skin && GUI::skin->font) GUI::skin->font->ApplyChanges();
        d.records.swap(d.recording);
        TextCache::Collect(static_cast<uint64_t>(Time::frameCount()));
    }
    s.records = nullptr;
    s.event.type = EventType::Ignore;
    s.passType = EventType::Ignore;
    s.inPass = false;
}

// A quick tap gives two events, down and up, hence six passes: Layout and event twice, then Layout
// and Repaint. Call it only from outside a pass, since Collect refills the queue this loop walks.
void RunFrame() {
    Collect();
    Driver& d = D();
    for (const Event& e : d.events) {
        RunPass(EventType::Layout);
        RunPass(e);
    }
    RunPass(EventType::Layout);
    RunPass(EventType::Repaint);
}

int AddCallback(Callback cb) {
    Driver& d = D();
    d.callbacks.emplace_back(d.nextCallback, std::move(cb));
    return d.nextCallback++;
}

// An unknown id does nothing. Call it between passes, because RunPass may be executing the
// function being erased.
void RemoveCallback(int id) {
    std::erase_if(D().callbacks, [&](const auto& p) { return p.first == id; });
}

// Callbacks and the installed hook survive this.
void Reset() {
    State& s = S();
    Driver& d = D();
    d.primaryFinger = -1;
    d.primaryDown = false;
    d.seen.clear();
    s.pointerPresent = false;
    s.shownWindows.clear();
    s.edit = TextEdit{};
    GUIUtility::hotControl = 0;
    GUIUtility::keyboardControl = 0;
    d.records.clear();
}

} // namespace GUIPasses

// The reference stays valid, but the next Repaint or Reset replaces its contents; copy the records
// to compare frames.
const std::vector<ControlRecord>& GUIDebug::LastRepaint() {
    return D().records;
}
void GUIDebug::SetRecording(bool on) {
    S().recording = on;
}

namespace GUI {
// Calling it again is harmless: the stored hook id keeps a frame from being run twice.
void Install() {
    Driver& d = D();
    if (d.hook != 0) return;
    d.hook = Engine::AddHook(Engine::Stage::GUI, [] { GUIPasses::RunFrame(); });
}
void Uninstall() {
    Driver& d = D();
    if (d.hook == 0) return;
    Engine::RemoveHook(d.hook);
    d.hook = 0;
}
bool installed() {
    return D().hook != 0;
}
} // namespace GUI

} // namespace engine
