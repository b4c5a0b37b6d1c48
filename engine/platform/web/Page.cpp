/*
 * Hosts the engine in a browser page: Start makes the WebGL 2 context, hooks page services and
 * events up to the engine, and gives Step to the browser as its animation-frame callback. One
 * heap-held State, reached through state(), is shared by Start, the event handlers and Step.
 * Between frames the handlers turn browser events into queued input or mark the canvas size as
 * stale; Step then refreshes the size, pumps the mouse, follows the keyboard request and runs the
 * engine's frame. Event positions come in CSS pixels and are scaled with the sizes UpdateMetrics
 * stored last.
 */
#include "engine/platform/web/Page.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/sdl/MouseTouch.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/Renderer.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The hidden text field that raises the on-screen keyboard; its input arrives as text.
// clang-format off
EM_JS(void, sarnevo_page_keyboard, (int shown), {
    let f = document.getElementById("sarnevo-keyboard");
    if (!f) {
        // Made on the first call and found by its id afterwards, so the listeners below are
        // attached just once.
        f = document.createElement("input");
        f.id = "sarnevo-keyboard";
        f.type = "text";
        f.autocomplete = "off";
        f.setAttribute("autocapitalize", "off");
        f.setAttribute("aria-hidden", "true");
        // One transparent pixel rather than display:none, because a field that is not rendered
        // cannot take the focus.
        f.style.cssText = "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0";
        f.addEventListener(
            "input", function(e) {
                // Text still being composed is provisional; the compositionend listener sends the
                // finished text instead. Both listeners empty the field, so its value holds only
                // what has not been sent: typing "a" then "b" sends "a" and "b", not "a" and "ab".
                if (e.isComposing) return;
                if (f.value) Module.ccall("sarnevo_page_text", null, ["string"], [f.value]);
                f.value = "";
            });
        f.addEventListener(
            "compositionend", function(e) {
                if (e.data) Module.ccall("sarnevo_page_text", null, ["string"], [e.data]);
                f.value = "";
            });
        document.body.appendChild(f);
    }
    if (shown)
        f.focus({preventScroll : true});
    else
        f.blur();
});
// clang-format on

// clang-format off
EM_JS(void, sarnevo_page_open, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });

// Asks the page for a file of the asset tree it has not got yet: 0 here, 1 on its way, 2 missing.
EM_JS(int, sarnevo_page_fetch, (const char* path),
      { return Module.sarnevoFetch ? Module.sarnevoFetch(UTF8ToString(path)) : 2; });

// A file of the app's as a download: the browser asks where to keep it (or keeps it in Downloads).
EM_JS(int, sarnevo_page_download, (const char* file, const char* name), {
    try {
        const data = FS.readFile(UTF8ToString(file));
        const url = URL.createObjectURL(new Blob([data], {type : "application/octet-stream"}));
        const a = document.createElement("a");
        a.href = url;
        a.download = UTF8ToString(name);
        document.body.appendChild(a);
        a.click();
        a.remove();
        // The blob's URL must outlive the click, since the browser reads it afterwards. It is
        // released after a minute, as the blob would otherwise stay in memory for as long as the
        // page does.
        setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        return 1;
    } catch (e) {
        console.warn("sarnevo: no download: " + e);
        return 0;
    }
});

EM_JS(double, sarnevo_page_ratio, (), { return window.devicePixelRatio || 1; });
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void sarnevo_page_text(const char* utf8) {
    // Called from the hidden field's listeners through ccall, which keeps the string on the stack:
    // the pointer is good only until this function returns.
    if (utf8 && *utf8) engine::Input::QueueText(utf8);
}

