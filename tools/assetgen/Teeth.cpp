#include "Teeth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace assetgen {

namespace {

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
float SgnPow(float v, float e) {
    return (v < 0 ? -1.f : 1.f) * std::pow(std::fabs(v), e);
}

// Positions 1..8 of each jaw: mean adult crown diameters at the contact points and at the height of
// contour, crown length (labial cemento-enamel junction to incisal edge or buccal cusp tip) and root
// length (the longest root of a multi-rooted tooth); the inclination puts the back teeth on the curve
// of Wilson (upper crowns leaning buccally, lower ones lingually, more towards the back).
const ToothType kUpper[8] = {{8.5f, 7.0f, 10.5f, 13.0f, 0, 20}, {6.5f, 6.0f, 9.0f, 13.0f, 0, 18},
                             {7.5f, 8.0f, 10.0f, 17.0f, 1, 8},  {7.0f, 9.0f, 8.5f, 14.0f, 2, 4},
                             {7.0f, 9.0f, 8.5f, 14.0f, 2, 4},   {10.0f, 11.0f, 7.5f, 13.0f, 4, 5},
                             {9.0f, 11.0f, 7.0f, 12.0f, 4, 5},  {8.5f, 10.0f, 6.5f, 11.0f, 4, 4}};
const ToothType kLower[8] = {{5.0f, 6.0f, 9.0f, 12.5f, 0, 6},    {5.5f, 6.5f, 9.5f, 14.0f, 0, 5},
                             {7.0f, 7.5f, 11.0f, 16.0f, 1, 6},   {7.0f, 7.5f, 8.5f, 14.0f, 2, 0},
                             {7.0f, 8.0f, 8.0f, 14.5f, 2, -3},   {11.0f, 10.5f, 7.5f, 14.0f, 5, -8},
                             {10.5f, 10.0f, 7.0f, 13.0f, 5, -8}, {10.0f, 9.5f, 7.0f, 11.0f, 5, -7}};

// Rise of the cemento-enamel junction towards the biting edge on the mesial and distal sides.
const float kCejUpper[8][2] = {{3.5f, 2.5f}, {3.0f, 2.0f}, {2.5f, 1.5f}, {1.0f, 0.3f},
                               {1.0f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.3f}};
const float kCejLower[8][2] = {{3.0f, 3.0f}, {3.0f, 3.0f}, {2.5f, 1.0f}, {1.0f, 0.3f},
                               {1.0f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.3f}};

// Depth of the curve of Spee, and the heights of the back teeth's highest cusp tips at its ends.
constexpr float kSpeeDepth = 2.0f;
// The upper molars sit higher than the premolars: their long palatal cusps reach down into the lower
// central fossae.
constexpr float kBackLower = 0.9f, kBackUpper[5] = {-0.77f, -1.08f, -0.79f, -0.37f, -0.57f};

struct ArchCurve {
    float A, B, zF;
    std::vector<float> sAt; // arc length at phi = i / N * pi / 2
    static constexpr int N = 2000;
    explicit ArchCurve(float a, float b, float z) : A(a), B(b), zF(z) {
        sAt.resize(N + 1);
        float s = 0;
        sAt[0] = 0;
        for (int i = 1; i <= N; ++i) {
            float p0 = (i - 1) * kPi / 2 / N, p1 = i * kPi / 2 / N;
            float dx = A * (std::sin(p1) - std::sin(p0)), dz = B * (std::cos(p1) - std::cos(p0));
            s += std::sqrt(dx * dx + dz * dz);
            sAt[i] = s;
        }
    }
    // point and tangent (towards growing s) on the right half, s >= 0
    void Eval(float s, vec3& p, vec3& t) const {
        if (s >= sAt[N]) {
            p = vec3(A, 0, zF - B) + vec3(0, 0, -(s - sAt[N]));
            t = vec3(0, 0, -1);
            return;
        }
        int lo = static_cast<int>(std::lower_bound(sAt.begin(), sAt.end(), s) - sAt.begin());
        lo = std::clamp(lo, 1, N);
        float f = (s - sAt[lo - 1]) / std::max(1e-6f, sAt[lo] - sAt[lo - 1]);
        float phi = (lo - 1 + f) * kPi / 2 / N;
        p = vec3(A * std::sin(phi), 0, zF - B * (1 - std::cos(phi)));
        t = glm::normalize(vec3(A * std::cos(phi), 0, -B * std::sin(phi)));
    }
};

const ArchCurve& Curve(bool upper) {
    static const ArchCurve up(27.0f, 54.0f, 25.0f);
    static const ArchCurve lo(25.5f, 51.9f, 25.0f);
    return upper ? up : lo;
}

float CapRise(const ToothType& t) {
    switch (t.cusps) {
    case 0:
        return 0.6f;
    case 1:
        return 2.6f;
    case 2:
        return 2.4f;
    default:
        return 2.3f;
    }
}

float Exponent(const ToothType& t) {
    switch (t.cusps) {
    case 0:
        return 2.5f;
    case 1:
        return 2.1f;
    case 2:
        return 2.15f; // premolars: ovoid seen from occlusal
    default:
        return 2.7f;
    }
}

// The occlusal table as a height field over the rim: cusps are rounded cones (long along the arch),
// ridges crests along a segment; where two of them meet, the smooth maximum leaves a groove, so the
// central groove, the buccal and lingual grooves and the fossae fall out of where the cusps stand.
// Coordinates are relative to the rim: x towards mesial, z towards buccal, both -1..1; heights relative
// to the cap's rise.
struct Cusp {
    float x, z, h, slope;
};
struct Crest {
    float x0, z0, x1, z1, h;
};
struct OcclusalTable {
    std::vector<Cusp> cusps;
    std::vector<Crest> crests;
    float floor; // the deepest fossa, relative
};

const OcclusalTable& TableOf(bool upper, int position) {
    // marginal ridges closing the table mesially and distally
    auto marginal = [](float x, float h) { return Crest{x, -0.55f, x, 0.55f, h}; };
    static const OcclusalTable kTables[2][8] = {
        {// lower jaw
         {},
         {},
         {},
         // first premolar: a dominant buccal cusp near the middle, a small lingual one
         {{{0.28f, 0.28f, 1.0f, 1.19f}, {0.2f, -0.6f, 0.35f, 1.26f}},
          {marginal(0.72f, 0.45f), marginal(-0.72f, 0.4f)},
          0.2f},
         // second premolar: buccal cusp, mesio- and disto-lingual cusps
         {{{0.26f, 0.38f, 1.0f, 1.12f}, {0.38f, -0.5f, 0.82f, 1.19f}, {-0.4f, -0.52f, 0.62f, 1.19f}},
          {marginal(0.75f, 0.5f), marginal(-0.75f, 0.3f)},
          0.18f},
         // first molar: three buccal cusps, two lingual ones (the lingual ones higher and sharper)
         {{{0.42f, 0.5f, 0.92f, 1.01f},
           {-0.32f, 0.55f, 0.86f, 1.01f},
           {-0.72f, 0.38f, 0.74f, 1.12f},
           {0.5f, -0.5f, 1.0f, 1.09f},
           {-0.38f, -0.52f, 0.95f, 1.09f}},
          {marginal(0.82f, 0.35f), marginal(-0.84f, 0.5f)},
          0.16f},
         // second molar: four cusps in a cross
         {{{0.45f, 0.5f, 0.92f, 1.01f},
           {-0.48f, 0.5f, 0.92f, 1.01f},
           {0.45f, -0.5f, 1.0f, 1.09f},
           {-0.45f, -0.5f, 0.93f, 1.09f}},
          {marginal(0.82f, 0.5f), marginal(-0.82f, 0.62f)},
          0.16f},
         // third molar: four smaller, more crowded cusps
         {{{0.42f, 0.48f, 0.9f, 1.05f},
           {-0.42f, 0.45f, 0.78f, 1.05f},
           {0.42f, -0.48f, 1.0f, 1.12f},
           {-0.4f, -0.45f, 0.86f, 1.12f}},
          {marginal(0.8f, 0.62f), marginal(-0.8f, 0.4f)},
          0.2f}},
        {// upper jaw
         {},
         {},
         {},
         // first premolar: buccal and lingual cusp, the lingual tip a little mesial and lower
         {{{-0.3f, 0.48f, 1.0f, 1.12f}, {0.12f, -0.48f, 0.88f, 1.12f}},
          {marginal(0.75f, 0.5f), marginal(-0.75f, 0.48f)},
          0.18f},
         // second premolar: two cusps of about the same height
         {{{-0.1f, 0.46f, 1.0f, 1.12f}, {0.04f, -0.46f, 0.96f, 1.12f}},
          {marginal(0.75f, 0.5f), marginal(-0.75f, 0.48f)},
          0.18f},
         // first molar: mesio-buccal, disto-buccal, the large mesio-palatal and the small disto-palatal
         // cusp; the oblique ridge runs from the mesio-palatal to the disto-buccal cusp
         {{{0.58f, 0.52f, 0.95f, 1.01f},
           {-0.45f, 0.52f, 0.88f, 1.01f},
           {0.28f, -0.45f, 1.0f, 0.84f},
           {-0.55f, -0.55f, 0.72f, 1.12f}},
          {marginal(0.82f, 0.48f), marginal(-0.84f, 0.4f), {0.28f, -0.45f, -0.45f, 0.52f, 0.6f}},
          0.16f},
         // second molar: as the first, the disto-palatal cusp smaller
         {{{0.45f, 0.52f, 0.95f, 1.01f},
           {-0.5f, 0.5f, 0.9f, 1.05f},
           {0.3f, -0.42f, 1.0f, 0.87f},
           {-0.55f, -0.55f, 0.6f, 1.19f}},
          {marginal(0.82f, 0.48f), marginal(-0.82f, 0.55f), {0.3f, -0.42f, -0.42f, 0.5f, 0.55f}},
          0.16f},
         // third molar: three cusps, the disto-palatal one gone
         {{{0.42f, 0.5f, 0.92f, 1.05f}, {-0.4f, 0.45f, 0.78f, 1.09f}, {0.15f, -0.45f, 1.0f, 0.91f}},
          {marginal(0.8f, 0.6f), marginal(-0.78f, 0.38f)},
          0.2f}}};
    return kTables[upper ? 1 : 0][position - 1];
}

float SmoothMax(float a, float b, float k) {
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return Lerp(a, b, h) + k * h * (1 - h);
}

// Height of the occlusal cap above the rim at the cap point (x, z) of the content frame; rho is the
// relative radius (1 rim, 0 centre), (aR, bR) the rim's half extents.
float CapHeight(const ToothPlace& tp, float x, float z, float rho, float aR, float bR) {
    const ToothType& t = *tp.type;
    const float h = CapRise(t);
    const float X = x * tp.mesialSign / aR, Z = z / bR; // mesial +, buccal +
    // The last ring falls to the rim. Towards their contacts the back teeth keep their marginal ridges
    // up to the last ring: the occlusal embrasure between two of them stays a narrow notch that the
    // opposing cusp closes, not a deep V to see through from the side.
    const float proximal = t.cusps >= 2 ? X * X / std::max(1e-6f, X * X + Z * Z) : 0.0f;
    const float edge =
        1 - std::pow(Smooth(0.8f + (t.cusps >= 4 ? 0.15f : 0.12f) * proximal, 1.0f, rho), 1.5f);
    if (t.cusps == 0) {
        // the incisal edge: straight along the arch, rounded off at the corners
        return h * (1 - Z * Z) * (1 - std::pow(std::fabs(X), 6.f)) * edge;
    }
    if (t.cusps == 1) {
        // The cusp tip stands a little mesial; the mesial cusp ridge is the shorter and steeper one.
        // Across the arch the crest falls off towards labial and lingual, slower along the labial and
        // lingual ridges that run from the tip down the middle of both faces.
        const float tip = 0.1f;
        const float along = X > tip ? (X - tip) / (1 - tip) : (tip - X) / (1 + tip);
        // the ridges run straight down to the contact areas at the rim
        const float crest = 1 - std::pow(std::min(1.0f, along), X > tip ? 1.0f : 1.15f);
        const float ridge = std::exp(-std::pow((X - tip) / 0.35f, 2.f));
        const float across = std::pow(std::fabs(Z), 1.6f) * (Z > 0 ? 0.85f : 1.0f) * (1 - 0.35f * ridge);
        return h * std::max(0.0f, crest * (1 - across)) * edge;
    }
    const OcclusalTable& tab = TableOf(tp.upper, tp.position);
    // in millimetres, with the along-arch distance shortened so that cusps are long mesio-distally
    auto dist = [&](float dx, float dz) {
        dx *= aR * 0.75f, dz *= bR;
        return std::sqrt(dx * dx + dz * dz + 0.36f) - 0.6f;
    };
    float H = tab.floor * h;
    for (const Cusp& c : tab.cusps)
        H = SmoothMax(H, c.h * h - c.slope * dist(X - c.x, Z - c.z), 0.2f);
    for (const Crest& c : tab.crests) {
        const float dx = c.x1 - c.x0, dz = c.z1 - c.z0;
        const float len2 = (dx * aR) * (dx * aR) + (dz * bR) * (dz * bR);
        float f = std::clamp(((X - c.x0) * dx * aR * aR + (Z - c.z0) * dz * bR * bR) / len2, 0.0f, 1.0f);
        H = SmoothMax(H, c.h * h - 1.3f * dist(X - c.x0 - f * dx, Z - c.z0 - f * dz), 0.2f);
    }
    return std::max(0.0f, H) * edge;
}

float RimHeight(const ToothType& t) {
    return t.crown - CapRise(t);
}

constexpr int NU = 40;
float Theta(int i) {
    return 2 * kPi * i / NU;
}

// Slot for a side quad at angle th on tooth t.
int SideCode(const ToothPlace& t, float th) {
    float d = th / kDeg;
    if (d >= 45 && d < 135) return 3;
    if (d >= 225 && d < 315) return 2;
    bool plusX = d < 45 || d >= 315;
    return (plusX == (t.mesialSign > 0)) ? 0 : 1;
}
float SectorStart(int side, const ToothPlace& t) {
    if (side == 3) return 45;
    if (side == 2) return 225;
    bool plusX = (side == 0) == (t.mesialSign > 0);
    return plusX ? 315 : 135;
}

// Enamel is translucent: where the palatal wall of a front tooth thins towards the biting edge,
// light striking it at a low angle still shows through it, and it reads as light enamel rather than
// the grey a plain diffuse face gives at that angle (the incisors seen from below with a light from
// the viewer). The normals of those faces lean towards the biting edge to stand for that.
void LeanPalatalNormals(MeshData& m, const ToothPlace& t) {
    if (t.type->cusps > 1) return;
    const float k = t.type->cusps == 0 ? 0.5f : 0.25f;
    for (size_t i = 0; i < m.pos.size(); ++i) {
        const vec3 n = m.nrm[i];
        const float w = Smooth(0.05f, -0.45f, n.z) * Smooth(0.2f, 0.5f, m.pos[i].y / t.type->crown);
        if (w > 0) m.nrm[i] = glm::normalize(n + vec3(0, k * w, 0));
    }
    // Under the upper incisors' edges the lower incisors' labial faces lie in their shade; with the
    // light at the viewer nothing casts it, so their incisal part turns a little away from the front.
    if (!t.upper && t.type->cusps == 0)
        for (size_t i = 0; i < m.pos.size(); ++i) {
            const vec3 n = m.nrm[i];
            const float w = Smooth(0.1f, 0.5f, n.z) * Smooth(0.35f, 0.75f, m.pos[i].y / t.type->crown);
            if (w > 0) m.nrm[i] = glm::normalize(n + vec3(0, 1.4f * w, 0));
        }
}

} // namespace

