/*
 * Runs the engine without a window: a surfaceless EGL context with OpenGL ES 3 draws into a
 * framebuffer object whose pixels can be read back or saved. Open has to succeed before Resize,
 * ReadPixels or Run can do their work, and it calls Close itself when a late step fails. One
 * static State holds the display, context, GL object names and framebuffer size. The input hook
 * that Open adds brings the framebuffer to the size in Screen before it applies queued input,
 * while Run drives whole frames through Engine::Frame and takes pictures between them.
 */
#include "engine/platform/headless/Headless.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/GL.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/Renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine::Headless {

namespace {
// A context other than EGL_NO_CONTEXT is what counts as open; the display alone does not, as it
// outlives Close. Width and height are those of the last complete framebuffer, not what Screen
// currently asks for.
struct State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    std::vector<Engine::HookId> hooks;
};
State& st() {
    static State s;
    return s;
}

// Logs the reason, copies it out if the caller passed a string, and returns false so that callers
// can fail in one statement.
bool Fail(std::string* error, std::string why) {
    if (error) *error = why;
    Log::Error("headless: " + why);
    return false;
}

EGLDisplay OpenDisplay() {
    // The default display wants a window system; Mesa's surfaceless platform needs none.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay d = EGL_NO_DISPLAY;
    if (getPlatformDisplay)
        d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // Reached when the extension function is missing or gives no display.
    if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return d;
}

// Allocates colour and depth storage for the given size and makes it the renderer's target. It
// needs a current context and serves both the first setup and later size changes.
bool MakeFramebuffer(int w, int h, std::string* error) {
    State& s = st();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Checked before any object is touched, so a size refused here leaves the previous framebuffer
    // and its recorded size in force.
    if (w > maxSize || h > maxSize)
        return Fail(error, "size " + std::to_string(w) + "x" + std::to_string(h) +
                               " exceeds the GPU limit of " + std::to_string(maxSize));
    // The names are generated once; a later call only gives them new storage, so the framebuffer
    // name stays the same across resizes.
    if (!s.fbo) glGenFramebuffers(1, &s.fbo);
    if (!s.color) glGenRenderbuffers(1, &s.color);
    if (!s.depth) glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Fail(error, "offscreen framebuffer incomplete");
    // New renderbuffer storage has undefined contents; the clear gives a defined picture before
    // the first frame is drawn.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.width = w;
    s.height = h;
    Renderer::SetTargetFramebuffer(s.fbo);
    return true;
}

bool ValidSize(int w, int h, std::string* error) {
    if (w <= 0 || h <= 0 || w > Screen::kMaxSide || h > Screen::kMaxSide)
        return Fail(error, "size " + std::to_string(w) + "x" + std::to_string(h) + " is not usable (1.." +
                               std::to_string(Screen::kMaxSide) + " each)");
    return true;
}
} // namespace

bool IsOpen() {
    return st().context != EGL_NO_CONTEXT;
}

bool Open(int width, int height, float dpi, std::string* error) {
    if (!ValidSize(width, height, error)) return false;
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false,
    // which makes the whole condition true.
    if (!(dpi > 0 && dpi < 10000))
        return Fail(error, "density " + std::to_string(dpi) + " dpi is not usable");
    State& s = st();
    // A second Open keeps the context. Resize carries the old density over, so the metrics are set
    // again with the new one.
    if (IsOpen()) {
        if (!Resize(width, height, error)) return false;
        Screen::SetMetrics(width, height, dpi);
        return true;
    }
    s.display = OpenDisplay();
    if (s.display == EGL_NO_DISPLAY) return Fail(error, "no EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(s.display, &major, &minor)) {
        s.display = EGL_NO_DISPLAY;
        return Fail(error, "eglInitialize failed");
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail(error, "EGL has no OpenGL ES");
    // The config's surface type defaults to windows, which a surfaceless display has none of.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, hence the separate test of count.
    if (!eglChooseConfig(s.display, configAttribs, &config, 1, &count) || count == 0) {
        // We draw into our own framebuffer, so a context without any config serves as well.
        const char* ext = eglQueryString(s.display, EGL_EXTENSIONS);
        if (!ext || !std::strstr(ext, "EGL_KHR_no_config_context"))
            return Fail(error, "no EGL config for OpenGL ES 3");
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, ctxAttribs);
    if (s.context == EGL_NO_CONTEXT) return Fail(error, "cannot create an OpenGL ES 3.0 context");
    // The context is destroyed here directly instead of through Close, because GpuContext::Begin
    // and the renderer's setup have not run yet.
    if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        eglDestroyContext(s.display, s.context);
        s.context = EGL_NO_CONTEXT;
        return Fail(error, "cannot make the context current without a surface");
    }
    // Comes before the first step that may call Close, which ends the GpuContext whenever a
    // context exists.
    GpuContext::Begin();
    if (!MakeFramebuffer(width, height, error)) {
        Close();
        return false;
    }
    std::string why;
    if (!Renderer::Init(&why)) {
        Close();
        return Fail(error, "renderer: " + why);
    }
    // Has to agree with the framebuffer just made, or the input hook below would reallocate it in
    // the first frame.
    Screen::SetMetrics(width, height, dpi);
    // Headless runs never start a browser: the address is only noted (Application::lastOpenedURL).
    Application::SetOpenURLHandler([](const std::string& url) {
        Log::Info("headless: would open " + url);
        return true;
    });
    s.hooks.push_back(Engine::AddHook(Engine::Stage::Input, [] {
        // Screen is the truth: a test or tool that sets its metrics gets a framebuffer of that size.
        if (Screen::width() != st().width || Screen::height() != st().height) {
            std::string why;
            // After a failure the metrics go back to the recorded size, so the two agree again and
            // the next frame does not retry.
            if (!MakeFramebuffer(Screen::width(), Screen::height(), &why))
                Screen::SetMetrics(st().width, st().height, Screen::dpi()); // keep what works
        }
        Input::BeginFrame();
    }));
    Renderer::InstallHooks();
    // A window's buffer swap waits for the frame's pixels; without the same wait here the software
    // rasteriser queues frame after frame, and single frames later stall for the whole backlog (and
    // hold its memory). Every headless frame therefore ends finished, and costs what it costs.
    s.hooks.push_back(Engine::AddHook(Engine::Stage::EndOfFrame, [] { glFinish(); }));
    return true;
}

