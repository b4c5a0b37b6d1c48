// The GLES 3 renderer. Each frame: the enabled cameras of the active scene in depth order (each clears
// as its flags say and draws the renderers on the layers of its mask: opaque front to back, then
// transparent back to front), then the enabled overlay images, then — in the present stage — the GUI's
// draw list over everything. Needs a current GLES 3 context, which a backend provides.
//
// Looks (colour = main texture x material colour, texture coordinates x scale + offset):
//   Diffuse, Mobile/Diffuse        opaque, Lambert with N.L per vertex (our meshes are dense enough)
//   Bumped Diffuse                 opaque, Lambert per pixel with the "_BumpMap" tangent-space normal map
//   Transparent/Diffuse            like Diffuse, blended by alpha, no depth write
//   Transparent/VertexLit with Z   lit per vertex, blended, writing depth, its triangles nearest
//                                  first: a transparent shell shows its front surface only
//   Unlit/*, GUI/Overlay           colour only
// Skybox clear flags clear to the background colour (there is no sky). The first two lights count.
#pragma once

#include "engine/gui/DrawList.h"
#include "engine/render/GpuObjects.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <span>
#include <string>

namespace engine::Renderer {

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0; // scene draws, depth pre-passes included
    long triangles = 0;
    int culled = 0; // sub-mesh draws skipped by the view frustum
    int guiBatches = 0;
    int programSwitches = 0;
};

// Compiles the programs in the current context. False (with a reason) if that fails.
bool Init(std::string* error = nullptr);
// Frees the programs; call before the context goes.
void Shutdown();
bool ready();

// Where frames go: 0 is the window's framebuffer, headless passes its offscreen one.
void SetTargetFramebuffer(unsigned fbo);
unsigned targetFramebuffer();

// Draws every look once, out of sight, so that a first frame that shows them finds their code made
// (a software rasteriser makes it at a program's first draw in each state). Call when a hitch costs
// nothing, after the first frame.
void WarmUp();
// Hands textures to the GPU now, so that the frame that first draws them does not upload them (a
// scene read ahead). Nulls are skipped.
void Upload(std::span<Texture2D* const> textures);
// Render stage: cameras and overlay images.
void RenderScene();
// Present stage: the GUI's quads, in list order, over the 3D view.
void RenderDrawList(const DrawList& list);
// Hooks RenderScene into the Render stage and the current draw list into the Present stage.
// Backends install them before their own present hook (which swaps or reads back).
void InstallHooks();
void RemoveHooks();

const FrameStats& lastFrame();
// A digest of everything the last frame was drawn from (cameras, lights, objects with their meshes and
// materials, overlays, the GUI's draw list): equal digests of two frames mean equal pictures.
uint64_t lastFrameDigest();
// Diagnostics: with draws off, a frame does everything but the draw calls themselves, which measures
// the submission without the driver's per-vertex work (a software rasteriser does that on the calling
// thread, inside the draw call).
void SetDrawCallsEnabled(bool on);
// On (the default), big objects are drawn with only the triangles that face the camera and lie in its
// view, chosen on the CPU. Off draws every triangle and leaves dropping them to the GPU: the same
// picture, for tests that compare the two. See-through looks with Z keep their nearest-first order.
void SetTriangleChoiceEnabled(bool on);
GpuStats gpuStats();
// The target framebuffer's pixels now (waits for the GPU).
Image ReadPixels();

} // namespace engine::Renderer
