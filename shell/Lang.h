// The built-in texts in German and English: five tables per language (main texts, category names,
// gallery names, image titles and descriptions, messages). They ship as the text resources
// "lang/<table>_<de|en>" and are parsed once, when the main screen starts.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sarnevo {

class Lang {
public:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Key -> text; keys are case-sensitive.
    using Table = std::unordered_map<std::string, std::string, Hash, std::equal_to<>>;

    // Loads and parses all ten tables. A table that is missing or does not read stays empty (or
    // keeps the members that did read) and adds a line to errors naming the file and the position.
    Lang();

    Table languageMainDE, languageCategoryDE, languageGalleryDE, languageImageDE, languageMessageDE;
    Table languageMainEN, languageCategoryEN, languageGalleryEN, languageImageEN, languageMessageEN;

    std::vector<std::string> errors;

    // The table names in resource order, and the resource of one table: "lang/gallery_de".
    static constexpr std::array<std::string_view, 5> kTables{"main", "category", "gallery", "image",
                                                             "message"};
    static std::string ResourcePath(std::string_view table, bool german);

    // Reads one table document (a JSON object whose members are all strings) into out. Returns false
    // with error set ("line 3, column 7: ..." or "member \"x\": ...") when something did not read;
    // members that did read are kept. duplicates receives keys that occur more than once.
    static bool ParseTable(std::string_view json, Table& out, std::string& error,
                           std::vector<std::string>* duplicates = nullptr);

    Table& table(std::string_view name, bool german);
    const Table& table(std::string_view name, bool german) const;
};

} // namespace sarnevo