const ToothType& TypeOf(bool upper, int position) {
    return (upper ? kUpper : kLower)[position - 1];
}

vec3 ArchPoint(bool upper, float s) {
    vec3 p, t;
    Curve(upper).Eval(std::fabs(s), p, t);
    // Behind the first molars the upper arch runs a little narrower than the ellipse, so that the last
    // upper molars' palatal cusps still reach the lower central fossae.
    if (upper) p.x -= 0.9f * Smooth(33.0f, 46.0f, std::fabs(s));
    if (s < 0) p.x = -p.x;
    return p;
}

vec3 ArchOutward(bool upper, float s) {
    vec3 p, t;
    Curve(upper).Eval(std::fabs(s), p, t);
    vec3 n(-t.z, 0, t.x);
    n = glm::normalize(n);
    if (n.z * 1 + n.x * 0 < 0 && std::fabs(s) < 1e-3f) n = -n;
    if (s < 0) n.x = -n.x;
    return n;
}

float ArchEnd(bool upper) {
    float s = 0;
    for (int p = 1; p <= 8; ++p)
        s += TypeOf(upper, p).width;
    return s + 1.5f;
}

const std::vector<ToothPlace>& Teeth() {
    static const std::vector<ToothPlace> teeth = [] {
        // Neighbours touch at their contact points, which lean outwards with the crown's inclination;
        // where the arch bends, the arc there is longer than the neck line's, so each half width along
        // the neck line shrinks by the ratio of the two radii.
        auto arcOf = [](bool upper, int p) {
            auto half = [&](int k, float at) {
                const ToothType& ty = TypeOf(upper, k);
                const float out = 0.6f * ty.crown * std::sin(ty.incl * kDeg);
                const float ds = 0.5f;
                const vec3 n0 = ArchOutward(upper, at), n1 = ArchOutward(upper, at + ds);
                const float kappa = glm::length(n1 - n0) / ds;
                return 0.5f * ty.width / (1 + out * kappa);
            };
            // the central incisors keep a hair's breadth either side of the midline: their rounded
            // mesial corners would otherwise pass into each other
            float s = half(1, 0) + 0.06f;
            for (int k = 1; k < p; ++k) {
                s += half(k, s);
                // the clearance left between neighbours' contact areas (negative where the vertical step
                // between the two crowns would leave a gap otherwise)
                s += upper ? (k == 7 ? -0.1f : (k == 6 ? -0.2f : 0.05f))
                           : (k == 2 || k == 3 ? -0.2f : (k == 7 ? -0.5f : (k == 1 ? 0.12f : 0.05f)));
                s += half(k + 1, s);
            }
            return s;
        };
        // Curve of Spee: seen from the side, the back teeth of both jaws sink below the line from the
        // lower canine to the last lower molar, deepest half way, and the upper ones follow so that the
        // rows stay in contact.
        const float zCanine = ArchPoint(false, arcOf(false, 3)).z,
                    zLast = ArchPoint(false, arcOf(false, 8)).z;
        auto spee = [&](float z) {
            const float w = std::clamp((zCanine - z) / (zCanine - zLast), 0.0f, 1.0f);
            return kSpeeDepth * 4 * w * (1 - w);
        };
        std::vector<ToothPlace> out;
        for (int q = 1; q <= 4; ++q)
            for (int p = 1; p <= 8; ++p) {
                ToothPlace t;
                t.quadrant = q;
                t.position = p;
                t.slot = 8 * (q - 1) + (p - 1);
                t.fdi = std::to_string(q) + std::to_string(p);
                t.upper = q <= 2;
                t.type = &TypeOf(t.upper, p);
                const float s = arcOf(t.upper, p);
                const bool right = (q == 1 || q == 4);
                t.archS = right ? s : -s;
                vec3 c = ArchPoint(t.upper, t.archS);
                t.outward = ArchOutward(t.upper, t.archS);
                // The upper incisors and canines overlap the lower ones; behind the canines the cusps of
                // the two rows interlock, each reaching into the other's fossae.
                float tip = t.upper ? (p == 1   ? -1.6f
                                       : p == 2 ? -1.2f
                                       : p == 3 ? -0.7f
                                                : kBackUpper[p - 4] - spee(c.z))
                                    : (p == 1   ? 1.8f
                                       : p == 2 ? 1.6f
                                       : p == 3 ? 0.9f
                                                : kBackLower - spee(c.z));
                c.y = t.upper ? tip + t.type->crown : tip - t.type->crown;
                t.neck = c;
                const vec3 o = t.outward;
                if (t.upper) {
                    t.yaw = std::atan2(o.x, -o.z) / kDeg;
                    t.content.q = Euler({180, 0, 0}) * Euler({t.type->incl, t.yaw, 0});
                } else {
                    t.yaw = std::atan2(o.x, o.z) / kDeg;
                    t.content.q = Euler({t.type->incl, t.yaw, 0});
                }
                t.content.p = c;
                // The content frame's z must point outwards, its y towards the biting edge.
                vec3 z = t.content.q * vec3(0, 0, 1), y = t.content.q * vec3(0, 1, 0);
                vec3 zh = glm::normalize(vec3(z.x, 0, z.z));
                if (glm::dot(zh, o) < 0.99f || (t.upper ? y.y > -0.9f : y.y < 0.9f))
                    throw std::runtime_error("tooth frame of " + t.fdi + " is off");
                vec3 mesialDir = vec3(-c.x, 0, 0);
                vec3 tangent = glm::normalize(glm::cross(vec3(0, 1, 0), o)); // along the arch
                if (glm::dot(tangent, mesialDir) < 0 && std::fabs(c.x) > 1e-3f) tangent = -tangent;
                if (std::fabs(c.x) <= 1e-3f) tangent = vec3(right ? -1 : 1, 0, 0);
                vec3 local = glm::inverse(t.content.q) * tangent;
                t.mesialSign = local.x >= 0 ? 1.f : -1.f;
                // Along the curve of Spee the back teeth stand square to it: where it rises distally, the
                // lower crowns lean mesially and the upper ones distally (a turn about the content z).
                if (p >= 4) {
                    const float rise = (spee(c.z - 0.5f) - spee(c.z + 0.5f)) / 1.0f; // per mm distally
                    const float roll = std::atan(rise) / kDeg * (t.upper ? -1.f : 1.f) * t.mesialSign;
                    t.content.q = t.content.q * Euler({0, 0, roll});
                }
                out.push_back(t);
            }
        return out;
    }();
    return teeth;
}

