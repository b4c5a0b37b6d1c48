// sarnevo practice-check: for practices whose link does not work. Runs participant fetch, session and
// login, and on request a search and a findings fetch, through the same link code as the app, one line
// per step. Never prints the password or any key.
#include "app/Commands.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlayerPrefs.h"
#include "practice/ESConnect.h"
#include "practice/PracticeCheck.h"
#include "practice/SecureBytes.h"
#include "shell/Global.h"
#include "shell/Lang.h"
#include "viewer/TransferParams.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace sarnevo;

constexpr const char* kInstallations[] = {"production", "development", "demo", "test"};
std::string TrimSlash(std::string s) {
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

SecureString ReadPassword(bool fromStdin) {
    std::string line;
    if (fromStdin || !isatty(STDIN_FILENO)) {
        std::getline(std::cin, line);
    } else {
        std::fprintf(stderr, "password: ");
        termios old{};
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SecureString pw(line);
    SecureZero(line.data(), line.size());
    return pw;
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
    SecureString pw = ReadPassword(app::Flag(args, "--password-stdin"));

    engine::Resources::SetRoot(engine::FindAssetRoot(app::ExecutablePath(), app::Option(args, "--assets")));
    // The app's relay settings are read, then the check runs on a throwaway preference file: it must
    // not change the practice's stored number or login record.
    std::string hosts[4];
    for (int i = 0; i < 4; ++i)
        hosts[i] = Global::GetRelayHost(kInstallations[i]);
    std::string trust = anchor.empty() ? Global::GetRelayTrustAnchor() : anchor;
    const auto prefs = std::filesystem::temp_directory_path() /
                       ("sarnevo-practice-check-" + std::to_string(::getpid()) + ".json");
    engine::PlayerPrefs::SetPath(prefs);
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
        std::FILE* f = std::fopen(out.c_str(), "wb");
        if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size())
            std::fprintf(stderr, "practice-check: cannot write %s\n", out.c_str());
        if (f) std::fclose(f);
    }
    const bool ok = report.ok;
    engine::SceneManager::UnloadAll();
    std::error_code ec;
    std::filesystem::remove(prefs, ec);
    return ok ? 0 : 1;
}

} // namespace

SARNEVO_COMMAND(
    {"practice-check",
     "--relay-number N --user U [--password-stdin] [--relay-url https://HOST:PORT] [--trust-anchor CA.pem] "
     "[--search TEXT] [--patient ID] [--photo-out FILE.png] [--assets DIR]",
     Run});
