#include "engine/platform/sdl/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/sdl/MouseTouch.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace engine::Window {

namespace {
struct Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int pixelW = 0, pixelH = 0; // drawable size
    int pointW = 0, pointH = 0; // window size
    MouseTouch mouse;
    std::map<SDL_FingerID, int> fingers; // SDL finger -> our finger id
    std::vector<int> begunThisFrame;
    std::vector<std::pair<int, Vector2>> liftNextFrame; // taps quicker than a frame
};

// Returns false so a caller can log, fill in the reason and leave in one statement; a null error
// only skips the copy.
bool Fail(std::string* error, std::string why) {
    if (error) *error = why;
    Log::Error("window: " + why);
    return false;
}

void UpdateMetrics(Sdl& s) {
    SDL_GL_GetDrawableSize(s.window, &s.pixelW, &s.pixelH);
    SDL_GetWindowSize(s.window, &s.pointW, &s.pointH);
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(s.window);
    // No display, no answer or a density that is not positive (NaN included) falls back to 96.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) ddpi = 96;
    // A high-density window has more pixels than points; the density of its pixels is higher.
    const float scale = s.pointW > 0 ? static_cast<float>(s.pixelW) / static_cast<float>(s.pointW) : 1.0f;
    // 1248 points shown by 2496 pixels give scale 2, so 96 becomes 192; a reported density above
    // 96 is taken as it is.
    if (scale > 1.01f && ddpi <= 96) ddpi *= scale;
    Screen::SetMetrics(s.pixelW, s.pixelH, ddpi);
}

void UpdateOrientation(Sdl& s) {
    const int display = SDL_GetWindowDisplayIndex(s.window);
    switch (display >= 0 ? SDL_GetDisplayOrientation(display) : SDL_ORIENTATION_UNKNOWN) {
    case SDL_ORIENTATION_LANDSCAPE:
        Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        break;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
        Screen::SetOrientation(ScreenOrientation::LandscapeRight);
        break;
    case SDL_ORIENTATION_PORTRAIT:
        Screen::SetOrientation(ScreenOrientation::Portrait);
        break;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED:
        Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
        break;
    default:
        break; // desktops: the window's shape decides (Screen::SetMetrics)
    }
}

// Window points, origin top left -> pixels, origin bottom left.
Vector2 ToPixels(const Sdl& s, float x, float y) {
    // With 1248x780 points on 2496x1560 pixels, point (100, 80) becomes (200, 1400). A window size
    // of zero gives factor 1 instead of a division by zero.
    const float sx = s.pointW > 0 ? static_cast<float>(s.pixelW) / static_cast<float>(s.pointW) : 1.0f;
    const float sy = s.pointH > 0 ? static_cast<float>(s.pixelH) / static_cast<float>(s.pointH) : 1.0f;
    return {x * sx, static_cast<float>(s.pixelH) - y * sy};
}

std::optional<KeyCode> KeyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_LEFT:
        return KeyCode::Left;
    case SDLK_RIGHT:
        return KeyCode::Right;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_UP:
        return KeyCode::Up;
    case SDLK_DOWN:
        return KeyCode::Down;
    default:
        return std::nullopt;
    }
}

// Only a finger down allocates; motion or lift of an unknown finger gives -1 and is ignored by
// HandleEvent. While the mouse is busy the search starts at 3, since its gestures use up to
// touches 0 to 2.
int FingerId(Sdl& s, SDL_FingerID f, bool allocate) {
    if (auto it = s.fingers.find(f); it != s.fingers.end()) return it->second;
    if (!allocate) return -1;
    // The lowest id no finger holds; ids 0-2 are free whenever the mouse is not emulating.
    int id = s.mouse.busy() ? 3 : 0;
    // With ids 0 and 2 held, 0 is taken, 1 is not, and the break leaves before ++id runs, so 1 is
    // returned.
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [_, v] : s.fingers)
            taken |= v == id;
        if (!taken) break;
    }
    s.fingers[f] = id;
    return id;
}

