/*
 * Converts floats to and from text with the C library's strtof, strtod and snprintf, and makes up
 * for the decimal point of the current C locale in both directions. Parsing goes through one
 * template, Read, which scans the input itself and hands Strto only the characters it accepted.
 * The shortest-text writer depends on that parser: it tries digit strings of growing length and
 * keeps one only if ReadCanonical gives back the same float.
 */
#include "engine/core/CharConv.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {
// Plain ASCII ranges, so neither the locale nor a negative char can change the answer.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Case-insensitive prefix match of a lower-case word.
bool Starts(const char* p, const char* last, const char* word) {
    // The end is tested before the character is read, since the input need not be zero-terminated.
    for (; *word; ++word, ++p)
        if (p == last || Lower(*p) != *word) return false;
    return true;
}

// Reads back the canonical text we build ("d.ddde[-]x", always with '.'), whatever the C locale says.
float ReadCanonical(const std::string& digits, int exp10, bool negative) {
    // The exponent belongs to the first digit: digits "125" with exp10 2 become "1.25e2".
    std::string s = negative ? "-" : "";
    s += digits[0];
    if (digits.size() > 1) s += "." + digits.substr(1);
    s += "e" + std::to_string(exp10);
    // Stays 0 if the text is out of range, because Read leaves its output alone on failure; such a
    // candidate then cannot equal the non-zero value it is compared with.
    float v = 0;
    FromCharsFallback(s.data(), s.data() + s.size(), v);
    return v;
}

// The text strtof/strtod read in any locale: the decimal point replaced by the locale's.
std::string Localised(std::string s) {
    const char point = *std::localeconv()->decimal_point;
    if (point != '.')
        for (char& c : s)
            if (c == '.') c = point;
    return s;
}
// One overload per type, so that a float is rounded once; going through double could round it
// twice.
void Strto(const std::string& s, float& v) {
    v = std::strtof(Localised(s).c_str(), nullptr);
}
void Strto(const std::string& s, double& v) {
    v = std::strtod(Localised(s).c_str(), nullptr);
}

