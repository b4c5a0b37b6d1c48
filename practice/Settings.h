// The settings page of the main edition: the practice link's switch and the practice's relay number.
// Saving stores both, rebuilds the toolbar (the search page comes and goes with the switch) and
// resets the link, so that the next search logs in afresh with the new number. The practice's name,
// address and phone are the header of its handouts.
#pragma once

#include "shell/TolmiraDialog.h"

#include <optional>
#include <string>

namespace sarnevo {

class Settings : public TolmiraDialog {
public:
    // Longest relay number the field takes, in characters.
    static constexpr int kMaxIdChars = 25;

    // Longest practice name, address and phone the fields take, in characters.
    static constexpr int kMaxPracticeChars = 120;

    std::string kalterovesmiraid; // the relay number being edited
    bool bShowSearch = false;     // the practice link is switched on
    // The practice's header on handouts; empty leaves the header out.
    std::string practiceName, practiceAddress, practicePhone;

    void Awake() override;
    void Show(Gui* g);
    void loadSettings();
    // False when the preferences could not be written; saveError then says why, and the entered
    // values stay on the page.
    bool saveSettings();
    std::string saveError; // "Settings not saved:" and the cause, shown until the next save

private:
    std::optional<engine::GUIStyle> toggleStyle_, saveStyle_;
};

} // namespace sarnevo
