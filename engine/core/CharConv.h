// Floats to and from text without the locale: std::from_chars / std::to_chars where the standard
// library has them for floating point, otherwise a fallback with the same results (the browser
// build's library has only the integer forms).
//
//   float v; auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), v);
//   char buf[32]; auto [end, ec2] = engine::ToChars(buf, buf + sizeof buf, v); // shortest round trip
#pragma once

#include <charconv>
#include <system_error>

namespace engine {

// The fallback, always built so that tests compare it with the standard library where it exists.
// FromChars: std::chars_format::general ([-]digits[.digits][e[+-]digits], inf, infinity, nan).
// ToChars: the shortest text that reads back as the same float, fixed or scientific, whichever is
// shorter (fixed on a tie).
std::from_chars_result FromCharsFallback(const char* first, const char* last, float& value);
std::from_chars_result FromCharsFallback(const char* first, const char* last, double& value);
std::to_chars_result ToCharsFallback(char* first, char* last, float value);
// std::chars_format::general with a precision: printf's %.*g, always with a decimal point.
std::to_chars_result ToCharsFallback(char* first, char* last, float value, int precision);

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, float value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::general, precision);
}
#else
inline std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return FromCharsFallback(first, last, value);
}
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return FromCharsFallback(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, float value) {
    return ToCharsFallback(first, last, value);
}
inline std::to_chars_result ToChars(char* first, char* last, float value, int precision) {
    return ToCharsFallback(first, last, value, precision);
}
#endif

} // namespace engine
