// The login dialog of the practice link: user name and masked password, submit and cancel. It is
// drawn by the patient search page in place of the page while the page asks for a login.
#pragma once

#include "engine/core/Math.h"
#include "practice/SecureBytes.h"
#include "shell/TolmiraDialog.h"

#include <string>

namespace sarnevo {

class Login : public TolmiraDialog {
public:
    // Longest user name and password the fields take, in characters.
    static constexpr int kMaxChars = 25;

    std::string loginName; // kept between openings of the dialog
    // The password field. Its buffer is zeroed whenever it is emptied, and it is never copied:
    // TakePassword hands the buffer itself over.
    SecureString pw;
    bool bSubmitted = false;
    bool bLoginCanceled = false;
    engine::Rect windowRect;
    int windowWidth = 390;
    int windowHeight = 216;
    int margin = 6;
    int buttonHeight = 40;
    int textFieldLeft = 150;
    int rowHeight = 30;
    int labelWidth = 140;

    void Show();
    void WindowFunction(int windowID);
    // Ready for the next opening: no press pending, an empty password field; the user name stays.
    void Reset();
    // The typed password, moved out of the field (which is left empty).
    SecureString TakePassword() { return std::move(pw); }

    void OnDestroy() override { pw.Clear(); }
};

} // namespace sarnevo
