// sarnevo practice-check: for practices whose link does not work. Runs participant fetch, session and
// login, and on request a search and a findings fetch, through the same link code as the app, one line
// per step. Never prints the password or any key.
#include "app/Commands.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlayerPrefs.h"
#include "practice/ESConnect.h"
#include "practice/PracticeCheck.h"
#include "practice/SecureBytes.h"
#include "shell/Global.h"
#include "shell/Lang.h"
#include "viewer/TransferParams.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace sarnevo;

// The throwaway preferences of a check live in a folder of their own, made here, owner-only and under
// a name nobody can guess (nothing planted in the temporary folder is ever used), and removed with
// everything in it on every way out: the signals that end a waiting check included, and a save that
// a signal interrupts (its temporary file is in the folder too). The signal handler uses system calls
// only.
char gPrefsDir[PATH_MAX] = {};
void RemovePrefsDir() {
    if (!gPrefsDir[0]) return;
    const int dir = ::open(gPrefsDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dir >= 0) {
        alignas(8) char buf[4096];
        for (long n; (n = ::syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0;)
            for (long at = 0; at < n;) {
                const auto* d = reinterpret_cast<const dirent64*>(buf + at);
                if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                    ::unlinkat(dir, d->d_name, 0);
                at += d->d_reclen;
            }
        ::close(dir);
    }
    ::rmdir(gPrefsDir);
}
void RemovePrefsAndDie(int sig) {
    RemovePrefsDir();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
class ThrowawayPrefs {
public:
    bool Create(std::string* why) {
        const std::string name =
            (std::filesystem::temp_directory_path() / "sarnevo-practice-check-XXXXXX").string();
        if (name.size() + 16 >= sizeof gPrefsDir) {
            *why = "temporary folder name too long";
            return false;
        }
        // The name is made in place, so that a signal at any moment finds what it has to remove.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
            std::signal(sig, RemovePrefsAndDie);
        std::memcpy(gPrefsDir, name.c_str(), name.size() + 1);
        if (!::mkdtemp(gPrefsDir)) {
            gPrefsDir[0] = 0;
            *why = "cannot create a temporary preference folder in " +
                   std::filesystem::temp_directory_path().string() + ": " + std::strerror(errno);
            return false;
        }
        path_ = std::filesystem::path(gPrefsDir) / "prefs.json";
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool written = fd >= 0 && ::write(fd, "{}\n", 3) == 3;
        if (fd >= 0) ::close(fd);
        if (!written) {
            *why = "cannot write the temporary preference file " + path_.string();
            return false;
        }
        return true;
    }
    const std::filesystem::path& path() const { return path_; }
    ~ThrowawayPrefs() {
        RemovePrefsDir();
        gPrefsDir[0] = 0;
    }

private:
    std::filesystem::path path_;
};

constexpr const char* kInstallations[] = {"production", "development", "demo", "test"};
std::string TrimSlash(std::string s) {
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

// One line from standard input into a buffer that is zeroed when freed, at most kMaxPassword bytes: an
// endless source is refused instead of filling the memory. Unbuffered, so that no copy of the password
// stays in a stream buffer. False when the line is too long or cannot be read.
constexpr size_t kMaxPassword = 1024;
bool ReadPasswordLine(SecureString& pw) {
    std::string& line = pw.Edit(kMaxPassword + 1);
    line.clear();
    for (char c = 0;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0 || c == '\n') break;
        if (line.size() == kMaxPassword) {
            pw.Clear();
            return false;
        }
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool ReadPassword(bool fromStdin, SecureString& pw) {
    if (fromStdin || !isatty(STDIN_FILENO)) return ReadPasswordLine(pw);
    std::fprintf(stderr, "password: ");
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    const bool ok = ReadPasswordLine(pw);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return ok;
}

int Run(const app::Args& args) {
    const std::string number = app::Option(args, "--relay-number");
    const std::string user = app::Option(args, "--user");
    const std::string relayUrl = app::Option(args, "--relay-url");
    const std::string anchor = app::Option(args, "--trust-anchor");
    const std::string search = app::Option(args, "--search");
    const std::string patient = app::Option(args, "--patient");
    if (number.empty() || user.empty() || (!relayUrl.empty() && !IsHttpsUrl(relayUrl))) {
        std::fprintf(
            stderr,
            "practice-check: --relay-number and --user are needed; --relay-url must be https://HOST:PORT\n");
        return 2;
    }
    int patientId = 0;
    if (!patient.empty()) {
        try {
            size_t used = 0;
            patientId = std::stoi(patient, &used);
            if (used != patient.size()) throw std::invalid_argument(patient);
        } catch (const std::exception&) {
            std::fprintf(stderr, "practice-check: --patient must be a patient number\n");
            return 2;
        }
    }
    long timeoutMs = 0;
    if (const std::string t = app::Option(args, "--timeout"); !t.empty()) {
        char* end = nullptr;
        const long seconds = std::strtol(t.c_str(), &end, 10);
        if (!end || *end || seconds < 1 || seconds > 600) {
            std::fprintf(stderr, "practice-check: --timeout must be 1 to 600 seconds\n");
            return 2;
        }
        timeoutMs = seconds * 1000;
    }
    // A trust anchor that is not there would only be logged by the link, and the check would then test
    // against the system's roots alone: not what was asked for.
    if (!anchor.empty()) {
        std::error_code ec;
        const auto st = std::filesystem::status(anchor, ec);
        std::string why;
        if (!std::filesystem::exists(st))
            why = "no such file";
        else if (ec)
            why = ec.message();
        else if (std::filesystem::is_directory(st))
            why = "it is a folder";
        else if (::access(anchor.c_str(), R_OK) != 0)
            why = std::strerror(errno);
        if (!why.empty()) {
            std::fprintf(stderr, "practice-check: --trust-anchor %s: %s\n", anchor.c_str(), why.c_str());
            return 2;
        }
    }
    SecureString pw;
    if (!ReadPassword(app::Flag(args, "--password-stdin"), pw)) {
        std::fprintf(stderr,
                     "practice-check: the password cannot be read (at most %zu characters, one line)\n",
                     kMaxPassword);
        return 2;
    }

    engine::Resources::SetRoot(engine::FindAssetRoot(app::ExecutablePath(), app::Option(args, "--assets")));
    // The app's relay settings are read, then the check runs on a throwaway preference file: it must
    // not change the practice's stored number or login record.
    std::string hosts[4];
    for (int i = 0; i < 4; ++i)
        hosts[i] = Global::GetRelayHost(kInstallations[i]);
    std::string trust = anchor.empty() ? Global::GetRelayTrustAnchor() : anchor;
    ThrowawayPrefs prefs;
    if (std::string why; !prefs.Create(&why)) {
        std::fprintf(stderr, "practice-check: %s\n", why.c_str());
        return 1;
    }
    engine::PlayerPrefs::SetPath(prefs.path());
    if (timeoutMs > 0) {
        ESConnect::totalTimeoutMs = timeoutMs;
        ESConnect::connectTimeoutMs = std::min(ESConnect::connectTimeoutMs, timeoutMs);
    }
    for (int i = 0; i < 4; ++i)
        Global::SetRelayHost(kInstallations[i], relayUrl.empty() ? hosts[i] : TrimSlash(relayUrl.substr(8)));
    Global::SetRelayTrustAnchor(trust);
    Global::SetKalteroVesmiraID(number);
    Global::setLang(Lang());

    // The command's scene stands in for the head scene, so the hand-over of the findings stays here.
    engine::SceneManager::CreateEmptyScene(Global::LvlHead);
    auto* link = engine::GameObject::Create("PatSearch")->AddComponent<ESConnect>();
    engine::Engine::Frame(1.0f / 60.0f);
    PracticeCheckRequest request;
    request.relayNumber = number;
    request.user = user;
    request.password = std::move(pw);
    request.search = search;
    if (!patient.empty()) request.patient = patientId;
    const PracticeCheckReport report = RunPracticeCheck(*link, std::move(request));
    for (const std::string& line : report.lines)
        std::printf("%s\n", line.c_str());
    // The photo as the app received it, for a look at what the practice server delivers.
    if (const std::string out = app::Option(args, "--photo-out"); !out.empty() && TransferParams::patImg) {
        const std::vector<uint8_t> png = TransferParams::patImg->EncodeToPNG();
        std::string why;
        if (!engine::WriteFileAtomically(
                out, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &why)) {
            std::fprintf(stderr, "practice-check: %s\n", why.c_str());
            engine::SceneManager::UnloadAll();
            return 1;
        }
    }
    const bool ok = report.ok;
    engine::SceneManager::UnloadAll();
    return ok ? 0 : 1;
}

int RunGuarded(const app::Args& args) {
    try {
        return Run(args);
    } catch (const std::exception& e) {
        // The throwaway preference file goes with the unwinding.
        std::fprintf(stderr, "practice-check: %s\n", e.what());
        return 1;
    }
}

} // namespace

SARNEVO_COMMAND(
    {"practice-check",
     "--relay-number N --user U [--password-stdin] [--relay-url https://HOST:PORT] [--trust-anchor CA.pem] "
     "[--search TEXT] [--patient ID] [--photo-out FILE.png] [--timeout SECONDS] [--assets DIR]",
     RunGuarded});
