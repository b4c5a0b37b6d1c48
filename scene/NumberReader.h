// Numbers in findings strings. A string is written once, by the practice server or our catalogue, and
// read on devices of every language, so it must mean the same everywhere: the reader does not follow
// the device's number format. Reals take "," or "." as the decimal separator ("0,501961" and
// "0.501961" are one value) and no digit-group separators.
#pragma once

#include <optional>
#include <string_view>

namespace sarnevo {

// Decimal integer: surrounding white space and one leading sign, nothing else. Nothing on overflow.
std::optional<int> ReadInt(std::string_view text);
// Decimal real: surrounding white space, one leading sign, digits with at most one decimal separator
// ("," or "."), an optional exponent. Nothing when the text does not read or is out of float range.
std::optional<float> ReadReal(std::string_view text);

} // namespace sarnevo