// Sets value only on success. The returned pointer is just past the number, also when it is out of
// range, or first when there is no number.
template <typename T> std::from_chars_result Read(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    // inf, infinity, nan, nan(chars)
    if (Starts(p, last, "inf")) {
        // A partial "infinity" counts as "inf": of "infinit" three characters are taken.
        p += Starts(p, last, "infinity") ? 8 : 3;
        value = negative ? -INFINITY : INFINITY;
        return {p, std::errc()};
    }
    if (Starts(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            // The parenthesis is taken only when it closes: "nan(12" ends after "nan".
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_'))
                ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -NAN : NAN;
        return {p, std::errc()};
    }
    // The copy gives strtod a terminated string and keeps out forms it would accept by itself,
    // such as hexadecimal: "0x10" reads as 0 and stops at the x.
    std::string text = negative ? "-" : "";
    bool anyDigit = false, nonZero = false;
    for (; p != last && IsDigit(*p); ++p) {
        text += *p;
        anyDigit = true;
        nonZero |= *p != '0';
    }
    if (p != last && *p == '.') {
        text += '.';
        for (++p; p != last && IsDigit(*p); ++p) {
            text += *p;
            anyDigit = true;
            nonZero |= *p != '0';
        }
    }
    // Digits on either side of the point are enough, so ".5" and "5." pass while "-" and "." do
    // not.
    if (!anyDigit) return {first, std::errc::invalid_argument};
    // An exponent counts only with digits after it.
    if (p != last && (*p == 'e' || *p == 'E')) {
        // q looks ahead and p moves only once a digit is found, so "2em" reads as 2 and leaves
        // "em".
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            text += 'e';
            if (p[1] == '-') text += '-';
            for (; q != last && IsDigit(*q); ++q)
                text += *q;
            p = q;
        }
    }
    T v = 0;
    Strto(text, v);
    // nonZero tells underflow from a real zero: as a double "1e-400" is out of range, while "0e5"
    // is simply 0.
    if (std::isinf(v) || (v == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}
} // namespace

std::from_chars_result FromCharsFallback(const char* first, const char* last, float& value) {
    return Read(first, last, value);
}
std::from_chars_result FromCharsFallback(const char* first, const char* last, double& value) {
    return Read(first, last, value);
}

std::to_chars_result ToCharsFallback(char* first, char* last, float value, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    std::string out = buf;
    const char point = *std::localeconv()->decimal_point;
    for (char& c : out)
        if (c == point) c = '.';
    // No terminating zero is written; the returned pointer marks the end. A buffer that is too
    // small is left untouched.
    if (out.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

std::to_chars_result ToCharsFallback(char* first, char* last, float value) {
    std::string out;
    // signbit also sees the sign of -0 and of a NaN, which a comparison with 0 would miss.
    const bool negative = std::signbit(value);
    if (std::isnan(value))
        out = negative ? "-nan" : "nan";
    else if (std::isinf(value))
        out = negative ? "-inf" : "inf";
    else if (value == 0)
        out = negative ? "-0" : "0";
    else {
        // The fewest significant digits that read back as the same float; among the texts of that
        // length the nearest one (the correctly rounded one, or a neighbour when the float sits at a
        // power of two, where the interval that reads back is lopsided).
        const double exact = std::fabs(static_cast<double>(value));
        // Empty until some length reads back. Nine significant digits identify any float, so the
        // loop ends with digits set.
        std::string digits;
        int exp10 = 0;
        for (int precision = 1; precision <= 9 && digits.empty(); ++precision) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.*e", precision - 1, exact);
            std::string d;
            // Skips the point whatever the locale makes of it: "1.5e-01" leaves d as "15", and e
            // becomes -1.
            const char* q = buf;
            for (; *q && *q != 'e'; ++q)
                if (IsDigit(*q)) d += *q;
            const int e = std::atoi(q + 1);
            const long long m = std::atoll(d.c_str());
            double best = INFINITY;
            for (long long candidate : {m, m - 1, m + 1}) {
                if (candidate <= 0) continue;
                const std::string cd = std::to_string(candidate);
                int ce = e;
                if (static_cast<int>(cd.size()) > precision) ++ce; // 99 + 1 -> 100
                if (static_cast<int>(cd.size()) < precision) --ce; // 10 - 1 -> 9
                if (ReadCanonical(cd, ce, negative) != value) continue;
                // The candidate's value, digits times a power of ten (no decimal point, so no locale).
                const std::string plain = cd + "e" + std::to_string(ce - static_cast<int>(cd.size()) + 1);
                const double distance = std::fabs(std::strtod(plain.c_str(), nullptr) - exact);
                // Strictly less, so on equal distance the correctly rounded m, tried first, wins.
                if (distance < best) {
                    best = distance;
                    digits = cd;
                    exp10 = ce;
                }
            }
        }
        // Dropping zeros leaves exp10 right, as it counts from the first digit: "100" becomes "1".
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        const int nd = static_cast<int>(digits.size());
        std::string sci = digits.substr(0, 1);
        if (nd > 1) sci += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        sci += e;
        std::string fixed;
        if (exp10 >= 0) {
            if (nd <= exp10 + 1) {
                fixed = digits + std::string(static_cast<size_t>(exp10 + 1 - nd), '0');
                // Of the whole numbers that long that read back, the float's own value is the nearest.
                char whole[48];
                // For 134217728 the digits are 13421773 and the padded text is "134217730"; this
                // puts back the exact "134217728". The largest float has 39 digits, which fit.
                std::snprintf(whole, sizeof whole, "%.0f", exact);
                if (std::strlen(whole) == fixed.size()) fixed = whole;
            } else
                fixed = digits.substr(0, static_cast<size_t>(exp10 + 1)) + "." +
                        digits.substr(static_cast<size_t>(exp10 + 1));
        } else {
            // Digits "15" with exp10 -2 give one zero after the point: "0.015".
            fixed = "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
        }
        // 100000 becomes "1e+05", one character shorter; 10000 ties with "1e+04" and stays fixed.
        out = (negative ? "-" : "") + (fixed.size() <= sci.size() ? fixed : sci);
    }
    if (out.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, out.data(), out.size());
    return {first + out.size(), std::errc()};
}

} // namespace engine
