#include "engine/platform/PlayerPrefs.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace engine::PlayerPrefs {
namespace {
struct Store {
    std::filesystem::path file;
    std::map<std::string, std::string, std::less<>> values;
    bool loaded = false;
};
Store& st() {
    static Store s;
    return s;
}

std::filesystem::path DefaultPath() {
    if (const char* p = std::getenv("SARNEVO_PREFS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::filesystem::path(x) / "sarnevo" / "prefs.json";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".config" / "sarnevo" / "prefs.json";
    return "sarnevo-prefs.json";
}

void SetAside(const std::filesystem::path& f, const std::string& why) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::filesystem::path aside = f;
    aside += ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(f, aside, ec);
    Log::Error("preferences " + f.string() + " unreadable (" + why + "); kept as " + aside.string() +
               ", starting with empty preferences");
}

void EnsureLoaded() {
    Store& s = st();
    if (s.loaded) return;
    s.loaded = true;
    if (s.file.empty()) s.file = DefaultPath();
    s.values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(s.file, ec)) return;
    std::ifstream in(s.file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        SetAside(s.file, j.is_discarded() ? "not JSON" : "not a JSON object");
        return;
    }
    for (auto& [k, v] : j.items()) {
        if (v.is_string())
            s.values[k] = v.get<std::string>();
        else
            Log::Warning("preferences " + s.file.string() + ": value of '" + k + "' is not a text; ignored");
    }
}
} // namespace

void SetPath(std::filesystem::path file) {
    st().file = std::move(file);
    st().loaded = false;
    EnsureLoaded();
}

const std::filesystem::path& path() {
    EnsureLoaded();
    return st().file;
}

bool HasKey(std::string_view key) {
    EnsureLoaded();
    return st().values.find(key) != st().values.end();
}

std::string GetString(std::string_view key, std::string_view fallback) {
    EnsureLoaded();
    auto it = st().values.find(key);
    return it == st().values.end() ? std::string(fallback) : it->second;
}

void SetString(std::string_view key, std::string_view value) {
    EnsureLoaded();
    st().values[std::string(key)] = std::string(value);
}

int GetInt(std::string_view key, int fallback) {
    const std::string v = GetString(key, "");
    if (v.empty()) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    return end && *end == 0 ? static_cast<int>(n) : fallback;
}

void SetInt(std::string_view key, int value) {
    SetString(key, std::to_string(value));
}

void DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = st().values.find(key);
    if (it != st().values.end()) st().values.erase(it);
}

void DeleteAll() {
    EnsureLoaded();
    st().values.clear();
}

bool Save() {
    EnsureLoaded();
    const auto& f = st().file;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : st().values)
        j[k] = v;
    std::error_code ec;
    if (f.has_parent_path()) std::filesystem::create_directories(f.parent_path(), ec);
    std::filesystem::path tmp = f;
    tmp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Invalid UTF-8 in a value is replaced rather than aborting the save.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out.flush();
        if (!out) {
            Log::Error("preferences could not be written to " + tmp.string());
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, f, ec);
    if (ec) {
        Log::Error("preferences could not be saved as " + f.string() + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace engine::PlayerPrefs
