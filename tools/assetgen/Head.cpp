// The two heads, the woman's hair and the man's tongue.
//
// A head is a surface around a vertical axis: at each height y a closed curve with half width W,
// front depth F and back depth B around the axis point z = zc, then facial features pushed out of
// it. The lips are split along the mouth line (y = 0) and a cavity runs from the lips around the
// teeth to the throat; the morph channel "Mouth" turns the lower face and the cavity's floor about
// the jaw joint exactly as the clip MouthOpen turns the lower jaw.
#include "SceneGen.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float Gauss(float x, float c, float w) {
    return std::exp(-((x - c) / w) * ((x - c) / w));
}

struct Station {
    float y, W, F, B, zc;
};
const Station kStations[] = {{120, 74, 78, 97, 40},  {100, 76, 84, 100, 40}, {85, 76, 88, 100, 40},
                             {72, 75, 89, 98, 40},   {60, 73, 85, 95, 40},   {45, 71, 83, 90, 40},
                             {30, 68, 81, 84, 40},   {15, 63, 80, 76, 40},   {5, 60, 79, 70, 41},
                             {-8, 57, 78, 64, 42},   {-20, 53, 75, 58, 44},  {-32, 45, 68, 54, 46},
                             {-42, 42, 50, 52, 47},  {-52, 45, 42, 52, 48},  {-80, 46, 42, 52, 50},
                             {-110, 52, 45, 55, 50}, {-130, 64, 50, 58, 50}, {-150, 82, 56, 62, 50}};
constexpr float kTop = 162, kBottom = -150;

Station StationAt(float y) {
    const int n = sizeof(kStations) / sizeof(kStations[0]);
    if (y >= kStations[0].y) {
        Station s = kStations[0];
        float k = std::sqrt(std::max(0.0f, 1 - std::pow((y - 120) / (kTop - 120), 2.0f)));
        s.W *= k, s.F *= k, s.B *= k;
        s.y = y;
        return s;
    }
    for (int i = 0; i + 1 < n; ++i) {
        const Station &a = kStations[i], &b = kStations[i + 1];
        if (y <= a.y && y >= b.y) {
            // Catmull-Rom between a and b for a smooth outline
            const Station& p0 = kStations[std::max(i - 1, 0)];
            const Station& p3 = kStations[std::min(i + 2, n - 1)];
            float t = (a.y - y) / (a.y - b.y);
            auto cr = [t](float v0, float v1, float v2, float v3) {
                float t2 = t * t, t3 = t2 * t;
                return 0.5f * (2 * v1 + (-v0 + v2) * t + (2 * v0 - 5 * v1 + 4 * v2 - v3) * t2 +
                               (-v0 + 3 * v1 - 3 * v2 + v3) * t3);
            };
            return {y, cr(p0.W, a.W, b.W, p3.W), cr(p0.F, a.F, b.F, p3.F), cr(p0.B, a.B, b.B, p3.B),
                    cr(p0.zc, a.zc, b.zc, p3.zc)};
        }
    }
    return kStations[n - 1];
}

struct HeadStyle {
    bool woman;
    float jaw = 1, nose = 1, lips = 1, brow = 1;
};

