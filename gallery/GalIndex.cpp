/*
 * Builds one sorted list of the galleries of all categories and draws it as a scrolling page of
 * buttons with letter separators. The list, its separators and the jump letters are static, so
 * page objects share them; styles, scroll position and measured separator positions belong to each
 * object. A pass of Show draws the list first and the jump row after it. The list's repaint
 * records where each separator stands, and a tap in the jump row turns that record into a scroll
 * position.
 */
#include "gallery/GalIndex.h"

#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "gallery/Collate.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Gui.h"

#include <algorithm>

namespace sarnevo {

// Two absent entries compare as 0, so neither sorts before the other.
int GalIndex::CompareGalleryListItems(const GalleryListItem* x, const GalleryListItem* y) {
    if (!x) return y ? -1 : 0;
    if (!y) return 1;
    return Collate::Compare(x->name, y->name);
}

// Sorting must come before the separators, which depend on each entry's predecessor. Entries
// starting A, A, B give separators "A", "", "B" and letters "A", "B".
void GalIndex::BuildList() {
    std::vector<GalleryListItem> list;
    for (const auto& [catId, cat] : Global::data().cat) {
        const std::string& n = Global::GetLCStr(cat.Name);
        for (const auto& [key, gallery] : cat.Galleries)
            list.push_back({Global::GetLGStr(gallery.Text) + " (" + n + ")", key});
    }
    // Entries that compare equal keep the order of the catalogue walk.
    std::stable_sort(list.begin(), list.end(), [](const GalleryListItem& a, const GalleryListItem& b) {
        return CompareGalleryListItems(&a, &b) < 0;
    });
    // A separator wherever the base letter changes: "Ä" and "a" go with "A".
    std::vector<std::string> seps(list.size());
    std::string last = " ";
    for (size_t i = 0; i < list.size(); ++i)
        if (!Collate::StartsWithLetter(list[i].name, last)) {
            last = Collate::FirstCharacter(list[i].name);
            seps[i] = last;
        }
    letters_.clear();
    for (const std::string& s : seps)
        if (!s.empty()) letters_.push_back(s);
    // Stored together with the list because ShowAllGalleries reads both with the same index.
    separators_ = std::move(seps);
    galleryList = std::move(list);
}

// An absent list is what makes Start or Show build again; a list that is merely empty counts as
// built.
void GalIndex::ForgetCaches() {
    galleryList.reset();
    separators_.clear();
    letters_.clear();
}

void GalIndex::Start() {
    if (!galleryList) BuildList();
}

void GalIndex::Show(Gui* g) {
    gui = g;
    if (!galleryList) BuildList();
    lastEntry1stChar.assign(1, ' '); // not = " ": GCC 12 at -O2 reports a false -Wrestrict for it
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::GetLStr("index"));
    Global::ShowToolbar(Global::Top);
    ShowAllGalleries();
    EndScroll();
    // Drawn after EndScroll, so the row stays in place while the list scrolls.
    ShowJumpRow();
    Global::ShowToolbar(Global::Bottom);
}

namespace {
constexpr int kJumpRowWindow = 7;
} // namespace

void GalIndex::ShowJumpRow() {
    if (letters_.empty()) return;
    if (!jumpStyle_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.alignment = engine::TextAnchor::MiddleCenter;
        st.padding = engine::RectOffset(2, 2, 2, 2);
        st.fontSize = 18;
        st.normal.background = Global::MakeTexture({0.3f, 0.5f, 1, 1}); // the separators' blue
        st.normal.textColor = engine::Color::white();
        jumpStyle_ = std::move(st);
    }
    // Buttons a finger can hit (44 units), as many rows as the width needs, centred.
    constexpr float kCell = 44, kGap = 4;
    const float usable = Global::fWidth - static_cast<float>(tbSpace);
    // At least one per row, which also keeps the division below from being by zero on a very
    // narrow canvas. A usable width of 1000 gives 996 / 48, so 20 buttons.
    const int perRow = std::max(1, static_cast<int>((usable - kGap) / (kCell + kGap)));
    const int n = static_cast<int>(letters_.size());
    // Rounds up: 26 letters at 20 per row make 45 / 20 = 2 rows, and a height of 2 * 48 + 4 = 100.
    const int rows = (n + perRow - 1) / perRow;
    const float bottom =
        Global::bIsiOS ? Global::fHeight - static_cast<float>(Global::bottomSpace) - 5 : Global::fHeight;
    jumpRowHeight_ = static_cast<float>(rows) * (kCell + kGap) + kGap;
    const float top = bottom - jumpRowHeight_;
    // A window: it takes the finger before the list entries it covers.
    engine::GUI::Window(
        kJumpRowWindow, engine::Rect(0, top, Global::fWidth, jumpRowHeight_),
        [=, this](int) {
            for (int i = 0; i < n; ++i) {
                const int row = i / perRow, col = i % perRow;
                // The last row may be shorter and is centred by its own count: 6 buttons are 284
                // wide and start at 358 when 1000 is usable.
                const int inRow = std::min(perRow, n - row * perRow);
                const float left = (usable - (static_cast<float>(inRow) * (kCell + kGap) - kGap)) / 2;
                const engine::Rect r(left + static_cast<float>(col) * (kCell + kGap),
                                     kGap + static_cast<float>(row) * (kCell + kGap), kCell, kCell);
                const std::string& letter = letters_[static_cast<size_t>(i)];
                const std::string name = "jump to " + letter;
                // The bounds check drops a tap on a letter whose position no repaint has recorded
                // yet.
                if (PageButton(
                        engine::GUI::Button(r, engine::GUIContentRef(letter).Named(name), *jumpStyle_)) &&
                    static_cast<size_t>(i) < letterY_.size())
                    scrollpos.y = letterY_[static_cast<size_t>(i)]; // the scroll view keeps it in the page
            }
        },
        engine::GUIContentRef("").Named("index letters"), engine::GUI::CurrentSkin().box);
}

void GalIndex::ShowAllGalleries() {
    engine::GUILayout::BeginVertical();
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
    const bool repaint = engine::Event::current().type == engine::EventType::Repaint;
    // Positions are renewed only in a repaint; other passes keep the previous ones for the jump
    // row to use. They are pushed in list order, so entry i belongs to letters_[i].
    if (repaint) letterY_.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!separators_[i].empty()) {
            lastEntry1stChar = separators_[i];
            engine::GUILayout::Label(separators_[i], *separatorStyle);
            if (repaint) letterY_.push_back(engine::GUILayoutUtility::GetLastRect().y);
        }
        if (PageButton(engine::GUILayout::Button(list[i].name, *indexStyle)))
            // The viewer's title keeps the category in parentheses.
            gui->OpenGallery(list[i].id, list[i].name);
    }
    // Room below the last entry, so that it can be scrolled clear of the jump row.
    engine::GUILayout::Space(jumpRowHeight_);
    engine::GUILayout::EndVertical();
}

} // namespace sarnevo