namespace engine::Page {

namespace {
// What the callbacks share. It is null until Start has succeeded, and most handlers use it without
// a check, relying on Start to set it before the browser can deliver an event.
struct State {
    Options options;
    std::string canvas;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int frame = 0;
    // Time of the previous Step in milliseconds; 0 until the first one.
    double last = 0;
    // Size of the canvas's drawing buffer in device pixels, while cssW and cssH are its size on
    // the page. Their quotient is the scale for event positions.
    int pixelW = 0, pixelH = 0;
    double cssW = 0, cssH = 0;
    bool metricsDirty = true;
    // Whether the hidden field was last told to take the focus; Step compares it with what the app
    // requests.
    bool keyboard = false;
    MouseTouch mouse;
    std::map<long, int> fingers; // the page's touch identifier -> our finger id
    std::vector<int> begunThisFrame;
    std::vector<std::pair<int, Vector2>> liftNextFrame;
};
std::unique_ptr<State>& state() {
    static std::unique_ptr<State> s;
    return s;
}

// Logs the reason, and stores it if the caller gave a place for it. It returns false so that a
// caller can fail in one statement.
bool Fail(std::string* error, std::string why) {
    if (error) *error = why;
    Log::Error("page: " + why);
    return false;
}

// The flag is cleared before measuring: if the canvas cannot be measured or is under one CSS
// pixel, the stored sizes stay as they are until a resize sets the flag again.
void UpdateMetrics(State& s) {
    s.metricsDirty = false;
    double w = 0, h = 0;
    if (emscripten_get_element_css_size(s.canvas.c_str(), &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w < 1 ||
        h < 1)
        return;
    const double ratio = sarnevo_page_ratio();
    // Rounds to the nearest pixel: 400.5 CSS pixels at a ratio of 1.5 make 600.75, hence 601.
    const int pw = std::max(1, static_cast<int>(w * ratio + 0.5));
    const int ph = std::max(1, static_cast<int>(h * ratio + 0.5));
    s.cssW = w;
    s.cssH = h;
    // Setting a canvas's size clears it even when the size is the same, so it is done only on a
    // real change.
    if (pw != s.pixelW || ph != s.pixelH) {
        emscripten_set_canvas_element_size(s.canvas.c_str(), pw, ph);
        s.pixelW = pw;
        s.pixelH = ph;
    }
    // A CSS pixel is 1/96 inch; the device's pixels are denser by the ratio.
    Screen::SetMetrics(pw, ph, static_cast<float>(96 * ratio));
    Screen::SetOrientation(pw >= ph ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
}

// CSS pixels from the canvas's top left -> pixels from the bottom left.
Vector2 ToPixels(const State& s, double x, double y) {
    // Before the first measurement the scale is 1. For a canvas of 800 by 600 CSS pixels at ratio
    // 2, the point (100, 50) becomes (200, 1100): 1200 minus 100 for the flipped y.
    const double sx = s.cssW > 0 ? s.pixelW / s.cssW : 1;
    const double sy = s.cssH > 0 ? s.pixelH / s.cssH : 1;
    return {static_cast<float>(x * sx), static_cast<float>(s.pixelH - y * sy)};
}

// Maps a browser touch identifier to the lowest free finger id. Without allocate an unknown touch
// gives -1, as for a move whose start was not seen here. With ids 0 and 1 taken the next is 2;
// while the mouse is busy the search starts at 3, leaving 0 to 2 alone.
int FingerId(State& s, long id, bool allocate) {
    if (auto it = s.fingers.find(id); it != s.fingers.end()) return it->second;
    if (!allocate) return -1;
    int f = s.mouse.busy() ? 3 : 0;
    for (bool taken = true; taken; ++f) {
        taken = false;
        for (auto& [_, v] : s.fingers)
            taken |= v == f;
        // Leaves before the loop's ++f, so f is still the free id.
        if (!taken) break;
    }
    s.fingers[id] = f;
    return f;
}

// A tablet raises its keyboard only for a focus given while the finger lifts, not one given in a later
// animation frame: a release over a text field of the last repaint focuses the hidden field at once
// (the frame then keeps or drops it as the app asks).
void FocusIfOverTextField(State& s, double cssX, double cssY) {
    // Scaled like ToPixels, but y keeps counting from the top, as the comparison with screenRect
    // needs.
    const double sx = s.cssW > 0 ? s.pixelW / s.cssW : 1;
    const double sy = s.cssH > 0 ? s.pixelH / s.cssH : 1;
    const float x = static_cast<float>(cssX * sx), y = static_cast<float>(cssY * sy);
    for (const ControlRecord& c : GUIDebug::LastRepaint()) {
        if (c.kind != "TextField" && c.kind != "PasswordField") continue;
        const Rect& r = c.screenRect;
        // The right and bottom edges are excluded, so a point on the border of two adjoining
        // fields matches just one.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
            sarnevo_page_keyboard(1);
            // Recorded as shown, so that the next Step blurs the field again if the app does not
            // request the keyboard.
            s.keyboard = true;
            return;
        }
    }
}

// Only marks the size as stale; Step measures once, however many resize events arrive between two
// frames.
EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
    if (auto& s = state()) s->metricsDirty = true;
    return EM_FALSE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    State& s = *state();
    // Only the primary button (0) presses and releases; moves pass whatever their button field
    // says.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const Vector2 p = ToPixels(s, e->targetX, e->targetY);
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        s.mouse.ButtonDown(p, e->ctrlKey, e->shiftKey);
        // EM_TRUE suppresses the browser's default action, which for a press includes moving the
        // focus and starting a selection.
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        s.mouse.ButtonUp(p);
        FocusIfOverTextField(s, e->targetX, e->targetY);
        return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        s.mouse.Motion(p);
        return EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSELEAVE:
        s.mouse.Cancel();
        return EM_FALSE;
    default:
        return EM_FALSE;
    }
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    State& s = *state();
    // A notch is about a hundred CSS pixels of scrolling; away from the user (up) is positive.
    const double unit = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    // The browser counts downward scrolling as positive, hence the minus: a deltaY of -300 pixels
    // or -9 lines is 3 notches up.
    const float notches = static_cast<float>(-e->deltaY / unit);
    // With wheelPinch on, the notches feed the mouse's gesture as well as the scroll queued below.
    if (Input::wheelPinch()) s.mouse.Wheel(ToPixels(s, e->mouse.targetX, e->mouse.targetY), notches);
    Input::QueueScroll({static_cast<float>(e->deltaX / unit), notches});
    return EM_TRUE;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    State& s = *state();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are merely resting; only those this event concerns are
        // handled.
        if (!t.isChanged) continue;
        const bool begins = type == EMSCRIPTEN_EVENT_TOUCHSTART;
        const bool ends = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        // Only a touchstart may claim a new id; moves and ends of unknown touches are dropped.
        const int id = FingerId(s, t.identifier, begins);
        if (id < 0) continue;
        const Vector2 pos = ToPixels(s, t.targetX, t.targetY);
        // Frees the mapping, since a browser may use the identifier again for a later touch; id
        // keeps the finger's number for the rest of this pass.
        if (ends) s.fingers.erase(t.identifier);
        if (type == EMSCRIPTEN_EVENT_TOUCHEND) FocusIfOverTextField(s, t.targetX, t.targetY);
        const TouchPhase phase =
            begins ? TouchPhase::Began
            : ends ? (type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? TouchPhase::Canceled : TouchPhase::Ended)
                   : TouchPhase::Moved;
        // Seen touching before seen lifted: a tap within one frame ends in the next.
        if (ends &&
            std::find(s.begunThisFrame.begin(), s.begunThisFrame.end(), id) != s.begunThisFrame.end()) {
            s.liftNextFrame.emplace_back(id, pos);
            continue;
        }
        if (begins) s.begunThisFrame.push_back(id);
        Input::QueueTouch(id, phase, pos);
    }
    return EM_TRUE; // no mouse events made up from the touches, no page scrolling
}

