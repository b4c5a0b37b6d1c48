// Textures and library materials of the head scene.
#include "Textures.h"

#include "Geometry.h"
#include "Image.h"
#include "SceneGen.h"
#include "Teeth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace assetgen {

namespace {

namespace fs = std::filesystem;
using glm::vec4;

float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
float Gauss2(float x, float c, float w) {
    return std::exp(-std::pow((x - c) / w, 2.f));
}

// Writes results below root and logs them. The written list belongs to the caller and must outlive
// this object; it receives the relative path without extension, so a texture and a material of the
// same name are told apart only by their folder.
struct Out {
    fs::path root;
    std::vector<std::string>* written;
    bool Png(const std::string& path, const Image& img) {
        fs::path p = root / (path + ".png");
        fs::create_directories(p.parent_path());
        // The path is logged before the image is written, so an entry here does not tell whether
        // the write succeeded; the return value does.
        written->push_back(path);
        return img.WritePng(p.string());
    }
    // The ordered JSON type keeps keys in insertion order, so the text of a material file follows
    // the order in which Mat sets its fields.
    bool Material(const std::string& path, const nlohmann::ordered_json& j) {
        fs::path p = root / (path + ".json");
        fs::create_directories(p.parent_path());
        std::ofstream f(p, std::ios::trunc);
        f << j.dump(2) << "\n";
        written->push_back(path);
        return static_cast<bool>(f);
    }
};

// Which box a pixel of a tooth texture lies in: 0..4 surfaces, 5 root, -1 margin.
int BoxAt(float u, float v, float& lu, float& lv) {
    // The surfaces are tested before the root and the first hit wins, so where two widened boxes
    // overlap the lower side code gets the pixel.
    for (int side = 0; side < 6; ++side) {
        UvBox b = side < 5 ? SurfaceBox(side) : RootBox();
        // Each box is widened by 0.01 on every side and the local coordinates are clamped, so the
        // rim repeats the colour inputs of the box edge. A pixel 0.005 left of u0 gets lu = 0.
        // This keeps filtering at a box border from pulling in margin colour.
        if (u >= b.u0 - 0.01f && u <= b.u1 + 0.01f && v >= b.v0 - 0.01f && v <= b.v1 + 0.01f) {
            lu = std::clamp((u - b.u0) / (b.u1 - b.u0), 0.f, 1.f);
            lv = std::clamp((v - b.v0) / (b.v1 - b.v0), 0.f, 1.f);
            return side;
        }
    }
    lu = lv = 0;
    return -1;
}

enum class ToothLook { Natural, Gold, Metal, Ceramic, Resin, PinkResin };

vec3 ToothColor(ToothLook look, bool back, int box, float lu, float lv, float u, float v, uint32_t seed) {
    float n = Fbm2(u * 24, v * 24, seed, 4);
    float fine = Noise2(u * 180, v * 180, seed + 3);
    // Metals and ceramic under a diffuse light: a mirror-like surface is told by its reflections, so
    // the textures carry the reflection of a light above the patient over the surface's colour. The
    // library textures dress crowns above all, whose texture runs once round the crown (u) and from
    // the margin (v = 0) over the side to the rim (v = 0.58) and across the biting face to its middle
    // (v = 1); they are laid out by v alone, so that they also read on the tooth models' boxes.
    const float reflection =
        std::exp(-std::pow((v - 0.36f) / 0.06f, 2.f)) + 0.6f * std::exp(-std::pow((v - 0.8f) / 0.08f, 2.f));
    const float lit = Smooth(0.0f, 0.5f, v); // the margin lies in the gum's shadow
    switch (look) {
    case ToothLook::Gold: {
        // warm, saturated yellow, polished smooth; deep amber where it faces away from the light
        vec3 c = glm::mix(vec3(0.68f, 0.45f, 0.12f), vec3(0.98f, 0.8f, 0.36f), 0.3f + 0.6f * lit + 0.08f * n);
        return glm::mix(c, vec3(1.0f, 0.96f, 0.78f), 0.85f * std::min(1.0f, reflection));
    }
    case ToothLook::Metal: {
        // non-precious alloy: cool, bluish grey, polished, with a white reflection
        vec3 c =
            glm::mix(vec3(0.44f, 0.47f, 0.52f), vec3(0.74f, 0.77f, 0.82f), 0.3f + 0.6f * lit + 0.08f * n);
        return glm::mix(c, vec3(0.96f, 0.97f, 0.99f), 0.8f * std::min(1.0f, reflection));
    }
    case ToothLook::Ceramic: {
        // tooth-coloured and glazed: whiter and more even than enamel, warmer at the margin, a bluish
        // translucent rim and the glaze's reflection; kept below white so that the light still models
        // the crown
        vec3 c = glm::mix(vec3(0.9f, 0.85f, 0.74f), vec3(0.95f, 0.94f, 0.9f), Smooth(0.0f, 0.2f, v));
        c *= 0.98f + 0.03f * n;
        c = glm::mix(c, vec3(0.82f, 0.86f, 0.91f), 0.55f * std::exp(-std::pow((v - 0.56f) / 0.05f, 2.f)));
        return glm::mix(c, vec3(1.0f), 0.45f * std::min(1.0f, reflection));
    }
    case ToothLook::Resin:
        // tooth-coloured plastic: warmer, matt and a little duller than enamel
        return glm::mix(vec3(0.86f, 0.81f, 0.7f), vec3(0.93f, 0.89f, 0.79f), 0.3f + 0.5f * n) *
               (0.98f + 0.02f * fine);
    case ToothLook::PinkResin:
        return glm::mix(vec3(0.78f, 0.36f, 0.42f), vec3(0.92f, 0.55f, 0.58f), 0.3f + 0.6f * n);
    default:
        break;
    }
    if (box == 5 || box < 0) {
        // root: cementum, yellowish
        return glm::mix(vec3(0.86f, 0.76f, 0.56f), vec3(0.95f, 0.88f, 0.7f), 0.3f + 0.6f * n) *
               (0.95f + 0.05f * fine);
    }
    vec3 neck(0.92f, 0.84f, 0.66f), body(0.95f, 0.93f, 0.87f), edge(0.93f, 0.95f, 0.97f);
    float h = box == 4 ? 1.0f : lv;
    vec3 c = glm::mix(neck, body, Smooth(0.0f, 0.45f, h));
    if (!back && box != 4) c = glm::mix(c, edge, Smooth(0.75f, 1.0f, h) * 0.7f);
    // perikymata: faint horizontal bands on the side faces
    if (box != 4) c *= 0.985f + 0.015f * std::sin(lv * 90.0f + n * 4);
    c *= 0.96f + 0.05f * n + 0.02f * fine;
    if (box == 4 && back) {
        // The grooves are in the shape; the texture only stains the central groove's floor a little,
        // which runs mesio-distally on every back tooth (side branches differ by type and would not
        // match a shared map).
        float x = lu - 0.5f, y = lv - 0.5f;
        float g =
            std::exp(-std::pow(y / 0.022f, 2.0f)) * Smooth(0.36f, 0.22f, std::fabs(x)) * (0.6f + 0.4f * n);
        c = glm::mix(c, vec3(0.62f, 0.52f, 0.4f), g * 0.45f);
        // cusp tips brighter
        c *= 1.0f + 0.05f * Smooth(0.2f, 0.45f, std::sqrt(x * x + y * y));
    }
    return c;
}

// Paints a whole tooth map texel by texel: base colour first, then the deposit, then the hatching,
// so that the stripes darken the deposit as well. A deposit of 0 means none, 1 the calculus
// colour, and other values take the plaque colour.
Image ToothTexture(ToothLook look, bool back, uint32_t seed, bool hatched = false, int deposit = 0) {
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256, lu, lv;
            int box = BoxAt(u, v, lu, lv);
            vec3 c = ToothColor(look, back, box, lu, lv, u, v, seed);
            if (deposit && box >= 0 && box != 4) {
                // calculus (1): hard brownish-yellow crust at the neck; plaque (2): soft whitish film
                float near = Smooth(0.45f, 0.05f, box == 5 ? 1 - lv : lv);
                float n = Fbm2(u * 30, v * 30, seed + 11, 4);
                // Subtracting 0.25 gives the deposit a ragged end instead of a long faint fade.
                // With n = 0.5 the noise factor is 1, so near = 1 yields 0.75 and anything up to
                // near = 0.25 yields nothing.
                float amt = std::clamp(near * (0.6f + 0.8f * n) - 0.25f, 0.0f, 1.0f);
                vec3 dep = deposit == 1 ? vec3(0.72f, 0.6f, 0.32f) : vec3(0.93f, 0.9f, 0.7f);
                c = glm::mix(c, dep, amt);
            }
            if (hatched) {
                // x + y is constant along a diagonal, so this darkens 3 of every 14 texels in a
                // row and shifts the pattern by one texel per row.
                float d = std::fmod(static_cast<float>(x + y), 14.0f);
                if (d < 3.0f) c *= 0.45f;
            }
            img.at(x, y) = ToRgba(c);
        }
    return img;
}

