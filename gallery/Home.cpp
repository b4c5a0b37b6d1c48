/*
 * Draws the start page anew on each GUI pass: Show sets the column layout and frames the page,
 * ShowCategories draws the category buttons, and ShowGalleries fills in the open one. Sorted ids,
 * button texts and thumbnails are made on first use and kept in static members shared by all Home
 * objects, so later passes mostly look things up. These caches do not notice changes to their
 * sources; ForgetCaches has to be called for that.
 */
#include "gallery/Home.h"

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "gallery/Collate.h"
#include "gallery/GalleryPicture.h"
#include "gallery/Pictures.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Icons.h"

#include <algorithm>

namespace sarnevo {

// The stable sort leaves ids that compare equal in catalogue order. collapsedCategory is an index
// into this list, so a different order would open a different category.
void Home::BuildKeys(const OrderedDict<Cat>& cat) {
    std::vector<std::string> k;
    k.reserve(cat.size());
    for (const auto& [id, c] : cat)
        k.push_back(id);
    std::stable_sort(k.begin(), k.end(),
                     [](const std::string& a, const std::string& b) { return Collate::Less(a, b); });
    keys = std::move(k);
}

void Home::Start() {
    if (!keys && datacat) BuildKeys(*datacat);
}

// Button labels contain the marker strings, so both maps must go together, or old squares would
// stay on the buttons. References returned from the caches are invalid after this.
void Home::ForgetCaches() {
    keys.reset();
    dictGalStrings.clear();
    buttons_.clear();
    thumbs_.clear();
}

// The first call for a gallery walks the whole image table; later ones are a lookup. Three images
// of which only the second has a 3D view give " □■□", and a gallery without images gives just the
// blank.
const std::string& Home::GetGallery3DImageString(const std::string& activeGallery) {
    if (auto it = dictGalStrings.find(activeGallery); it != dictGalStrings.end()) return it->second;
    std::vector<const Img*> images;
    for (const auto& [id, img] : Global::data().img)
        if (img.Parent && img.ParentKey() == activeGallery) images.push_back(&img);
    // The viewer's order, so that the squares read like the pictures do.
    std::stable_sort(images.begin(), images.end(),
                     [](const Img* a, const Img* b) { return Collate::Less(a->ImgImg, b->ImgImg); });
    // assign(1, ' '): GCC 12 at -O2 reports a false -Wrestrict for assigning the literal " ".
    gal3DImgString.assign(1, ' ');
    for (const Img* img : images)
        gal3DImgString += img->Param3D ? "\u25A0" : "\u25A1";
    // The map stores a copy, which leaves the shared work string free for the next gallery.
    return dictGalStrings.emplace(activeGallery, gal3DImgString).first->second;
}

// The label keeps the value bShow3DButton had at first use. Storing comes last, so a name lookup
// that throws leaves no entry and is repeated on the next pass.
const Home::GalleryButton& Home::ButtonFor(const std::string& key, const Gallerys& gallery) {
    if (auto it = buttons_.find(key); it != buttons_.end()) return it->second;
    GalleryButton b;
    b.name = Global::GetLGStr(gallery.Text); // throws for a name the table lacks: the pass ends, logged
    b.label = Global::bShow3DButton ? b.name + GetGallery3DImageString(key) : b.name;
    return buttons_.emplace(key, std::move(b)).first->second;
}

// The first request reads and decodes within the GUI pass, so opening a category loads all its
// thumbnails at once.
const std::shared_ptr<engine::Texture2D>& Home::Thumbnail(const std::string& file) {
    if (auto it = thumbs_.find(file); it != thumbs_.end()) return it->second;
    const std::string path = Pictures::ThumbnailPath(file);
    std::string why;
    auto tex = GalleryPicture::LoadNow(path, &why);
    if (!tex) engine::Log::Warning("gallery thumbnail " + path + ": " + why + "; the button shows none");
    return thumbs_.emplace(file, std::move(tex)).first->second;
}

void Home::Show(Gui* g) {
    gui = g;
    // Catches a catalogue that was not there when Start ran, and keys dropped by ForgetCaches.
    if (!keys && datacat) BuildKeys(*datacat);
    // Worked out on each pass, so the grid follows a change of width. At 900 there are three
    // columns of 297, 891 in all; at 899 there are two of 449.5.
    if (Global::fWidth >= 900) {
        columnCount = 3;
        columnWidth = static_cast<float>(0.33 * Global::fWidth);
    } else {
        columnCount = 2;
        columnWidth = static_cast<float>(0.5 * Global::fWidth);
    }
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::sAppName);
    Global::ShowToolbar(Global::Top);
    const engine::GUISkin& skin = engine::GUI::CurrentSkin();
    if (!Global::contentErrors.empty()) {
        // The catalogue or a language table did not load: say why instead of showing an empty page.
        engine::GUIStyle st = skin.label;
        // Set on a copy, so that wrapping does not spread to every other label of the skin.
        st.wordWrap = true;
        for (const std::string& e : Global::contentErrors)
            engine::GUILayout::Label(e, st);
    }
    engine::GUILayout::Label(Global::GetLStr("chooseTopic"), skin.label);
    ShowCategories();
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

void Home::ShowCategories() {
    if (!buttonContentStyle) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.imagePosition = engine::ImagePosition::ImageLeft;
        st.alignment = engine::TextAnchor::MiddleLeft;
        buttonContentStyle = std::move(st);
    }
    engine::GUILayout::BeginVertical();
    if (keys && datacat) {
        const std::vector<std::string>& k = *keys;
        for (int i = 0; i < static_cast<int>(k.size()); ++i) {
            const Cat* cat = datacat->Find(k[i]);
            // A skipped id still uses up its index, so collapsedCategory keeps pointing at the
            // same entry of keys.
            if (!cat) continue;
            engine::GUILayout::BeginVertical();
            const bool open = i == collapsedCategory;
            const auto& icon = Icon(open ? "Controls/ic_minus" : "Controls/ic_plus");
            // With category 2 open, pressing 2 sets -1 and closes it, while pressing 4 sets 4 and
            // so closes 2. The icon was chosen before the press and changes on the next pass.
            if (PageButton(engine::GUILayout::Button(engine::GUIContentRef(Global::GetLCStr(cat->Name), icon),
                                                     *buttonContentStyle)))
                collapsedCategory = collapsedCategory == i ? -1 : i;
            // Also right after the press: the next pass lays the grid out.
            if (i == collapsedCategory) ShowGalleries(cat->Galleries);
            engine::GUILayout::EndVertical();
        }
    }
    engine::GUILayout::EndVertical();
}

