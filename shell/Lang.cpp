/*
 * Loads the text tables and turns their JSON into key-to-text maps. The constructor goes through
 * both languages and the names in kTables, picks the target map with table() and has ParseTable
 * fill it. Problems are collected in errors and logged at the end, so a table that does not parse
 * does not keep the others from loading; repeated keys just give a warning.
 */
#include "shell/Lang.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <set>

namespace sarnevo {

std::string Lang::ResourcePath(std::string_view table, bool german) {
    return "lang/" + std::string(table) + (german ? "_de" : "_en");
}

// Shares the lookup of the const overload; the cast is allowed because this object is not const
// here.
Lang::Table& Lang::table(std::string_view name, bool german) {
    return const_cast<Table&>(static_cast<const Lang&>(*this).table(name, german));
}

const Lang::Table& Lang::table(std::string_view name, bool german) const {
    if (name == "main") return german ? languageMainDE : languageMainEN;
    if (name == "category") return german ? languageCategoryDE : languageCategoryEN;
    if (name == "gallery") return german ? languageGalleryDE : languageGalleryEN;
    if (name == "image") return german ? languageImageDE : languageImageEN;
    // Any other name, not just "message", ends up here.
    return german ? languageMessageDE : languageMessageEN;
}

// out is not cleared: texts read are added or replace those under equal keys. A syntax error
// leaves out and duplicates untouched, since both are written after parsing.
bool Lang::ParseTable(std::string_view json, Table& out, std::string& error,
                      std::vector<std::string>* duplicates) {
    using Json = nlohmann::ordered_json;
    std::set<std::string> seen;
    std::vector<std::string> repeated;
    // Duplicates are only visible while parsing: the document object keeps one value per key.
    Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // Depth 1 is the outermost object; keys inside nested objects are not compared.
        if (event == Json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second)
            repeated.push_back(parsed.get<std::string>());
        return true;
    };
    Json doc;
    try {
        doc = Json::parse(json.begin(), json.end(), watch);
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        if (auto at = what.find("parse error at "); at != std::string::npos) what.erase(0, at + 15);
        error = what;
        return false;
    } catch (const Json::exception& e) {
        // A number too large for a double ("1e999") is no syntax error and has no position.
        std::string what = e.what();
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        error = what;
        return false;
    }
    if (duplicates) *duplicates = repeated;
    if (!doc.is_object()) {
        error = "the document is not a JSON object";
        return false;
    }
    error.clear();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            // Keeps the first bad member for the message; the loop goes on so that later texts are
            // still read.
            if (error.empty())
                error = "member " + Json(it.key()).dump() + ": expected a string, found " +
                        it.value().type_name();
            continue;
        }
        out[it.key()] = it.value().get<std::string>();
    }
    return error.empty();
}

Lang::Lang() {
    for (bool german : {true, false}) {
        for (auto name : kTables) {
            const std::string path = ResourcePath(name, german);
            // Needed just for the messages below, which name the file found, .json or .txt.
            const auto file = engine::Resources::Locate(path, {".json", ".txt"});
            const std::string fileName = file ? file->filename().string() : path + ".json";
            const auto text = engine::Resources::LoadText(path);
            if (!text) {
                errors.push_back("language table " + path + ".json is missing below " +
                                 engine::Resources::root().string());
                continue;
            }
            std::string error;
            std::vector<std::string> dups;
            if (!ParseTable(text->text(), table(name, german), error, &dups))
                errors.push_back("language table lang/" + fileName + ", " + error);
            // Runs after a failed ParseTable too: a member that is not a string still leaves the
            // repeated keys filled in.
            for (const auto& d : dups)
                engine::Log::Warning("language table lang/" + fileName + " repeats the key " + d);
        }
    }
    for (const auto& e : errors)
        engine::Log::Error(e);
}

} // namespace sarnevo