// Translates the names of the DOM's KeyboardEvent.key. Printable characters give nullopt: they
// arrive as text through the hidden field and would otherwise count twice.
std::optional<KeyCode> KeyOf(const char* key) {
    const std::string k = key;
    if (k == "Escape" || k == "GoBack" || k == "BrowserBack") return KeyCode::Escape;
    if (k == "Enter") return KeyCode::Return;
    if (k == "Backspace") return KeyCode::Backspace;
    if (k == "Delete") return KeyCode::Delete;
    if (k == "ArrowLeft") return KeyCode::Left;
    if (k == "ArrowRight") return KeyCode::Right;
    if (k == "ArrowUp") return KeyCode::Up;
    if (k == "ArrowDown") return KeyCode::Down;
    if (k == "Home") return KeyCode::Home;
    if (k == "End") return KeyCode::End;
    if (k == "Tab") return KeyCode::Tab;
    return std::nullopt;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    // Auto-repeat is dropped except for Backspace, so that holding it goes on deleting.
    if (e->repeat && type == EMSCRIPTEN_EVENT_KEYDOWN && std::string(e->key) != "Backspace") return EM_FALSE;
    const auto k = KeyOf(e->key);
    if (!k) return EM_FALSE;
    Input::QueueKey(*k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    // Consumed because Tab would move the page's focus and Backspace goes back a page in some
    // browsers.
    return *k == KeyCode::Tab || *k == KeyCode::Backspace ? EM_TRUE : EM_FALSE;
}

// Runs one animation frame. The size is brought up to date before the mouse is pumped and the
// engine runs, so both work with the current canvas.
void Step(void*) {
    State& s = *state();
    ++s.frame;
    for (auto& [id, pos] : s.liftNextFrame)
        Input::QueueTouch(id, TouchPhase::Ended, pos);
    s.liftNextFrame.clear();
    s.begunThisFrame.clear();
    if (s.metricsDirty) UpdateMetrics(s);
    s.mouse.Pump();
    // The app's request is followed only when it changes; focusing or blurring each frame would
    // fight FocusIfOverTextField and the user.
    if (Screen::keyboardRequested() != s.keyboard) {
        s.keyboard = Screen::keyboardRequested();
        sarnevo_page_keyboard(s.keyboard ? 1 : 0);
    }
    // The first frame has no predecessor and counts as 1/60 s. Later ones are clamped: after 5 s
    // in a hidden tab the step is 0.1 s.
    const double now = emscripten_get_now();
    // A hidden tab gets no frames; its first frame back must not make everything jump.
    const float dt =
        s.last > 0 ? std::clamp(static_cast<float>((now - s.last) / 1000.0), 0.0f, 0.1f) : 1 / 60.0f;
    s.last = now;
    // An exception that escapes a frame would end the browser's loop for good: it is logged and the
    // next frame runs.
    try {
        // All three calls share the try block: a throw in beforeFrame skips the engine's frame and
        // afterFrame for this pass.
        if (s.options.beforeFrame) s.options.beforeFrame(s.frame);
        Engine::Frame(dt);
        if (s.options.afterFrame) s.options.afterFrame(s.frame);
    } catch (const std::exception& ex) {
        Log::Error(std::string("page: a frame ended early: ") + ex.what());
    }
    // There is nothing to quit to in a page; the app stays on its last screen.
    if (Engine::quitRequested()) Engine::ResetQuit();
}
} // namespace

