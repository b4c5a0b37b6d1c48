/*
 * Puts together GLSL ES sources, compiles and links them, and looks up their uniforms. One scene
 * source serves the lit, bumped and unlit looks: BuildSceneProgram chooses preprocessor defines,
 * WithHeader places them before the body, and BuildProgram turns the two stages into a program.
 * The depth and GUI programs have sources of their own but take the same path. Failures come back
 * as 0 or false, with the GL log in error if the caller passed one. A GL context must be current,
 * and the caller owns the program it receives.
 */
#include "engine/render/Programs.h"

#include "engine/render/GL.h"

#include <string>

namespace engine {

namespace {
// ---- Scene vertex stage -------------------------------------------------------------------------
const char* kSceneVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aTangent;
uniform mat4 uMVP;
uniform mat3 uNormalMat;  // object to view space
uniform vec4 uST;
#if defined(LIT_DIFFUSE)
uniform vec3 uLightDir[4];
#endif
#if defined(LIT_DIFFUSE) && defined(TWO_LIGHTS)
// Texture coordinates and the lights' N.L in one interpolant: a software rasteriser pays per
// interpolant and triangle, and on meshes as dense as ours N.L per vertex looks the same as per pixel.
out vec4 vUvL;
#elif defined(LIT_DIFFUSE)
out vec3 vUvL; // with one light, one component less to interpolate
#else
out vec2 vUV;
#endif
#ifdef BUMPED
out vec3 vNormal;
out vec4 vTangent;
#endif
void main() {
    gl_Position = uMVP * vec4(aPos, 1.0);
    vec2 uv = aUV * uST.xy + uST.zw;
#if defined(LIT_DIFFUSE) || defined(BUMPED)
    vec3 n = normalize(uNormalMat * aNormal);
#endif
#if defined(LIT_DIFFUSE) && defined(TWO_LIGHTS)
    vUvL = vec4(uv, max(dot(n, uLightDir[0]), 0.0), max(dot(n, uLightDir[1]), 0.0));
#elif defined(LIT_DIFFUSE)
    vUvL = vec3(uv, max(dot(n, uLightDir[0]), 0.0));
#else
    vUV = uv;
#endif
#ifdef BUMPED
    vNormal = n;
    vTangent = vec4(normalize(uNormalMat * aTangent.xyz), aTangent.w);
#endif
}
)";

// ---- Scene fragment stage -----------------------------------------------------------------------
// Lights arrive in view space, pointing towards the light; unused ones have colour zero. The per-vertex
// lit looks get ambient and light colours already multiplied by the material colour (uLit), and the
// alpha as texture alpha x uAlpha.x + uAlpha.y ((a, 0) blended, (0, 1) opaque): fewer operations
// per fragment for the same result.
const char* kSceneFS = R"(
precision mediump float;
#if defined(LIT_DIFFUSE) && defined(TWO_LIGHTS)
in vec4 vUvL;
uniform vec3 uLit[3];
uniform vec2 uAlpha;
#elif defined(LIT_DIFFUSE)
in vec3 vUvL;
uniform vec3 uLit[2];
uniform vec2 uAlpha;
#else
in vec2 vUV;
#endif
#if defined(BUMPED)
uniform vec3 uLightColor[4];
uniform vec3 uAmbient;
#endif
#ifdef BUMPED
uniform vec3 uLightDir[4];
uniform int uLightCount;
in vec3 vNormal;
in vec4 vTangent;
uniform sampler2D uBumpMap;
#endif
uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform float uOpaque;
out vec4 fragColor;
void main() {
#if defined(LIT_DIFFUSE)
    vec4 t = texture(uMainTex, vUvL.xy);
#if defined(TWO_LIGHTS)
    vec3 light = uLit[0] + uLit[1] * vUvL.z + uLit[2] * vUvL.w;
#else
    vec3 light = uLit[0] + uLit[1] * vUvL.z;
#endif
    fragColor = vec4(t.rgb * light, t.a * uAlpha.x + uAlpha.y);
#else
#if defined(BUMPED)
    vec4 albedo = texture(uMainTex, vUV) * uColor;
    vec3 N = normalize(vNormal);
    vec3 T = normalize(vTangent.xyz);
    vec3 B = cross(N, T) * vTangent.w;
    vec3 n = normalize(mat3(T, B, N) * (texture(uBumpMap, vUV).xyz * 2.0 - 1.0));
    vec3 light = uAmbient;
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        light += uLightColor[i] * max(dot(n, uLightDir[i]), 0.0);
    }
    vec3 rgb = albedo.rgb * light;
#else
    vec4 albedo = texture(uMainTex, vUV) * uColor;
    vec3 rgb = albedo.rgb;
#endif
    fragColor = vec4(rgb, mix(albedo.a, 1.0, uOpaque));
#endif
}
)";

