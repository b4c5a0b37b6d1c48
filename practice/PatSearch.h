// The patient search page of the practice link: a search field for a name or a patient number, the
// login dialog when the link is not logged in, the login sequence step by step with a status line,
// the link's error messages in a message line, the result rows page by page, and on a pick the
// request of the patient's photo and findings, which open the 3D screen when they arrive.
//
// Everything runs in the GUI passes: the link's requests return at once and are polled here, so a
// pass never waits for the network.
#pragma once

#include "engine/gui/GUIStyle.h"
#include "practice/PatData.h"
#include "practice/SecureBytes.h"
#include "shell/TolmiraDialog.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo {

class ESConnect;
class Login;

class PatSearch : public TolmiraDialog {
public:
    // The longest search text the field takes, in characters.
    static constexpr int kMaxSearchChars = 25;

    std::string searchString;
    std::string msg;      // the message line
    std::string msgCause; // under it: why the relay gave no answer (empty when it did)
    // A patient has been requested: waiting for the 3D screen.
    inline static bool bWaitForPat = false;
    std::optional<engine::GUIStyle> style; // search and logout buttons
    bool bShowLogin = false;
    Login* login = nullptr;
    std::string loginName;
    // Held from the dialog's submit until the login command has been built, then zeroed.
    SecureString pw;
    bool bLoggingIn = false;
    bool bUpdateMsg = false;
    std::string currPatName;
    bool bKeepMsg = false;
    // The app's relay link; on the object of the search page that made it.
    inline static ESConnect* esConnect = nullptr;

    void Start() override;
    void OnDestroy() override;

    void Show(Gui* g);
    // The 3D screen is showing: the wait is over.
    static void SearchDone() { bWaitForPat = false; }
    void Search();
    void DoLogin();
    void ShowPats();
    void ShowMessage(std::string_view message);
    void ShowMsg(std::string_view sText);
    void ShowWaitForPat();

    // A whole 32-bit decimal number, surrounding white space and one leading sign allowed.
    static std::optional<int> ReadPatientNumber(std::string_view s);
    // The text of a result row.
    static std::string RowText(const PatData& p);

private:
    // The link (when the app has none) and the login dialog, on this page's object.
    void AddParts();
    void ShowNoNetwork();
    void ShowLogin();
    void ShowPage();
    void EndOfPass();
    void StopFlows();
    void RestorePickedList();
    std::optional<engine::GUIStyle> rowStyle_;
    // The list a patient was picked from: empty while the patient loads, shown again afterwards
    // (also by the search page of the head scene, which the first patient's findings load).
    inline static std::vector<PatData> pickedList_;
    inline static int pickedOffset_ = 0;
};

} // namespace sarnevo
