// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), strict on input.
#pragma once

#include "practice/SecureBytes.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sarnevo::Base64 {

std::string Encode(std::span<const uint8_t> bytes);
// Nothing when the text holds a character outside the alphabet, has a length that is not a multiple
// of four, or misplaced padding.
std::optional<Bytes> Decode(std::string_view text);

} // namespace sarnevo::Base64

namespace sarnevo {
// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);
} // namespace sarnevo
