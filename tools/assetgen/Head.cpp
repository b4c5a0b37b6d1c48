// The two heads, the woman's hair and the man's tongue.
//
// The skin is a grid over (theta, y): theta the angle around a vertical axis (0 in front), y the
// height. At each height a skull-and-face outline (half width W, front depth F, back depth B around
// z = zc) carries the facial features as pushes along Z; below the line of the jaw the face shrinks
// towards its axis and a smooth union with the neck (its own outline and axis) forms the jaw line and
// the throat, so that head and neck are one surface. The eyes are an eyeball surface seen through the
// opening of the lids; the ears are closed shells of their own, set into the side of the head.
// Columns and rows are dense where the face is detailed (eyes, nose, lips, chin) and coarse on the
// back of the skull and the neck.
//
// The lips are split along the mouth line (y = 0) between their corners and a closed pouch runs from
// the lips around the teeth to the throat; the morph channel "Mouth" turns the lower lip, chin and the
// pouch's floor about the jaw joint as the clip MouthOpen turns the lower jaw (the lip corners follow
// a quarter of the way, the upper lip lifts a little to show the upper incisal edges).
#include "SceneGen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace assetgen {

namespace {

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float Gauss(float x, float c, float w) {
    return std::exp(-((x - c) / w) * ((x - c) / w));
}
float SoftMax(float a, float b, float k) {
    return 0.5f * (a + b + std::sqrt((a - b) * (a - b) + k * k));
}

struct Station {
    float y, W, F, B, zc;
};
// Skull and face down to the chin (the face shrinks away below the jaw line).
const Station kFace[] = {{120, 73, 79, 96, 40}, {100, 76, 83, 100, 40}, {85, 76, 85, 100, 40},
                         {72, 75, 85, 98, 40},  {60, 74, 83, 95, 40},   {45, 72, 82, 90, 40},
                         {30, 69, 83, 85, 40},  {15, 65, 84, 79, 40},   {0, 61, 83, 73, 41},
                         {-12, 57, 80, 68, 42}, {-25, 53, 83, 63, 43},  {-36, 47, 79, 57, 44},
                         {-46, 40, 66, 51, 45}, {-56, 30, 46, 46, 46}};
// The neck, from inside the head down into the slopes of the shoulders, which the pictures' frame
// cuts: the body's end is never seen as a stand.
const Station kNeck[] = {{40, 43, 37, 52, 50},    {-20, 45, 39, 56, 50},   {-50, 46, 41, 56, 49},
                         {-80, 47, 43, 56, 48},   {-108, 51, 45, 58, 47},  {-124, 68, 52, 62, 47},
                         {-138, 120, 62, 68, 47}, {-154, 168, 70, 74, 47}, {-172, 190, 74, 78, 47},
                         {-190, 198, 76, 80, 47}};
constexpr float kTop = kHeadTop, kBottom = kHeadBottom;

template <size_t N> Station Interp(const Station (&st)[N], float y) {
    const int n = static_cast<int>(N);
    if (y >= st[0].y) return st[0];
    for (int i = 0; i + 1 < n; ++i) {
        const Station &a = st[i], &b = st[i + 1];
        if (y <= a.y && y >= b.y) {
            // Catmull-Rom between a and b for a smooth outline
            const Station& p0 = st[std::max(i - 1, 0)];
            const Station& p3 = st[std::min(i + 2, n - 1)];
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
    Station s = st[n - 1];
    s.y = y;
    return s;
}

Station FaceStation(float y) {
    if (y >= 120) {
        Station s = kFace[0];
        float k = std::sqrt(std::max(0.0f, 1 - std::pow((y - 120) / (kTop - 120), 2.4f)));
        s.W *= k, s.F *= k, s.B *= k;
        s.y = y;
        return s;
    }
    return Interp(kFace, y);
}

struct Style {
    bool woman = false;
    float jaw = 1, nose = 1, lips = 1, brow = 1, chin = 1;
    float mouthHalf = 25;       // the lip corners at x = +-mouthHalf
    float upperRed = 7.5f;      // height of the upper lip's red at the middle
    float lowerRed = 8.5f;      // and of the lower lip's
    float eyeX = 29, eyeY = 60; // the pupil
    float eyeHalf = 14;         // half the width of the eye opening
    float lidUp = 4.4f, lidLo = 3.6f;
};

Style StyleOf(bool woman) {
    Style s;
    s.woman = woman;
    if (woman) {
        s.jaw = 0.55f, s.nose = 0.82f, s.lips = 1.3f, s.brow = 0.35f, s.chin = 0.7f;
        s.mouthHalf = 23.5f, s.upperRed = 8.5f, s.lowerRed = 10.5f;
        s.eyeX = 28.5f, s.eyeHalf = 13.5f, s.lidUp = 4.9f, s.lidLo = 3.8f;
    }
    return s;
}

// ---------------------------------------------------------------- lips, eyes, hair: the layout

// Height of the upper lip's red border over x (the bow of the upper lip) and of the lower lip's.
float UpperBorder(const Style& s, float x) {
    const float ax = std::fabs(x), t = std::min(1.0f, ax / s.mouthHalf);
    return 0.6f + (s.upperRed - 0.6f) * std::pow(1 - t * t, 0.75f) + 1.3f * Gauss(ax, 5.5f, 2.6f) -
           1.0f * Gauss(x, 0, 2.2f);
}
float LowerBorder(const Style& s, float x) {
    const float t = std::min(1.0f, std::fabs(x) / s.mouthHalf);
    // fullest in the middle, thinning to the corners
    return -(0.6f + (s.lowerRed - 0.6f) * std::pow(1 - t * t, 0.85f));
}
float LipRed(const Style& s, float x, float y) {
    if (std::fabs(x) > s.mouthHalf + 1) return 0;
    const float side = 1 - Smooth(s.mouthHalf - 1.5f, s.mouthHalf + 0.5f, std::fabs(x));
    const float up = Smooth(0.45f, -0.45f, y - UpperBorder(s, x));
    const float lo = Smooth(-0.45f, 0.45f, y - LowerBorder(s, x));
    return side * up * lo;
}

// The eye opening in eye coordinates: d along x from the pupil (negative towards the nose).
struct Lids {
    float up, lo; // heights of the lid margins
};
Lids LidsAt(const Style& s, float d) {
    const float t = std::clamp(d / s.eyeHalf, -1.0f, 1.0f);
    const float tilt = 0.9f * t; // the outer corner a little higher
    // the upper lid peaks a little towards the nose, the lower one a little outwards
    const float tu = std::clamp(t + 0.12f, -1.0f, 1.0f), tl = std::clamp(t - 0.1f, -1.0f, 1.0f);
    return {s.eyeY + 0.4f + tilt + s.lidUp * std::pow(1 - tu * tu, 0.7f),
            s.eyeY + 0.4f + tilt - s.lidLo * std::pow(1 - tl * tl, 0.85f)};
}
// 1 inside the opening, falling to 0 across the lid margin; negative distance outside.
float EyeOpen(const Style& s, float ax, float y) {
    const float d = ax - s.eyeX;
    if (std::fabs(d) >= s.eyeHalf) return 0;
    Lids l = LidsAt(s, d);
    return Smooth(-0.3f, 0.35f, std::min(l.up - y, y - l.lo));
}

// The scalp hair's outline: the height of the hairline over the angle around the head.
float Hairline(const Style& s, float ath) {
    // the forehead's hairline, receding a little at the man's temples; down in front of the ear (the
    // man's sideburn), over the ear and behind it down to the nape
    float h = s.woman ? 127 + 3 * std::cos(ath * 2.5f)
                      : 122 - 6 * Smooth(0.2f, 0.5f, ath) + 4 * Smooth(0.55f, 0.8f, ath);
    h -= (h - (s.woman ? 46.0f : 36.0f)) * Smooth(1.0f, 1.34f, ath);
    h += (s.woman ? 32.0f : 44.0f) * Smooth(1.6f, 1.7f, ath);
    h -= (s.woman ? 86.0f : 88.0f) * Smooth(1.93f, 2.4f, ath);
    h -= 7 * Smooth(2.6f, kPi, ath); // the nape's hairline dips to the middle
    return h;
}
float HairMask(const Style& s, float ath, float y) {
    return Smooth(-1.2f, 1.2f, y - Hairline(s, ath));
}

// ---------------------------------------------------------------- the shape

// Line of the jaw: below it the face gives way to the neck.
float JawLine(float ath) {
    return -39 + 15 * Smooth(0.35f, 1.35f, ath) + 12 * Smooth(1.45f, 2.2f, ath);
}

struct Shape {
    Style s;
    float eyeZ = 0; // front of the eyeball

    explicit Shape(bool woman) : s(StyleOf(woman)) {
        // The eyeball's front sits a little behind the face surface at the pupil.
        float lo = 0, hi = 1.2f;
        for (int k = 0; k < 40; ++k) {
            float m = 0.5f * (lo + hi);
            (Face(m, s.eyeY, false).x < s.eyeX ? lo : hi) = m;
        }
        eyeZ = Face(lo, s.eyeY, false).z + 2.5f;
    }

    // Skull and face with their features, before the union with the neck.
    vec3 Face(float th, float y, bool eyes) const {
        Station st = FaceStation(y);
        float W = st.W, F = st.F;
        const float lowFace = Smooth(40, 0, y);
        if (s.woman) W *= 1 - 0.05f * lowFace, F -= 2.5f * Gauss(y, -30, 9);
        W *= 1 + 0.03f * (s.jaw - 1) * Smooth(10, -20, y);
        const float sn = std::sin(th), cs = std::cos(th);
        auto sp = [](float v, float e) { return (v < 0 ? -1.f : 1.f) * std::pow(std::fabs(v), e); };
        // The back of the skull is round, the face a little flatter than a circle; the lower face
        // narrows towards the chin in front.
        const float chinNarrow = (s.woman ? 0.4f : 0.24f) * Smooth(12, -44, y);
        float x = W * sp(sn, 0.92f) * (cs > 0 ? 1 - chinNarrow * std::pow(cs, 1.6f) : 1.0f);
        float z = st.zc - (cs > 0 ? F * sp(cs, 0.8f) * (0.93f + 0.07f * cs) : st.B * sp(cs, 0.95f));
        if (cs > 0 && y < 145 && y > -60) {
            float f = Push(x, y);
            const float fade = Smooth(0, 0.35f, cs);
            z -= f * fade;
            if (eyes) z = EyeSurface(x, y, z, fade);
        }
        // the angle of the jaw, the cheek bones and the hollow of the temples
        const float side = std::fabs(th);
        x += (x < 0 ? -1.f : 1.f) * (s.jaw * 7.0f * Gauss(y, -14, 11) * Gauss(side, 1.25f, 0.35f) +
                                     2.5f * Gauss(y, 47, 8) * Gauss(side, 1.05f, 0.3f) -
                                     3.0f * Gauss(y, 78, 9) * Gauss(side, 1.15f, 0.25f));
        return {x, y, z};
    }

    // Forward push of the facial features at (x, y) on the front of the face.
    float Push(float x, float y) const {
        const float ax = std::fabs(x);
        float f = 0;
        // Forehead: the brow ridge (stronger in the man), the dip at the root of the nose.
        f += s.brow * 4.2f * Gauss(y, 75, 5.5f) * (1 - Smooth(30, 50, ax));
        f += s.brow * 1.5f * Gauss(x, 0, 9) * Gauss(y, 77, 5);
        f += 1.5f * Gauss(ax, 22, 10) * Gauss(y, 105, 14); // frontal eminences
        f -= 2.8f * Gauss(x, 0, 7) * Gauss(y, 67, 4);
        // Nose: bridge, tip, wings and the base at y = 18.
        float P = 0, wN = 5.5f;
        if (y > 26 && y < 70) {
            float t = (70 - y) / 44;
            P = 2 + 13 * t + 4 * t * t * t;
            wN = 6 + 4 * t * t;
        } else if (y <= 26) {
            P = 19 * Smooth(17.2f, 26, y);
            wN = 10;
        }
        P += 3.0f * Gauss(y, 28, 3.5f);
        f += s.nose * P * std::exp(-std::pow(ax / wN, 2.2f));
        f += s.nose * 6.0f * Gauss(ax, 11.5f, 3.8f) * Gauss(y, 22.5f, 4.0f); // wings
        f -= s.nose * 1.6f * Gauss(ax, 16, 1.8f) * Gauss(y, 23, 5);          // their crease
        // Eye sockets, cheek bones, cheeks; the man's hollow below the cheek bones.
        f -= 3.5f * Gauss(ax, s.eyeX, 14) * Gauss(y, s.eyeY, 10);
        f += 5.0f * Gauss(ax, 41, 12) * Gauss(y, 45, 8);
        f += (s.woman ? 4.5f : 3.5f) * Gauss(ax, 35, 11) * Gauss(y, 22, 12);
        if (!s.woman) f -= 0.7f * Gauss(ax, 46, 7) * Gauss(y, 12, 8);
        // Nasolabial folds: a shallow crease from beside the nose to beyond the mouth corners.
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            float lx = sgn * (16 + (24 - y) * 0.42f);
            f -= (s.woman ? 0.6f : 0.9f) * Gauss(x, lx, 2.6f) * Smooth(-8, 4, y) * Smooth(26, 18, y);
        }
        // Upper lip skin: philtrum ridges and groove.
        const float philtrum =
            Smooth(17, 13, y) * Smooth(UpperBorder(s, x) - 0.5f, UpperBorder(s, x) + 1.5f, y);
        f += philtrum * (0.7f * Gauss(ax, 4.5f, 1.6f) - 0.5f * Gauss(x, 0, 2.0f));
        // The lips: the red bulges forward from the closed mouth line and rolls in towards it.
        f += Lip(x, y);
        // The fold under the lower lip, the chin.
        const float inMouth = 1 - Smooth(s.mouthHalf - 4, s.mouthHalf + 6, ax);
        f -= 2.6f * Gauss(y, -14.5f, 3.5f) * inMouth;
        f += s.chin * 4.0f * Gauss(y, -29, 7) * Gauss(x, 0, s.woman ? 13.0f : 17.0f);
        if (!s.woman) f += 1.2f * Gauss(y, -30, 6) * (Gauss(ax, 9, 5)); // the square of a man's chin
        // the corner of the mouth
        f -= 1.6f * Gauss(ax, s.mouthHalf + 1, 2.2f) * Gauss(y, 0, 2.5f);
        return f;
    }

    float Lip(float x, float y) const {
        const float ax = std::fabs(x);
        if (ax > s.mouthHalf + 3) return 0;
        const float t = std::min(1.0f, ax / s.mouthHalf);
        const float along = std::sqrt(std::max(0.0f, 1 - t * t));
        if (y >= 0) {
            const float b = UpperBorder(s, x), r = y / b;
            float p =
                r < 1 ? 0.25f + 0.75f * (1 - (1 - r) * (1 - r)) : std::exp(-std::pow((y - b) / 1.3f, 2.f));
            // the tubercle: the middle of the upper lip's red bulges over the closing line
            const float tubercle = 1.1f * Gauss(x, 0, 4.0f) * Gauss(r, 0.35f, 0.35f);
            return s.lips * (5.8f * along * p + tubercle) - 2.6f * Gauss(y, 0, 1.0f) * along;
        }
        const float b = -LowerBorder(s, x), r = -y / b;
        float p =
            r < 1 ? (0.25f + 0.75f * std::sqrt(std::max(0.0f, 1 - (1 - r) * (1 - r)))) * (1 - 0.25f * r * r)
                  : 0.75f * std::exp(-std::pow((-y - b) / 2.4f, 2.f));
        // the lower lip's pillow: fuller in the middle, tucked in under the upper lip at the corners
        return s.lips * 4.2f * std::pow(along, 1.6f) * p * (0.9f + 0.2f * Gauss(x, 0, 9.0f)) -
               2.6f * Gauss(y, 0, 1.0f) * along;
    }

    // The eyeball seen through the lids, blended into the face around the eye.
    float EyeSurface(float x, float y, float z, float fade) const {
        const float ax = std::fabs(x), d = ax - s.eyeX, dy = y - s.eyeY;
        const float rho = std::sqrt((d / 19) * (d / 19) + (dy / 12) * (dy / 12));
        if (rho > 1.25f) return z;
        // an ellipsoid ball, flatter across than a sphere would look in the opening
        const float q = 1 - (d / 24) * (d / 24) - (dy / 17) * (dy / 17);
        const float ball = eyeZ + 11 - 11 * std::sqrt(std::max(0.0f, q));
        const float open = EyeOpen(s, ax, y);
        Lids l = LidsAt(s, std::clamp(d, -s.eyeHalf, s.eyeHalf));
        // lids: thick at their margins, the upper one with a fold above it
        float lid = 1.5f * (1 - open);
        const float above = y - l.up;
        if (above > 0)
            lid += 1.2f * Smooth(0, 2.5f, above) * Smooth(9, 4, above) - 0.8f * Gauss(above, 5, 1.4f);
        const float under = l.lo - y;
        if (under > 0) lid += 0.6f * Gauss(under, 2.2f, 1.5f);
        // the cornea bulges a little over the iris
        const float ir = std::hypot(d + 0.4f, dy - 0.4f);
        const float cornea = 0.8f * open * std::max(0.0f, 1 - (ir / 6.0f) * (ir / 6.0f));
        const float e = (1 - Smooth(0.8f, 1.25f, rho)) * fade;
        return z + (ball - lid - cornea - z) * e;
    }

    // The neck's extent from the face axis (0, zc) along the horizontal direction dir.
    float NeckReach(float y, float zc, vec2 dir) const {
        Station n = Interp(kNeck, y);
        float W = n.W * (s.woman ? 0.9f : 1.0f);
        float best = 0;
        for (float D : {n.F * (s.woman ? 0.92f : 1.0f), n.B}) {
            // (t dx / W)^2 + ((zc + t dz - n.zc) / D)^2 = 1
            const float a = (dir.x / W) * (dir.x / W) + (dir.y / D) * (dir.y / D);
            const float b = 2 * dir.y * (zc - n.zc) / (D * D);
            const float c = ((zc - n.zc) / D) * ((zc - n.zc) / D) - 1;
            const float disc = b * b - 4 * a * c;
            if (disc < 0) continue;
            const float t = (-b + std::sqrt(disc)) / (2 * a);
            const float zt = zc + t * dir.y;
            if ((D == n.B) == (zt >= n.zc)) best = std::max(best, t);
        }
        return best;
    }

    vec3 Skin(float th, float y) const {
        vec3 p = Face(th, y, true);
        const float zc = FaceStation(y).zc;
        vec2 o(p.x, p.z - zc);
        float r = glm::length(o);
        const vec2 dir = r > 1e-4f ? o / r : vec2(0, -1);
        // below the jaw line the face gives way to the neck
        const float below = JawLine(std::fabs(th)) - y;
        // In front the woman's chin turns under over a longer stretch and meets the throat in a wide
        // curve: a short turn leaves a ledge that faces straight down and shows as a dark patch.
        const float chinFront = s.woman ? Smooth(0.9f, 0.2f, std::fabs(th)) : 0.0f;
        const float reach =
            (s.woman ? 10.0f + 4.0f * chinFront : 8.0f) + 18 * Smooth(1.6f, 2.4f, std::fabs(th));
        if (below > 0) r *= std::sqrt(std::max(0.0f, 1 - std::pow(below / reach, 2.0f)));
        if (y < 40) {
            float n = NeckReach(y, zc, dir);
            // the man's larynx
            if (!s.woman) n += 3.5f * Gauss(y, -74, 7) * std::pow(std::max(0.0f, -dir.y), 40.0f);
            r = SoftMax(r, n, s.woman ? 7.0f + 7.0f * chinFront : 5.0f);
        }
        p.x = dir.x * r;
        p.z = zc + dir.y * r;
        // the man's short hair stands a little off the scalp
        if (!s.woman) {
            const float h = HairMask(s, std::fabs(th), y);
            if (h > 0) {
                vec3 out = glm::normalize(vec3(dir.x, 0.6f * Smooth(110, 150, y) + 0.05f, dir.y));
                p += out * (h * (1.6f + 4.0f * Smooth(90, 145, y)));
            }
        }
        return p;
    }
};

// Sample positions with a given density (samples per unit) over [a, b], n intervals.
std::vector<float> Spread(float a, float b, int n, const std::function<float(float)>& density) {
    const int fine = 4000;
    std::vector<double> cum(fine + 1, 0);
    for (int k = 0; k < fine; ++k) {
        float t = a + (b - a) * (k + 0.5f) / fine;
        cum[k + 1] = cum[k] + density(t);
    }
    std::vector<float> out(n + 1);
    int k = 0;
    for (int i = 0; i <= n; ++i) {
        double target = cum[fine] * i / n;
        while (k < fine && cum[k + 1] < target)
            ++k;
        double f = cum[k + 1] > cum[k] ? (target - cum[k]) / (cum[k + 1] - cum[k]) : 0;
        out[i] = a + (b - a) * static_cast<float>((k + f) / fine);
    }
    out[0] = a, out[n] = b;
    return out;
}

std::vector<float> Columns(int nu) {
    // dense over the face, coarse at the back
    auto dens = [](float th) {
        float a = std::fabs(th);
        return 0.28f + 0.72f * (1 - Smooth(0.8f, 1.55f, a)) + 0.12f * (1 - Smooth(1.6f, 2.2f, a));
    };
    return Spread(-kPi, kPi, nu, dens);
}

std::vector<float> Rows() {
    auto dens = [](float y) {
        float d = 1 / 5.5f; // neck
        d = std::max(d, (1 / 2.4f) * Smooth(-90, -62, y) * Smooth(150, 125, y));
        d = std::max(d, (1 / 1.6f) * Smooth(-62, -52, y) * Smooth(104, 96, y));
        d = std::max(d, (1 / 1.05f) * Smooth(-50, -44, y) * Smooth(-24, -30, y)); // under the chin
        d = std::max(d, (1 / 0.9f) * Smooth(-16, -12, y) * Smooth(12, 9, y));     // lips
        d = std::max(d, (1 / 1.1f) * Smooth(13, 16, y) * Smooth(30, 27, y));      // base of the nose
        d = std::max(d, (1 / 1.0f) * Smooth(50, 53, y) * Smooth(69, 66, y));      // eyes
        return d;
    };
    // The cap of the skull is sampled by angle: there the surface runs nearly flat.
    std::vector<float> r;
    const int cap = 12;
    for (int k = 0; k < cap; ++k)
        r.push_back(125 + (kTop - 125) * std::sin(0.5f * kPi * (cap - k) / cap));
    std::vector<float> upper = Spread(125, 0, 44, dens), lower = Spread(0, kBottom, 24, dens);
    r.insert(r.end(), upper.begin(), upper.end());
    r.insert(r.end(), lower.begin() + 1, lower.end());
    return r;
}

// ---------------------------------------------------------------- the mouth channel

// The lip corners follow a quarter of the jaw's turn.
float Corner(const Style&) {
    return 0.25f;
}
// Weight of the jaw's rotation for a skin vertex at rest position p, ath its angle around the head.
float MouthWeight(const Style& s, vec3 p, float ath) {
    const float ax = std::fabs(p.x), wc = Corner(s) * Smooth(0, -25, p.z); // only round the mouth
    const float corner = wc * std::exp(-0.5f * std::pow(std::max(0.0f, ax - s.mouthHalf) / 5.0f, 2.f));
    if (p.y >= 0)
        return ax < s.mouthHalf ? wc * std::exp(-0.5f * (std::pow((ax - s.mouthHalf) / 5.0f, 2.f) +
                                                         std::pow(p.y / 5.0f, 2.f)))
                                : corner * std::exp(-0.5f * std::pow(p.y / 5.0f, 2.f));
    const float t = std::min(1.0f, ax / s.mouthHalf);
    const float top = ax < s.mouthHalf ? (wc + (1 - wc) * (1 - t * t)) * Smooth(0, -25, p.z) : corner;
    // the throat and the sides of the neck give way over a long stretch, so that the chin's turn
    // towards the neck compresses the skin there without folding it
    const float body = Smooth(62, 14, ax) * (1 - Smooth(JawLine(ath) - 2, JawLine(ath) - 72, p.y)) *
                       (1 - Smooth(12, 52, p.z));
    return top + (body - top) * Smooth(0, -12, p.y);
}
float LowerLipWeight(const Style& s, float x) {
    const float t = std::min(1.0f, std::fabs(x) / s.mouthHalf), wc = Corner(s);
    return wc + (1 - wc) * (1 - t * t);
}
// The upper lip lifts and rolls in a little as the mouth opens.
vec3 UpperLift(const Style& s, vec3 p) {
    const float t = std::fabs(p.x) / s.mouthHalf;
    if (t >= 1 || p.y < -0.01f || p.z > -15) return vec3(0);
    return vec3(0, 4.2f, 1.2f) * (1 - t * t) * std::exp(-std::pow(p.y / 7.0f, 2.f));
}

vec3 TurnJaw(vec3 p, float w) {
    Pose j = LowerJawPose();
    Pose r{{0, 0, 0}, Euler({kMouthOpenDegrees * w, 0, 0})};
    Pose full = j * r * j.Inverse();
    return full.Apply(p);
}

// Smooth normals where vertices of one group share a position (the seam at the back, the poles), but
// not across groups (the two lips' edges lie on each other with the mouth closed).
std::vector<vec3> GroupNormals(const MeshData& m, const std::vector<vec3>& pos,
                               const std::vector<int>& group) {
    std::vector<vec3> acc(pos.size(), vec3(0));
    for (auto& s : m.sub)
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            vec3 n = glm::cross(pos[s[i + 1]] - pos[s[i]], pos[s[i + 2]] - pos[s[i]]);
            acc[s[i]] += n, acc[s[i + 1]] += n, acc[s[i + 2]] += n;
        }
    std::map<std::tuple<long long, long long, long long, int>, vec3> sum;
    auto key = [&](size_t i) {
        return std::make_tuple(std::llround(pos[i].x * 1000.0), std::llround(pos[i].y * 1000.0),
                               std::llround(pos[i].z * 1000.0), group[i]);
    };
    for (size_t i = 0; i < pos.size(); ++i)
        sum[key(i)] += acc[i];
    std::vector<vec3> out(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        vec3 n = sum[key(i)];
        float l = glm::length(n);
        out[i] = l > 1e-12f ? n / l : vec3(0, 1, 0);
    }
    return out;
}

// ---------------------------------------------------------------- ears

// An ear as a closed shell: its outer face carries rim, antihelix, bowl and lobe; its back runs into
// the side of the head. side: +1 or -1 (the sign of x).
void AddEar(MeshData& m, const Shape& sh, float side, std::vector<float>& weight, std::vector<int>& group) {
    const float yc = 45, zc = 56, H = 29, Wd = 15.5f;
    // where the head's side is at the ear's centre
    float xs = 0;
    for (int k = 0; k <= 200; ++k) {
        float th = side * (1.2f + 0.9f * k / 200);
        vec3 p = sh.Skin(th, yc);
        if (std::fabs(p.z - zc) < 1.5f) xs = std::max(xs, std::fabs(p.x));
    }
    const int NA = 48, NR = 12;
    auto outline = [&](float phi) {
        // taller than wide, the top rounder, the lobe narrower; phi 0 points up
        float a = std::cos(phi), b = std::sin(phi);
        float w = Wd * (a > 0 ? 1.0f : 0.72f + 0.28f * (1 + a));
        float h = H * (a > 0 ? 1.0f : 1.05f);
        return vec2(b * w + (a < 0 ? 2.5f * a * a : 0), a * h);
    };
    auto outer = [&](float rr, float phi) {
        // relief of the outer face, as height above the side of the head
        vec2 q = outline(phi) * rr;
        const float back = (q.x + Wd) / (2 * Wd); // 0 at the front edge, 1 at the back edge
        float h = 2.0f + 13.0f * back * Smooth(-H, 0, q.y + 8);
        h += 3.5f * Smooth(0.72f, 0.95f, rr) * Smooth(1.02f, 0.96f, rr) *
             Smooth(-0.4f, 0.2f, std::cos(phi) + 0.4f);
        h -= 2.2f * Gauss(rr, 0.72f, 0.1f) * Smooth(-0.6f, 0.2f, std::cos(phi)); // the groove inside the rim
        h += 1.8f * Gauss(rr, 0.5f, 0.12f) * Smooth(-0.5f, 0.4f, std::cos(phi - 0.6f * side)); // antihelix
        h -= 4.5f * Gauss(q.x, -3, 5.5f) * Gauss(q.y, -4, 7);                                  // the bowl
        h += 2.2f * Gauss(q.x, -12, 2.5f) * Gauss(q.y, -6, 4);                                 // tragus
        return h;
    };
    const uint32_t base = static_cast<uint32_t>(m.pos.size());
    // a patch of plain skin behind the sideburn and below the hair
    const vec2 uvAt((side * 1.8f + kPi) / (2 * kPi), (yc - kBottom) / (kTop - kBottom));
    // rows: 0 .. NR on the outer face from the centre to the rim, NR + 1 .. 2 NR on the back
    for (int j = 0; j <= 2 * NR; ++j)
        for (int i = 0; i < NA; ++i) {
            const float phi = 2 * kPi * i / NA;
            const bool front = j <= NR;
            const float rr = front ? float(j) / NR : float(2 * NR - j) / NR;
            vec2 q = outline(phi) * rr;
            float h;
            if (front)
                h = outer(rr, phi);
            else {
                // the back: from the rim down into the head
                const float rim = outer(1, phi);
                h = rim - (rim + 6) * Smooth(1.0f, 0.35f, rr);
            }
            vec3 p(side * (xs - 2.0f + h), yc + q.y, zc + q.x);
            m.Vertex(p, vec3(side, 0, 0), uvAt + vec2(0.004f * q.x / Wd, 0.01f * q.y / H));
            weight.push_back(0);
            group.push_back(2 + (side > 0));
        }
    auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * NA + (i % NA)); };
    for (int j = 0; j < 2 * NR; ++j)
        for (int i = 0; i < NA; ++i) {
            uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // wound outwards: the outer face looks along +side x
            vec3 n = glm::cross(m.pos[b] - m.pos[a], m.pos[c] - m.pos[a]);
            bool out = (j < NR) ? n.x * side > 0 : n.x * side < 0;
            if (j == 0 || j == 2 * NR - 1) {
                // centre fans: a and b coincide
                vec3 n2 = glm::cross(m.pos[c] - m.pos[a], m.pos[d] - m.pos[a]);
                out = (j < NR) ? n2.x * side > 0 : n2.x * side < 0;
            }
            auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
                if (glm::length(glm::cross(m.pos[y] - m.pos[x], m.pos[z] - m.pos[x])) < 1e-9f) return;
                if (out)
                    m.Tri(0, x, y, z);
                else
                    m.Tri(0, x, z, y);
            };
            tri(a, b, c);
            tri(a, c, d);
        }
}

} // namespace