const ToothPlace& Tooth(const std::string& fdi) {
    for (auto& t : Teeth())
        if (t.fdi == fdi) return t;
    throw std::runtime_error("no tooth " + fdi);
}

SlotLayout LayoutOf(bool upper, int p) {
    if (upper) {
        switch (p) {
        case 1:
            return {{2, 4, 3, 1, 0}, {5, 6, 7, 8, 9}};
        case 2:
            return {{3, 4, 1, 2, 0}, {5, 6, 7, 8, 9}};
        case 3:
            return {{4, 2, 1, 3, 0}, {5, 6, 7, 8, 9}};
        case 4:
            return {{5, 4, 2, 3, 1}, {0, 6, 7, 8, 9}};
        case 5:
            return {{2, 3, 4, 1, 0}, {5, 6, 7, 8, 9}};
        default:
            return {{2, 4, 3, 1, 9}, {0, 5, 6, 7, 8}};
        }
    }
    switch (p) {
    case 1:
        return {{5, 2, 4, 0, 3}, {1, 6, 7, 8, 9}};
    case 2:
        return {{8, 2, 5, 0, 3}, {1, 4, 6, 7, 9}};
    case 3:
        return {{4, 5, 3, 0, 2}, {1, 6, 7, 8, 9}};
    case 4:
        return {{5, 4, 3, 0, 2}, {1, 6, 7, 8, 9}};
    case 5:
        return {{4, 5, 3, 0, 1}, {2, 6, 7, 8, 9}};
    case 6:
        return {{8, 5, 4, 0, 2}, {1, 3, 6, 7, 9}};
    default:
        return {{0, 5, 4, 1, 3}, {2, 6, 7, 8, 9}};
    }
}

