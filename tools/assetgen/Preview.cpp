// sarnevo-scene-preview: loads a generated glTF scene through the engine's loader and rasterises it
// in software (z-buffer, textures, one light) to a PNG, so that the generated content can be looked
// at without a GPU.
//
//   sarnevo-scene-preview <assets> <out.png> [--eye x,y,z] [--at x,y,z] [--fov deg] [--size WxH]
//       [--mouth 0..1] [--fold] [--head man|woman|none] [--show name]... [--hide name]...
//       [--only name-prefix] [--nocull] [--transparent-head]
#include "engine/anim/Animation.h"
#include "engine/anim/Morph.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Components that cannot be read stay 0, so "1,2" gives (1, 2, 0).
Vector3 ParseV3(const char* s) {
    Vector3 v(0);
    std::sscanf(s, "%f,%f,%f", &v.x, &v.y, &v.z);
    return v;
}

// Depth and colour per pixel, row 0 at the top. Depth holds camera-space z, where smaller is
// nearer, and starts so large that the first surface wins; colour starts as the background.
struct Raster {
    int W, H;
    std::vector<float> depth;
    std::vector<Vector3> color;
    Raster(int w, int h)
        : W(w), H(h), depth(static_cast<size_t>(w) * h, 1e30f),
          color(static_cast<size_t>(w) * h, Vector3(0.16f, 0.2f, 0.26f)) {}
};

struct Vtx {
    Vector3 cam; // camera space
    Vector3 n;   // world normal
    Vector2 uv;
};

// Projects the three corners to pixels, walks their bounding box and shades the pixels whose
// centre lies inside and in front of the stored depth. Vertices arrive in camera space with world
// normals, so lightDir must be a world direction too.
void DrawTri(Raster& r, const Vtx* v, float tanHalf, float aspect, const Material* mat, bool cull,
             Vector3 lightDir, float alpha) {
    Vector2 s[3];
    for (int i = 0; i < 3; ++i) {
        // A triangle with a corner nearer than 1 unit is dropped whole instead of being clipped,
        // which also keeps the divisions by z below away from zero and from negative values.
        if (v[i].cam.z < 1.0f) return;
        float x = v[i].cam.x / (v[i].cam.z * tanHalf * aspect), y = v[i].cam.y / (v[i].cam.z * tanHalf);
        // Maps -1..1 to pixels and turns y over, since screen rows run downwards: y = 1 lands on
        // row 0.
        s[i] = {(x + 1) * 0.5f * r.W, (1 - (y + 1) * 0.5f) * r.H};
    }
    // Front faces wind clockwise on screen (y down here turns that into a positive area).
    float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    // Slivers seen edge-on have no area to divide the weights by.
    if (std::fabs(area) < 1e-9f) return;
    if (cull && area < 0) return;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int x1 = std::min(r.W - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int y1 = std::min(r.H - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    const Texture2D* tex = mat && mat->mainTexture ? mat->mainTexture.get() : nullptr;
    const Color mc = mat ? mat->color : Color::white();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Vector2 p(x + 0.5f, y + 0.5f);
            // Dividing by the signed area makes the weights positive inside for both windings,
            // which the uncull mode needs. w2 follows from the sum of 1.
            float w0 = ((s[1].x - p.x) * (s[2].y - p.y) - (s[2].x - p.x) * (s[1].y - p.y)) / area;
            float w1 = ((s[2].x - p.x) * (s[0].y - p.y) - (s[0].x - p.x) * (s[2].y - p.y)) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // 1/z, unlike z, is linear across the screen, so attributes are weighted by w/z and
            // multiplied by z afterwards. Halfway between corners at depth 100 and 300 this gives
            // 150, not 200.
            float iz = w0 / v[0].cam.z + w1 / v[1].cam.z + w2 / v[2].cam.z;
            float z = 1 / iz;
            size_t k = static_cast<size_t>(y) * r.W + x;
            // Equal depth keeps the pixel already there, so of two coinciding opaque surfaces the
            // one drawn first stays.
            if (z >= r.depth[k]) continue;
            Vector3 n = glm::normalize(
                (v[0].n * (w0 / v[0].cam.z) + v[1].n * (w1 / v[1].cam.z) + v[2].n * (w2 / v[2].cam.z)) * z);
            Vector2 uv =
                (v[0].uv * (w0 / v[0].cam.z) + v[1].uv * (w1 / v[1].cam.z) + v[2].uv * (w2 / v[2].cam.z)) * z;
            Color c = mc;
            if (tex) {
                // tex is non-null only when mat is, so mat can be used here without another check.
                Color t = tex->GetPixelBilinear(uv.x * mat->mainTextureScale.x + mat->mainTextureOffset.x,
                                                uv.y * mat->mainTextureScale.y + mat->mainTextureOffset.y);
                c = c * t;
            }
            // Ambient plus front light plus a weak light from behind: a surface facing the light
            // gets 1.0, one edge-on 0.32 and one facing away 0.44.
            float lit = 0.32f + 0.68f * std::max(0.0f, glm::dot(n, lightDir)) +
                        0.12f * std::max(0.0f, -glm::dot(n, lightDir));
            Vector3 col = Vector3(c.r, c.g, c.b) * std::min(lit, 1.1f);
            float a = alpha * c.a;
            // Only opaque pixels write depth. Blended ones leave it alone, so that several
            // translucent layers can add up in the order in which they are drawn.
            if (a >= 0.999f) {
                r.depth[k] = z;
                r.color[k] = col;
            } else {
                r.color[k] = r.color[k] * (1 - a) + col * a;
            }
        }
}

} // namespace

