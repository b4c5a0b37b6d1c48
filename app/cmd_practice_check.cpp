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
constexpr const char* kMessageKeys[] = {"qorvelas_InputMissing", "qorvelas_QueryEmpty", "qorvelas_VXNumberUnknown",
                                        "qorvelas_LoginWrong", "qorvelas_SessionsIDUnknown", "qorvelas_SessionIDTimeout",
                                        "timeOut", "sslCheckFailed", "unknownError"};

// Waits for the link: frames while nothing is in flight, the exchange itself while something is.
template <class Pred> bool Drive(Pred pred) {
    for (int i = 0; i < 100000; ++i) {
        if (pred()) return true;
        const uint64_t seen = HttpTransfer::CompletionCount();
        engine::Engine::Frame(1.0f / 60.0f);
        if (!pred() && HttpTransfer::InFlight() > 0) HttpTransfer::WaitForCompletionAfter(seen, std::chrono::seconds(60));
    }
    return pred();
}

// "ok", or "error <key> — <text>" (a relay's own message has no key).
bool Report(const char* step, bool ok) {
    if (ok && !ESConnect::bErrorsOccurred) {
        std::printf("%s: ok\n", step);
        return true;
    }
    std::string key = "relay";
    for (const char* k : kMessageKeys)
        if (ESConnect::Msg(k) == ESConnect::errMsg) key = k;
    std::string text = ESConnect::errMsg;
    for (auto& c : text)
        if (c == '\n') c = ' ';
    std::printf("%s: error %s \xe2\x80\x94 %s\n", step, key.c_str(), text.c_str());
    return false;
}

std::string TrimSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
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
        std::fprintf(stderr, "practice-check: --relay-number and --user are needed; --relay-url must be https://HOST:PORT\n");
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
    for (int i = 0; i < 4; ++i) hosts[i] = Global::GetRelayHost(kInstallations[i]);
    std::string trust = anchor.empty() ? Global::GetRelayTrustAnchor() : anchor;
    const auto prefs = std::filesystem::temp_directory_path() / ("sarnevo-practice-check-" + std::to_string(::getpid()) + ".json");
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
    const auto idle = [] { return !ESConnect::bAlreadyCallingEService; };

    bool ok = true;
    link->GetKalteroUID(number);
    Drive(idle);
    ok = Report("participant", ESConnect::EServiceSessionOK());
    if (ok) {
        link->StartSession(number);
        Drive(idle);
        ok = Report("session", ESConnect::QorvelSessionOK());
    }
    if (ok) {
        link->DoLogin(user, pw.str());
        pw.Clear();
        Drive(idle);
        ok = Report("login", ESConnect::bLoginOK);
    }
    if (ok && !search.empty()) {
        ESConnect::patients.clear();
        ESConnect::offset = 0;
        for (int page = 0; page < 50; ++page) {
            link->SearchPat(search);
            Drive(idle);
            if (ESConnect::bErrorsOccurred || ESConnect::patients.size() != size_t(ESConnect::offset + Global::searchMaxCount))
                break;
            ESConnect::offset += Global::searchMaxCount;
        }
        ok = Report("search", true);
        if (ok) {
            std::printf("patients: %zu\n", ESConnect::patients.size());
            for (const PatData& p : ESConnect::patients)
                std::printf("  #%s  %s, %s  *%s\n", p.id.c_str(), p.lastName.c_str(), p.firstName.c_str(), p.gebDat.c_str());
        }
    }
    if (ok && !patient.empty()) {
        TransferParams::Clear();
        link->GetPatBefundData(patientId);
        Drive([link] { return link->runningRoutines() == 0; });
        ok = Report("findings", TransferParams::bPatMode);
        if (ok) {
            std::printf("title: %s\n", TransferParams::paramWindowTitle.c_str());
            if (TransferParams::patImg)
                std::printf("photo: %dx%d\n", TransferParams::patImg->width(), TransferParams::patImg->height());
            else
                std::printf("photo: none\n");
            std::printf("findings 0: %s\nfindings 1: %s\nfindings 2: %s\n", TransferParams::param1.c_str(),
                        TransferParams::param2.c_str(), TransferParams::param3.c_str());
        }
    }
    engine::SceneManager::UnloadAll();
    std::error_code ec;
    std::filesystem::remove(prefs, ec);
    return ok ? 0 : 1;
}

} // namespace

SARNEVO_COMMAND({"practice-check",
                 "--relay-number N --user U [--password-stdin] [--relay-url https://HOST:PORT] [--trust-anchor CA.pem] "
                 "[--search TEXT] [--patient ID] [--assets DIR]",
                 Run});