// Paints one jaw's gum strip, u along the arch and v around the section. Two masks steer it:
// margin for the free edge and alveolar for the movable mucosa. The state picks the finish: 0
// healthy, 1 inflamed, 2 symbolic.
Image GumTexture(bool lower, int state, uint32_t seed) {
    Image img(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            float u = (x + 0.5f) / 512, v = (y + 0.5f) / 256;
            float n = Fbm2(u * 40, v * 14, seed, 5);
            // v runs around the cross-section: margins at 0 (outer) and 0.8 (inner), under the tooth
            // in between, the movable mucosa high up on both walls
            float margin =
                std::max({std::exp(-std::pow(v / 0.07f, 2.0f)), std::exp(-std::pow((v - 1) / 0.07f, 2.0f)),
                          std::exp(-std::pow((v - 0.8f) / 0.07f, 2.0f)), Smooth(0.78f, 0.84f, v)});
            // The attached gingiva (firm, stippled, pale coral) ends at the mucogingival line a few
            // millimetres above the margin; beyond it the movable alveolar mucosa is thinner, redder and
            // shows its vessels. The palate and the upper inner wall stay masticatory mucosa; the lower
            // jaw's inner wall has a mucogingival line of its own.
            float wave = 0.012f * (Fbm2(u * 30, 0.5f, seed + 7, 2) - 0.5f);
            float outerMucosa = Smooth(0.085f, 0.115f, v + wave);
            // Falling edges: on the lower jaw the inner mucosa is full below about v = 0.655 and
            // gone above 0.69. The upper jaw reaches at most a quarter of the strength, which
            // keeps its inner wall close to the attached colour.
            float innerMucosa = lower ? Smooth(0.69f, 0.655f, v - wave) : 0.25f * Smooth(0.62f, 0.55f, v);
            // Each wall's mask is confined to its own range of v: the outer one has faded out by
            // 0.55 and the inner one starts at 0.4. At v = 0.3 only the outer term counts, at v =
            // 0.6 only the inner one.
            float alveolar = outerMucosa * Smooth(0.55f, 0.45f, v) + innerMucosa * Smooth(0.4f, 0.5f, v);
            float stipple = Noise2(u * 700, v * 350, seed + 3);
            vec3 attached = glm::mix(vec3(0.9f, 0.6f, 0.6f), vec3(0.96f, 0.7f, 0.69f), n);
            attached *= 0.95f + 0.08f * stipple;
            vec3 mucosa = glm::mix(vec3(0.8f, 0.4f, 0.44f), vec3(0.86f, 0.48f, 0.5f), n);
            vec3 base = glm::mix(attached, mucosa, alveolar);
            // the free margin and the papillae: a touch lighter and pinker than the attached gingiva
            base = glm::mix(base, vec3(0.95f, 0.66f, 0.68f), 0.35f * margin * (1 - alveolar));
            // fine vessels
            float vessel =
                std::pow(std::max(0.0f, 1 - std::fabs(Fbm2(u * 60, v * 25, seed + 5, 3) - 0.5f) * 18), 3.0f);
            // The vessel value is non-zero only where the noise lies within 1/18 (about 0.056) of
            // 0.5, which traces thin winding contour lines. Multiplying by alveolar keeps them off
            // the attached gingiva.
            base = glm::mix(base, vec3(0.66f, 0.2f, 0.27f), 0.3f * vessel * alveolar);
            if (state == 1) {
                // inflamed: red and swollen-looking at the margin
                base = glm::mix(base, vec3(0.8f, 0.12f, 0.14f), std::min(1.0f, margin * (0.8f + 0.4f * n)));
            } else if (state == 2) {
                // symbolic: solid signal colours in bands
                base = margin > 0.35f
                           ? vec3(0.95f, 0.1f, 0.1f)
                           : (alveolar > 0.5f ? vec3(0.95f, 0.75f, 0.1f) : vec3(0.95f, 0.55f, 0.6f));
            }
            if (lower) base *= 0.98f;
            img.at(x, y) = ToRgba(base);
        }
    return img;
}

