// The image viewer of one gallery.
#pragma once

#include "shell/TolmiraDialog.h"

#include <optional>
#include <string>

namespace sarnevo {

class Gallery : public TolmiraDialog {
public:
    // Set when a gallery is opened: the viewer rebuilds its list of images.
    inline static bool buildImageList = false;

    void Show(Gui* g, const std::string& galleryKey, const std::string& galleryName);

private:
    std::optional<engine::GUIStyle> backStyle_;
};

} // namespace sarnevo