// The surfaces lie on boxes a third of the texture high as well as wide: the cells of a plot grid then
// lie 5 pixels apart both ways, so an 8-pixel stamp overlaps its neighbours in both directions and a
// lesion can fade into the enamel on its right and top sides without seams between its cells.
UvBox SurfaceBox(int side) {
    const float m = 0.012f, t = 1 / 3.f;
    switch (side) {
    case 3:
        return {0.0f + m, t + m, t - m, 2 * t - m}; // outer
    case 0:
        return {t + m, t + m, 2 * t - m, 2 * t - m}; // front
    case 2:
        return {2 * t + m, t + m, 1.0f - m, 2 * t - m}; // inner
    case 1:
        return {0.0f + m, 0.0f + m, t - m, t - m}; // back
    default:
        return {t + m, 0.0f + m, 2 * t - m, t - m}; // top
    }
}
UvBox RootBox() {
    return {2 / 3.f + 0.012f, 0.012f, 1.0f - 0.012f, 1 / 3.f - 0.012f};
}

vec3 CrownSide(const ToothPlace& tp, float th, float v, float scale) {
    const ToothType& t = *tp.type;
    const float aMax = t.width / 2, bMax = t.depth / 2;
    // mesio-distal diameter at the cervix relative to the crown's (from the same reference table)
    static const float kCervixUpper[8] = {0.82f, 0.77f, 0.73f, 0.71f, 0.71f, 0.8f, 0.78f, 0.76f};
    static const float kCervixLower[8] = {0.7f, 0.73f, 0.79f, 0.71f, 0.71f, 0.82f, 0.76f, 0.75f};
    const float aCej = aMax * (tp.upper ? kCervixUpper : kCervixLower)[tp.position - 1], bCej = bMax * 0.86f;
    float a = Lerp(aCej, aMax, Smooth(0, t.cusps == 0 ? 0.5f : 0.65f, v)) *
              (1 - (t.cusps == 0 ? 0.04f : (t.cusps == 1 ? 0.10f : 0.05f)) * Smooth(0.75f, 1, v));
    float b;
    if (t.cusps == 0)
        b = Lerp(bCej, bMax, Smooth(0, 0.3f, v)) * (1 - 0.82f * std::pow(Smooth(0.25f, 1, v), 1.2f));
    else if (t.cusps == 1)
        b = Lerp(bCej, bMax, Smooth(0, 0.35f, v)) * (1 - 0.5f * Smooth(0.35f, 1, v));
    else
        b = Lerp(bCej, bMax, Smooth(0, 0.45f, v)) * (1 - 0.14f * Smooth(0.7f, 1, v));
    if (t.cusps == 1) a *= 1 - 0.25f * Smooth(0.6f, 1, v);
    const float e = 2.0f / Exponent(t);
    float x = a * SgnPow(std::cos(th), e), z = b * SgnPow(std::sin(th), e);
    const float c = std::cos(th), side = std::fabs(c); // side: 1 on the proximal faces
    const float lingual = std::sin(th) < 0 ? 1.f : 0.f;
    if (t.cusps <= 1) {
        // Lingual face: the marginal ridges along both proximal edges stand, the fossa between them is
        // hollowed out from the middle third up, the cingulum bulges at the cervical third.
        const float fossaDepth = Smooth(0.28f, 0.55f, v) * (1 - Smooth(0.86f, 1.0f, v));
        const float cingulum = std::exp(-std::pow((v - 0.2f) / 0.13f, 2.f));
        if (t.cusps == 0) {
            const float fossa = 1 - Smooth(0.3f, 0.62f, side);
            z *=
                1 - lingual * (0.28f * fossaDepth * fossa - 0.1f * cingulum * (1 - Smooth(0.3f, 0.7f, side)));
        } else {
            // canine: a lingual ridge down the middle from the tip to the cingulum, a shallow fossa on
            // either side of it; on the labial face the labial ridge
            const float fossae = std::exp(-std::pow((side - 0.4f) / 0.17f, 2.f));
            const float ridge = std::exp(-std::pow(c / 0.2f, 2.f));
            z *= 1 -
                 lingual * (0.22f * fossaDepth * fossae - 0.12f * cingulum * (1 - Smooth(0.3f, 0.7f, side)) -
                            0.04f * ridge * Smooth(0.3f, 0.7f, v));
            z *= 1 + (1 - lingual) * 0.06f * ridge * Smooth(0.15f, 0.7f, v);
        }
        // The biting edge sits a little lingual of the labial bulge.
        z -= 0.12f * bMax * Smooth(0.5f, 1, v);
    } else {
        // Seen from occlusal the back teeth narrow towards lingual (the lower first premolar most);
        // upper molars are rhomboid, their mesio-buccal and disto-palatal corners acute.
        float narrow = 0.06f;
        if (!tp.upper) narrow = tp.position == 4 ? 0.2f : 0.09f;
        x *= 1 - narrow * lingual * -std::sin(th);
        // Molars: the grooves between the cusps run on over the occlusal edge down the buccal and
        // lingual faces (where the cusp tables of TableOf part their cusps).
        if (t.cusps >= 4) {
            static const float kBuccalUpper[1] = {0.07f}, kLingualUpper[1] = {-0.15f};
            static const float kBuccalLower6[2] = {0.05f, -0.52f}, kLingualLower6[1] = {0.06f};
            static const float kCentre[1] = {0.0f};
            const bool six = !tp.upper && tp.position == 6;
            const float* grooves = tp.upper
                                       ? (lingual > 0 ? kLingualUpper : kBuccalUpper)
                                       : (six ? (lingual > 0 ? kLingualLower6 : kBuccalLower6) : kCentre);
            const int n = six && lingual == 0 ? 2 : 1;
            const float along = SgnPow(c, e) * tp.mesialSign;
            for (int k = 0; k < n; ++k)
                z *= 1 -
                     0.07f * std::exp(-std::pow((along - grooves[k]) / 0.15f, 2.f)) * Smooth(0.4f, 0.95f, v);
        }
        if (tp.upper && t.cusps == 4) x += tp.mesialSign * 0.1f * z;
        // the buccal ridge of the premolars, running down from the buccal cusp tip
        if (t.cusps == 2)
            z *= 1 + (1 - lingual) * 0.04f * std::exp(-std::pow(c / 0.3f, 2.f)) * Smooth(0.3f, 0.8f, v);
    }
    return vec3(x * scale, v * RimHeight(t), z * scale);
}