vec3 HeadPoint(const HeadStyle& st, float th, float y) {
    Station s = StationAt(y);
    float W = s.W;
    if (st.woman) W *= 1 - 0.06f * Smooth(40, 0, y) * Smooth(-60, -40, y);
    const float sn = std::sin(th), cs = std::cos(th);
    auto sp = [](float v, float e) { return (v < 0 ? -1.f : 1.f) * std::pow(std::fabs(v), e); };
    // The back of the skull is round, the face a little flatter than a circle.
    // The lower face narrows towards the chin in front, while the neck behind it keeps its width.
    const float chinNarrow = 0.42f * Smooth(12, -40, y) * Smooth(-60, -40, y);
    float x = W * sp(sn, 0.92f) * (cs > 0 ? 1 - chinNarrow * std::pow(cs, 1.5f) : 1.0f);
    float z = s.zc - (cs > 0 ? s.F * sp(cs, 0.8f) * (0.93f + 0.07f * cs) : s.B * sp(cs, 0.95f));
    if (cs > 0 && y < 140 && y > -50) {
        const float ax = std::fabs(x);
        float f = 0; // forward push
        // nose
        float P = 0, wN = 6;
        if (y > 40 && y < 66)
            P = 6 + 9 * (66 - y) / 26, wN = 6.0f + 2.5f * (66 - y) / 26;
        else if (y >= 26 && y <= 40)
            P = 15 + 10 * std::sin(kPi * (40 - y) / 28), wN = 8.5f + 1.5f * (40 - y) / 14;
        else if (y > 16 && y < 26)
            P = 24 * Smooth(16, 26, y), wN = 10.5f;
        f += st.nose * P * std::exp(-(x / wN) * (x / wN));
        f += st.nose * 6.0f * Gauss(ax, 11.5f, 4.0f) * Gauss(y, 24, 4.5f);
        // eye sockets, brow, cheek bones
        f -= 7.0f * Gauss(ax, 31, 11) * Gauss(y, 60, 8);
        f += st.brow * 3.0f * Gauss(y, 73, 5) * (1 - Smooth(40, 60, ax));
        f += 5.5f * Gauss(ax, 40, 13) * Gauss(y, 42, 9);
        // lips, philtrum, the crease of the mouth line, chin
        float lipW = 1 - Smooth(17, 27, ax);
        const float bow = 1.0f * Gauss(x, 0, 5) - 0.6f * Gauss(ax, 5, 2.5f); // the upper lip's bow
        f += st.lips * (6.5f + 1.5f * Gauss(x, 0, 9)) * Gauss(y, 4 + bow, 3.6f) * lipW;
        f += st.lips * (6.0f + 1.0f * Gauss(x, 0, 10)) * Gauss(y, -5.0f, 3.4f) * lipW;
        f -= 0.8f * Gauss(x, 0, 2.5f) * Gauss(y, 12, 5);
        f -= 3.0f * Gauss(y, 0, 1.4f) * lipW;
        f -= 2.0f * Gauss(y, -13, 3) * lipW;
        f += st.jaw * 5.0f * Gauss(y, -22, 8) * Gauss(x, 0, 16);
        // nasolabial folds: a shallow crease from beside the nose to beyond the mouth corners
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            float lx = sgn * (16 + (24 - y) * 0.35f); // the fold's x at height y
            f -= 1.6f * Gauss(x, lx, 2.2f) * Smooth(-6, 4, y) * Smooth(26, 18, y);
        }
        // upper eyelids and the temples
        f += 1.5f * Gauss(ax, 31, 8) * Gauss(y, 64, 2.5f);
        z -= f * Smooth(0, 0.35f, cs);
    }
    // the angle of the jaw and the hollow of the temples
    {
        const float side = std::fabs(th);
        x += (x < 0 ? -1.f : 1.f) * (5.0f * Gauss(y, -16, 11) * Gauss(side, 1.35f, 0.35f) -
                                     3.0f * Gauss(y, 74, 9) * Gauss(side, 1.15f, 0.25f));
    }
    // ears, a little behind the side
    float back = std::fabs(th) - (kPi / 2 + 0.3f);
    x += (x < 0 ? -1.f : 1.f) * 15.0f * Gauss(y, 52, 14) * Gauss(back, 0, 0.15f) *
         (1 - 0.4f * Smooth(45, 30, y));
    return {x, y, z};
}

std::vector<float> Rows() {
    std::vector<float> r;
    for (float y = kTop; y > 95; y -= 6)
        r.push_back(y);
    for (float y = 95; y > 2; y -= 3.5f)
        r.push_back(y);
    r.push_back(0); // the mouth line
    for (float y = -2.5f; y > -60; y -= 3.5f)
        r.push_back(y);
    for (float y = -60; y > kBottom; y -= 9)
        r.push_back(y);
    r.push_back(kBottom);
    return r;
}

// Weight of the jaw rotation for a skin vertex.
float MouthWeight(vec3 p, bool lowerLip) {
    if (lowerLip) return 1;
    float base = 0;
    if (p.y < 0) {
        float corner = 1 - Smooth(18, 34, std::fabs(p.x));
        base = std::max(Smooth(2, -20, p.y), corner);
    }
    float zFade = 1 - Smooth(45, 70, p.z);
    float neck = 1 - Smooth(-40, -62, p.y);
    return base * zFade * neck;
}

