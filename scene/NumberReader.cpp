/*
 * Turns text into an int or a float and gives nullopt for whatever does not read to its last
 * character. ReadInt adds up the digits itself, while ReadReal first rewrites the text into a
 * plain notation and then has engine::FromChars convert it. Both share the trimming and the digit
 * test, which compare against fixed character ranges, and keep no state between calls.
 */
#include "scene/NumberReader.h"

#include "engine/core/CharConv.h"

#include <charconv>
#include <cmath>
#include <string>

namespace sarnevo {

namespace {
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<int> ReadInt(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
        // The limit is one above the largest int, so that "-2147483648" gets through; without a
        // minus the same digits are turned away by the range test after the loop. Testing after
        // each digit also keeps v far from overflowing, however long the text is.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<float> ReadReal(std::string_view text) {
    std::string_view s = Trim(text);
    // Rebuilt in the one notation from_chars reads: [-]digits[.digits][e[-]digits].
    std::string norm;
    norm.reserve(s.size());
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        if (s.front() == '-') norm += '-';
        s.remove_prefix(1);
    }
    // Counts digits on both sides of the separator: ",5" becomes ".5" with one digit, while ","
    // alone has none and is rejected.
    size_t digits = 0;
    bool separator = false;
    while (!s.empty()) {
        const char c = s.front();
        if (IsDigit(c)) {
            norm += c;
            ++digits;
        } else if ((c == ',' || c == '.') && !separator) {
            // Either mark is the decimal separator; a second one would be a digit group, and a group
            // separator means different numbers on different devices, so it does not read.
            norm += '.';
            separator = true;
        } else {
            break;
        }
        s.remove_prefix(1);
    }
    if (digits == 0) return std::nullopt;
    if (!s.empty() && (s.front() == 'e' || s.front() == 'E')) {
        s.remove_prefix(1);
        norm += 'e';
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
            if (s.front() == '-') norm += '-';
            s.remove_prefix(1);
        }
        // An exponent mark needs at least one digit after its optional sign, so "1e" and "1e+" do
        // not read.
        if (s.empty() || !IsDigit(s.front())) return std::nullopt;
        while (!s.empty() && IsDigit(s.front())) {
            norm += s.front();
            s.remove_prefix(1);
        }
    }
    if (!s.empty()) return std::nullopt;
    double v = 0;
    const char* first = norm.data();
    if (norm.front() == '-') ++first; // from_chars takes no '+', and we add the sign ourselves
    auto [ptr, ec] = engine::FromChars(first, norm.data() + norm.size(), v);
    if (ec != std::errc() || ptr != norm.data() + norm.size()) return std::nullopt;
    if (norm.front() == '-') v = -v;
    // Tested while still a double, because converting a value beyond float's range is undefined:
    // "1e39" fits a double but is rejected here.
    if (!std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) return std::nullopt;
    return static_cast<float>(v);
}

} // namespace sarnevo
