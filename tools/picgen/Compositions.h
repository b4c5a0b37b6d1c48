// The pictures of the images that have no findings string: each starts from a findings string that
// poses the head scene (mode, camera, teeth) and stages props with it.
#pragma once

#include "Studio.h"

#include <functional>
#include <string>
#include <vector>

namespace picgen {

struct Composition {
    std::string key;      // the image key (Img.Text)
    std::string findings; // poses the scene; "6|0||" is put before it, as for every picture
    std::function<void(Studio&)> stage;
    std::string shows; // one line on what the picture shows
};

const std::vector<Composition>& Compositions();
// The composition of an image key, or nullptr.
const Composition* FindComposition(const std::string& key);

// The image key of the picture that shows a gallery's subject best, where that is not the gallery's
// first picture; nullptr for the first.
const char* ThumbnailPicture(const std::string& galleryKey);

} // namespace picgen
