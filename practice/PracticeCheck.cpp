/*
 * Runs the practice link's exchanges one after another on the ESConnect it is given and writes the
 * outcome as text lines. Each exchange is started by a call that returns before its answer is
 * there; Drive then runs frames until the link is done, and Step turns the link's static state
 * into a line. A failed step ends the run, so the steps after it leave no line. Answers are read
 * from statics of ESConnect and TransferParams, which the search page uses too.
 */
#include "practice/PracticeCheck.h"

#include "practice/DriveFrames.h"
#include "shell/Global.h"
#include "viewer/TransferParams.h"

#include <chrono>

namespace sarnevo {

namespace {
constexpr const char* kMessageKeys[] = {"qorvelas_InputMissing",
                                        "qorvelas_QueryEmpty",
                                        "qorvelas_VXNumberUnknown",
                                        "qorvelas_LoginWrong",
                                        "qorvelas_SessionsIDUnknown",
                                        "qorvelas_SessionIDTimeout",
                                        "timeOut",
                                        "sslCheckFailed",
                                        "unknownError"};

// A slow practice server may take its time; the exchanges' own time limits end a dead one.
template <class Pred> void Drive(Pred pred) {
    DriveFramesUntil(pred, 100000, std::chrono::seconds(60));
}

// "<step>: ok", or "<step>: error <key> — <text>" (a relay's own message has the key "relay").
bool Step(PracticeCheckReport& report, const char* step, bool ok) {
    // The state passed in is not enough by itself: the search step passes a constant true, so
    // there the link's error flag alone decides.
    if (ok && !ESConnect::bErrorsOccurred) {
        report.lines.push_back(std::string(step) + ": ok");
        return true;
    }
    std::string key = "relay";
    // The key is found by comparing texts. The loop runs on after a hit, so where two keys share
    // one text the later in the list is reported.
    for (const char* k : kMessageKeys)
        if (ESConnect::Msg(k) == ESConnect::errMsg) key = k;
    // A copy, because the search page shows errMsg with its line breaks, while a report line must
    // stay one line.
    std::string text = ESConnect::errMsg;
    for (char& c : text)
        if (c == '\n') c = ' ';
    // Where the relay was not reached, why: the user's message alone does not say.
    if (!ESConnect::transportError.empty()) text += " (" + ESConnect::transportError + ")";
    report.lines.push_back(std::string(step) + ": error " + key + " \xe2\x80\x94 " + text);
    return false;
}
} // namespace

PracticeCheckReport RunPracticeCheck(ESConnect& link, PracticeCheckRequest request) {
    PracticeCheckReport report;
    const auto idle = [] { return !ESConnect::bAlreadyCallingEService; };

    link.GetKalteroUID(request.relayNumber);
    Drive(idle);
    bool ok = Step(report, "participant", ESConnect::EServiceSessionOK());
    if (ok) {
        link.StartSession(request.relayNumber);
        Drive(idle);
        ok = Step(report, "session", ESConnect::QorvelSessionOK());
    }
    if (ok) {
        link.DoLogin(request.user, request.password.str());
        request.password.Clear();
        Drive(idle);
        ok = Step(report, "login", ESConnect::bLoginOK);
    }
    // Covers the runs that never reached the login step.
    request.password.Clear();
    if (ok && !request.search.empty()) {
        ESConnect::patients.clear();
        ESConnect::offset = 0;
        // All pages: the next one is asked for while the last came back full.
        for (int page = 0; page < 100; ++page) {
            link.SearchPat(request.search);
            Drive(idle);
            // The list grows across pages, so a full page shows as offset plus page size. With a
            // page size of 20, 20 patients at offset 0 ask for another page; 33 at offset 20 are
            // not 40 and end the loop. An exactly full last page costs one more request.
            if (ESConnect::bErrorsOccurred ||
                ESConnect::patients.size() != static_cast<size_t>(ESConnect::offset + Global::searchMaxCount))
                break;
            ESConnect::offset += Global::searchMaxCount;
        }
        ok = Step(report, "search", true);
        if (ok) {
            report.lines.push_back("patients: " + std::to_string(ESConnect::patients.size()));
            for (const PatData& p : ESConnect::patients)
                report.lines.push_back("  #" + p.id + "  " + p.lastName + ", " + p.firstName + "  *" +
                                       p.gebDat);
        }
    }
    if (ok && request.patient) {
        // Emptied first, because bPatMode is taken below as the sign that this patient's findings
        // came.
        TransferParams::Clear();
        link.GetPatBefundData(*request.patient);
        Drive([&link] { return link.runningRoutines() == 0; });
        ok = Step(report, "findings", TransferParams::bPatMode);
        if (ok) {
            report.lines.push_back("title: " + TransferParams::paramWindowTitle);
            // A missing photo is reported but does not fail the step.
            report.lines.push_back(TransferParams::patImg
                                       ? "photo: " + std::to_string(TransferParams::patImg->width()) + "x" +
                                             std::to_string(TransferParams::patImg->height())
                                       : "photo: none" + (ESConnect::photoError.empty()
                                                              ? std::string()
                                                              : " (" + ESConnect::photoError + ")"));
            report.lines.push_back("findings 0: " + TransferParams::param1);
            report.lines.push_back("findings 1: " + TransferParams::param2);
            report.lines.push_back("findings 2: " + TransferParams::param3);
        }
    }
    report.ok = ok;
    return report;
}

} // namespace sarnevo
