// The preference store: string values by key, kept in a JSON file that is replaced atomically on
// Save (a temporary file of its own, owner-only, flushed to the disk, renamed, the folder flushed). A
// store that is a symbolic link is written through to the file it names.
// A file that does not hold a JSON object is moved aside under a name of its own (and logged) and the
// store starts empty. A file that cannot be read at all (permissions, a folder) is left alone: the
// store starts empty and Save refuses to replace it. Temporary files of interrupted saves are removed
// when the store is loaded.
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
// Writes the file (through engine/core/OutputFile.h). Returns false and logs on failure.
bool Save();
// Why the last Save failed ("cannot write …: Read-only file system"); empty after a good one.
const std::string& LastSaveError();
// Its system error number (ENOSPC, EROFS, ENOTDIR, ...); 0 when the cause has none.
int LastSaveErrno();

} // namespace engine::PlayerPrefs