float HairLock(float theta, float t) {
    // noise read on a circle, so that the locks close up where the hair's grid meets itself behind
    const float phase =
        theta * 12 + 1.6f * Fbm2(3 * std::cos(theta) + 2 * t, 3 * std::sin(theta) - 2 * t, 17, 2);
    return std::pow(std::fabs(std::sin(phase)), 0.6f);
}

FaceMarks FaceMarksAt(bool woman, float theta, float y) {
    static const Shape man(false), wom(true);
    const Shape& sh = woman ? wom : man;
    const Style& s = sh.s;
    FaceMarks fm;
    const float ath = std::fabs(theta);
    fm.hair = HairMask(s, ath, y);
    if (std::cos(theta) <= 0.05f) return fm;
    const vec3 p = sh.Face(theta, y, false);
    fm.x = p.x;
    const float ax = std::fabs(p.x);
    fm.lip = LipRed(s, p.x, y);
    if (ax < s.mouthHalf + 4) {
        const float ub = UpperBorder(s, p.x), lb = LowerBorder(s, p.x);
        fm.lipAt = y >= 0 ? std::min(1.0f, y / ub) : -std::min(1.0f, y / lb);
        fm.lipCorner = Gauss(ax, s.mouthHalf, 2.5f) * Gauss(y, -0.3f, 2.0f);
        fm.lipRoll = Gauss(y, ub + 0.55f, 0.45f) * (1 - Smooth(s.mouthHalf - 6, s.mouthHalf, ax));
        fm.lipShade = Gauss(y, lb - 1.8f, 1.7f) * (1 - Smooth(s.mouthHalf - 8, s.mouthHalf, ax));
    }
    fm.eye = EyeOpen(s, ax, y);
    const float ir = std::hypot(ax - s.eyeX + 0.4f, y - s.eyeY - 0.4f);
    fm.iris = fm.eye * Smooth(6.0f, 5.4f, ir);
    fm.pupil = fm.eye * Smooth(2.6f, 2.1f, ir);
    const float d = ax - s.eyeX;
    if (std::fabs(d) < s.eyeHalf + 1.5f) {
        Lids l = LidsAt(s, std::clamp(d, -s.eyeHalf, s.eyeHalf));
        const float edge = 1 - Smooth(s.eyeHalf - 1.5f, s.eyeHalf + 1.0f, std::fabs(d) + (d < 0 ? 1.2f : 0));
        fm.lidLine = edge * std::max(Gauss(y, l.up + 0.15f, s.woman ? 0.75f : 0.55f) *
                                         (d < 0 ? 0.7f + 0.3f * Smooth(-s.eyeHalf, 0, d) : 1.0f),
                                     0.45f * Gauss(y, l.lo - 0.1f, 0.4f) * Smooth(-s.eyeHalf + 2, 0, d));
    }
    // brows: thicker at the nose end, arched, thinner for the woman
    {
        const float b0 = 12, b1 = s.woman ? 45.0f : 46.0f;
        const float t = (ax - b0) / (b1 - b0);
        if (t > -0.08f && t < 1.06f) {
            const float mid = (s.woman ? 71.5f : 71.0f) +
                              (s.woman ? 3.2f : 2.0f) * std::sin(kPi * std::clamp(t * 1.1f, 0.0f, 1.0f)) -
                              1.2f * t;
            const float half = (s.woman ? 1.3f : 2.1f) * (1.15f - 0.6f * t);
            fm.brow = Smooth(half + 0.5f, half - 0.5f, std::fabs(y - mid)) * Smooth(-0.08f, 0.05f, t) *
                      Smooth(1.06f, 0.95f, t);
        }
    }
    for (int sg = -1; sg <= 1; sg += 2) {
        // the openings: ovals beside the columella, turned outwards at the back
        const float nx = (p.x - sg * 5.0f) / 2.9f, ny = (y - 20.4f) / 1.1f;
        fm.nostril = std::max(fm.nostril, std::exp(-(nx * nx + ny * ny)));
    }
    return fm;
}

