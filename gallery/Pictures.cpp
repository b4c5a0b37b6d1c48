/*
 * Builds the paths of pictures and thumbnails, and loads one picture in a single blocking call
 * that stops at the first failing step.
 */
#include "gallery/Pictures.h"

#include "engine/assets/Resources.h"

#include <cstdint>
#include <span>

namespace sarnevo::Pictures {

std::string PicturePath(const std::string& imgImg) {
    return "Gallery/" + imgImg;
}

std::string ThumbnailPath(const std::string& img) {
    return "Gallery/thumb/" + img;
}

std::shared_ptr<engine::Texture2D> Load(const std::string& resourcePath, std::string* error) {
    // Lets each failing step return in one expression; the reason is dropped when the caller
    // passed no error string.
    auto fail = [&](std::string why) -> std::shared_ptr<engine::Texture2D> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!engine::Resources::IsSafePath(resourcePath)) return fail("not a resource path");
    const auto file = engine::Resources::Locate(resourcePath, {""});
    if (!file) return fail("missing");
    std::string bytes;
    if (!engine::ReadFileBytes(*file, bytes)) return fail("cannot be read");
    std::string why;
    // The last argument limits the side length to 4 * 1024 = 4096.
    auto t =
        engine::DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &why, 4 * kWidth);
    if (!t) return fail("not a picture we can decode (" + why + ")");
    // The name is the whole resource path here, not just the file name.
    t->name = resourcePath;
    return t;
}

} // namespace sarnevo::Pictures