void HandleEvent(Sdl& s, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        Engine::RequestQuit();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
            e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
            UpdateMetrics(s);
        // The button's release may go to another window, so the held gesture is ended here.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.mouse.Cancel();
        break;
    case SDL_DISPLAYEVENT:
        if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION) {
            UpdateMetrics(s);
            UpdateOrientation(s);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Touch screens also produce mouse events; the touch events already said it.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        s.mouse.ButtonDown(ToPixels(s, static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                           (SDL_GetModState() & KMOD_CTRL) != 0, (SDL_GetModState() & KMOD_SHIFT) != 0);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        s.mouse.Motion(ToPixels(s, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        s.mouse.ButtonUp(ToPixels(s, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // A flipped wheel reports reversed signs: y = -1 becomes one notch away from the user.
        const float notches =
            static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        if (Input::wheelPinch())
            s.mouse.Wheel(ToPixels(s, static_cast<float>(mx), static_cast<float>(my)), notches);
        Input::QueueScroll({static_cast<float>(e.wheel.x), notches});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const int id = FingerId(s, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        // Finger coordinates are fractions of the window, origin top left.
        const Vector2 pos(e.tfinger.x * static_cast<float>(s.pixelW),
                          (1.0f - e.tfinger.y) * static_cast<float>(s.pixelH));
        const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
        if (e.type == SDL_FINGERUP) s.fingers.erase(e.tfinger.fingerId);
        // A finger must be seen touching before it is seen lifted: a tap within one frame ends in the next.
        if (phase == TouchPhase::Ended &&
            std::find(s.begunThisFrame.begin(), s.begunThisFrame.end(), id) != s.begunThisFrame.end()) {
            s.liftNextFrame.emplace_back(id, pos);
            break;
        }
        if (phase == TouchPhase::Began) s.begunThisFrame.push_back(id);
        Input::QueueTouch(id, phase, pos);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat is dropped: a held key queues one press and, when let go, one release.
        if (e.key.repeat) break;
        if (auto k = KeyOf(e.key.keysym.sym)) Input::QueueKey(*k, e.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        Input::QueueText(e.text.text);
        break;
    default:
        break;
    }
}
} // namespace

// ==== The loop =====================================================================================
namespace {
// The first frame after a wait steps the clock by one display frame: nothing moved while waiting, and
// what starts now (a glide after a tap) starts smoothly. The waited time still counts for timers.
constexpr float kFirstStepAfterWait = 1.0f / 60.0f;

struct Loop {
    void Reset() {
        options = {};
        s = {};
        open = rendererOk = paced = waited = textInput = false;
        ok = true;
        error = nullptr;
        frame = 1;
        last = 0;
        sleep = SleepTimeout::SystemSetting;
        inputHook = 0;
        wakeEvent = 0;
        held.reset();
        waiting.store(false);
    }
    Options options;
    Sdl s;
    bool open = false;
    bool rendererOk = false;
    bool ok = true; // false once a screenshot could not be written
    std::string* error = nullptr;
    bool paced = false;
    int frame = 1;
    Uint64 last = 0;
    bool waited = false; // time passed without frames since the last one
    bool textInput = false;
    SleepTimeout sleep = SleepTimeout::SystemSetting;
    Engine::HookId inputHook = 0;
    Uint32 wakeEvent = 0;
    std::optional<SDL_Event> held; // an event taken by the wait, handled by the next step
    std::atomic<bool> waiting{false};
};
Loop& loop() {
    static Loop l;
    return l;
}

void PostWake() {
    // Any thread: SDL's queue takes events from every thread and wakes a waiting SDL_WaitEvent.
    if (const Uint32 type = loop().wakeEvent; type != 0 && type != static_cast<Uint32>(-1)) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
}

// Takes the events that arrived; true when any was input for the app (not only a wake-up).
bool TakeEvents(Loop& l) {
    bool input = false;
    auto take = [&](const SDL_Event& e) {
        if (e.type == l.wakeEvent) return;
        HandleEvent(l.s, e);
        input = true;
    };
    if (l.held) take(*l.held);
    l.held.reset();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        take(e);
    return input;
}
} // namespace

bool Open(const Options& o, std::string* error) {
    Loop& l = loop();
    if (l.open) return Fail(error, "a window is already open");
    if (o.width <= 0 || o.height <= 0 || o.width > Screen::kMaxSide || o.height > Screen::kMaxSide)
        return Fail(error, "window size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                               " is not usable");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // the mouse is emulated by MouseTouch instead
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The display follows the system's sleep setting until the app asks it to stay on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Fail(error, std::string("SDL: ") + SDL_GetError());
    // Web addresses open in the desktop's browser through SDL.
    Application::SetOpenURLHandler([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        Log::Warning(std::string("could not open ") + url + ": " + SDL_GetError());
        return false;
    });
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    l.Reset();
    l.options = o;
    l.error = error;
    Sdl& s = l.s;
    s.window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s.window) {
        const std::string why = SDL_GetError();
        SDL_Quit();
        return Fail(error, "cannot open a window: " + why);
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(s.window);
        SDL_Quit();
        return Fail(error, "no OpenGL ES 3.0 context: " + why);
    }
    SDL_GL_SetSwapInterval(1);
    GpuContext::Begin();
    l.open = true;
    std::string why;
    l.rendererOk = Renderer::Init(&why);
    if (!l.rendererOk) {
        Fail(error, "renderer: " + why);
        Close();
        return false;
    }
    Log::Info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Renderer::SetTargetFramebuffer(0);
    UpdateMetrics(s);
    UpdateOrientation(s);
    l.inputHook = Engine::AddHook(Engine::Stage::Input, [] { Input::BeginFrame(); });
    Renderer::InstallHooks();
    // A counted or scripted run draws every frame it is asked for; the user's window only on change.
    l.paced = o.frames <= 0 && !o.script;
    l.wakeEvent = SDL_RegisterEvents(1);
    FramePacer::Reset();
    FramePacer::SetWakeHandler(PostWake);
    l.last = SDL_GetPerformanceCounter();
    return true;
}

bool Step() {
    Loop& l = loop();
    const Options& o = l.options;
    if (!l.open || !l.rendererOk || !l.ok || Engine::quitRequested() || (o.frames > 0 && l.frame > o.frames))
        return false;
    Sdl& s = l.s;
    if (l.paced && !l.held && s.liftNextFrame.empty() && !s.mouse.busy()) {
        SDL_PumpEvents();
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) && FramePacer::SecondsUntilDue() > 0) {
            l.waited = true; // nothing to draw: the frame is skipped
            return true;
        }
    }
    bool input = !s.liftNextFrame.empty() || s.mouse.busy();
    for (auto& [id, pos] : s.liftNextFrame)
        Input::QueueTouch(id, TouchPhase::Ended, pos);
    s.liftNextFrame.clear();
    input |= TakeEvents(l);
    s.begunThisFrame.clear();
    s.mouse.Pump();
    if (o.script) o.script->QueueFrame(l.frame); // resizes of a script do not apply to a window
    if (Screen::sleepTimeout() != l.sleep) {
        l.sleep = Screen::sleepTimeout();
        l.sleep == SleepTimeout::NeverSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }
    if (Screen::keyboardRequested() != l.textInput) {
        l.textInput = Screen::keyboardRequested();
        l.textInput ? SDL_StartTextInput() : SDL_StopTextInput();
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsed =
        static_cast<double>(now - l.last) / static_cast<double>(SDL_GetPerformanceFrequency());
    l.last = now;
    // A stalled frame (a debugger, a dragged window) must not make everything jump.
    float dt = std::clamp(static_cast<float>(elapsed), 0.0f, 0.1f);
    if (l.waited) {
        dt = std::min(static_cast<float>(elapsed), kFirstStepAfterWait);
        Time::Skip(elapsed - dt);
        l.waited = false;
    }
    if (o.beforeFrame) o.beforeFrame(l.frame);
    FramePacer::BeginFrame();
    Engine::Frame(dt);
    FramePacer::EndFrame(input);
    if (o.frames > 0 && l.frame == o.frames && !o.screenshot.empty()) {
        Image img = Renderer::ReadPixels();
        for (auto& p : img.pixels)
            p.a = 255;
        if (std::string why; !img.SavePNG(o.screenshot, &why)) l.ok = Fail(l.error, why);
    }
    SDL_GL_SwapWindow(s.window);
    ++l.frame;
    return l.ok && !Engine::quitRequested() && (o.frames <= 0 || l.frame <= o.frames);
}

void WaitForWork() {
    Loop& l = loop();
    if (!l.open || !l.paced || l.held || !l.s.liftNextFrame.empty() || l.s.mouse.busy()) return;
    const double wait = FramePacer::SecondsUntilDue();
    if (wait <= 0) return;
    SDL_Event e;
    l.waiting.store(true);
    // Rounded up: waking a little late costs nothing, waking early only waits again.
    const bool got =
        std::isinf(wait)
            ? SDL_WaitEvent(&e) == 1
            : SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(std::min(wait, 3600.0) * 1000))) == 1;
    l.waiting.store(false);
    if (got) l.held = e;
}

bool Waiting() {
    return loop().waiting.load();
}

bool Close() {
    Loop& l = loop();
    if (!l.open) return false;
    FramePacer::SetWakeHandler(nullptr);
    if (l.inputHook) Engine::RemoveHook(l.inputHook);
    Renderer::Shutdown();
    GpuContext::End();
    SDL_GL_DeleteContext(l.s.context);
    SDL_DestroyWindow(l.s.window);
    SDL_Quit();
    const bool ok = l.rendererOk && l.ok;
    l.Reset();
    return ok;
}

bool Run(const Options& o, std::string* error) {
    if (!Open(o, error)) return false;
    while (Step())
        WaitForWork();
    return Close();
}

} // namespace engine::Window