float CejProximal(bool upper, int position, bool mesial) {
    return (upper ? kCejUpper : kCejLower)[position - 1][mesial ? 0 : 1];
}

float CejRise(const ToothPlace& t, float th) {
    const float c = std::cos(th);
    return CejProximal(t.upper, t.position, c * t.mesialSign > 0) * std::pow(std::fabs(c), 2.5f);
}

float RootBend(const ToothPlace& t, float u) {
    static const float kUpperBend[8] = {0.4f, 1.3f, 0.9f, 0.8f, 0.8f, 0.9f, 1.0f, 1.1f};
    static const float kLowerBend[8] = {0.4f, 0.5f, 0.7f, 0.8f, 0.8f, 0.9f, 1.0f, 1.1f};
    const float d = (t.upper ? kUpperBend : kLowerBend)[t.position - 1];
    return -t.mesialSign * d * std::pow(Smooth(0.55f, 1.0f, u), 1.5f);
}

float TrunkLength(const ToothPlace& t) {
    if (t.type->cusps >= 4) return 3.2f;
    if (t.position == 4 && t.upper) return 6.0f;
    return t.type->root / 3;
}

std::vector<RootAxis> RootsOf(const ToothPlace& t) {
    const ToothType& ty = *t.type;
    const float trunk = TrunkLength(t), L = ty.root;
    const float ms = t.mesialSign;
    std::vector<RootAxis> r;
    const float rr = 0.27f * std::min(ty.width, ty.depth);
    const float bend = RootBend(t, 1);
    if (t.upper && ty.cusps == 4) {
        r.push_back({'a', vec3(ms * 0.22f * ty.width, -trunk, 0.2f * ty.depth),
                     vec3(ms * 0.32f * ty.width, -L, 0.3f * ty.depth), rr * 0.8f});
        r.push_back({'b', vec3(-ms * 0.22f * ty.width, -trunk, 0.2f * ty.depth),
                     vec3(-ms * 0.3f * ty.width, -L * 0.95f, 0.28f * ty.depth), rr * 0.75f});
        r.push_back(
            {'c', vec3(0, -trunk, -0.22f * ty.depth), vec3(0, -L * 1.02f, -0.42f * ty.depth), rr * 0.9f});
    } else if (t.upper && t.position == 4) {
        r.push_back({'a', vec3(0, -trunk, 0.2f * ty.depth), vec3(0, -L, 0.26f * ty.depth), rr * 0.75f});
        r.push_back(
            {'b', vec3(0, -trunk, -0.2f * ty.depth), vec3(0, -L * 0.97f, -0.26f * ty.depth), rr * 0.75f});
    } else if (!t.upper && ty.cusps == 5) {
        r.push_back(
            {'a', vec3(ms * 0.25f * ty.width, -trunk, 0), vec3(ms * 0.3f * ty.width, -L, 0), rr * 0.85f});
        r.push_back({'b', vec3(-ms * 0.25f * ty.width, -trunk, 0),
                     vec3(-ms * 0.33f * ty.width, -L * 0.92f, 0), rr * 0.8f});
    } else {
        r.push_back({'a', vec3(0, -trunk, 0), vec3(0, -L, 0), rr});
    }
    // the apical third bends distally
    for (RootAxis& a : r)
        a.apex.x += bend;
    return r;
}

