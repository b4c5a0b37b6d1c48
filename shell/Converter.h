// How the catalogue documents are read: the shared reader settings, the conversion of Img.Parent,
// and the error that a document which does not read raises.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sarnevo {

// A catalogue document that does not read. message() is the reader's own text ("Cannot unmarshal
// type long"); where() names the position: "line 3, column 7" for broken JSON, or the member path
// ("\"233\".Parent") for a value of the wrong kind.
class CatalogError : public std::runtime_error {
public:
    CatalogError(std::string message, std::string where)
        : std::runtime_error(message), message_(std::move(message)), where_(std::move(where)) {}
    const std::string& message() const { return message_; }
    const std::string& where() const { return where_; }
    // "<where>: <message>", or just the message when there is no position.
    std::string Describe() const { return where_.empty() ? message_ : where_ + ": " + message_; }

private:
    std::string message_;
    std::string where_;
};

// Reader settings shared by the "cat" and "img" documents. Our reader honours all three by
// construction: "$id"/"$type"/"$ref" members are ordinary (ignored) members, strings stay strings,
// and no member is read as a date.
struct ReaderSettings {
    bool interpretMetadataMembers = false;
    bool parseDates = false;
    bool datesAsUniversalTime = true;
};

namespace Converter {
inline constexpr ReaderSettings Settings{};

using Json = nlohmann::ordered_json;

// Parses a whole document; broken JSON throws CatalogError with line and column.
Json ParseDocument(std::string_view text, const ReaderSettings& settings);
// The member of obj whose name equals name without regard to ASCII case; the last one wins, as
// a later member overrides an earlier one. nullptr when there is none.
const Json* Member(const Json& obj, std::string_view name);
// A string member: absent or null gives fallback; any other kind throws CatalogError at path.
std::optional<std::string> OptionalString(const Json& obj, std::string_view name, const std::string& path);
// "\"key\"" for error paths, with JSON escaping.
std::string Quote(std::string_view key);
} // namespace Converter

// Reads Img.Parent: null is absent, anything else is read as text and parsed as a 64-bit signed
// decimal integer (surrounding white space and a sign allowed, leading zeros read as usual).
class ParseStringConverter {
public:
    static const ParseStringConverter Singleton;
    // Throws CatalogError("Cannot unmarshal type long", path) when the text is no such number.
    std::optional<int64_t> Read(const Converter::Json& token, const std::string& path) const;
    static std::optional<int64_t> ParseInt64(std::string_view text);
};

} // namespace sarnevo
