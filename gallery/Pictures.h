// Where the gallery's pictures and thumbnails live below the asset root, their sizes, and reading one.
// The pictures are generated at build time; a missing or unreadable file is a state the pages ask
// about (and show a placeholder for), never a crash.
#pragma once

#include "engine/assets/Texture2D.h"

#include <memory>
#include <string>

namespace sarnevo::Pictures {

inline constexpr int kWidth = 1024, kHeight = 768;          // every picture
inline constexpr int kThumbWidth = 128, kThumbHeight = 128; // every gallery thumbnail

// The resource path of an image's picture ("Gallery/" + ImgImg) and of a gallery's thumbnail
// ("Gallery/thumb/" + Img). Both keep the file name's extension.
std::string PicturePath(const std::string& imgImg);
std::string ThumbnailPath(const std::string& img);

// Reads and decodes the file at a resource path (extension included). Nullptr with the reason when the
// path is unsafe, the file is missing or its bytes are no image we can read.
std::shared_ptr<engine::Texture2D> Load(const std::string& resourcePath, std::string* error = nullptr);

} // namespace sarnevo::Pictures