// Reads the options, loads the scene, sets which renderers are on, poses the jaw and the heads'
// morphs, then transforms and rasterises every enabled mesh. Returns 2 for wrong usage and 1 when
// loading or writing fails.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <assets> <out.png> [options]\n", argv[0]);
        return 2;
    }
    Vector3 eye(0, 0, -120), at(0, 0, 0);
    float fov = 40, mouth = 0;
    int W = 900, H = 640;
    bool fold = false, cull = true, transparentHead = false;
    std::string head = "none";
    std::vector<std::string> show, hide, only;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so that the loop does not read
        // the value as an option of its own.
        auto next = [&]() { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--eye")
            eye = ParseV3(next());
        else if (a == "--at")
            at = ParseV3(next());
        else if (a == "--fov")
            fov = std::stof(next());
        else if (a == "--size")
            std::sscanf(next(), "%dx%d", &W, &H);
        else if (a == "--mouth")
            mouth = std::stof(next());
        else if (a == "--fold")
            fold = true;
        else if (a == "--head")
            head = next();
        else if (a == "--show")
            show.push_back(next());
        else if (a == "--hide")
            hide.push_back(next());
        else if (a == "--only")
            only.push_back(next());
        else if (a == "--nocull")
            cull = false;
        else if (a == "--transparent-head")
            transparentHead = true;
    }
    Resources::SetRoot(argv[1]);
    Scene& scene = SceneManager::CreateEmptyScene("preview");
    auto file = Resources::Locate("Scenes/brenvik", {".glb"});
    if (!file) {
        std::fprintf(stderr, "no Scenes/brenvik.glb below %s\n", argv[1]);
        return 1;
    }
    GltfLoadResult res = LoadGltfScene(*file, scene);
    if (!res) {
        std::fprintf(stderr, "%s\n", res.error.c_str());
        return 1;
    }
    auto renderer = [&](const char* name) {
        GameObject* g = scene.FindAny(name);
        return g ? g->GetComponent<MeshRenderer>() : nullptr;
    };
    // The order of these steps decides conflicts: heads, hair and tongue go off first, --head
    // turns its set on, then --show and finally --hide apply, so --hide wins over --show for the
    // same name.
    for (const char* h : {"man_head", "woman_head", "Hair", "Tongue"})
        if (auto* mr = renderer(h)) mr->enabled = false;
    if (head == "man") renderer("man_head")->enabled = true, renderer("Tongue")->enabled = true;
    if (head == "woman") renderer("woman_head")->enabled = true, renderer("Hair")->enabled = true;
    for (auto& s : show)
        if (auto* mr = renderer(s.c_str()))
            mr->enabled = true;
        else
            std::fprintf(stderr, "no object %s\n", s.c_str());
    for (auto& s : hide)
        if (auto* mr = renderer(s.c_str())) mr->enabled = false;
    if (fold) scene.FindAny("UpperGum")->transform()->SetLocalEulerAngles({-90, 0, 0});
    if (GameObject* jaw = scene.FindAny("LowerGum"))
        if (auto* anim = jaw->GetComponent<Animation>()) {
            auto* st = anim->GetState("MouthOpen");
            st->SetNormalizedTime(fold ? 0 : mouth);
            // Speed 0 holds the clip at the time set above, so --mouth acts as a pose: 0.5 stands
            // at the clip's middle. The folded view keeps the jaw closed whatever --mouth says.
            st->speed = 0;
            anim->Play("MouthOpen");
        }
    for (const char* h : {"man_head", "woman_head"})
        if (GameObject* g = scene.FindAny(h)) {
            auto* morph = g->GetComponent<MorphComponent>();
            auto* up = g->GetComponent<MorphUpdater>();
            if (morph && up) {
                morph->SetPercent("Mouth", mouth * 100);
                // No frame loop runs in this tool, so the changed weight is applied to the mesh by
                // hand before the vertices are read below.
                up->Recompute();
            }
        }
    // camera
    GameObject* cam = GameObject::Create("previewcam");
    cam->transform()->localPosition = eye;
    Vector3 fwd = glm::normalize(at - eye);
    // Looking almost straight up or down, the Y axis would be nearly parallel to the view
    // direction and give no usable sideways axis, so Z serves as the hint.
    Vector3 upHint = std::fabs(fwd.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    cam->transform()->LookAt(at, upHint);
    const Matrix4x4 view = cam->transform()->worldToLocalMatrix();
    // The light comes from the camera's side, shifted a little in +X and +Y, so the visible faces
    // are lit from any eye position.
    const Vector3 light = glm::normalize(-fwd + Vector3(0.3f, 0.5f, 0));
    Raster r(W, H);
    const float tanHalf = std::tan(fov * 0.5f * 3.14159265f / 180), aspect = float(W) / H;
    size_t tris = 0;
    // Opaque submeshes fill the depth buffer in pass 0; transparent ones are blended over them in
    // pass 1 and hidden where something solid is in front. One object can take part in both
    // passes, as the choice is made per submesh.
    for (int pass = 0; pass < 2; ++pass)
        for (GameObject* go : scene.AllObjects()) {
            if (!go->activeInHierarchy()) continue;
            auto* mr = go->GetComponent<MeshRenderer>();
            auto* mf = go->GetComponent<MeshFilter>();
            if (!mr || !mf || !mf->mesh || !mr->enabled) continue;
            if (!only.empty()) {
                // Names are compared by prefix, and one match is enough: "11" keeps 11 as well as
                // 11_Master.
                bool keep = false;
                for (auto& o : only)
                    keep |= go->name().rfind(o, 0) == 0;
                if (!keep) continue;
            }
            const bool headObj =
                go->name() == "man_head" || go->name() == "woman_head" || go->name() == "Hair";
            const Mesh& m = *mf->mesh;
            const Matrix4x4 world = go->transform()->localToWorldMatrix();
            const Matrix4x4 mv = view * world;
            // The inverse transpose keeps normals perpendicular to their surface even where the
            // world matrix scales unevenly.
            const glm::mat3 nm = glm::mat3(glm::transpose(glm::inverse(world)));
            std::vector<Vtx> vs(m.vertices.size());
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                vs[i].cam = Vector3(mv * Vector4(m.vertices[i], 1));
                // Meshes with too few normals or texture coordinates still draw: the missing
                // entries become an upward normal and (0, 0).
                vs[i].n = glm::normalize(nm * (i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0)));
                vs[i].uv = i < m.uv.size() ? m.uv[i] : Vector2(0);
            }
            const auto& mats = mr->sharedMaterials();
            for (int s = 0; s < m.subMeshCount(); ++s) {
                const Material* mat = s < static_cast<int>(mats.size()) ? mats[s].get() : nullptr;
                bool transparent =
                    (mat && mat->shader && mat->shader->transparent) || (headObj && transparentHead);
                if ((pass == 1) != transparent) continue;
                // With see-through heads the tongue material gets alpha 0 and so leaves the
                // picture unchanged, the throat is faint at 0.2, and the rest of the head and the
                // hair stand at 0.45.
                float alpha = headObj && transparentHead
                                  ? (mat && mat->name == "_Tongue_DiffuseMap"   ? 0.0f
                                     : mat && mat->name == "_Throat_DiffuseMap" ? 0.2f
                                                                                : 0.45f)
                                  : 1.0f;
                const auto& idx = m.subMeshes[s];
                // The bound leaves out an incomplete last triple of indices.
                for (size_t k = 0; k + 2 < idx.size(); k += 3) {
                    Vtx v[3] = {vs[idx[k]], vs[idx[k + 1]], vs[idx[k + 2]]};
                    DrawTri(r, v, tanHalf, aspect, mat, cull, light, alpha);
                    ++tris;
                }
            }
        }
    std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4);
    // The raster already has its top row first, so pixels are copied in order; the output is fully
    // opaque.
    for (size_t k = 0; k < r.color.size(); ++k) {
        for (int c = 0; c < 3; ++c)
            rgba[k * 4 + c] = static_cast<uint8_t>(std::clamp(r.color[k][c], 0.0f, 1.0f) * 255 + 0.5f);
        rgba[k * 4 + 3] = 255;
    }
    if (!WritePNG(argv[2], W, H, rgba.data())) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu triangles drawn, %d objects loaded\n", argv[2], tris, res.objects);
    return 0;
}
