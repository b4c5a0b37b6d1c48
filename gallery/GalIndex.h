// The index page: every gallery of every category in one list in text order, each entry named by
// the gallery and, in parentheses, its category, with a coloured separator for each new first letter.
// The separators' letters also stand in a jump row along the lower edge: a tap scrolls the list to the
// letter.
#pragma once

#include "shell/TolmiraDialog.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnevo {

struct GalleryListItem {
    std::string name; // "<gallery name> (<category name>)"
    std::string id;   // gallery key
};

class GalIndex : public TolmiraDialog {
public:
    // All entries in text order; built once.
    inline static std::optional<std::vector<GalleryListItem>> galleryList;
    // First letter of the last separator drawn in this pass.
    std::string lastEntry1stChar = " ";
    std::optional<engine::GUIStyle> indexStyle, separatorStyle;

    void Start() override;
    void Show(Gui* g);
    void ShowAllGalleries();
    // The row of the separators' letters, over the page at its lower edge.
    void ShowJumpRow();
    // Order of two entries: an absent one first; otherwise the text order of their names.
    static int CompareGalleryListItems(const GalleryListItem* x, const GalleryListItem* y);

    // Forgets the list (tests that change language or catalogue).
    static void ForgetCaches();

private:
    static void BuildList();
    // The separator drawn before each entry of galleryList ("" for none): the same in every pass, so
    // worked out once with the list.
    inline static std::vector<std::string> separators_;
    inline static std::vector<std::string> letters_; // the separators, in order
    // Where each letter's separator stood in the page in the last repaint (page units).
    std::vector<float> letterY_;
    float jumpRowHeight_ = 0;
    std::optional<engine::GUIStyle> jumpStyle_;
};

} // namespace sarnevo
