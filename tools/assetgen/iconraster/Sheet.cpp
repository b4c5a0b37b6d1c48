// sarnevo-icon-sheet: draws every icon and logo of a built asset folder through the engine's GUI,
// headless on the GPU, as a contact sheet: on the pages' dark grey, the 3D view's light grey and
// white, at canvas scale 1 and 2.5, the banner also as the pages' top strip. For looking at the
// pictures as the app shows them (density, mip levels, filtering) after changing an SVG.
//
//   sarnevo-icon-sheet ASSETS OUT.png
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIPasses.h"
#include "engine/platform/headless/Headless.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> Pictures(const std::filesystem::path& root, const char* folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root / folder, ec)) {
        const std::string n = e.path().filename().string();
        const size_t at = n.rfind("@3x.png");
        if (at != std::string::npos && at + 7 == n.size())
            out.push_back(std::string(folder) + "/" + n.substr(0, at));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sarnevo-icon-sheet ASSETS OUT.png\n");
        return 2;
    }
    Resources::SetRoot(argv[1]);
    std::vector<std::shared_ptr<Texture2D>> controls, logos;
    for (const auto& p : Pictures(argv[1], "Controls"))
        if (auto t = Resources::Load<Texture2D>(p)) controls.push_back(t);
    for (const auto& p : Pictures(argv[1], "Logo"))
        if (auto t = Resources::Load<Texture2D>(p)) logos.push_back(t);
    if (controls.empty() && logos.empty()) {
        std::fprintf(stderr, "sarnevo-icon-sheet: no pictures in %s\n", argv[1]);
        return 1;
    }
    constexpr int W = 2000, H = 1900;
    std::string err;
    if (!Headless::Open(W, H, 160, &err)) {
        std::fprintf(stderr, "sarnevo-icon-sheet: %s\n", err.c_str());
        return 1;
    }
    auto flat = std::make_shared<Texture2D>(1, 1, false);
    flat->Fill({255, 255, 255, 255});
    flat->Apply(false);
    GUIStyle plain;
    plain.padding = {};
    plain.margin = {};
    const Color backs[] = {{0.18f, 0.18f, 0.18f}, {0.79f, 0.79f, 0.79f}, {1, 1, 1}};
    GUI::Install();
    const int cb = GUIPasses::AddCallback([&] {
        float y = 0;
        for (const Color& back : backs) {
            GUI::matrix = Matrix4x4(1.0f);
            GUI::color = back;
            GUI::DrawTexture(Rect(0, y, W, 330), flat);
            GUI::color = Color::white();
            // Controls at scale 1 (one line) and 2.5 (two lines, scaled canvas).
            float x = 10;
            for (const auto& t : controls) {
                const Vector2 s = t->pointSize();
                GUI::Label(Rect(x, y + 10, s.x, s.y), GUIContentRef(t), plain);
                x += s.x + 8;
            }
            GUI::matrix = glm::scale(Matrix4x4(1.0f), Vector3(2.5f, 2.5f, 1));
            x = 4;
            float row = (y + 90) / 2.5f;
            for (const auto& t : controls) {
                const Vector2 s = t->pointSize();
                if ((x + s.x) * 2.5f > W) {
                    x = 4;
                    row += 74;
                }
                GUI::Label(Rect(x, row, s.x, s.y), GUIContentRef(t), plain);
                x += s.x + 6;
            }
            y += 330;
        }
        // Logos on the dark page: at scale 1, the banner also fitted into the top strip (800 x 120).
        GUI::matrix = Matrix4x4(1.0f);
        GUI::color = backs[0];
        GUI::DrawTexture(Rect(0, y, W, H - y), flat);
        GUI::color = Color::white();
        float x = 10;
        for (const auto& t : logos) {
            Vector2 s = t->pointSize();
            if (t->name == "busy") s = s * 0.5f;
            GUI::Label(Rect(x, y + 10, s.x, s.y), GUIContentRef(t), plain);
            x += s.x + 10;
            if (t->name == "sarnevo3D_banner")
                GUI::Label(Rect(x - s.x - 10, y + 330, 800, 120), GUIContentRef(t), plain);
        }
        // The app mark at the desktop icon's small sizes.
        x = 830;
        for (const auto& t : logos)
            if (t->name == "sarnevo3D" || t->name == "tolmira")
                for (float side : {16.0f, 24.0f, 32.0f, 48.0f, 64.0f}) {
                    GUI::Label(Rect(x, y + 340, side, side), GUIContentRef(t), plain);
                    x += side + 10;
                }
        // The busy picture over the light 3D view.
        GUI::color = backs[1];
        GUI::DrawTexture(Rect(10, y + 470, 420, 420), flat);
        GUI::color = Color::white();
        for (const auto& t : logos)
            if (t->name == "busy") GUI::Label(Rect(20, y + 480, 400, 400), GUIContentRef(t), plain);
    });
    Engine::Frame(1.0f / 60);
    const bool ok = Headless::SaveScreenshot(argv[2], &err);
    GUIPasses::RemoveCallback(cb);
    GUI::Uninstall();
    Headless::Close();
    if (!ok) {
        std::fprintf(stderr, "sarnevo-icon-sheet: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
