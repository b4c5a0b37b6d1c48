/*
 * Turns the two catalogue texts into one Data object that holds either both parsed dictionaries or
 * an error text. The loading constructor fetches the resources and hands them to FromTexts, which
 * starts from the NoLoad constructor and so does not load again.
 */
#include "shell/Data.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace sarnevo {

namespace {
// The file a text resource comes from, for error messages ("cat.json").
std::string FileOf(std::string_view resource) {
    if (auto p = engine::Resources::Locate(resource, {".json", ".txt"})) return p->filename().string();
    return std::string(resource) + ".json";
}
} // namespace

Data Data::Empty() {
    return Data(NoLoad{});
}

Data Data::FromTexts(std::string_view imgJson, std::string_view catJson, std::string_view imgFile,
                     std::string_view catFile) {
    Data d(NoLoad{});
    std::string_view file = imgFile;
    try {
        auto img = Img::FromJson(imgJson);
        file = catFile;
        auto cat = Cat::FromJson(catJson);
        // Moved in only after both documents have parsed, so a broken second document leaves img
        // empty too.
        d.img = std::move(img);
        d.cat = std::move(cat);
    } catch (const CatalogError& e) {
        d.error_ = "gallery catalogue " + std::string(file) + ", " + e.Describe();
    }
    return d;
}

Data::Data() {
    const auto imgText = engine::Resources::LoadText("img");
    const auto catText = engine::Resources::LoadText("cat");
    if (!imgText || !catText) {
        // Names one file only: with both missing, the message is about img.
        error_ = "gallery catalogue " + FileOf(!imgText ? "img" : "cat") + " is missing below " +
                 engine::Resources::root().string();
    } else {
        *this = FromTexts(imgText->text(), catText->text(), FileOf("img"), FileOf("cat"));
    }
    if (!error_.empty()) engine::Log::Error(error_);
}

} // namespace sarnevo
