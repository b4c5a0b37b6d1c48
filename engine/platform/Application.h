// Facts about the device and the few things the app asks of its platform.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer };

// Number format of the current locale, for reading numbers written by people and servers.
struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
};

namespace Application {
RuntimePlatform platform();
void SetPlatform(RuntimePlatform p);

// Language of the default locale as an ISO 639-1 code ("de", "en"); from LC_ALL, LC_MESSAGES or LANG.
std::string systemLanguage();
void SetSystemLanguage(std::string iso639);
// The locale name the number format comes from ("de_DE"); from LC_ALL, LC_NUMERIC or LANG.
std::string numberLocale();
// The locale name that decides the paper size ("en_US"); from LC_ALL, LC_PAPER, LC_NUMERIC or LANG.
std::string paperLocale();
const NumberFormat& numberFormat();
void SetNumberFormat(NumberFormat f);
// The number format of a named locale, from ICU's data.
NumberFormat NumberFormatFor(std::string_view localeName);

NetworkReachability internetReachability();
void SetInternetReachability(NetworkReachability r);

// Opens an http(s) address in the user's browser; other schemes are refused and logged.
// The last address is kept for tests.
bool OpenURL(std::string_view url);
const std::string& lastOpenedURL();
void SetOpenURLHandler(bool (*handler)(const std::string&));

void Quit();

// Hands a file the app wrote to the user under a name of its choosing: a page offers it as a download.
// False where the platform has no such way (the desktop writes to a folder instead).
bool OfferFile(const std::string& file, const std::string& name);
void SetOfferFileHandler(bool (*handler)(const std::string& file, const std::string& name));

// Whether work may run on threads of its own. A page without shared memory has none: such work runs
// in steps on the main thread, one per frame.
bool supportsThreads();
} // namespace Application

} // namespace engine
