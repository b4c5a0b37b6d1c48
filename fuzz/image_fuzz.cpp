// libFuzzer target: any bytes as a patient photo, decoded with the practice link's size limit, both as
// they are and as the Base64 text the practice server sends.
#include "engine/assets/Texture2D.h"
#include "practice/Base64.h"
#include "practice/ESConnect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {
void Decode(std::span<const uint8_t> bytes) {
    std::string why;
    const auto tex = engine::DecodeImage(bytes, &why, sarnevo::ESConnect::kMaxPhotoSide);
    if (!tex && why.empty()) __builtin_trap();
    if (tex &&
        (tex->width() <= 0 || tex->height() <= 0 || tex->width() > sarnevo::ESConnect::kMaxPhotoSide ||
         tex->height() > sarnevo::ESConnect::kMaxPhotoSide ||
         tex->pixels32().size() != static_cast<size_t>(tex->width()) * static_cast<size_t>(tex->height())))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Decode(std::span<const uint8_t>(data, size));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto bytes = sarnevo::Base64::Decode(text)) Decode(*bytes);
    return 0;
}