// Draws two cracks on each of the four side boxes over a fully transparent image; the top and the
// root stay empty.
Image CrackTexture(uint32_t seed) {
    Image img(256, 256, {0, 0, 0, 0});
    // Cracks run along the height of each side face.
    for (int side = 0; side < 4; ++side) {
        UvBox b = SurfaceBox(side);
        for (int k = 0; k < 2; ++k) {
            // The cracks start at 35 % and 65 % of the box width, 4 texels below its upper edge,
            // and walk down in steps of 3 until about 10 texels above the lower edge.
            float x = (b.u0 + (b.u1 - b.u0) * (0.35f + 0.3f * k)) * 256, y = b.v1 * 256 - 4;
            float dx = 0;
            while (y > b.v0 * 256 + 10) {
                float nx = x + dx + (Noise2(x * 0.1f, y * 0.1f, seed + side * 7 + k) - 0.5f) * 3;
                img.Line(x, y, nx, y - 3, 1.2f, {0.45f, 0.42f, 0.38f, 1});
                // Half of the last sideways step carries over into the next, so the line bends
                // gradually instead of jittering about a straight path.
                dx = (nx - x) * 0.5f;
                x = nx;
                y -= 3;
            }
        }
    }
    // Turns the soft line edges into a hard mask: each touched texel becomes fully opaque and each
    // colour channel at least 1, so no crack texel is pure black. The pointer walk relies on the
    // image storing its 256 * 256 pixels in one contiguous block.
    for (auto* p = &img.at(0, 0); p != &img.at(0, 0) + 256 * 256; ++p)
        if (p->a > 0)
            p->a = 255, p->r = std::max<uint8_t>(p->r, 1), p->g = std::max<uint8_t>(p->g, 1),
            p->b = std::max<uint8_t>(p->b, 1);
    return img;
}

// Fissure normal map, stored with red and green swapped (the scene model swaps them back).
Image FissureMap(int position, uint32_t seed) {
    // Only the interior of the top box gets grooves; elsewhere the normal stays (0, 0, 1), which
    // encodes as the flat value (0.5, 0.5, 1).
    Image img(256, 256);
    UvBox b = SurfaceBox(4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            vec3 n(0, 0, 1);
            if (u > b.u0 && u < b.u1 && v > b.v0 && v < b.v1) {
                float lu = (u - b.u0) / (b.u1 - b.u0) - 0.5f, lv = (v - b.v0) / (b.v1 - b.v0) - 0.5f;
                // Height of the surface in box coordinates centred on 0, with grooves as negative
                // values. g1 is the central groove along a; from position 6 on, g2 adds two cross
                // grooves at a = -0.18 and a = +0.18 that fade out between 0.2 and 0.35 from the
                // centre line.
                auto h = [&](float a, float c) {
                    float g1 = std::exp(-std::pow(c / 0.05f, 2.0f)) * Smooth(0.42f, 0.3f, std::fabs(a));
                    float g2 = position >= 6 ? std::exp(-std::pow((std::fabs(a) - 0.18f) / 0.04f, 2.0f)) *
                                                   Smooth(0.35f, 0.2f, std::fabs(c))
                                             : 0;
                    return -(g1 + 0.8f * g2);
                };
                // Central differences give the slope, and 0.08 scales it into a tilt. For position
                // 4 at lu = 0, lv = 0.035 the heights on either side in lv are about -0.78 and
                // -0.44, so dy is about 16.7, the normal's y about -0.80, and the stored red value
                // about 0.10.
                float e = 0.01f;
                float dx = (h(lu + e, lv) - h(lu - e, lv)) / (2 * e),
                      dy = (h(lu, lv + e) - h(lu, lv - e)) / (2 * e);
                n = glm::normalize(vec3(-dx * 0.08f, -dy * 0.08f, 1));
                n.x += (Noise2(u * 90, v * 90, seed) - 0.5f) * 0.02f;
            }
            vec3 c = n * 0.5f + 0.5f;
            img.at(x, y) = ToRgba(vec4(c.y, c.x, c.z, 1)); // red and green swapped
        }
    return img;
}

