// The preference store: string values by key, kept in a JSON file that is replaced atomically on
// Save. A file that cannot be read is moved aside (and logged) and the store starts empty.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::PlayerPrefs {

// Where the store lives; changing it reloads from the new file. Default: $SARNEVO_PREFS, else
// $XDG_CONFIG_HOME/sarnevo/prefs.json, else ~/.config/sarnevo/prefs.json.
void SetPath(std::filesystem::path file);
const std::filesystem::path& path();

bool HasKey(std::string_view key);
std::string GetString(std::string_view key, std::string_view fallback = "");
void SetString(std::string_view key, std::string_view value);
int GetInt(std::string_view key, int fallback = 0);
void SetInt(std::string_view key, int value);
void DeleteKey(std::string_view key);
void DeleteAll();
// Writes the file (temporary file + rename). Returns false and logs on failure.
bool Save();

} // namespace engine::PlayerPrefs
