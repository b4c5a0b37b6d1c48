// Culture-aware text order of the device's language, by ICU collation: base letters decide first
// ("Ä" sorts with "A", "b" with "B"), accents and case only between texts that are otherwise equal.
// Used for the order of categories, index entries and the pictures of a gallery. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace sarnevo::Collate {

// < 0, 0 or > 0 as a comes before, with or after b.
int Compare(std::string_view a, std::string_view b);
inline bool Less(std::string_view a, std::string_view b) {
    return Compare(a, b) < 0;
}
// Whether s begins with prefix when only base letters count: "Ärger" and "apfel" begin with "A".
bool StartsWithLetter(std::string_view s, std::string_view prefix);
// The first character of s: its first code point with the combining marks that follow it.
std::string FirstCharacter(std::string_view s);

} // namespace sarnevo::Collate