// The order matters: the context must be current before GpuContext::Begin and Renderer::Init, and
// the State is published only after both failure exits, so a failed Start leaves state() null.
bool Start(Options o, std::string* error) {
    if (state()) return Fail(error, "already started");
    auto s = std::make_unique<State>();
    // Copied before o is moved from on the next line.
    s->canvas = o.canvas;
    s->options = std::move(o);
    EmscriptenWebGLContextAttributes attr;
    emscripten_webgl_init_context_attributes(&attr);
    attr.majorVersion = 2;
    attr.minorVersion = 0;
    attr.alpha = EM_FALSE;
    attr.depth = EM_TRUE;
    attr.stencil = EM_FALSE;
    attr.antialias = EM_FALSE;
    attr.premultipliedAlpha = EM_FALSE;
    // The browser may discard the picture once it is shown, so a frame cannot build on the pixels
    // of the one before.
    attr.preserveDrawingBuffer = EM_FALSE;
    s->context = emscripten_webgl_create_context(s->canvas.c_str(), &attr);
    if (s->context <= 0) return Fail(error, "this browser offers no WebGL 2");
    emscripten_webgl_make_context_current(s->context);
    // Gives the GPU objects a non-zero generation; until then PrepareTexture and PrepareMesh
    // refuse to create anything.
    GpuContext::Begin();
    std::string why;
    if (!Renderer::Init(&why)) return Fail(error, "renderer: " + why);
    Log::Info(std::string("page: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Renderer::SetTargetFramebuffer(0);
    // If the page defines no sarnevoFetch, the call returns 2 and files asked for here count as
    // missing.
    Resources::SetFetcher([](const std::filesystem::path& file) {
        switch (sarnevo_page_fetch(file.c_str())) {
        case 0:
            return Resources::Availability::Ready;
        case 1:
            return Resources::Availability::Pending;
        default:
            return Resources::Availability::Missing;
        }
    });
    Application::SetOfferFileHandler([](const std::string& file, const std::string& name) {
        return sarnevo_page_download(file.c_str(), name.c_str()) != 0;
    });
    Application::SetOpenURLHandler([](const std::string& url) {
        sarnevo_page_open(url.c_str());
        // With noopener, window.open returns null even when it succeeds, so there is no result to
        // pass on.
        return true;
    });
    const char* c = s->canvas.c_str();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
    emscripten_set_mousedown_callback(c, nullptr, EM_FALSE, OnMouse);
    // Release and move are watched on the whole window, so a drag that began on the canvas is
    // still followed and ended outside it.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_wheel_callback(c, nullptr, EM_FALSE, OnWheel);
    emscripten_set_touchstart_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(c, nullptr, EM_FALSE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    // Events are delivered only once control is back with the browser, so the handlers registered
    // above find the State in place.
    state() = std::move(s);
    UpdateMetrics(*state());
    Engine::AddHook(Engine::Stage::Input, [] { Input::BeginFrame(); });
    Renderer::InstallHooks();
    // A rate of 0 means the browser's animation frames; the final EM_FALSE lets Start return
    // normally instead of unwinding the stack to simulate an endless loop.
    emscripten_set_main_loop_arg(Step, nullptr, 0, EM_FALSE);
    return true;
}

// Step counts up first, so during a frame this already includes it; 0 before Start.
int frame() {
    return state() ? state()->frame : 0;
}

} // namespace engine::Page