// Fully saturated colour for a hue given in turns; h must not be negative, and whole turns drop
// out. For 0.61803 the scaled value is 3.708, x is 0.292 and the result is (0, 0.292, 1), a blue.
vec3 Hue(float h) {
    h = std::fmod(h, 1.0f) * 6;
    float x = 1 - std::fabs(std::fmod(h, 2.0f) - 1);
    if (h < 1) return {1, x, 0};
    if (h < 2) return {x, 1, 0};
    if (h < 3) return {0, 1, x};
    if (h < 4) return {0, x, 1};
    if (h < 5) return {x, 0, 1};
    return {1, 0, x};
}

// What a stamp value stands for, as a dentist draws it: the materials of fillings and inlays by their
// material number, the lesion, and planned work (the hatched numbers) in the material's colour with
// hatching. Every other value gets a distinct colour of its own.
vec3 StampColour(int m, bool& hatched) {
    hatched = (m >= 25 && m <= 31) || (m >= 33 && m <= 38);
    switch (m) {
    case 3:
        return {0.24f, 0.13f, 0.06f}; // carious lesion: brown-black
    case 4:
        return {0.16f, 0.09f, 0.05f}; // destroyed: darker still
    case 5:
        return {0.5f, 0.33f, 0.2f}; // defect: brown
    case 9:
    case 25:
        return {0.92f, 0.7f, 0.24f}; // gold
    case 10:
    case 26:
        return {0.68f, 0.71f, 0.77f}; // non-precious alloy
    case 11:
        return {0.58f, 0.58f, 0.6f}; // titanium
    case 12:
    case 27:
        return {0.33f, 0.34f, 0.37f}; // amalgam: dark grey
    case 13:
    case 28:
        return {0.84f, 0.92f, 1.0f}; // ceramic: a glazed, cool white, brighter than enamel
    case 18:
    case 29:
        return {0.86f, 0.8f, 0.72f}; // temporary plastic: dull beige
    case 22:
    case 30:
        return {0.91f, 0.84f, 0.64f}; // composite: a warm tooth colour, a shade darker than enamel
    case 24:
        return {0.95f, 0.9f, 0.79f}; // compomer: a little lighter
    case 23:
    case 31:
        return {0.96f, 0.96f, 0.93f}; // glass ionomer: chalky white
    default:
        break;
    }
    return Hue(0.61803f * m) * (0.55f + 0.45f * ((m / 7) % 2));
}

// A lesion: a mottled brown-black core that fades through a brownish, chalky halo into the enamel.
// A stamp replaces what it covers, so the fade has to come from its own pixels, and only where no
// neighbour of the same value covers them. Cells are painted row by row, left to right, at most 5 pixels
// apart across a surface box: the next cell's block lies over the right three columns of this one, so
// the fade sits there and shows only at the lesion's border. Along the box the cells lie 7 or 8 pixels
// apart, which hides no row, so the other sides keep the core's colour.
vec3 LesionPixel(vec3 core, int x, int y, int m) {
    const vec3 p = core * (0.85f + 0.3f * Noise2(x * 0.9f, y * 0.9f, 700 + m));
    const float fleck = Noise2(x * 3.7f + 0.5f, y * 3.7f + 0.5f, 720 + m) - 0.5f;
    float fade = 0;
    if (x >= 5 || y >= 5) fade = 0.3f * float(std::max(x, y) - 4);
    fade = std::clamp(fade + 0.35f * fleck * (fade > 0), 0.0f, 0.92f);
    // the halo: demineralised, chalky enamel stained light brown
    const vec3 halo(0.8f, 0.68f, 0.52f);
    const vec3 warm(0.6f, 0.42f, 0.25f);
    return glm::mix(glm::mix(p, warm, Smooth(0.0f, 0.45f, fade)), halo, Smooth(0.4f, 1.0f, fade));
}

Image PlotStamp(int m, int n) {
    Image img(16, 16, {0, 0, 0, 0});
    bool hatched = false;
    vec3 c = StampColour(m, hatched) * (n == 0 ? 1.0f : 0.7f / n);
    // The whole 8 x 8 block is painted: the cells of a grid lie at most 8 pixels apart on every surface
    // box, so neighbouring cells of one value close into one area. The fine grain is what keeps a
    // filling from looking like a flat sticker; it is slight, so that the overlaps do not show.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            float grain = 0.96f + 0.06f * Noise2(x * 1.7f, y * 1.7f, 900 + m);
            vec3 p = c * grain;
            if (m == 3 || m == 4) p = LesionPixel(c, x, y, m);
            if (hatched && (x + y) % 4 == 0) p = glm::mix(p, vec3(0.1f, 0.25f, 0.75f), 0.7f);
            img.at(x, y) = ToRgba(vec4(glm::clamp(p, vec3(0), vec3(1)), 1));
        }
    return img;
}

