// The GPU programs behind the registry's looks, and the small 2D program of the GUI and overlays.
#pragma once

#include <cmath>
#include <string>

namespace engine {

// VertexLit lights as Diffuse does (per vertex, blended when transparent): it shares its programs.
enum class Look { Diffuse, Bumped, VertexLit, Unlit, DepthOnly, Count };

constexpr int kMaxLights = 2; // the first two enabled lights of a scene count

struct SceneProgram {
    unsigned id = 0;
    int uMVP = -1, uNormalMat = -1, uST = -1, uColor = -1, uOpaque = -1;
    int uMainTex = -1, uBumpMap = -1;
    int uLightDir = -1, uLightColor = -1, uLightCount = -1, uAmbient = -1;
    int uLit = -1, uAlpha = -1; // per-vertex lit looks: light colours x material colour; alpha terms
    unsigned long long lightsSetForPass = 0; // the pass whose lights this program holds
    // Values the program holds (NaN: not set yet, never equal to a value).
    float st[4] = {NAN, NAN, NAN, NAN}, color[4] = {NAN, NAN, NAN, NAN};
    float opaque = NAN, lit[9] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN}, alpha[2] = {NAN, NAN};
};

struct GuiProgram {
    unsigned id = 0;
    int uScreen = -1, uTex = -1, uAlphaOnly = -1;
};

// Compiles and links; 0 and a reason on failure.
unsigned BuildProgram(const char* vs, const char* fs, std::string* error);
// lights: how many lights the per-vertex lit looks take (1 or 2); the other looks ignore it.
bool BuildSceneProgram(Look look, int lights, SceneProgram& out, std::string* error);
bool BuildGuiProgram(GuiProgram& out, std::string* error);

} // namespace engine
