// The information page: the application's name and version, the maker's contact block, and the
// privacy statement in a window over the whole canvas.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "shell/TolmiraDialog.h"

#include <memory>
#include <string>

namespace sarnevo {

class Info : public TolmiraDialog {
public:
    bool active = false; // the privacy-statement window is open
    int oldwidth = 0, oldheight = 0;
    engine::Vector2 scrollPosition{0, 0};
    std::string dsvText, dsvText2; // the privacy statement, in two parts
    std::string contactBlock;

    void Awake() override;
    void Show(Gui* g);
    void ShowDatenschutz(int windowID);
    // A width x height texture of one colour, uploaded.
    static std::shared_ptr<engine::Texture2D> MakeTex(int width, int height, const engine::Color& col);

private:
    bool loggedResolution_ = false;
    std::string aboutText_;
};

} // namespace sarnevo
