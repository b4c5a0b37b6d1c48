// Tooth labels: a short text set from the glyph atlas onto a small plate that faces the camera.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"

#include "engine/core/Log.h"
#include "engine/render/Primitives.h"
#include "scene/LookAtCamera.h"

namespace sarnevo {

using namespace detail;
using engine::Vector3;

namespace {

constexpr int kLabelW = 100, kLabelH = 20;
constexpr int kGlyphH = 20;

constexpr int kLower[26] = {9, 9, 8, 9, 9, 7, 9, 9, 3,  5,  9,  3,  15,
                            9, 9, 9, 9, 6, 8, 6, 9, 11, 15, 11, 12, 7};
constexpr int kUpper[26] = {13, 11, 11, 11, 10, 9,  12, 11, 3,  9,  12, 9,  13,
                            11, 12, 10, 12, 11, 10, 11, 11, 13, 17, 12, 14, 10};
constexpr int kDigit[9] = {5, 7, 7, 10, 8, 8, 8, 8, 8}; // '1' .. '9'
constexpr int kPunct[23] = {3, 7, 9, 9, 15, 12, 5, 4, 4, 9, 9, 9, 9, 3, 3, 3, 3, 5, 10, 11, 9, 6, 10};
constexpr int kSpace = 5; // a gap of background, the atlas has no space glyph

struct Glyph {
    int x = 0, y = 0, w = 0;
    bool found = false;
};

int PunctX(char c) {
    switch (c) {
    case '!':
        return 0;
    case '"':
        return 20;
    case '%':
        return 100;
    case '&':
        return 120;
    case '/':
        return 140;
    case '(':
        return 160;
    case ')':
        return 180;
    case '?':
        return 200;
    case '<':
        return 220;
    case '>':
        return 240;
    case '.':
        return 260;
    case ',':
        return 280;
    case ':':
        return 300;
    case ';':
        return 320;
    case '-':
        return 340;
    case '_':
        return 360;
    case '#':
        return 380;
    case '+':
        return 400;
    case '*':
        return 420;
    case '~':
        return 440;
    default:
        return -1;
    }
}

Glyph GlyphOf(char c) {
    if (c >= 'a' && c <= 'z') return {20 * (c - 'a'), 60, kLower[c - 'a'], true};
    if (c >= 'A' && c <= 'Z') return {20 * (c - 'A'), 40, kUpper[c - 'A'], true};
    if (c >= '1' && c <= '9') return {20 * (c - '1'), 20, kDigit[c - '1'], true};
    if (c == '0') return {180, 20, 8, true};
    if (const int x = PunctX(c); x >= 0) return {x, 0, kPunct[x / 20], true};
    return {};
}

// The German letters sit in the digit row after the 0; their UTF-8 form is 0xC3 and one more byte.
Glyph GermanGlyphOf(unsigned char second) {
    static constexpr unsigned char kSecond[7] = {0xA4, 0xB6, 0xBC, 0x84, 0x96, 0x9C, 0x9F}; // ä ö ü Ä Ö Ü ß
    static constexpr int kWidth[7] = {9, 9, 9, 13, 12, 11, 9};
    for (int i = 0; i < 7; ++i)
        if (kSecond[i] == second) return {200 + 20 * i, 20, kWidth[i], true};
    return {};
}

float LabelDistance(const std::string& t) {
    if (t == "36" || t == "37" || t == "46" || t == "47") return 15;
    if (t == "35" || t == "45") return 12;
    return 10;
}

} // namespace

void Interface::ShowText(const std::string& sFDI, const std::string& sText) {
    if (sText.empty()) {
        if (engine::GameObject* old = Find(sFDI + "_ShowText")) {
            old->transform()->localScale = Vector3(0);
            old->SetName("todelete");
            old->SetTag("todelete");
        }
        return;
    }

    auto atlas = engine::Resources::Load<engine::Texture2D>("Textures/ShowTextMap");
    if (!atlas) throw SceneError("glyph atlas Textures/ShowTextMap not found");

    auto tex = std::make_shared<engine::Texture2D>(kLabelW, kLabelH, false);
    tex->name = sFDI + "_ShowText";
    tex->Fill(atlas->GetPixel32(580, 10));

    // Glyphs beyond the 100 pixels of the label are cut off at its edge; the plate then shows the
    // whole texture.
    int x = 2;
    int missing = 0; // characters without a glyph, told once per label
    std::vector<engine::Color32> block;
    for (size_t i = 0; i < sText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sText[i]);
        // x stops at the label's edge: nothing lands beyond it, and a long label cannot overflow it.
        if (c == ' ') {
            x = std::min(x + kSpace + 2, kLabelW);
            continue;
        }
        Glyph g = c < 0x80 ? GlyphOf(static_cast<char>(c)) : Glyph{};
        if (c == 0xC3 && i + 1 < sText.size()) {
            g = GermanGlyphOf(static_cast<unsigned char>(sText[i + 1]));
            if (g.found) ++i;
        }
        if (!g.found) {
            // Skip a whole UTF-8 sequence as one character.
            if (c >= 0x80)
                while (i + 1 < sText.size() && (static_cast<unsigned char>(sText[i + 1]) & 0xC0) == 0x80)
                    ++i;
            ++missing;
            continue;
        }
        const int w = std::min(g.w, kLabelW - x);
        if (w > 0 && atlas->GetPixels32(g.x, g.y, w, kGlyphH, block))
            tex->SetPixels32(x, 0, w, kGlyphH, block);
        x = std::min(x + g.w + 2, kLabelW);
    }
    if (missing > 0)
        engine::Log::Warning("label of tooth " + sFDI + ": no glyph for " + std::to_string(missing) +
                             (missing == 1 ? " character" : " characters") + " of '" + sText + "'");
    tex->Apply(false);
    const float d = static_cast<float>(std::min(x, kLabelW));

    // A cube, as the plate is meant to have some depth; its -Z face carries the text upright.
    engine::GameObject* plate = engine::CreatePrimitive(engine::PrimitiveType::Cube, sFDI + "_ShowText");
    auto mat = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Texture"));
    mat->name = "ShowText";
    mat->mainTexture = tex;
    mat->mainTextureScale = engine::Vector2(d / 100.0f, 1);
    plate->GetComponent<engine::MeshRenderer>()->SetMaterials({mat});
    plate->transform()->localScale = Vector3(d / 10.0f, 2, 0.1f);
    plate->AddComponent<LookAtCamera>();

    if (engine::GameObject* parent = Find(sFDI)) {
        plate->layer = parent->layer;
        plate->transform()->SetParent(parent->transform(), true);
        plate->transform()->localPosition = Vector3(0, 0, LabelDistance(sFDI));
    }
    plate->GetComponent<LookAtCamera>()->Face();
}

} // namespace sarnevo
