// Numbers in findings strings are written in the device's number format (a German device writes
// "0,501961"). This reader follows that format exactly; it is more forgiving than ICU's parser in the
// ways the strings need (digit-group separators anywhere in the integer part, exponents).
#pragma once

#include "engine/platform/Application.h"

#include <optional>
#include <string_view>

namespace sarnevo {

// Decimal integer: surrounding white space and one leading sign, nothing else. Nothing on overflow.
std::optional<int> ReadInt(std::string_view text);
// Decimal real: white space, sign, the format's decimal separator, its digit-group separators in the
// integer part, and an exponent. Nothing when the text does not read or is out of float range.
std::optional<float> ReadReal(std::string_view text, const engine::NumberFormat& format);

} // namespace sarnevo