HeadMeshes BuildHead(bool woman) {
    const Shape sh(woman);
    const Style& st = sh.s;
    HeadMeshes out;
    MeshData& m = out.head;
    const std::string skin = woman ? "_SkinWoman_DiffuseMap" : "_Skin_DiffuseMap";
    m.SetSlots({skin, "_Throat_DiffuseMap", "_Tongue_DiffuseMap"});
    // The see-through head is drawn twice (its depth, then its colour): about 22k triangles keep that
    // mode's frame in proportion; finer grids showed little difference at the screen's sizes.
    const int NU = 96;
    const std::vector<float> cols = Columns(NU);
    const std::vector<float> rows = Rows();
    const int NV = static_cast<int>(rows.size());
    int jm = 0;
    for (int j = 0; j < NV; ++j)
        if (rows[j] == 0) jm = j;
    std::vector<uint32_t> idx(static_cast<size_t>(NU + 1) * NV);
    std::vector<float> weight;
    std::vector<int> group; // normals are shared within a group: 0 skin and roof, 1 lower lip and floor
    auto add = [&](vec3 p, vec2 uv, int g, float w) {
        uint32_t v = m.Vertex(p, vec3(0, 1, 0), uv);
        weight.push_back(w);
        group.push_back(g);
        return v;
    };
    // the slit between the lips: the columns whose mouth-line vertex lies between the corners
    std::vector<vec3> line(NU + 1);
    for (int i = 0; i <= NU; ++i)
        line[i] = sh.Skin(cols[i], 0);
    int iLo = NU, iHi = 0;
    for (int i = 0; i <= NU; ++i)
        if (std::cos(cols[i]) > 0 && std::fabs(line[i].x) < st.mouthHalf)
            iLo = std::min(iLo, i), iHi = std::max(iHi, i);
    std::vector<uint32_t> lowerCopy(NU + 1, 0);
    for (int j = 0; j < NV; ++j)
        for (int i = 0; i <= NU; ++i) {
            const float y = rows[j], th = cols[i];
            vec3 p = (j == 0) ? vec3(0, kTop, FaceStation(kTop - 0.01f).zc + 0)
                              : (j == NV - 1 ? vec3(0, kBottom, 47) : sh.Skin(th, y));
            if (j == 0 && !woman) p.y += 5.6f; // the hair on the crown
            vec2 uv((th + kPi) / (2 * kPi), (y - kBottom) / (kTop - kBottom));
            // the lips' edges roll in a little more where they meet
            if (j == jm && i >= iLo && i <= iHi)
                p.z += 1.2f * std::sqrt(std::max(0.0f, 1 - std::pow(p.x / st.mouthHalf, 2.0f)));
            idx[static_cast<size_t>(j) * (NU + 1) + i] = add(p, uv, 0, MouthWeight(st, p, std::fabs(th)));
            if (j == jm && i >= iLo && i <= iHi) lowerCopy[i] = add(p, uv, 1, LowerLipWeight(st, p.x));
        }
    // The lower lip's edge turns no further than the skin just below it, or the corners would fold.
    for (int i = iLo; i <= iHi; ++i)
        for (int k = i - 1; k <= i + 1; ++k)
            weight[lowerCopy[i]] = std::min(weight[lowerCopy[i]],
                                            weight[idx[static_cast<size_t>(jm + 1) * (NU + 1) + k]] - 0.05f);
    auto at = [&](int i, int j, bool below) {
        if (j == jm && below && i >= iLo && i <= iHi) return lowerCopy[i];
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
            vec3 axis(0, yc, yc < -40 ? 48.0f : FaceStation(yc).zc);
            quad(0, at(i, j, true), at(i + 1, j, true), at(i + 1, j + 1, false), at(i, j + 1, false), axis,
                 false);
        }
    // The mouth pouch: the roof from the upper lip's edge, the floor from the lower lip's; they share
    // the corners, the two side points and the ring at the throat.
    {
        const float zC = 6, azF = 41, azB = 38, ax = 40, ayU = 28, ayL = 31;
        const int K = 14;
        const int nc = iHi - iLo + 3; // with the two corner columns
        const uint32_t cornerL = at(iLo - 1, jm, false), cornerR = at(iHi + 1, jm, false);
        const uint32_t sideL = add(vec3(-ax, 0, zC), vec2(0, 0.5f), 0, 0);
        const uint32_t sideR = add(vec3(ax, 0, zC), vec2(1, 0.5f), 0, 0);
        std::vector<uint32_t> backRing(nc);
        for (int lower = 0; lower < 2; ++lower) {
            std::vector<std::vector<uint32_t>> grid(nc);
            for (int c = 0; c < nc; ++c) {
                auto& col = grid[c];
                if (c == 0 || c == nc - 1) {
                    col.push_back(c == 0 ? cornerL : cornerR);
                    for (int k = 1; k <= K; ++k)
                        col.push_back(c == 0 ? sideL : sideR);
                    backRing[c] = c == 0 ? sideL : sideR;
                    continue;
                }
                const int i = iLo - 1 + c;
                const uint32_t rim = at(i, jm, lower == 1);
                col.push_back(rim);
                float u = std::clamp(m.pos[rim].x / st.mouthHalf, -1.0f, 1.0f);
                u = (u < 0 ? -1.f : 1.f) * std::pow(std::fabs(u), 0.8f);
                const float r = std::sqrt(std::max(0.0f, 1 - u * u));
                for (int k = 1; k <= K; ++k) {
                    if (k == K && lower) {
                        col.push_back(backRing[c]);
                        continue;
                    }
                    const float psi = kPi * (k - 1) / (K - 1);
                    const float cz = std::cos(psi);
                    vec3 p(ax * u, (lower ? -ayL : ayU) * r * std::sin(psi),
                           zC - (cz > 0 ? azF : azB) * r * cz);
                    vec2 uv(0.5f + 0.5f * u, float(k) / K);
                    float w = 0;
                    if (lower) w = (1 - std::pow(std::fabs(u), 4.0f)) * (1 - Smooth(0.5f * kPi, kPi, psi));
                    uint32_t v = add(p, uv, lower, w);
                    col.push_back(v);
                    if (k == K) backRing[c] = v;
                }
            }
            // One winding for the whole half, taken where the pouch is round: at rest the strip next
            // to the lips lies flat in the mouth line, where a test against a centre point cannot tell
            // its sides apart, and a strip wound the wrong way shows the background once the mouth
            // opens.
            const int cm = nc / 2, km = K / 2;
            const vec3 n0 = glm::cross(m.pos[grid[cm + 1][km]] - m.pos[grid[cm][km]],
                                       m.pos[grid[cm + 1][km + 1]] - m.pos[grid[cm][km]]);
            const vec3 mid =
                (m.pos[grid[cm][km]] + m.pos[grid[cm + 1][km]] + m.pos[grid[cm + 1][km + 1]]) / 3.0f;
            const bool flip = glm::dot(n0, mid - vec3(0, 0, zC)) > 0; // faces inwards when not flipped
            auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
                if (glm::length(glm::cross(m.pos[y] - m.pos[x], m.pos[z] - m.pos[x])) < 1e-9f) return;
                if (flip)
                    m.Tri(lower ? 2 : 1, x, z, y);
                else
                    m.Tri(lower ? 2 : 1, x, y, z);
            };
            for (int c = 0; c + 1 < nc; ++c)
                for (int k = 0; k < K; ++k) {
                    tri(grid[c][k], grid[c + 1][k], grid[c + 1][k + 1]);
                    tri(grid[c][k], grid[c + 1][k + 1], grid[c][k + 1]);
                }
        }
    }
    // Ears.
    AddEar(m, sh, 1, weight, group);
    AddEar(m, sh, -1, weight, group);

    // The woman's chin: its underside faces the floor, and under a light from the viewer it would show
    // as a dark ledge. Its shading leans towards the front, as the skin's translucency and the light
    // from the throat make it look.
    auto leanChin = [&](std::vector<vec3>& nrm) {
        if (!woman) return;
        for (size_t v = 0; v < nrm.size(); ++v) {
            if (group[v] != 0) continue;
            const vec3 q = m.pos[v];
            const float w = Smooth(40, 18, std::fabs(q.x)) * Smooth(-30, -40, q.y) * Smooth(-66, -54, q.y) *
                            Smooth(0.0f, -0.5f, nrm[v].y);
            if (w > 0) nrm[v] = glm::normalize(nrm[v] + 0.9f * w * vec3(0, 0, -1));
        }
    };
    m.nrm = GroupNormals(m, m.pos, group);
    leanChin(m.nrm);
    // Mouth channel.
    MorphTarget mt{"Mouth", std::vector<vec3>(m.pos.size(), vec3(0)), {}};
    std::vector<vec3> open = m.pos;
    for (size_t v = 0; v < m.pos.size(); ++v) {
        float w = weight[v];
        vec3 q = w > 1e-4f ? TurnJaw(m.pos[v], w) : m.pos[v];
        if (group[v] == 0) q += UpperLift(st, m.pos[v]);
        // the chin swings forward as well as down, as a jaw that slides while it opens
        if (m.pos[v].y < 0) q += vec3(0, -3, -12) * w * Smooth(-10, -45, m.pos[v].y);
        open[v] = q;
        mt.delta[v] = q - m.pos[v];
    }
    std::vector<vec3> on = GroupNormals(m, open, group);
    leanChin(on);
    mt.dnormal.resize(m.pos.size());
    for (size_t v = 0; v < m.pos.size(); ++v)
        mt.dnormal[v] = on[v] - m.nrm[v];
    m.targets.push_back(std::move(mt));

    if (woman) {
        MeshData& h = out.hair;
        h.SetSlots({"Hair_DiffuseMap"});
        const int HU = 112, HV = 44;
        // where each lock ends: a fringe swept to one side over the forehead, longer locks framing the
        // face, shoulder length behind
        auto endOf = [&](float th) {
            const float a = std::fabs(th);
            const float fringe = 112 + 8 * std::cos(a * 3.2f) + 6 * Smooth(-0.6f, 0.6f, th);
            const float sideLock = -30.0f;
            const float back = -78.0f + 6 * std::cos(th * 2);
            // the locks beside the face grow longer towards the back: a front edge swept back from the
            // temple to below the ear, so that in profile the cheek stays in sight
            float e = fringe + (sideLock - fringe) * Smooth(0.72f, 1.35f, a);
            e += (back - e) * Smooth(1.25f, 1.7f, a);
            // (noise read on a circle: the ends meet where the grid closes behind)
            const float c = std::cos(th), sn = std::sin(th);
            return e + 7 * (Fbm2(5 * c, 5 * sn, 91, 3) - 0.5f) + 4 * (Noise2(18 * c, 18 * sn, 92) - 0.5f);
        };
        auto shell = [&](int i, int j, float inset) {
            const float th = -kPi + 2 * kPi * i / HU;
            const float t = float(j) / HV;
            if (j == 0) return vec3(0, kTop + 9 - inset, 36);
            const float yEnd = endOf(th);
            // down over the skull by angle, then hanging
            const float yTop = kTop + 8;
            const float y = yTop - (yTop - yEnd) * (1 - std::cos(0.5f * kPi * t) * 0.0f) * t;
            const float ys = std::clamp(y, 70.0f, kTop - 0.5f);
            vec3 p = sh.Face(th, ys, false);
            const float zc = FaceStation(ys).zc;
            vec3 o(p.x, 0, p.z - zc);
            float len = glm::length(o);
            o = len > 1e-3f ? o / len : vec3(0, 0, 1);
            const float a = std::fabs(th);
            // volume: fuller over the crown and the sides, falling in a soft curve to the ends
            float off =
                8.0f + 6.0f * Smooth(150, 105, ys) * Smooth(0.5f, 1.2f, a) + 3.0f * Smooth(130, 100, y);
            off *= 0.55f + 0.45f * Smooth(0.2f, 0.6f, a) + 0.35f * Smooth(0.62f, 0.2f, a);
            // lift over the crown and fullness over the back of the head, as a cut with body has
            off += 3.5f * Smooth(105, 140, ys) + 5.0f * Gauss(y, 72, 28) * Smooth(1.5f, 2.5f, a);
            // the locks: rounded ridges falling from the parting, deeper towards the ends, so that
            // the light finds strands of hair and not one sheet
            off += (1.2f + 3.2f * Smooth(100, 30, y)) * HairLock(th, t) * Smooth(140, 112, y);
            off += 2.2f * Fbm2(7 * std::cos(th) + y * 0.04f, 7 * std::sin(th), 7, 3) +
                   1.6f * std::sin(y * 0.11f + th * 3) * Smooth(80, 40, y) - inset;
            const float hang = std::max(0.0f, 70 - y);
            // below the temples the locks hang and swing out a little, their ends curl in
            off += 0.10f * hang * Smooth(0.7f, 1.2f, a) - 0.04f * hang * Smooth(0.95f, 0.7f, a);
            const float endCurl = Smooth(0.8f, 1.0f, t);
            off -= (4.0f + inset) * endCurl * endCurl;
            vec3 q = p + o * off;
            if (y < ys) q.y = y;
            if (y > kTop - 0.5f) q.y = y;
            if (hang > 0) {
                // behind, the hair falls along the nape at a distance; in front the locks hang beside the
                // face and come in a little under the jaw
                const float follow = 0.85f * Smooth(1.3f, 2.1f, a) * Smooth(75, 10, y);
                if (follow > 0) {
                    vec3 n = sh.Skin(th, std::max(y, -60.0f));
                    vec3 o2(n.x, 0, n.z - 48);
                    float l2 = glm::length(o2);
                    o2 = l2 > 1e-3f ? o2 / l2 : vec3(0, 0, 1);
                    vec3 f = n + o2 * (off + 6);
                    f.y = y;
                    q = glm::mix(q, f, follow);
                }
                const float in =
                    Smooth(0.7f, 1.1f, a) * (1 - Smooth(1.5f, 2.0f, a)) * Smooth(40, -40, y) * 8.0f;
                q.x -= (q.x < 0 ? -1.f : 1.f) * in;
            }
            return q;
        };
        for (int layer = 0; layer < 2; ++layer) {
            GridSpec g;
            g.nu = HU;
            g.nv = HV;
            const float inset = layer ? 2.6f : 0.0f;
            g.position = [&, inset](int i, int j) {
                // the inner layer meets the outer one at the ends
                const float t = float(j) / HV;
                return shell(i, j, inset * (1 - Smooth(0.85f, 1.0f, t)));
            };
            g.uv = [&](int i, int j, int) { return vec2(float(i) / HU, 1.0f - float(j) / HV); };
            g.slotOf = [](int, int) { return 0; };
            if (layer == 0)
                g.outward = [](vec3 p) { return vec3(p.x, 0.3f, p.z - 40); };
            else
                g.outward = [](vec3 p) { return -vec3(p.x, 0.3f, p.z - 40); };
            AddGrid(h, g);
        }
        h.ComputeNormals(false);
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