// The label glyph atlas: rows at y = 60 (a-z), 40 (A-Z), 20 (digits 1-9, 0, then the German letters),
// 0 (punctuation); cells 20 pixels apart, each glyph drawn within its own width; background colour at
// (580, 10).
Image TextAtlas(const Font& font) {
    const vec4 bg(1.0f, 0.98f, 0.78f, 1), ink(0.08f, 0.08f, 0.1f, 1);
    Image img(600, 80, ToRgba(bg));
    static const int lower[26] = {9, 9, 8, 9, 9, 7, 9, 9, 3,  5,  9,  3,  15,
                                  9, 9, 9, 9, 6, 8, 6, 9, 11, 15, 11, 12, 7};
    static const int upper[26] = {13, 11, 11, 11, 10, 9,  12, 11, 3,  9,  12, 9,  13,
                                  11, 12, 10, 12, 11, 10, 11, 11, 13, 17, 12, 14, 10};
    static const int digits[10] = {5, 7, 7, 10, 8, 8, 8, 8, 8, 8}; // 1..9, then 0
    // Runs parallel to punct: entry i of both describes the cell at x = 20 * i. A 0 in punct
    // leaves its cell blank but keeps its index, so the characters after it do not move.
    static const int punctW[23] = {3, 7, 9, 9, 15, 12, 5, 4, 4, 9, 9, 9, 9, 3, 3, 3, 3, 5, 10, 11, 9, 6, 10};
    static const char punct[23] = {'!', '"', 0,   0,   0,   '%', '&', '/', '(', ')', '?', '<',
                                   '>', '.', ',', ':', ';', '-', '_', '#', '+', '*', '~'};
    // Draws one character into a scratch cell and copies only its first w columns into the atlas.
    // Whatever the font paints beyond the width is cut off there and cannot reach the neighbouring
    // cell.
    auto glyph = [&](char ch, int cx, int cy, int w) {
        std::string s(1, ch);
        const float ph = 17.0f;
        float adv = font.Measure(s, ph);
        // fit the glyph into its cell width, centred
        float scale = adv > w ? w / adv : 1.0f;
        // When the glyph had to shrink, adv * scale equals w and the offset is 0; otherwise the
        // spare width is split evenly. An advance of 6 in a width of 9 starts 1.5 pixels in.
        float x = cx + (w - adv * scale) / 2;
        Image cell(24, 20, ToRgba(bg));
        font.Draw(cell, s, (x - cx) / scale, 4.5f, ph * scale, ink);
        for (int yy = 0; yy < 20; ++yy)
            for (int xx = 0; xx < w && xx < 20; ++xx)
                img.at(cx + xx, cy + yy) = cell.at(xx, yy);
    };
    for (int i = 0; i < 26; ++i)
        glyph(static_cast<char>('a' + i), 20 * i, 60, lower[i]);
    for (int i = 0; i < 26; ++i)
        glyph(static_cast<char>('A' + i), 20 * i, 40, upper[i]);
    for (int i = 0; i < 9; ++i)
        glyph(static_cast<char>('1' + i), 20 * i, 20, digits[i]);
    // Zero comes last, in the tenth cell at x = 180, because the row starts with 1; the German
    // letters follow directly at 200.
    glyph('0', 180, 20, digits[9]);
    // German letters after the digits, from x = 200 (ä ö ü Ä Ö Ü ß, the font takes Latin-1 codes).
    static const unsigned char german[7] = {0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xDF};
    static const int germanW[7] = {9, 9, 9, 13, 12, 11, 9};
    for (int i = 0; i < 7; ++i)
        glyph(static_cast<char>(german[i]), 200 + 20 * i, 20, germanW[i]);
    for (int i = 0; i < 23; ++i)
        if (punct[i]) glyph(punct[i], 20 * i, 0, punctW[i]);
    img.FillRect(570, 0, 30, 20, ToRgba(bg)); // the background sample
    return img;
}

Image WaitImage(const Font& font) {
    Image img(512, 256, {0, 0, 0, 0});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            // Distance from the pixel to an inner rectangle of half size 200 x 70. Taking all
            // pixels within about 26 of it gives a panel with rounded corners, and the clamp below
            // turns the last pixel into a soft edge.
            float dx = std::max(0.0f, std::fabs(x - 255.5f) - 200),
                  dy = std::max(0.0f, std::fabs(y - 127.5f) - 70);
            float d = std::sqrt(dx * dx + dy * dy);
            float cov = std::clamp(26 - d, 0.0f, 1.0f);
            if (cov > 0) img.at(x, y) = ToRgba(vec4(0.12f, 0.16f, 0.22f, 0.85f * cov));
        }
    // a ring of dots
    for (int k = 0; k < 12; ++k) {
        // The twelve dots shrink from radius 6 to 2.7 while their opacity rises from 0.4 to 0.95,
        // which makes a still image suggest rotation.
        float a = 2 * kPi * k / 12;
        img.Disc(256 + 34 * std::cos(a), 150 + 34 * std::sin(a), 6 - 0.3f * k,
                 vec4(0.55f, 0.8f, 1.0f, 0.4f + 0.05f * k));
    }
    std::string text = "Bitte warten ...";
    float w = font.Measure(text, 34);
    font.Draw(img, text, 256 - w / 2, 62, 34, vec4(1, 1, 1, 1));
    return img;
}

