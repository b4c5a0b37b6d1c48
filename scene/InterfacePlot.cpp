// Surface plots: a 16 x 16 grid of 8 x 8 stamps painted into the texture of one tooth surface.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"

#include "engine/assets/Mesh.h"

#include <cstring>

namespace sarnevo {

using namespace detail;
using engine::Color32;

namespace {

constexpr int kTex = 256;  // tooth texture edge
constexpr int kMargin = 6; // of the working texture

enum { R0 = 0, R1 = 1, A = 2, T = 3 };

// The transformations that turn a findings grid into texture orientation for one side of one tooth.
std::vector<int> Orientation(int side, bool upper, char last) {
    const bool molar = last == '6' || last == '7' || last == '8';
    switch (side) {
    case 0:
        if (upper) return (last == '3' || last == '5') ? std::vector<int>{R0, A} : std::vector<int>{R1, A};
        return molar ? std::vector<int>{T, R0, R1} : std::vector<int>{T};
    case 1:
        if (upper) return (last == '3' || last == '5') ? std::vector<int>{T} : std::vector<int>{A};
        return molar ? std::vector<int>{R0, A, R0, R1} : std::vector<int>{R0, A};
    case 2:
        return upper ? std::vector<int>{} : std::vector<int>{R0};
    case 3:
        return upper ? std::vector<int>{R1} : std::vector<int>{R1, R0};
    default:
        if (upper) {
            if (last == '8') return {R0};
            if (last == '4') return {T, R1, A};
            return {T};
        }
        return last == '6' ? std::vector<int>{R1, A} : std::vector<int>{R0, A};
    }
}

std::string StampPath(int v) {
    if (v <= 256) return "Textures/PlotTop_" + std::to_string(v) + "_0";
    const int m = ((v - 1) % 256) + 1;
    const int n = (v - 1) / 256;
    return "Textures/PlotTop_" + std::to_string(m) + "_" + std::to_string(n);
}

} // namespace

void Interface::Flip(int iAxis, PlotMatrix& M) {
    if (iAxis < 0 || iAxis > 3) return;
    const PlotMatrix src = M;
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            int v = 0;
            switch (iAxis) {
            case R0:
                v = src[15 - a][b];
                break;
            case R1:
                v = src[a][15 - b];
                break;
            case A:
                v = src[15 - b][15 - a];
                break;
            default:
                v = src[b][a];
                break;
            }
            M[a][b] = v;
        }
}

// Paints the stamps of the cells into the tooth texture's pixels. A cell's corner is placed in a working
// texture with a 6-pixel margin, so that stamps at the surface edge fit, and that margin is cropped
// again: painting straight into the tooth pixels and leaving out what falls into the margin gives the
// same result.
void Interface::PaintCells(std::vector<Color32>& px, const CellStamps& cells, const engine::Vector4& box) {
    const float uMin = box.x, vMin = box.y, uMax = box.z, vMax = box.w;
    for (int j = 0; j < 16; ++j)
        for (int k = 0; k < 16; ++k) {
            const engine::Texture2D* stamp = cells[static_cast<size_t>(j * 16 + k)];
            if (!stamp) continue;
            // The cell's corner in working-texture pixels, then in tooth-texture pixels.
            const int x = static_cast<int>(uMin * 256.0f) + 2 +
                          static_cast<int>((uMax - uMin) * 16.0f * static_cast<float>(k)) - kMargin;
            const int y = static_cast<int>(vMin * 256.0f) + 2 +
                          static_cast<int>((vMax - vMin) * 16.0f * static_cast<float>(j)) - kMargin;
            const auto& sp = stamp->pixels32();
            const int sw = stamp->width();
            for (int dy = 0; dy < ciPTDotSize && dy < stamp->height(); ++dy) {
                const int ty = y + dy;
                if (ty < 0 || ty >= kTex) continue;
                for (int dx = 0; dx < ciPTDotSize && dx < sw; ++dx) {
                    const int tx = x + dx;
                    if (tx < 0 || tx >= kTex) continue;
                    const Color32 c = sp[static_cast<size_t>(dy * sw + dx)];
                    if (c.a != 0) px[static_cast<size_t>(ty * kTex + tx)] = c;
                }
            }
        }
}

namespace {

// The old texture's pixels at the tooth texture's size, as the start of the new texture.
std::vector<Color32> CopyPixels(const engine::Texture2D& tooth) {
    if (tooth.width() == kTex && tooth.height() == kTex) return tooth.pixels32();
    std::vector<Color32> px(static_cast<size_t>(kTex * kTex), Color32{0, 0, 0, 0});
    const int w = std::min(tooth.width(), kTex), h = std::min(tooth.height(), kTex);
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(y * kTex)],
                    &tooth.pixels32()[static_cast<size_t>(y * tooth.width())],
                    static_cast<size_t>(w) * sizeof(Color32));
    return px;
}

} // namespace

