/*
 * Strips surrounding white space from text and builds a patient record whose four fields all pass
 * through that trimming.
 */
#include "practice/PatData.h"

namespace sarnevo {

std::string TrimWhite(std::string_view s) {
    constexpr std::string_view kWhite = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(kWhite);
    // Text that is empty or all white space ends here, so last below always finds a character.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(kWhite);
    return std::string(s.substr(first, last - first + 1));
}

PatData::PatData(std::string_view paramLastName, std::string_view paramFirstName,
                 std::string_view paramGebDat, std::string_view paramID)
    : lastName(TrimWhite(paramLastName)), firstName(TrimWhite(paramFirstName)),
      gebDat(TrimWhite(paramGebDat)), id(TrimWhite(paramID)) {}

} // namespace sarnevo
