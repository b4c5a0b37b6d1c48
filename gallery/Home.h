// The start page: the topic categories in text order, each a button that expands to a grid of its
// galleries (thumbnail, name and one marker square per image: filled when the image has a 3D view).
// One category is open at a time; a press opens the gallery in the viewer.
#pragma once

#include "engine/assets/Texture2D.h"
#include "shell/Cat.h"
#include "shell/TolmiraDialog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sarnevo {

class Home : public TolmiraDialog {
public:
    // Position (in `keys`) of the open category; -1 = none. Survives page and scene changes.
    inline static int collapsedCategory = -1;
    // Work string while a marker string is built.
    inline static std::string gal3DImgString;
    // Marker strings by gallery key, built on first use.
    inline static std::unordered_map<std::string, std::string> dictGalStrings;
    // The category ids in text order; built once.
    inline static std::optional<std::vector<std::string>> keys;

    int columnCount = 2;
    float columnWidth = 0;
    std::optional<engine::GUIStyle> buttonContentStyle;

    void Start() override;
    void Show(Gui* g);
    void ShowCategories();
    void ShowGalleries(const OrderedDict<Gallerys>& category);
    // " " followed by one square per image of the gallery, in picture order: U+25A0 for an image with
    // a 3D view, U+25A1 for one without.
    static const std::string& GetGallery3DImageString(const std::string& activeGallery);

    // Forgets the cached order, names, marker strings and thumbnails (tests that change language or
    // catalogue).
    static void ForgetCaches();

private:
    std::optional<engine::GUIStyle> galleryButtonStyle_;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // A gallery button's texts, made once: the name (the viewer's title) and name plus markers.
    struct GalleryButton {
        std::string name, label;
    };
    inline static std::unordered_map<std::string, GalleryButton, Hash, std::equal_to<>> buttons_;
    // Thumbnails by file name; none for a missing or unreadable one (asked for, and logged, once).
    inline static std::unordered_map<std::string, std::shared_ptr<engine::Texture2D>, Hash, std::equal_to<>>
        thumbs_;

    static void BuildKeys(const OrderedDict<Cat>& cat);
    static const GalleryButton& ButtonFor(const std::string& key, const Gallerys& gallery);
    static const std::shared_ptr<engine::Texture2D>& Thumbnail(const std::string& file);
};

} // namespace sarnevo
