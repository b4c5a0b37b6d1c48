// One patient of a search answer.
#pragma once

#include <string>
#include <string_view>

namespace sarnevo {

class PatData {
public:
    // Each value is stored with surrounding white space removed.
    PatData(std::string_view paramLastName, std::string_view paramFirstName, std::string_view paramGebDat,
            std::string_view paramID);

    std::string lastName;  // "patname"
    std::string firstName; // "patvorname"
    std::string gebDat;    // "gebdatum", as the practice server writes it
    std::string id;        // "patnr"
};

// Text without leading and trailing white space (blank, tab, line breaks, vertical tab, form feed).
std::string TrimWhite(std::string_view s);

} // namespace sarnevo
