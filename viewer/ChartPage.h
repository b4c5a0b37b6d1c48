// The chart page: the dentist sets each tooth's state on a dental chart for the findings and the two
// plans, shows them in 3D as a patient from the practice server is shown, makes their handout, and
// keeps them as FHIR bundles in the handout folder. Reached from the 3D screen (for the strings shown)
// and from `sarnevo --chart [--fhir bundle.json]`; not a toolbar page.
#pragma once

#include "scene/ChartEdit.h"
#include "scene/ToothChart.h"
#include "shell/TolmiraDialog.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

namespace sarnevo {

class ChartPage : public TolmiraDialog {
public:
    // --- shared by all instances, kept for the whole run ---
    inline static bool bOpen = false;                 // the main screen shows the chart page
    inline static std::array<ToothChart, 3> charts{}; // findings, standard plan, alternative plan
    inline static int iTab = 0;
    inline static std::string sName, sBirthDate; // the patient, for the bundle and the 3D screen's title
    inline static bool bUnsaved = false;         // changed since it was opened, saved or read
    inline static bool bFrom3D = false;          // opened from the 3D screen: leaving returns there

    // Opens the page on three findings strings (empty ones are healthy) and a title in the practice
    // link's form ("Given Family, *DD.MM.YYYY, #number").
    static void Open(const std::array<std::string, 3>& strings, const std::string& title);
    // Opens it on a FHIR bundle; false (page not opened, why in error) when the file does not read.
    static bool OpenBundle(const std::filesystem::path& path, std::string* error);
    // The three strings the page writes.
    static std::array<std::string, 3> Strings();
    // The title the 3D screen and the handout show.
    static std::string Title();
    // Writes the bundle into folder; the file written, or nothing with why in error.
    static std::optional<std::filesystem::path> SaveBundle(const std::filesystem::path& folder,
                                                           std::string* error);

    void Show(Gui* g);
    // The back button and the back key: leaves, or asks first when there are unsaved changes.
    void Back();

private:
    void DrawChart(const engine::Rect& area);
    void DrawMenu(const engine::Rect& area);
    void DrawOpenList();
    void DrawLeaveQuestion();
    void Edited();
    void Leave();
    void Say(const std::string& message);
    std::string W(std::string_view key) const;

    struct Document {
        std::array<ToothChart, 3> charts;
        std::string name, birthDate;
    };
    // A chart that asked to be opened over unsaved changes, until the dentist answers.
    inline static std::optional<Document> pendingOpen_;
    static void Take(Document d);

    int selected_ = -1;             // the tooth whose menu is open
    std::vector<int> sides_;        // surfaces chosen for a filling or caries
    std::optional<int> bridgeFrom_; // a bridge waits for its second abutment
    int bridgeMaterial_ = 0;
    std::string label_;
    bool listing_ = false; // the list of saved bundles is open
    std::vector<std::filesystem::path> bundles_;
    bool asking_ = false; // "discard unsaved changes?" is open
    std::string message_;
    std::shared_ptr<engine::Texture2D> texture_;
    bool redraw_ = true;
    int drawnTab_ = -1, drawnSelected_ = -2;
    float drawnWidth_ = 0, drawnHeight_ = 0;
};

} // namespace sarnevo