Image SkinTexture(bool woman, uint32_t seed) {
    // Painted through the face's own layout, so that lips, eyes, brows and hairline land on the
    // shapes the head mesh gives them.
    const int W = 1024, H = 1024;
    Image img(W, H);
    const float kTop = kHeadTop, kBottom = kHeadBottom;
    const vec3 skin = woman ? vec3(0.92f, 0.75f, 0.65f) : vec3(0.86f, 0.67f, 0.55f);
    const vec3 hairCol = woman ? vec3(0.30f, 0.19f, 0.11f) : vec3(0.17f, 0.12f, 0.085f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            float th = -kPi + 2 * kPi * u; // 0 at the front
            float wy = kBottom + (kTop - kBottom) * v;
            const FaceMarks fm = FaceMarksAt(woman, th, wy);
            const float ax = std::fabs(fm.x), ath = std::fabs(th);
            float n = Fbm2(u * 120, v * 120, seed, 4);
            float pores = Noise2(u * 900, v * 900, seed + 3);
            vec3 c = skin * (0.95f + 0.06f * n + 0.025f * (pores - 0.5f));
            const float front = Smooth(1.3f, 0.9f, ath);
            // rosier cheeks, nose and ears, a little warmer round the mouth
            c = glm::mix(c, vec3(0.88f, 0.55f, 0.5f),
                         front * (woman ? 0.22f : 0.14f) * std::exp(-std::pow((ax - 34) / 10, 2.f)) *
                             std::exp(-std::pow((wy - 28) / 11, 2.f)));
            c = glm::mix(c, vec3(0.88f, 0.56f, 0.5f),
                         front * 0.14f * std::exp(-std::pow(fm.x / 7, 2.f) - std::pow((wy - 28) / 8, 2.f)));
            c = glm::mix(c, vec3(0.86f, 0.56f, 0.5f),
                         0.18f * std::exp(-std::pow((ath - 1.6f) / 0.12f, 2.f)) * Smooth(14, 22, wy) *
                             Smooth(78, 68, wy));
            // stubble on the man's chin, cheeks and upper lip
            if (!woman) {
                const float beard =
                    front * Smooth(30, 18, wy) * Smooth(-58, -44, wy) * Smooth(52, 38, ax) *
                    (1 - Smooth(0.3f, 0.9f, fm.lip)) *
                    (1 - std::exp(-std::pow((wy - 22) / 3.5f, 2.f)) * Smooth(12, 6, ax)); // not on the nose
                c = glm::mix(c, vec3(0.46f, 0.38f, 0.34f),
                             0.26f * beard * (0.6f + 0.8f * Noise2(u * 700, v * 700, seed + 9)));
            }
            // lips: deeper at the line where they meet, a soft edge to the skin
            {
                const vec3 red = woman ? vec3(0.74f, 0.33f, 0.36f) : vec3(0.69f, 0.45f, 0.42f);
                // fine vertical furrows, the upper lip a shade darker (it faces down), a soft sheen
                // across the middle of the lower lip, the closing line dark and narrow
                const float furrows = Noise2(u * 2600, v * 90, seed + 4);
                float l = fm.lip * (0.92f + 0.08f * Noise2(u * 600, v * 200, seed + 10));
                vec3 lipC = red * (0.9f + 0.12f * furrows);
                lipC *= 1 - 0.1f * Smooth(0.1f, 0.6f, fm.lipAt);
                lipC = glm::mix(lipC, vec3(0.95f, 0.72f, 0.7f),
                                0.32f * std::exp(-std::pow((fm.lipAt + 0.45f) / 0.2f, 2.f)) *
                                    std::exp(-std::pow(fm.x / 11, 2.f)));
                lipC *= 1 - 0.14f * Smooth(-0.65f, -1.0f, fm.lipAt);
                lipC *= 1 - 0.45f * std::exp(-std::pow(wy / 0.8f, 2.f)) -
                        0.15f * std::exp(-std::pow(wy / 2.2f, 2.f));
                c = glm::mix(c, lipC, l);
                c *= 1 - 0.35f * fm.lipCorner;
                c *= 1 + 0.07f * fm.lipRoll;
                c *= 1 - 0.14f * fm.lipShade * (1 - fm.lip);
            }
            // The nose's base faces down, away from the light, and reads dark already: its skin is a
            // little lighter there, the columella between the nostrils too, and only the nostrils'
            // openings are dark.
            {
                const float base = front * Gauss2(ax, 0.0f, 12.0f) * Gauss2(wy, 20.5f, 2.6f);
                c *= 1 + 0.32f * base;
                // Under a light from the viewer the nose has little shading of its own: a sheen along
                // the bridge and on the tip, its side walls a shade deeper, and the crease round each
                // wing give it its shape from the front; the wings are a little rosier.
                const float t = std::clamp((70 - wy) / 44, 0.0f, 1.0f), wN = 6 + 4 * t * t;
                const float bridge = Smooth(66, 56, wy) * Smooth(27, 33, wy);
                c *= 1 + front * (0.07f * bridge * Gauss2(ax, 0, 2.2f) +
                                  0.1f * Gauss2(ax, 0, 4.0f) * Gauss2(wy, 28.5f, 3.2f));
                c *= 1 - front * 0.09f * bridge * Gauss2(ax, 0.85f * wN, 2.2f);
                const float dw = std::hypot((ax - 11) / 4.6f, (wy - 22) / 4.2f);
                const float crease = Gauss2(dw, 1.0f, 0.16f) * Smooth(8.5f, 11.5f, ax + 0.6f * (wy - 22));
                c *= 1 - front * 0.2f * crease;
                c = glm::mix(c, vec3(0.88f, 0.56f, 0.52f), front * 0.12f * Smooth(1.1f, 0.6f, dw));
                const float opening = Smooth(0.45f, 0.8f, fm.nostril);
                c = glm::mix(c, vec3(0.2f, 0.1f, 0.09f), 0.8f * opening);
            }
            c *= 1 - front * 0.08f * std::exp(-std::pow((ax - 27) / 6, 2.f) - std::pow(wy / 3, 2.f));
            // eyes: sclera, iris with its darker rim, pupil, the lash line, a catch light
            if (fm.eye > 0) {
                const float d = ax - (woman ? 28.5f : 29.0f) + 0.4f, e = wy - 60.4f;
                vec3 sclera = vec3(0.93f, 0.91f, 0.88f);
                sclera =
                    glm::mix(sclera, vec3(0.85f, 0.62f, 0.6f), Smooth(8, 13.5f, std::fabs(d + 1)) * 0.6f);
                const float ir = std::hypot(d, e);
                const float ang = std::atan2(e, d);
                const vec3 irisA = woman ? vec3(0.22f, 0.42f, 0.36f) : vec3(0.34f, 0.23f, 0.13f);
                const vec3 irisB = woman ? vec3(0.45f, 0.62f, 0.5f) : vec3(0.55f, 0.4f, 0.22f);
                float fib = Noise2(ang * 9, ir * 0.8f, seed + 5);
                vec3 iris = glm::mix(irisA, irisB, 0.5f * fib + 0.4f * Smooth(5.5f, 2.5f, ir));
                iris *= 1 - 0.5f * Smooth(4.4f, 5.8f, ir);
                vec3 eye = glm::mix(sclera, iris, fm.iris);
                eye = glm::mix(eye, vec3(0.03f, 0.03f, 0.035f), fm.pupil);
                // the upper lid's shadow on the eye
                eye *= 0.82f + 0.18f * Smooth(64.5f, 61, wy);
                const float glint =
                    std::exp(-(std::pow((d + 1.4f) / 0.9f, 2.f) + std::pow((e - 1.6f) / 0.9f, 2.f)));
                eye = glm::mix(eye, vec3(1), 0.85f * glint);
                c = glm::mix(c, eye, fm.eye);
            }
            c = glm::mix(c, vec3(0.1f, 0.07f, 0.06f), std::min(1.0f, fm.lidLine));
            // brows and the scalp's hair, both with strands
            {
                const float strands = Noise2(u * 260, v * 2400, seed + 6);
                const float browStrands = Noise2(u * 900, v * 300, seed + 7);
                const vec3 browC = woman ? vec3(0.28f, 0.18f, 0.11f) : vec3(0.16f, 0.11f, 0.08f);
                c = glm::mix(c, browC * (0.8f + 0.4f * browStrands), fm.brow * (0.75f + 0.25f * browStrands));
                float h = fm.hair;
                // a ragged hairline: single hairs before the edge
                h *= Smooth(0.25f, 0.6f, fm.hair + 0.35f * (Noise2(u * 500, v * 500, seed + 8) - 0.5f)) *
                         0.3f +
                     0.7f;
                h = std::clamp(h * (0.8f + 0.4f * strands), 0.0f, 1.0f);
                const vec3 hc = hairCol * (0.7f + 0.6f * strands + 0.15f * n);
                c = glm::mix(c, hc, h);
            }
            img.at(x, y) = ToRgba(c);
        }
    return img;
}

