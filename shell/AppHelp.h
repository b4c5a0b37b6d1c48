// The help page: the help text of the current language and, in the main edition, the link to the
// product page that the German text's last words lead into.
#pragma once

#include "engine/gui/GUIStyle.h"
#include "shell/TolmiraDialog.h"

#include <optional>

namespace sarnevo {

class AppHelp : public TolmiraDialog {
public:
    std::optional<engine::GUIStyle> linkStyle;

    void Show(Gui* g = nullptr);
};

} // namespace sarnevo
