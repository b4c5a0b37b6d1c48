/*
 * Flattens the catalogue into one sorted list of galleries and draws it as buttons under letter
 * separators. The list and its separators are static, so all instances share them until
 * ForgetCaches; the styles belong to each instance. BuildList must have run before
 * ShowAllGalleries, which Show ensures on each pass.
 */
#include "gallery/GalIndex.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "gallery/Collate.h"
#include "gallery/Data.h"
#include "shell/Global.h"
#include "shell/Gui.h"

#include <algorithm>

namespace sarnevo {

int GalIndex::CompareGalleryListItems(const GalleryListItem* x, const GalleryListItem* y) {
    if (!x) return y ? -1 : 0;
    if (!y) return 1;
    return Collate::Compare(x->name, y->name);
}

void GalIndex::BuildList() {
    std::vector<GalleryListItem> list;
    for (const auto& [catId, cat] : Global::data().cat) {
        // Names are looked up while the list is built, so it keeps these texts until ForgetCaches
        // and a rebuild.
        const std::string& n = Global::GetLCStr(cat.Name);
        for (const auto& [key, gallery] : cat.Galleries)
            list.push_back({Global::GetLGStr(gallery.Text) + " (" + n + ")", key});
    }
    // Stable, so entries whose names compare equal keep their catalogue order.
    std::stable_sort(list.begin(), list.end(), [](const GalleryListItem& a, const GalleryListItem& b) {
        return CompareGalleryListItems(&a, &b) < 0;
    });
    // A separator wherever the base letter changes: "Ä" and "a" go with "A".
    std::vector<std::string> seps(list.size());
    std::string last = " ";
    for (size_t i = 0; i < list.size(); ++i)
        if (!Collate::StartsWithLetter(list[i].name, last)) {
            // Names beginning with A, A and B give the separators "A", "" and "B"; the empty one
            // draws nothing.
            last = Collate::FirstCharacter(list[i].name);
            seps[i] = last;
        }
    // Replaced together, because ShowAllGalleries reads separators_ by the index of galleryList.
    separators_ = std::move(seps);
    galleryList = std::move(list);
}

void GalIndex::ForgetCaches() {
    galleryList.reset();
    separators_.clear();
}

void GalIndex::Start() {
    if (!galleryList) BuildList();
}

void GalIndex::Show(Gui* g) {
    gui = g;
    // Repeated here because ForgetCaches may have run since Start.
    if (!galleryList) BuildList();
    lastEntry1stChar.assign(1, ' '); // not = " ": GCC 12 at -O2 reports a false -Wrestrict for it
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::GetLStr("index"));
    Global::ShowToolbar(Global::Top);
    ShowAllGalleries();
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

void GalIndex::ShowAllGalleries() {
    engine::GUILayout::BeginVertical();
    // Copied from the skin on the first pass and then kept, so a later change of skin does not
    // reach it.
    if (!indexStyle) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.alignment = engine::TextAnchor::MiddleLeft;
        indexStyle = std::move(st);
    }
    if (!separatorStyle) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().label;
        st.alignment = engine::TextAnchor::MiddleLeft;
        st.padding.left = 8;
        st.normal.background = Global::MakeTexture({0.3f, 0.5f, 1, 1});
        separatorStyle = std::move(st);
    }
    const std::vector<GalleryListItem>& list = *galleryList;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!separators_[i].empty()) {
            lastEntry1stChar = separators_[i];
            engine::GUILayout::Label(separators_[i], *separatorStyle);
        }
        if (PageButton(engine::GUILayout::Button(list[i].name, *indexStyle)))
            // The viewer's title keeps the category in parentheses.
            gui->OpenGallery(list[i].id, list[i].name);
    }
    engine::GUILayout::EndVertical();
}

} // namespace sarnevo
