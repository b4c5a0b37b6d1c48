/*
 * Turns a findings command back into its record text: the number, then each argument behind a '|',
 * written by the type it holds, with reals going through FormatReal. It also builds extension URLs
 * from the shared base.
 */
#include "fhir/FhirRecord.h"

#include "engine/core/CharConv.h"
#include "fhir/FhirCodes.h"

#include <charconv>

namespace sarnevo::fhir {

std::string FormatReal(float v) {
    char buf[32];
    // Shortest round trip: the findings reader gives back exactly this float.
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string WriteRecord(const FindingsCommand& c) {
    std::string out = std::to_string(c.number);
    for (const auto& a : c.args) {
        out += '|';
        if (const auto* t = std::get_if<std::string>(&a))
            out += *t;
        else if (const auto* i = std::get_if<int>(&a))
            out += std::to_string(*i);
        else if (const auto* f = std::get_if<float>(&a))
            out += FormatReal(*f);
        else
            out += std::get<bool>(a) ? "1" : "0";
    }
    // The first index runs fastest: matrix[0][0], matrix[1][0] and so on, so the 17th cell written
    // is matrix[0][1].
    if (c.number == 4)
        for (int b = 0; b < 16; ++b)
            for (int a = 0; a < 16; ++a) {
                out += '|';
                out += std::to_string(c.matrix[static_cast<size_t>(a)][static_cast<size_t>(b)]);
            }
    return out;
}

std::string ExtensionUrl(std::string_view name) {
    return std::string(kExtensionBase) + std::string(name);
}

} // namespace sarnevo::fhir