std::string CanalLetters(const ToothPlace& t) {
    if (t.upper && t.position >= 6) return "abc";
    if (t.upper && t.position == 4) return "ab";
    if (!t.upper && t.position >= 6) return "ab";
    return "";
}

std::string PartLetters(const ToothPlace& t) {
    if (t.upper && (t.position == 4 || t.position == 8)) return "ab";
    if (t.upper && (t.position == 6 || t.position == 7)) return "abc";
    if (!t.upper && t.position >= 6) return "ab";
    return "a";
}

namespace {

// Rings of the tooth model: each ring is a function of the angle.
struct Ring {
    enum Kind { Root, Side, Cap } kind;
    float param; // root: y; side: v; cap: rho
};

struct ModelShape {
    const ToothPlace* t;
    ToothModel kind;
    float scale = 1;
    bool rootless = false;
    float yBottom = 0; // rootless models close here

    vec3 Point(const Ring& r, float th) const {
        const ToothType& ty = *t->type;
        if (r.kind == Ring::Root) {
            // Neck section shrinking towards the apex (or the trunk's end) and rounding off.
            float L = rootEnd();
            float u = std::clamp(-r.param / L, 0.0f, 1.0f); // 0 neck .. 1 end
            vec3 neck = CrownSide(*t, th, 0, scale);
            float taper = std::pow(std::max(0.0f, 1 - std::pow(u, 2.2f)), 0.6f);
            if (multiRoot()) taper = 1 - 0.18f * u;
            float round = Smooth(0, 1, u) * 0.5f;
            float rad = std::sqrt(neck.x * neck.x + neck.z * neck.z);
            float cr = std::min(ty.width, ty.depth) * 0.36f;
            float x = Lerp(neck.x, cr * std::cos(th) * (rad > 0 ? 1.f : 0.f), round) * taper;
            float z = Lerp(neck.z, cr * std::sin(th), round) * taper;
            // the junction's scallop fades out over the first millimetres of the root
            const float y = r.param + CejRise(*t, th) * Smooth(-3.5f, 0.0f, r.param);
            if (!multiRoot()) x += RootBend(*t, u);
            return vec3(x, y, z);
        }
        if (r.kind == Ring::Side) {
            if (kind == ToothModel::Preparation) {
                vec3 base = CrownSide(*t, th, 0, scale);
                float v = r.param;
                float shrink = 1 - 0.36f * Smooth(0.0f, 1.0f, v) - (v > 0.02f ? 0.06f : 0.0f);
                return vec3(base.x * shrink, Lerp(CejRise(*t, th), prepHeight(), v), base.z * shrink);
            }
            // from the cemento-enamel junction, higher on the proximal sides, up to the rim
            vec3 p = CrownSide(*t, th, r.param, scale);
            p.y = Lerp(CejRise(*t, th), rimHeight(), r.param);
            return p;
        }
        // cap
        float rho = r.param;
        if (kind == ToothModel::Preparation) {
            vec3 base = CrownSide(*t, th, 0, scale) * 0.58f;
            return vec3(base.x * rho, prepHeight() + 0.5f * (1 - rho * rho), base.z * rho);
        }
        vec3 rim = CrownSide(*t, th, 1, scale);
        const float aR = std::fabs(CrownSide(*t, 0, 1, scale).x), bR = CrownSide(*t, kPi / 2, 1, scale).z;
        float h = CapHeight(*t, rim.x * rho, rim.z * rho, rho, aR, bR);
        if (kind == ToothModel::Abrasion) h = std::min(h, 0.3f * CapRise(ty));
        return vec3(rim.x * rho, rimHeight() + h, rim.z * rho);
    }
    bool multiRoot() const { return RootsOf(*t).size() > 1; }
    float rootEnd() const { return multiRoot() ? TrunkLength(*t) : t->type->root; }
    float rimHeight() const {
        float h = RimHeight(*t->type);
        if (kind == ToothModel::Abrasion) h -= t->type->cusps == 0 ? 1.6f : 0.5f;
        return h;
    }
    float prepHeight() const { return t->type->crown * 0.6f; }
};

} // namespace

