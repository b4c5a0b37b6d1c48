#include "engine/platform/sdl/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/sdl/MouseTouch.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>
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
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) ddpi = 96;
    // A high-density window has more pixels than points; the density of its pixels is higher.
    const float scale = s.pointW > 0 ? static_cast<float>(s.pixelW) / static_cast<float>(s.pointW) : 1.0f;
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

int FingerId(Sdl& s, SDL_FingerID f, bool allocate) {
    if (auto it = s.fingers.find(f); it != s.fingers.end()) return it->second;
    if (!allocate) return -1;
    // The lowest id no finger holds; ids 0-2 are free whenever the mouse is not emulating.
    int id = s.mouse.busy() ? 3 : 0;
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

bool Run(const Options& o, std::string* error) {
    if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384)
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
    Sdl s;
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
    std::string why;
    bool ok = Renderer::Init(&why);
    if (!ok) Fail(error, "renderer: " + why);
    if (ok) {
        Log::Info(std::string("window: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        Renderer::SetTargetFramebuffer(0);
        UpdateMetrics(s);
        UpdateOrientation(s);
        const Engine::HookId inputHook = Engine::AddHook(Engine::Stage::Input, [] { Input::BeginFrame(); });
        Renderer::InstallHooks();
        Uint64 last = SDL_GetPerformanceCounter();
        bool textInput = false;
        SleepTimeout sleep = SleepTimeout::SystemSetting;
        for (int frame = 1; !Engine::quitRequested() && (o.frames <= 0 || frame <= o.frames); ++frame) {
            for (auto& [id, pos] : s.liftNextFrame)
                Input::QueueTouch(id, TouchPhase::Ended, pos);
            s.liftNextFrame.clear();
            SDL_Event e;
            while (SDL_PollEvent(&e))
                HandleEvent(s, e);
            s.begunThisFrame.clear();
            s.mouse.Pump();
            if (o.script) o.script->QueueFrame(frame); // resizes of a script do not apply to a window
            if (Screen::sleepTimeout() != sleep) {
                sleep = Screen::sleepTimeout();
                sleep == SleepTimeout::NeverSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
            }
            if (Screen::keyboardRequested() != textInput) {
                textInput = Screen::keyboardRequested();
                textInput ? SDL_StartTextInput() : SDL_StopTextInput();
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            // A stalled frame (a debugger, a dragged window) must not make everything jump.
            const float dt =
                std::clamp(static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency()),
                           0.0f, 0.1f);
            last = now;
            if (o.beforeFrame) o.beforeFrame(frame);
            Engine::Frame(dt);
            if (o.frames > 0 && frame == o.frames && !o.screenshot.empty()) {
                Image img = Renderer::ReadPixels();
                for (auto& p : img.pixels)
                    p.a = 255;
                if (std::string why; !img.SavePNG(o.screenshot, &why)) ok = Fail(error, why);
            }
            SDL_GL_SwapWindow(s.window);
        }
        Engine::RemoveHook(inputHook);
    }
    Renderer::Shutdown();
    GpuContext::End();
    SDL_GL_DeleteContext(s.context);
    SDL_DestroyWindow(s.window);
    SDL_Quit();
    return ok;
}

} // namespace engine::Window