vec3 TurnJaw(vec3 p, float w) {
    Pose j = LowerJawPose();
    Pose r{{0, 0, 0}, Euler({kMouthOpenDegrees * w, 0, 0})};
    Pose full = j * r * j.Inverse();
    return full.Apply(p);
}

} // namespace

HeadMeshes BuildHead(bool woman) {
    HeadStyle st{woman};
    if (woman) st.jaw = 0.6f, st.nose = 0.85f, st.lips = 1.15f, st.brow = 0.5f;
    HeadMeshes out;
    MeshData& m = out.head;
    const std::string skin = woman ? "_SkinWoman_DiffuseMap" : "_Skin_DiffuseMap";
    m.SetSlots({skin, "_Throat_DiffuseMap", "_Tongue_DiffuseMap"});
    const int NU = 120;
    const std::vector<float> rows = Rows();
    const int NV = static_cast<int>(rows.size());
    int jm = 0;
    for (int j = 0; j < NV; ++j)
        if (rows[j] == 0) jm = j;
    const int half = NU / 2, slitHalf = 8;
    auto theta = [&](int i) { return -kPi + 2 * kPi * i / NU; };
    std::vector<uint32_t> idx(static_cast<size_t>(NU + 1) * NV);
    std::vector<uint32_t> lowerCopy(NU + 1, 0);
    std::vector<float> weight;
    std::vector<bool> isLower;
    auto add = [&](vec3 p, vec2 uv, bool lower, float w) {
        uint32_t v = m.Vertex(p, vec3(0, 1, 0), uv);
        weight.push_back(w);
        isLower.push_back(lower);
        return v;
    };
    for (int j = 0; j < NV; ++j)
        for (int i = 0; i <= NU; ++i) {
            float y = rows[j];
            vec3 p = (j == 0) ? vec3(0, kTop, StationAt(kTop - 0.01f).zc)
                              : (j == NV - 1 ? vec3(0, kBottom, 50) : HeadPoint(st, theta(i), y));
            vec2 uv(float(i) / NU, (y - kBottom) / (kTop - kBottom));
            idx[static_cast<size_t>(j) * (NU + 1) + i] = add(p, uv, false, MouthWeight(p, false));
            if (j == jm && std::abs(i - half) < slitHalf) lowerCopy[i] = add(p, uv, true, 1);
        }
    auto at = [&](int i, int j, bool below) {
        if (j == jm && below && std::abs(i - half) < slitHalf) return lowerCopy[i];
        return idx[static_cast<size_t>(j) * (NU + 1) + i];
    };
    // Faces, wound outwards (checked against the axis).
    auto quad = [&](int s, uint32_t a, uint32_t b, uint32_t c, uint32_t d, vec3 inside, bool towardsInside) {
        auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
            vec3 n = glm::cross(m.pos[y] - m.pos[x], m.pos[z] - m.pos[x]);
            if (glm::length(n) < 1e-9f) return;
            vec3 c3 = (m.pos[x] + m.pos[y] + m.pos[z]) / 3.0f;
            bool out = glm::dot(n, c3 - inside) > 0;
            if (out != towardsInside)
                m.Tri(s, x, y, z);
            else
                m.Tri(s, x, z, y);
        };
        tri(a, b, c);
        tri(a, c, d);
    };
    for (int j = 0; j + 1 < NV; ++j)
        for (int i = 0; i < NU; ++i) {
            float yc = (rows[j] + rows[j + 1]) / 2;
            vec3 axis(0, yc, StationAt(yc).zc);
            quad(0, at(i, j, true), at(i + 1, j, true), at(i + 1, j + 1, false), at(i, j + 1, false), axis,
                 false);
        }
    // The mouth cavity: upper half from the upper lip, lower half from the lower lip.
    const vec3 cc(0, 0, 4);
    const int K = 12;
    for (int lower = 0; lower < 2; ++lower) {
        std::vector<std::vector<uint32_t>> grid(2 * slitHalf + 1);
        for (int c = -slitHalf; c <= slitHalf; ++c) {
            int i = half + c;
            auto& col = grid[c + slitHalf];
            uint32_t rim = (std::abs(c) < slitHalf) ? at(i, jm, lower == 1) : at(i, jm, false);
            col.push_back(rim);
            float u = float(c) / slitHalf;
            float r = std::sqrt(std::max(0.0f, 1 - u * u));
            for (int k = 1; k <= K; ++k) {
                float psi = kPi * (k - 1) / (K - 1);
                float ry = lower ? -32.0f : 28.0f;
                float cz = std::cos(psi);
                vec3 p(44 * u, ry * r * std::sin(psi), cc.z - (cz > 0 ? 38.0f : 44.0f) * r * cz);
                vec2 uv(0.5f + 0.5f * u, float(k) / K);
                col.push_back(add(p, uv, lower == 1, lower ? 1.0f - std::pow(std::fabs(u), 4.0f) : 0.0f));
            }
        }
        for (int c = 0; c < 2 * slitHalf; ++c)
            for (int k = 0; k < K; ++k) {
                int slot = lower ? 2 : 1;
                quad(slot, grid[c][k], grid[c + 1][k], grid[c + 1][k + 1], grid[c][k + 1], cc, true);
            }
    }
    m.ComputeNormals(false);
    // Mouth channel.
    MorphTarget mt{"Mouth", std::vector<vec3>(m.pos.size(), vec3(0)), {}};
    for (size_t v = 0; v < m.pos.size(); ++v) {
        float w = weight[v];
        if (w > 1e-4f) mt.delta[v] = TurnJaw(m.pos[v], w) - m.pos[v];
    }
    m.targets.push_back(std::move(mt));
    m.ComputeTargetNormals(false);

    if (woman) {
        MeshData& h = out.hair;
        h.SetSlots({"Hair_DiffuseMap"});
        const int HU = 96, HV = 60;
        GridSpec g;
        g.nu = HU;
        g.nv = HV;
        auto yMinOf = [](float th) {
            float a = std::fabs(th);
            // a fringe over the forehead, then a bob that frames the face and covers the ears
            if (a < 0.8f) return 90.0f + 4 * std::cos(a * 3);
            if (a < 1.2f) return 90.0f - (90.0f + 12.0f) * Smooth(0.8f, 1.2f, a);
            return -12.0f - 40.0f * Smooth(1.2f, 2.4f, a);
        };
        auto yOf = [&](int i, int j) {
            float th = -kPi + 2 * kPi * i / HU;
            return kTop + 8 - (kTop + 8 - yMinOf(th)) * j / HV;
        };
        g.position = [&](int i, int j) {
            float th = -kPi + 2 * kPi * i / HU;
            float y = yOf(i, j);
            if (j == 0) return vec3(0, kTop + 7, 40);
            float ys = std::max(y, 38.0f);
            vec3 p = HeadPoint({true}, th, std::min(ys, kTop - 0.5f));
            vec3 axis(0, p.y, StationAt(p.y).zc);
            vec3 o = p - axis;
            o.y = 0;
            float len = glm::length(o);
            o = len > 1e-3f ? o / len : vec3(0, 0, 1);
            float off = 5.0f + 12.0f * Smooth(70, 30, y) * Smooth(0.7f, 1.3f, std::fabs(th)) +
                        2.0f * Fbm2(th * 6, y * 0.05f, 7, 2);
            vec3 q = p + o * off;
            if (y < ys) q.y = y; // hanging part
            if (y > kTop - 0.5f) q.y = y;
            return q;
        };
        g.uv = [&](int i, int j, int) { return vec2(float(i) / HU, 1.0f - float(j) / HV); };
        g.slotOf = [](int, int) { return 0; };
        g.outward = [](vec3 p) { return vec3(p.x, 0, p.z - 40); };
        AddGrid(h, g);
        h.ComputeNormals(true);
    }
    return out;
}

MeshData BuildTongue() {
    MeshData m;
    m.SetSlots({"_Tongue_DiffuseMap"});
    AddEllipsoid(m, 0, {0, -6.5f, -3}, {16.5f, 6.0f, 21.0f}, 32, 16);
    for (auto& p : m.pos) {
        float front = std::clamp((p.z + 3) / 21.0f, 0.0f, 1.0f);
        p.x *= 1 - 0.35f * front * front;
        // a shallow groove along the middle of the top
        if (p.y > -6.5f) p.y -= 1.2f * std::exp(-(p.x / 3.5f) * (p.x / 3.5f)) * (p.y + 6.5f) / 6.0f;
    }
    m.ComputeNormals(true);
    return m;
}

} // namespace assetgen