// Relies on gui, columnCount and columnWidth as Show set them for this pass.
void Home::ShowGalleries(const OrderedDict<Gallerys>& category) {
    if (!galleryButtonStyle_) {
        // The skin's button, wrapping: a long name beside its thumbnail takes two lines instead of
        // running over the picture and out of a narrow column.
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.wordWrap = true;
        galleryButtonStyle_ = std::move(st);
    }
    const engine::GUIStyle& button = *galleryButtonStyle_;
    engine::GUILayout::BeginVertical();
    // Column within the current row. With three columns and five galleries, rows open at the first
    // and fourth, and c ends at 2, so the last row is closed after the loop. With six, c ends at 0
    // and the loop has already closed it. Every BeginHorizontal must get exactly one
    // EndHorizontal.
    int c = 0;
    for (const auto& [key, gallery] : category) {
        if (c == 0) engine::GUILayout::BeginHorizontal();
        const GalleryButton& b = ButtonFor(key, gallery);
        if (PageButton(engine::GUILayout::Button(
                engine::GUIContentRef(b.label, Thumbnail(gallery.Img)).Named(b.name), button,
                {engine::GUILayout::Width(columnWidth)})))
            gui->OpenGallery(key, b.name);
        if (c + 1 == columnCount) engine::GUILayout::EndHorizontal();
        c = (c + 1) % columnCount;
    }
    if (c != 0) engine::GUILayout::EndHorizontal();
    engine::GUILayout::EndVertical();
}

} // namespace sarnevo