void Interface::PlotTop(const std::string& sFDI, int iPos, int /*iAction*/, const PlotMatrix& iMatrix) {
    const int side = SideCode(iPos);
    const int slot = GetIndexForFDI(sFDI);
    const int s = GetMaterialBySide(slot, side);
    if (s < 0) throw SceneError("no tooth slot for " + sFDI);

    engine::GameObject* go = Find(sFDI + "_Master");
    engine::MeshRenderer* r = RendererOf(go);
    if (!r) throw SceneError("no object " + sFDI + "_Master");
    bool abrasion = false;
    if (!r->enabled) {
        go = Find(sFDI + "_Preparation");
        r = RendererOf(go);
        if (!r) throw SceneError("no object " + sFDI + "_Preparation");
        if (!r->enabled) {
            go = Find(sFDI + "_Abrasion");
            r = RendererOf(go);
            if (!r) return;
            abrasion = true;
        }
    }

    // Surface box: the texture area that the painted sub-mesh uses.
    engine::Vector4 box(1, 1, 0, 0);
    if (auto* mf = go->GetComponent<engine::MeshFilter>(); mf && mf->mesh) box = SurfaceBox(mf->mesh, s);

    const size_t b = abrasion ? 0 : static_cast<size_t>(GetMainToothMaterial(slot));
    std::vector<MaterialPtr> list = r->materials();
    if (b >= list.size() || !list[b] || !list[b]->mainTexture) return;
    MaterialPtr old = list[b];

    PlotMatrix M = iMatrix;
    for (int t : Orientation(side, slot<16, sFDI.size()> 1 ? sFDI[1] : '\0'))
        Flip(t, M);

    // All stamps are loaded before anything is painted: a missing one ends the plot with the tooth
    // untouched.
    CellStamps cells{};
    if (!LoadCellStamps(M, cells)) return;

    // The new texture starts from the old one's pixels: taken over when the old texture is this
    // model's own and nothing else can see it any more, copied otherwise.
    std::vector<Color32> px;
    if (TakesOverPlot(*r, list, b, slot)) {
        px = std::move(old->mainTexture->pixels32());
        old->mainTexture->Reinitialize(
            0, 0); // an empty texture rather than one whose size lies about its pixels
    } else {
        px = CopyPixels(*old->mainTexture);
    }
    PaintCells(px, cells, box);

    auto painted = std::make_shared<engine::Texture2D>(kTex, kTex, std::move(px), false);
    painted->name = sFDI + "_Plot";
    painted->Apply(false);

    auto copy = engine::Material::Copy(*old);
    copy->mainTexture = std::move(painted);
    list[b] = copy;
    for (size_t i = 0; i < list.size(); ++i)
        if (IsToothMaterialNr(slot, static_cast<int>(i))) list[i] = copy;
    r->SetMaterials(std::move(list));
    std::erase_if(plotted_, [](const auto& e) { return e.second.expired(); });
    plotted_[r] = copy;
    ReleaseUnused();
}

bool Interface::LoadCellStamps(const PlotMatrix& M, CellStamps& cells) {
    int lastValue = 0;
    TexturePtr stamp;
    for (int j = 0; j < 16; ++j)
        for (int k = 0; k < 16; ++k) {
            const int v = M[static_cast<size_t>(k)][static_cast<size_t>(j)];
            if (v == 0) continue;
            if (v != lastValue || !stamp) {
                stamp = LoadStamp(v);
                if (!stamp) return false;
                lastValue = v;
            }
            cells[static_cast<size_t>(j * 16 + k)] = stamp.get();
        }
    return true;
}

// The surface material at b owns a texture this model painted in its last plot of r, and the only
// references to them are r's own surface slots (besides list, the caller's copy of r's slots, and the
// caller's own): then its pixels can move to the new texture unseen.
bool Interface::TakesOverPlot(const engine::MeshRenderer& r, const std::vector<MaterialPtr>& list, size_t b,
                              int slot) const {
    const MaterialPtr& old = list[b];
    const auto it = plotted_.find(&r);
    if (it == plotted_.end() || it->second.lock() != old) return false; // not ours: a delivered texture
    const engine::Texture2D& tooth = *old->mainTexture;
    if (tooth.width() != kTex || tooth.height() != kTex || old->mainTexture.use_count() != 1) return false;
    long holders = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == old) {
            if (i != b && !IsToothMaterialNr(slot, static_cast<int>(i))) return false; // stays in a slot
            ++holders;
        }
    for (const auto& m : r.sharedMaterials())
        holders += m == old;
    return old.use_count() == holders + 1; // + the caller's `old`
}

// The box of a sub-mesh's texture coordinates, (uMin, vMin, uMax, vMax) starting from (1, 1, 0, 0).
// The meshes of a tooth's surfaces do not change, so each box is computed once per mesh version.
engine::Vector4 Interface::SurfaceBox(const std::shared_ptr<engine::Mesh>& mesh, int subMesh) {
    for (const BoxEntry& e : boxes_)
        if (e.subMesh == subMesh && e.version == mesh->version() && e.mesh.lock() == mesh) return e.box;
    engine::Vector4 box(1, 1, 0, 0);
    for (uint32_t i : mesh->GetTriangles(subMesh)) {
        if (i >= mesh->uv.size()) continue;
        const engine::Vector2 uv = mesh->uv[i];
        box.x = std::min(box.x, uv.x);
        box.y = std::min(box.y, uv.y);
        box.z = std::max(box.z, uv.x);
        box.w = std::max(box.w, uv.y);
    }
    // Entries of meshes that are gone (an earlier scene) make room first.
    std::erase_if(boxes_, [](const BoxEntry& e) { return e.mesh.expired(); });
    boxes_.push_back({mesh, mesh->version(), subMesh, box});
    return box;
}

// Stamps stay referenced here so that the release of unused resources after every change does not
// send each plot back to the disk for them.
Interface::TexturePtr Interface::LoadStamp(int v) {
    if (auto it = stamps_.find(v); it != stamps_.end()) return it->second;
    TexturePtr t = engine::Resources::Load<engine::Texture2D>(StampPath(v));
    if (t) stamps_.emplace(v, t);
    return t;
}

} // namespace sarnevo
