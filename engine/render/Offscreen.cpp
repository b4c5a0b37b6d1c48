/*
 * Draws the active scene once into a temporary framebuffer and returns its pixels. Render borrows
 * state that the window also uses: the GL framebuffer binding, the Screen metrics and the
 * renderer's target. Target and ScreenAs save the first two on construction and restore them in
 * their destructors, while Render swaps the third by hand.
 */
#include "engine/render/Offscreen.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"

namespace engine::Offscreen {

namespace {
// Lets a failing check report and leave in one statement: the empty image it returns is what
// callers test for.
Image Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    Log::Error("offscreen: " + why);
    return {};
}

// The framebuffer's names, freed on every way out.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    GLint previous = 0;
    Target() { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous); }
    ~Target() {
        // The earlier binding comes back first, so the framebuffer is no longer bound when it is
        // deleted.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

// Screen metrics as the window has them, put back when the picture is done.
struct ScreenAs {
    // These initialisers take the snapshot, so the object must exist before Render changes any
    // metric.
    int w = Screen::width(), h = Screen::height();
    float dpi = Screen::dpi();
    ScreenOrientation o = Screen::orientation();
    ~ScreenAs() {
        Screen::SetMetrics(w, h, dpi);
        Screen::SetOrientation(o);
    }
};
} // namespace

Image Render(int width, int height, std::string* error) {
    if (!Renderer::ready()) return Fail(error, "no renderer is ready");
    if (width <= 0 || height <= 0) return Fail(error, "empty picture size");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        return Fail(error, "size " + std::to_string(width) + "x" + std::to_string(height) +
                               " exceeds the GPU limit of " + std::to_string(maxSize));
    Target t;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Fail(error, "offscreen framebuffer incomplete");

    // The renderer's target is separate from the GL binding that Target restores, so it is saved
    // here and put back after the draw.
    const unsigned windowTarget = Renderer::targetFramebuffer();
    Image img;
    {
        // The block ends keep's life before the result is checked, so Screen reports the window's
        // size again on both returns.
        ScreenAs keep;
        Screen::SetMetrics(width, height, keep.dpi);
        Screen::SetOrientation(keep.o);
        Renderer::SetTargetFramebuffer(t.fbo);
        Renderer::RenderScene();
        // Reads while the offscreen target is still set; t deletes its framebuffer when Render
        // returns.
        img = Renderer::ReadPixels();
        Renderer::SetTargetFramebuffer(windowTarget);
    }
    if (img.empty()) return Fail(error, "the picture could not be read back");
    return img;
}

} // namespace engine::Offscreen