MeshData BuildToothModel(const ToothPlace& t, ToothModel kind, const std::string& mat) {
    MeshData m;
    m.SetSlots(std::vector<std::string>(10, mat));
    const SlotLayout lay = LayoutOf(t.upper, t.position);
    ModelShape shape{&t, kind};
    const bool multi = shape.multiRoot();
    std::vector<Ring> rings;
    const int NR = multi ? 5 : 11, NC = 10, NK = 14;
    const float rootEnd = shape.rootEnd();
    for (int j = 0; j <= NR; ++j) {
        float u = 1 - float(j) / NR; // 1 at the end, 0 at the neck
        float y = -rootEnd * u;
        if (j == 0) y = -rootEnd - (multi ? 0.6f : 0.0f);
        rings.push_back({Ring::Root, y});
    }
    for (int j = 1; j <= NC; ++j)
        rings.push_back({Ring::Side, float(j) / NC});
    for (int j = 1; j <= NK; ++j)
        rings.push_back({Ring::Cap, 1 - float(j) / NK});
    const int nv = static_cast<int>(rings.size()) - 1;
    // Other root slots besides 6, in order.
    std::vector<int> rootSlots;
    for (int s : lay.root)
        if (s != 6) rootSlots.push_back(s);
    auto ringPoint = [&](int i, int j) {
        const Ring& r = rings[j];
        if (j == 0 && !multi) return vec3(RootBend(t, 1), -rootEnd, 0);
        if (j == 0) return vec3(0, r.param, 0);
        if (r.kind == Ring::Cap && r.param <= 0) {
            vec3 c = shape.Point(r, 0);
            return vec3(0, c.y, 0);
        }
        return shape.Point(r, Theta(i));
    };
    auto slotOf = [&](int i, int j) {
        const Ring& lo = rings[j];
        const Ring& hi = rings[j + 1];
        float th = Theta(i) + kPi / NU;
        if (hi.kind == Ring::Cap) return lay.surface[4];
        if (hi.kind == Ring::Side) return lay.surface[SideCode(t, th)];
        float y = (lo.param + hi.param) / 2;
        if (y > -2.0f) return 6;
        if (multi) return rootSlots[0];
        float u = -y / rootEnd;
        if (u < 0.4f) return rootSlots[0];
        if (u < 0.6f) return rootSlots[1];
        if (u < 0.8f) return rootSlots[2];
        return rootSlots[3];
    };
    // The top face is mapped onto its box by the extent of the rim, so that thin biting edges still
    // spread over the whole box.
    float aMax = 0.1f, bMax = 0.1f;
    for (int i = 0; i < NU; ++i) {
        vec3 r = ringPoint(i, NR + NC);
        aMax = std::max(aMax, std::fabs(r.x) * 1.02f);
        bMax = std::max(bMax, std::fabs(r.z) * 1.02f);
    }
    GridSpec g;
    g.nu = NU;
    g.nv = nv;
    g.position = ringPoint;
    g.slotOf = slotOf;
    g.outward = [&](vec3 p) {
        vec3 o(p.x, 0, p.z);
        if (glm::length(o) < 0.05f) o = vec3(0, p.y > 0 ? 1.f : -1.f, 0);
        return o;
    };
    g.uv = [&](int i, int j, int s) -> vec2 {
        vec3 p = ringPoint(i, j);
        if (s == lay.surface[4])
            return SurfaceBox(4).At(std::clamp(0.5f + p.x / (2 * aMax), 0.f, 1.f),
                                    std::clamp(0.5f + p.z / (2 * bMax), 0.f, 1.f));
        for (int side = 0; side < 4; ++side)
            if (s == lay.surface[side]) {
                float local = std::fmod(Theta(i) / kDeg - SectorStart(side, t) + 720.0f, 360.0f);
                if (local > 180) local = 0; // the far seam of a wrapped sector
                float v =
                    rings[j].kind == Ring::Side ? rings[j].param : (rings[j].kind == Ring::Cap ? 1.0f : 0.0f);
                return SurfaceBox(side).At(std::clamp(local / 90.0f, 0.f, 1.f), v);
            }
        float hv = std::clamp(1 + p.y / std::max(1.0f, t.type->root), 0.f, 1.f);
        return RootBox().At(float(i) / NU, hv);
    };
    AddGrid(m, g);
    if (multi) {
        // Each root is one smooth tube from inside the trunk to its apex, its thirds on their own slots.
        for (const RootAxis& r : RootsOf(t)) {
            const int NRing = 12, NS = 16;
            vec3 axis = glm::normalize(r.apex - r.top);
            vec3 side =
                glm::normalize(glm::cross(axis, std::fabs(axis.x) < 0.9f ? vec3(1, 0, 0) : vec3(0, 0, 1)));
            vec3 side2 = glm::cross(axis, side);
            // Straight from the trunk with a slight spread, the apical third bending distally (the
            // apex in RootsOf already stands there; the bend is taken off the straight line).
            const float bend = RootBend(t, 1);
            auto centre = [&](float tt) {
                vec3 p = glm::mix(r.top + vec3(0, 1.2f, 0), r.apex - vec3(bend, 0, 0), tt);
                p.x += std::sin(tt * kPi) * 0.3f * r.top.x + RootBend(t, tt);
                return p;
            };
            GridSpec rg;
            rg.nu = NS;
            rg.nv = NRing;
            rg.position = [&](int i, int j) {
                float tt = float(j) / NRing;
                if (j == NRing) return r.apex;
                float rad = r.radius * (1 - 0.8f * std::pow(tt, 1.6f)) + 0.05f;
                float th = 2 * kPi * i / NS;
                return centre(tt) + (side * std::cos(th) + side2 * std::sin(th)) * rad;
            };
            rg.slotOf = [&](int, int j) { return rootSlots[1 + std::min(2, j * 3 / NRing)]; };
            rg.uv = [&](int i, int j, int) { return RootBox().At(float(i) / NS, 1 - float(j) / NRing); };
            rg.outward = [&](vec3 p) {
                vec3 d = p - r.top;
                float along = glm::dot(d, axis);
                vec3 c = centre(std::clamp(along / glm::length(r.apex - r.top), 0.0f, 1.0f));
                vec3 o = p - c;
                return glm::length(o) > 1e-4f ? o : axis;
            };
            AddGrid(m, rg);
        }
    }
    m.ComputeNormals(true);
    LeanPalatalNormals(m, t);
    return m;
}

