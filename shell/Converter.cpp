/*
 * Helpers for reading catalog documents: parsing with errors that name a position, looking up
 * members without regard to case, and reading 64-bit integers given as numbers or strings. The
 * library's exceptions are turned into CatalogError with a reason and a place, which is a line and
 * column for faults in the text and a member path for values of the wrong type. Integers pass
 * through ParseInt64 in both notations, so the same range check applies to each.
 */
#include "shell/Converter.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>

namespace sarnevo {

const ParseStringConverter ParseStringConverter::Singleton{};

namespace Converter {

namespace {
// "line L, column C" of the first occurrence of the text quoted in a message ('…'), else "top level".
std::string PositionOfQuoted(std::string_view text, const std::string& message) {
    const size_t open = message.find('\'');
    const size_t close = open == std::string::npos ? open : message.find('\'', open + 1);
    // Without a quoted part, or with an empty one, there is nothing to search for.
    if (close == std::string::npos || close == open + 1) return "top level";
    const size_t at = text.find(std::string_view(message).substr(open + 1, close - open - 1));
    if (at == std::string_view::npos) return "top level";
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
} // namespace

Json ParseDocument(std::string_view text, const ReaderSettings&) {
    // The handler for parse_error must stay ahead of the general one: it derives from
    // Json::exception and would otherwise be caught there, losing its position.
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 3, column 7: ...";
        // keep the position and the reason, drop the library's tag.
        std::string what = e.what();
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        std::string where;
        const std::string marker = "parse error at ";
        if (auto at = what.find(marker); at != std::string::npos) {
            const auto start = at + marker.size();
            auto colon = what.find(": ", start);
            where = what.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            what = colon == std::string::npos ? "syntax error" : what.substr(colon + 2);
        } else {
            where = "byte " + std::to_string(e.byte);
        }
        throw CatalogError(what, where);
    } catch (const Json::exception& e) {
        // Not a syntax error but a value JSON allows and a double does not hold ("1e999"), reported
        // without a position: the position is that of the number the message quotes.
        std::string what = e.what();
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        throw CatalogError(what, PositionOfQuoted(text, what));
    }
}

static bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const Json* Member(const Json& obj, std::string_view name) {
    // The loop runs on after a match, so of several names that differ just in case, the last one
    // in iteration order wins. The pointer refers into `obj` and must not outlive it.
    const Json* found = nullptr;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (EqualsIgnoreCase(it.key(), name)) found = &it.value();
    return found;
}

std::optional<std::string> OptionalString(const Json& obj, std::string_view name, const std::string& path) {
    const Json* m = Member(obj, name);
    // A missing member and an explicit null mean the same to the caller.
    if (!m || m->is_null()) return std::nullopt;
    if (!m->is_string())
        throw CatalogError("expected a string, found " + std::string(m->type_name()),
                           path + "." + std::string(name));
    return m->get<std::string>();
}

std::string Quote(std::string_view key) {
    // Dumping the key as a JSON string adds the quotes and escapes special characters, so a key
    // with dots or quotes stays readable in a path.
    return Json(std::string(key)).dump();
}

} // namespace Converter

std::optional<int64_t> ParseStringConverter::ParseInt64(std::string_view s) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    // from_chars skips neither spaces nor a leading plus, so both are removed first.
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this test "+-5" would be read as -5, because from_chars accepts the minus that
        // remains.
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // The whole text must be used up: "12a", an empty text and 9223372036854775808, one above the
    // largest value, are all refused.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<int64_t> ParseStringConverter::Read(const Converter::Json& token,
                                                  const std::string& path) const {
    // Null means no value, while an unreadable token throws. The number 42 and the string "42"
    // give the same result; 1.5 is refused as a bare number because it is not an integer.
    if (token.is_null()) return std::nullopt;
    std::string text;
    if (token.is_string())
        text = token.get<std::string>();
    else if (token.is_number_integer() || token.is_number_unsigned())
        text = token.dump(); // a bare number reads as its text, as a string token would
    else
        throw CatalogError("Cannot unmarshal type long", path);
    // An unsigned number too large for int64_t passes the type test above and is refused here.
    if (auto v = ParseInt64(text)) return v;
    throw CatalogError("Cannot unmarshal type long", path);
}

} // namespace sarnevo
