// An asset folder for the gallery pages: the generated assets, with a small catalogue of our own in
// place of the shipped one. One gallery holds four images (two pictures, one missing file, one file
// that is no picture; one image without a 3D view, one whose findings stop early); one gallery has
// no images; five more have names that test the text order ("Ärger" sorts with "A", "Öl" and "oma"
// share a letter). The language tables are the shipped ones with those five names added.
// Icons the pages need are added as plain squares where the generated assets do not have them yet.
#pragma once

#include "engine/assets/Texture2D.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

namespace sarnevo::test {

inline const std::filesystem::path& GeneratedAssets() {
    static const std::filesystem::path p = [] {
        const char* env = std::getenv("SARNEVO_ASSETS");
        return std::filesystem::path(env && *env ? env : SARNEVO_TEST_ASSETS);
    }();
    return p;
}

inline void WriteFile(const std::filesystem::path& f, const std::string& bytes) {
    std::filesystem::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
}

inline void WritePicture(const std::filesystem::path& f, int w, int h, engine::Color32 c) {
    engine::Texture2D t(w, h, false);
    t.Fill(c);
    const auto png = t.EncodeToPNG();
    WriteFile(f, std::string(png.begin(), png.end()));
}

inline nlohmann::ordered_json ReadJson(const std::filesystem::path& f) {
    std::ifstream in(f);
    return nlohmann::ordered_json::parse(in);
}

// A folder that links every entry of `from` except those named in `own`, which the caller makes.
inline void LinkAllBut(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::set<std::string>& own) {
    std::filesystem::create_directories(to);
    if (!std::filesystem::is_directory(from)) return;
    for (const auto& e : std::filesystem::directory_iterator(from))
        if (!own.count(e.path().filename().string()))
            std::filesystem::create_symlink(e.path(), to / e.path().filename());
}

// Whether a picture of that name exists, at any density ("ic_back.png", "ic_back@3x.png").
inline bool HasPicture(const std::filesystem::path& stem) {
    if (!std::filesystem::is_directory(stem.parent_path())) return false;
    const std::string name = stem.filename().string();
    for (const auto& e : std::filesystem::directory_iterator(stem.parent_path())) {
        const std::string f = e.path().filename().string();
        if (f.starts_with(name + ".") || f.starts_with(name + "@")) return true;
    }
    return false;
}

// The picture colours of the fixture.
inline constexpr engine::Color32 kRed{220, 40, 40, 255}, kBlue{40, 60, 220, 255};

// Removes the fixture folder when the test program ends.
struct FixtureFolder {
    std::filesystem::path root;
    ~FixtureFolder() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

inline std::filesystem::path MakePagesFixture() {
    namespace fs = std::filesystem;
    static FixtureFolder folder;
    const fs::path root = fs::temp_directory_path() / ("sarnevo-pages-" + std::to_string(::getpid()));
    if (fs::exists(root / "img.json")) return root;
    fs::remove_all(root);
    folder.root = root;
    const fs::path gen = GeneratedAssets();
    LinkAllBut(gen, root, {"cat.json", "img.json", "lang", "Gallery", "Controls", "Logo"});
    // Icons: the generated ones where they exist, plain squares for the rest.
    for (const char* dir : {"Controls", "Logo"})
        LinkAllBut(gen / dir, root / dir, {});
    for (const char* icon : {"Controls/btn_forward", "Controls/btn_back", "Controls/ic_back",
                             "Controls/ic_plus", "Controls/ic_minus", "Logo/3d"})
        if (!HasPicture(root / icon))
            WritePicture(root / (std::string(icon) + ".png"), 32, 32, {200, 200, 200, 255});
    // Language tables with the fixture's gallery names, in both languages.
    LinkAllBut(gen / "lang", root / "lang", {"gallery_de.json", "gallery_en.json"});
    for (const char* table : {"gallery_de.json", "gallery_en.json"}) {
        auto j = ReadJson(gen / "lang" / table);
        j["901Aerger"] = "Ärger";
        j["902Abdruck"] = "Abdruck";
        j["903Azubi"] = "Azubi";
        j["904Oel"] = "Öl";
        j["905oma"] = "oma";
        WriteFile(root / "lang" / table, j.dump(2));
    }
    // Categories in the document out of id order: the page orders them by id.
    WriteFile(root / "cat.json", R"({
  "02": {"Name": "009Parodontologie", "Galleries": {"5": {"Text": "005Blutungsindex", "Img": "thumb_5.png"}}},
  "01": {"Name": "001Prophylaxe", "Galleries": {
    "162": {"Text": "162Lueckenhalter", "Img": "thumb_162.png"},
    "901": {"Text": "901Aerger", "Img": "thumb_901.png"},
    "902": {"Text": "902Abdruck", "Img": "thumb_902.png"},
    "903": {"Text": "903Azubi", "Img": "thumb_903.png"},
    "904": {"Text": "904Oel", "Img": "thumb_904.png"},
    "905": {"Text": "905oma", "Img": "thumb_905.png"}}}
})");
    // In the document out of picture order: the viewer orders them by file name.
    WriteFile(root / "img.json", R"({
  "1": {"Parent": "162", "Text": "t418LueckenhalterFestsitzend", "ImgImg": "b_pic.png", "Param3D": "21|11||"},
  "2": {"Parent": "162", "Text": "t410LueckenhalterHerausnehmbar", "ImgImg": "a_pic.png", "Param3D": null},
  "3": {"Parent": "162", "Text": "t233Lingualbogen", "ImgImg": "c_missing.png", "Param3D": ""},
  "4": {"Parent": "162", "Text": "t246NanceHaltebogen", "ImgImg": "d_corrupt.png",
        "Param3D": "21|11||21|xx||21|12||"}
})");
    WritePicture(root / "Gallery" / "a_pic.png", 1024, 768, kRed);
    WritePicture(root / "Gallery" / "b_pic.png", 1024, 768, kBlue);
    WriteFile(root / "Gallery" / "d_corrupt.png", "\x89PNG\r\n\x1a\n but nothing of a picture follows");
    WritePicture(root / "Gallery" / "thumb" / "thumb_162.png", 128, 128, {40, 180, 60, 255});
    return root;
}

} // namespace sarnevo::test