MeshData BuildCrown(const ToothPlace& t, const std::array<std::string, 3>& order, float scale,
                    float halfSide) {
    MeshData m;
    if (halfSide != 0)
        m.SetSlots({order[0]});
    else
        m.SetSlots({order[0], order[1], order[2]});
    auto slot = [&](const char* name) {
        for (int k = 0; k < static_cast<int>(m.sub.size()); ++k)
            if (m.materials[k] == name) return k;
        return 0;
    };
    const int sBody = slot("zahn"), sNeck = slot("zahnhals"), sVeneer = slot("verblendung");
    ModelShape shape{&t, ToothModel::Master, scale};
    const int NC = 10, NK = 8;
    // ring 0: bottom centre, ring 1: margin, rings 2..NC+1 side, then the cap
    auto point = [&](int i, int j) -> vec3 {
        if (j == 0) return vec3(0, -0.4f, 0);
        if (j == 1) {
            vec3 p = CrownSide(t, Theta(i), 0, scale * 0.96f);
            p.y = -0.4f;
            return p;
        }
        if (j <= NC + 1) {
            float v = float(j - 1) / NC;
            vec3 p = CrownSide(t, Theta(i), v, scale);
            p.y = v * RimHeight(*t.type) + 0.15f;
            return p;
        }
        float rho = 1 - float(j - NC - 1) / NK;
        if (rho <= 0) return vec3(0, shape.Point({Ring::Cap, 0}, 0).y + 0.2f, 0);
        vec3 p = shape.Point({Ring::Cap, rho}, Theta(i));
        p.y += 0.2f;
        return p;
    };
    GridSpec g;
    g.nu = NU;
    g.nv = NC + NK + 1;
    g.position = point;
    g.slotOf = [&](int i, int j) {
        if (halfSide != 0) {
            float x = std::cos(Theta(i) + kPi / NU);
            if (x * t.mesialSign * halfSide < 0) return -1;
            return 0;
        }
        // the metal collar of a veneered crown: a band of a millimetre or two above the gum
        if (j <= 4) return j == 0 ? sBody : sNeck;
        float d = (Theta(i) + kPi / NU) / kDeg;
        if (j <= NC && d > 25 && d < 155) return sVeneer;
        return sBody;
    };
    g.uv = [&](int i, int j, int) { return vec2(float(i) / NU, float(j) / (NC + NK + 1)); };
    g.outward = [&](vec3 p) {
        vec3 o(p.x, 0, p.z);
        if (glm::length(o) < 0.05f) o = vec3(0, p.y > 1 ? 1.f : -1.f, 0);
        return o;
    };
    AddGrid(m, g);
    m.ComputeNormals(true);
    LeanPalatalNormals(m, t);
    return m;
}

MeshData BuildHalf(const ToothPlace& t, bool mesial, const std::string& material) {
    MeshData full = BuildToothModel(t, ToothModel::Master, material);
    MeshData m;
    m.SetSlots({material});
    const float want = mesial ? t.mesialSign : -t.mesialSign;
    std::vector<int> remap(full.pos.size(), -1);
    for (auto& s : full.sub)
        for (size_t k = 0; k + 2 < s.size(); k += 3) {
            vec3 c = (full.pos[s[k]] + full.pos[s[k + 1]] + full.pos[s[k + 2]]) / 3.0f;
            if (c.x * want < -0.05f) continue;
            uint32_t idx[3];
            for (int e = 0; e < 3; ++e) {
                uint32_t v = s[k + e];
                if (remap[v] < 0) remap[v] = static_cast<int>(m.Vertex(full.pos[v], full.nrm[v], full.uv[v]));
                idx[e] = static_cast<uint32_t>(remap[v]);
            }
            m.Tri(0, idx[0], idx[1], idx[2]);
        }
    // Cut face in the plane x = 0, between the profiles at 90 and 270 degrees.
    ModelShape shape{&t, ToothModel::Master};
    std::vector<vec3> front, back;
    const int NR = 11, NC = 10, NK = 8;
    const float rootEnd = shape.multiRoot() ? TrunkLength(t) : t.type->root;
    for (int j = 0; j <= NR; ++j) {
        float y = -rootEnd * (1 - float(j) / NR);
        front.push_back(shape.Point({Ring::Root, y}, kPi / 2));
        back.push_back(shape.Point({Ring::Root, y}, 3 * kPi / 2));
    }
    for (int j = 1; j <= NC; ++j) {
        front.push_back(shape.Point({Ring::Side, float(j) / NC}, kPi / 2));
        back.push_back(shape.Point({Ring::Side, float(j) / NC}, 3 * kPi / 2));
    }
    for (int j = 1; j < NK; ++j) {
        front.push_back(shape.Point({Ring::Cap, 1 - float(j) / NK}, kPi / 2));
        back.push_back(shape.Point({Ring::Cap, 1 - float(j) / NK}, 3 * kPi / 2));
    }
    GridSpec g;
    g.nu = 1;
    g.nv = static_cast<int>(front.size()) - 1;
    g.position = [&](int i, int j) { return i == 0 ? front[j] : back[j]; };
    g.slotOf = [](int, int) { return 0; };
    g.uv = [&](int i, int j, int) { return RootBox().At(float(i), float(j) / g.nv); };
    g.outward = [&](vec3) { return vec3(-want, 0, 0); };
    AddGrid(m, g);
    m.ComputeNormals(false);
    return m;
}

MeshData BuildGhost(const ToothPlace& t, const std::string& material) {
    MeshData m = BuildCrown(t, {material, material, material}, 0.97f);
    MeshData one;
    one.SetSlots({material});
    one.Append(m);
    return one;
}

} // namespace assetgen