bool Resize(int width, int height, std::string* error) {
    if (!IsOpen()) return Fail(error, "not open");
    if (!ValidSize(width, height, error)) return false;
    if (width == st().width && height == st().height) return true;
    if (!MakeFramebuffer(width, height, error)) return false;
    Screen::SetMetrics(width, height, Screen::dpi());
    return true;
}

// Harmless when nothing is open: there are no hooks to remove and the context block is skipped.
// The GL deletions need the context current, so they come before it is released and destroyed.
void Close() {
    State& s = st();
    for (auto id : s.hooks)
        Engine::RemoveHook(id);
    s.hooks.clear();
    if (s.context != EGL_NO_CONTEXT) {
        Renderer::Shutdown();
        if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
        if (s.color) glDeleteRenderbuffers(1, &s.color);
        if (s.depth) glDeleteRenderbuffers(1, &s.depth);
        // GPU copies still held by assets become stale; they are rebuilt in the next context.
        GpuContext::End();
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(s.display, s.context);
    }
    // The display stays initialised: Mesa re-initialising it repeatedly costs more than keeping it.
    const EGLDisplay d = s.display;
    s = State{};
    s.display = d;
    // The framebuffer name died with the context, so the renderer must not keep it.
    Renderer::SetTargetFramebuffer(0);
}

// Gives an empty image when not open. OpenGL delivers the bottom row first.
Image ReadPixels() {
    if (!IsOpen()) return {};
    Image img;
    img.width = st().width;
    img.height = st().height;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    glBindFramebuffer(GL_FRAMEBUFFER, st().fbo);
    // Four-byte pixels leave no row padding at this alignment. With 8, a row of 3 pixels would
    // take 16 bytes instead of 12 and the read would run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    return img;
}

bool SaveScreenshot(const std::string& path, std::string* error) {
    Image img = ReadPixels();
    if (img.empty()) return Fail(error, "nothing rendered (not open)");
    for (auto& p : img.pixels)
        p.a = 255; // a screen has no transparency
    std::string why;
    if (!img.SavePNG(path, &why)) return Fail(error, why);
    return true;
}

// Puts the frame number before the extension: "out/a.png" at frame 7 becomes "out/a-0007.png". A
// dot inside a folder name is no extension, so "out.d/a" becomes "out.d/a-0007.png".
std::string SeriesPath(const std::string& screenshot, int frame) {
    const size_t slash = screenshot.find_last_of('/');
    const size_t dot = screenshot.find_last_of('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    char num[16];
    std::snprintf(num, sizeof num, "-%04d", frame);
    return hasExt ? screenshot.substr(0, dot) + num + screenshot.substr(dot) : screenshot + num + ".png";
}

bool Run(const RunOptions& o, std::string* error) {
    if (!IsOpen()) return Fail(error, "not open");
    if (o.frames < 0) return Fail(error, "frame count must not be negative");
    if (!o.screenshot.empty()) {
        // A series usually goes into a folder of its own; make it.
        const std::filesystem::path dir = std::filesystem::path(o.screenshot).parent_path();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    }
    // Frames count from 1. With 5 frames, a picture every 2 and "a.png", this writes a-0002.png
    // and a-0004.png, then a.png after the loop.
    for (int f = 1; f <= o.frames; ++f) {
        // The script's resizes are applied before beforeFrame and the frame itself, so both
        // already see the new size.
        if (o.script)
            for (const ScriptEvent& r : o.script->QueueFrame(f))
                if (!Resize(static_cast<int>(r.position.x), static_cast<int>(r.position.y), error))
                    return false;
        if (o.beforeFrame) o.beforeFrame(f);
        Engine::Frame(o.frameTime);
        if (o.afterFrame) o.afterFrame(f, f == o.frames || Engine::quitRequested());
        // A quit skips the series picture of its frame, but the final screenshot below is still
        // taken.
        if (Engine::quitRequested()) break;
        if (!o.screenshot.empty() && o.screenshotEvery > 0 && f % o.screenshotEvery == 0 &&
            !SaveScreenshot(SeriesPath(o.screenshot, f), error))
            return false;
    }
    if (!o.screenshot.empty() && !SaveScreenshot(o.screenshot, error)) return false;
    return true;
}

std::string RendererName() {
    if (!IsOpen()) return {};
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null, from which a std::string must not be built.
    return s ? s : "";
}

} // namespace engine::Headless