// Hair: fine strands along v (the locks run down the texture), clumps, and a soft sheen.
Image HairTexture(uint32_t seed) {
    const int W = 512, H = 512;
    Image img(W, H);
    const vec3 dark(0.17f, 0.1f, 0.06f), light(0.45f, 0.3f, 0.17f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            const float warp = 0.012f * Fbm2(u * 6, v * 3, seed + 1, 3);
            const float fine = Noise2((u + warp) * 1400, v * 12, seed);
            const float clump = Fbm2((u + warp) * 90, v * 2.5f, seed + 2, 3);
            float t = 0.25f + 0.35f * fine + 0.4f * clump;
            // a sheen band across the crown and a second one lower down
            const float sheen = 0.25f * std::exp(-std::pow((v - 0.78f) / 0.05f, 2.f)) +
                                0.12f * std::exp(-std::pow((v - 0.45f) / 0.06f, 2.f));
            vec3 c = glm::mix(dark, light, std::clamp(t, 0.0f, 1.0f));
            c = glm::mix(c, vec3(0.62f, 0.46f, 0.3f), sheen * (0.5f + 0.5f * fine));
            // the grooves between the locks lie in shade, their crests catch the light
            const float lock = HairLock(-kPi + 2 * kPi * u, 1 - v), below = Smooth(0.8f, 0.6f, v);
            c *= 1 - below * (0.4f * (1 - lock) - 0.12f * lock * lock);
            img.at(x, y) = ToRgba(c);
        }
    return img;
}

// Mixes the colours a and b by fractal noise of the given frequency. A positive streaks value
// blends in equal parts a sine along u, with about streaks / 6.28 bands across the width, bent by
// a second noise.
Image SimpleTexture(int w, int h, vec3 a, vec3 b, float freq, uint32_t seed, float streaks = 0) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            float n = Fbm2(u * freq, v * freq, seed, 4);
            if (streaks > 0)
                n = 0.5f * n +
                    0.5f * (0.5f + 0.5f * std::sin(u * streaks + 3 * Fbm2(u * 8, v * 3, seed + 2, 3)));
            img.at(x, y) = ToRgba(glm::mix(a, b, n));
        }
    return img;
}

// Builds a material description. An empty texture path leaves out the mainTexture key altogether,
// and the colour is stored as an array in the order r, g, b, a.
nlohmann::ordered_json Mat(const char* shader, const std::string& tex, vec4 color = {1, 1, 1, 1}) {
    nlohmann::ordered_json j;
    j["shader"] = shader;
    j["color"] = {color.x, color.y, color.z, color.w};
    if (!tex.empty()) j["mainTexture"] = tex;
    return j;
}

} // namespace