// Attribute location 0 and uMVP are the same as in the scene stage, so a mesh's vertex layout and
// matrix work for both.
const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPos, 1.0); }
)";
// The colour is a constant; the depth comes from the rasterised position, not from this output.
const char* kDepthFS = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// ---- 2D: GUI quads and overlays -----------------------------------------------------------------
const char* kGuiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    // Pixels with the origin top left to clip space.
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";
// uAlphaOnly = 1 replaces the texture's colour by white and keeps its alpha, so the vertex colour
// alone sets the tint. With 0 the texture's own colour is multiplied by the vertex colour.
const char* kGuiFS = R"(
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uAlphaOnly;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    t = mix(t, vec4(1.0, 1.0, 1.0, t.a), uAlphaOnly);
    fragColor = t * vColor;
}
)";

// Returns a shader the caller must delete, or 0 after deleting the failed one itself. The log has
// to be fetched before that deletion, and text beyond the 2048-byte buffer is cut off.
unsigned Compile(GLenum type, const std::string& src, std::string* error) {
    const GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// GLSL ES wants #version ahead of everything else, and the defines must precede the #if lines that
// test them, so this order is fixed.
std::string WithHeader(const char* defines, const char* body) {
    return std::string("#version 300 es\n") + defines + body;
}
} // namespace

// Expects complete sources, #version line included, since it adds nothing to them. Each early
// return first deletes what was created so far, so a failure leaves no GL objects behind.
unsigned BuildProgram(const char* vs, const char* fs, std::string* error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader still attached to a program is merely marked for deletion and goes away with the
    // program, so this is right whether or not the link succeeded.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool BuildSceneProgram(Look look, int lights, SceneProgram& out, std::string* error) {
    const char* defines = "";
    switch (look) {
    case Look::Diffuse:
        // TWO_LIGHTS widens vUvL from vec3 to vec4 and uLit from two entries to three (ambient
        // plus one per light). With lights = 0 the one-light variant is built, so its light colour
        // must then be set to zero.
        defines = lights >= 2 ? "#define LIT_DIFFUSE\n#define TWO_LIGHTS\n" : "#define LIT_DIFFUSE\n";
        break;
    case Look::Bumped:
        // This variant loops up to uLightCount at draw time, so one program covers different
        // numbers of lights.
        defines = "#define BUMPED\n";
        break;
    case Look::VertexLit: // drawn with the Diffuse program (see Programs.h)
        defines = lights >= 2 ? "#define LIT_DIFFUSE\n#define TWO_LIGHTS\n" : "#define LIT_DIFFUSE\n";
        break;
    case Look::Unlit:
        defines = "";
        break;
    case Look::DepthOnly:
    case Look::Count:
        break;
    }
    const bool depth = look == Look::DepthOnly;
    const std::string vs = depth ? WithHeader("", kDepthVS) : WithHeader(defines, kSceneVS);
    const std::string fs = depth ? WithHeader("", kDepthFS) : WithHeader(defines, kSceneFS);
    // Clears locations to -1 and the remembered uniform values to NaN, so nothing from an earlier
    // program is taken as already set in the new one. An id already held here is overwritten
    // without being deleted; the caller has to free it first.
    out = {};
    out.id = BuildProgram(vs.c_str(), fs.c_str(), error);
    if (!out.id) return false;
    // Gives -1 for a uniform the linked variant does not use, and GL ignores writes to location
    // -1. The lit diffuse variant, for example, reads uLit and uAlpha but not uColor or uOpaque,
    // so those two stay -1.
    auto loc = [&](const char* n) { return glGetUniformLocation(out.id, n); };
    out.uMVP = loc("uMVP");
    out.uNormalMat = loc("uNormalMat");
    out.uST = loc("uST");
    out.uColor = loc("uColor");
    out.uOpaque = loc("uOpaque");
    out.uMainTex = loc("uMainTex");
    out.uBumpMap = loc("uBumpMap");
    out.uLightDir = loc("uLightDir");
    out.uLightColor = loc("uLightColor");
    out.uLightCount = loc("uLightCount");
    out.uAmbient = loc("uAmbient");
    out.uLit = loc("uLit");
    out.uAlpha = loc("uAlpha");
    // glUniform writes to the program in use, so it must be bound first. The sampler units are
    // stored in the program and need setting just once: main texture on unit 0, bump map on unit
    // 1.
    glUseProgram(out.id);
    if (out.uMainTex >= 0) glUniform1i(out.uMainTex, 0);
    if (out.uBumpMap >= 0) glUniform1i(out.uBumpMap, 1);
    // Leaves no program bound, whatever was bound before, so a caller in the middle of drawing
    // must bind its own again.
    glUseProgram(0);
    return true;
}

bool BuildGuiProgram(GuiProgram& out, std::string* error) {
    const std::string vs = WithHeader("", kGuiVS), fs = WithHeader("", kGuiFS);
    out = {};
    out.id = BuildProgram(vs.c_str(), fs.c_str(), error);
    if (!out.id) return false;
    out.uScreen = glGetUniformLocation(out.id, "uScreen");
    out.uTex = glGetUniformLocation(out.id, "uTex");
    out.uAlphaOnly = glGetUniformLocation(out.id, "uAlphaOnly");
    glUseProgram(out.id);
    // The GUI texture is read from unit 0, the same unit as the scene's main texture, so drawing
    // either one replaces the other's binding there.
    glUniform1i(out.uTex, 0);
    glUseProgram(0);
    return true;
}

} // namespace engine
