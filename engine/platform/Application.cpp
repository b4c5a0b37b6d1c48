/*
 * Answers questions about the host (platform, language, number format, network) and passes on
 * requests to it, such as opening an address or offering a file. Everything settable lives in one
 * process-wide State, reached through st() without a lock. Language and number format come from
 * the environment's locale variables unless a setter has supplied a value. Opening and offering go
 * through handlers that a backend can install; opening also has a built-in fallback.
 */
#include "engine/platform/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <optional>
#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace engine::Application {
namespace {
struct State {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    // Empty means not overridden: systemLanguage reads the environment on each call, while number
    // is filled on first use and then kept.
    std::optional<std::string> language;
    std::optional<NumberFormat> number;
    NetworkReachability reach = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string lastUrl;
    bool (*openHandler)(const std::string&) = nullptr;
    bool (*offerHandler)(const std::string&, const std::string&) = nullptr;
};
State& st() {
    static State s;
    return s;
}

std::string EnvLocale(std::initializer_list<const char*> vars) {
    // The first variable that is set and not empty wins, so callers list them from strongest to
    // weakest. An empty LC_ALL is passed over.
    for (const char* v : vars)
        if (const char* s = std::getenv(v); s && *s) return s;
    return "";
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "en_US".
std::string CleanLocale(std::string l) {
    if (auto p = l.find_first_of(".@"); p != std::string::npos) l.resize(p);
    // Tested after the suffix is cut, so "C.UTF-8" also ends up as "en_US".
    if (l.empty() || l == "C" || l == "POSIX") return "en_US";
    return l;
}

bool SpawnOpener(const std::string& url) {
#ifdef __EMSCRIPTEN__
    (void)url;
    return false; // the page's backend installs an opener of its own
#else
    // No shell: the address is one argument of xdg-open.
    pid_t pid = 0;
    // posix_spawnp wants pointers to non-const char, hence the casts; the list must end with a
    // null pointer.
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    return true;
#endif
}
} // namespace

RuntimePlatform platform() {
    return st().platform;
}
void SetPlatform(RuntimePlatform p) {
    st().platform = p;
}

std::string systemLanguage() {
    if (st().language) return *st().language;
    const std::string l = CleanLocale(EnvLocale({"LC_ALL", "LC_MESSAGES", "LANG"}));
    // "de_DE" gives "de". Without an underscore find returns npos and the whole string is kept.
    return l.substr(0, l.find('_'));
}
void SetSystemLanguage(std::string iso) {
    st().language = std::move(iso);
}

std::string numberLocale() {
    return CleanLocale(EnvLocale({"LC_ALL", "LC_NUMERIC", "LANG"}));
}

std::string paperLocale() {
    return CleanLocale(EnvLocale({"LC_ALL", "LC_PAPER", "LC_NUMERIC", "LANG"}));
}

// Takes the separators from ICU's data for the locale. If ICU reports a failure, the defaults of
// NumberFormat are returned; a mere fallback warning does not count as one.
NumberFormat NumberFormatFor(std::string_view name) {
    NumberFormat f;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc(std::string(name).c_str());
    icu::DecimalFormatSymbols sym(loc, status);
    if (U_FAILURE(status)) return f;
    std::string dec, grp;
    sym.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(dec);
    sym.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol).toUTF8String(grp);
    // An empty decimal separator keeps the default, while an empty group separator is taken over
    // and means no grouping mark.
    if (!dec.empty()) f.decimalSeparator = dec;
    f.groupSeparator = grp;
    return f;
}

const NumberFormat& numberFormat() {
    // Worked out once, so later changes to the environment have no effect; SetNumberFormat
    // replaces the value.
    if (!st().number) st().number = NumberFormatFor(numberLocale());
    return *st().number;
}
void SetNumberFormat(NumberFormat f) {
    st().number = std::move(f);
}

NetworkReachability internetReachability() {
    return st().reach;
}
void SetInternetReachability(NetworkReachability r) {
    st().reach = r;
}

bool OpenURL(std::string_view url) {
    const std::string u(url);
    if (u.rfind("https://", 0) != 0 && u.rfind("http://", 0) != 0) {
        Log::Warning("refusing to open an address that is not http(s)");
        return false;
    }
    // Recorded before the attempt, so lastOpenedURL also returns addresses that then failed to
    // open, but not refused ones.
    st().lastUrl = u;
    // An installed handler replaces the built-in opener entirely, and its result is final.
    if (st().openHandler) return st().openHandler(u);
    if (!SpawnOpener(u)) {
        Log::Warning("no browser could be started for " + u);
        return false;
    }
    return true;
}
const std::string& lastOpenedURL() {
    return st().lastUrl;
}
void SetOpenURLHandler(bool (*h)(const std::string&)) {
    st().openHandler = h;
}

void Quit() {
    Engine::RequestQuit();
}

bool OfferFile(const std::string& file, const std::string& name) {
    // Without a handler nothing is offered and the result is false.
    return st().offerHandler && st().offerHandler(file, name);
}
void SetOfferFileHandler(bool (*h)(const std::string&, const std::string&)) {
    st().offerHandler = h;
}

bool supportsThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return false;
#else
    return true;
#endif
}

} // namespace engine::Application