// Generates every texture and material of the scene below assetRoot. The seeds are fixed numbers,
// so the same font and code give the same images on each run. Returns false with a message in
// error when the font cannot be loaded or a write reports failure.
bool WriteSceneResources(const std::string& assetRoot, const std::string& fontPath,
                         std::vector<std::string>& written, std::string& error) {
    Out o{assetRoot, &written};
    Font font;
    // The font is loaded before any output, so a bad font path returns with no file created and
    // the written list unchanged.
    if (!font.Load(fontPath)) {
        error = "cannot read the font " + fontPath;
        return false;
    }
    // The &= operator always evaluates its right side, so a failed file does not stop the later
    // ones. Rewriting these lines with && would skip everything after the first failure.
    bool ok = true;
    // Tooth textures, all on the same surface layout.
    ok &= o.Png("Textures/ToothDefault_DiffuseMap", ToothTexture(ToothLook::Natural, false, 11));
    ok &= o.Png("Textures/BackTooth_DiffuseMap", ToothTexture(ToothLook::Natural, true, 12));
    struct Lib {
        const char* name;
        ToothLook look;
        bool back, hatched;
        int deposit;
    };
    const Lib libs[] = {{"GoldTooth", ToothLook::Gold, false, false, 0},
                        {"MetallTooth", ToothLook::Metal, false, false, 0},
                        {"CeramicTooth", ToothLook::Ceramic, false, false, 0},
                        {"KunststoffTooth", ToothLook::Resin, false, false, 0},
                        {"GoldTooth_schraffiert", ToothLook::Gold, false, true, 0},
                        {"MetallTooth_schraffiert", ToothLook::Metal, false, true, 0},
                        {"CeramicTooth_schraffiert", ToothLook::Ceramic, false, true, 0},
                        {"KunststoffTooth_schraffiert", ToothLook::Resin, false, true, 0},
                        {"ToothZahnstein_DiffuseMap", ToothLook::Natural, false, false, 1},
                        {"BackZahnstein_DiffuseMap", ToothLook::Natural, true, false, 1},
                        {"ToothPlaque_DiffuseMap", ToothLook::Natural, false, false, 2},
                        {"BackPlaque_DiffuseMap", ToothLook::Natural, true, false, 2}};
    // The seed advances with each entry, from 20 for the first to 31 for the last. Inserting or
    // reordering entries therefore changes the noise in all textures that follow.
    uint32_t seed = 20;
    for (const Lib& l : libs) {
        std::string tex = std::string("Textures/Misc/") + l.name;
        ok &= o.Png(tex, ToothTexture(l.look, l.back, seed++, l.hatched, l.deposit));
        ok &= o.Material(std::string("Materials/Misc/") + l.name, Mat("Diffuse", tex));
    }
    ok &= o.Png("Textures/Misc/KunststoffRosa", ToothTexture(ToothLook::PinkResin, false, 40));
    ok &= o.Material("Materials/ToothDefault_DiffuseMap", Mat("Diffuse", "Textures/ToothDefault_DiffuseMap"));
    ok &= o.Material("Materials/BackTooth_DiffuseMap", Mat("Diffuse", "Textures/BackTooth_DiffuseMap"));
    // Root library, fallback and model cast.
    ok &= o.Material("Materials/wurzelkanal", Mat("Transparent/Diffuse", "", {0.8f, 0.18f, 0.14f, 0.5f}));
    ok &= o.Material("Materials/wurzelfuellung", Mat("Diffuse", "", {0.96f, 0.72f, 0.22f, 1}));
    ok &= o.Material("Materials/apical_diffuse", Mat("Diffuse", "", {0.86f, 0.14f, 0.12f, 1}));
    ok &= o.Material("Materials/weiss", Mat("Diffuse", "", {1, 1, 1, 1}));
    // Refers by path to the texture written in the loop over libs, so renaming that entry must be
    // matched here.
    ok &= o.Material("Materials/modell_connect",
                     Mat("Diffuse", "Textures/Misc/MetallTooth", {0.82f, 0.84f, 0.88f, 1}));
    // Gums.
    const char* gums[6] = {"Gums_DiffuseMap",
                           "Gums_DiffuseMap_unten",
                           "Gums_Disease_DiffuseMap",
                           "Gums_Disease_DiffuseMap_unten",
                           "Gums_Disease_DiffuseMap_symbol",
                           "Gums_Disease_DiffuseMap_symbol_unten"};
    for (int k = 0; k < 6; ++k)
        ok &= o.Png(std::string("Textures/") + gums[k], GumTexture(k % 2 == 1, k / 2, 50 + k % 2));
    // Crack and fissure maps.
    ok &= o.Png("Textures/EnamelCrack_DiffuseMap", CrackTexture(61));
    // Only the position and a seed derived from it enter the map, so the files for quadrants 1 and
    // 4 hold the same image for a given position.
    for (int q : {1, 4})
        for (int p = 1; p <= 8; ++p)
            ok &= o.Png("Textures/FissureSeal/_" + std::to_string(q) + std::to_string(p) + "_NormFissu",
                        FissureMap(p, 70 + p));
    // Plot stamps: 1..256 of the first set, 1..32 of two more.
    for (int n = 0; n <= 2; ++n)
        for (int m = 1; m <= (n == 0 ? 256 : 32); ++m)
            ok &= o.Png("Textures/PlotTop_" + std::to_string(m) + "_" + std::to_string(n), PlotStamp(m, n));
    ok &= o.Png("Textures/ShowTextMap", TextAtlas(font));
    ok &= o.Png("Textures/warten", WaitImage(font));
    // Heads.
    ok &= o.Png("Textures/Head/Man_DiffuseMap", SkinTexture(false, 81));
    ok &= o.Png("Textures/Head/Woman_DiffuseMap", SkinTexture(true, 82));
    ok &= o.Png("Textures/Head/Tongue_DiffuseMap",
                SimpleTexture(256, 256, {0.72f, 0.32f, 0.36f}, {0.88f, 0.48f, 0.5f}, 40, 83));
    ok &= o.Png("Textures/Head/Throat_DiffuseMap",
                SimpleTexture(256, 256, {0.45f, 0.1f, 0.14f}, {0.72f, 0.28f, 0.3f}, 12, 84));
    ok &= o.Png("Textures/Head/Hair_DiffuseMap", HairTexture(85));
    if (!ok) error = "could not write every texture below " + assetRoot;
    return ok;
}

} // namespace assetgen
