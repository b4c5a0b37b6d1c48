// The support check of a practice's link: participant fetch, session, login and optionally a search
// and a findings fetch, through the app's own link, as one report line per step.
#pragma once

#include "practice/ESConnect.h"
#include "practice/SecureBytes.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnevo {

struct PracticeCheckRequest {
    std::string relayNumber;
    std::string user;
    SecureString password; // cleared as soon as the login command is built
    std::string search;    // empty: no search
    std::optional<int> patient;
};

struct PracticeCheckReport {
    // "participant: ok", "login: error qorvelas_LoginWrong — …", results; a step whose request did not
    // reach the relay ends in the transport cause: "… (could not connect: …)".
    std::vector<std::string> lines;
    bool ok = false; // every step succeeded
};

// Drives the frame loop until each step is answered. The link must be started (on an object of the
// active scene).
PracticeCheckReport RunPracticeCheck(ESConnect& link, PracticeCheckRequest request);

} // namespace sarnevo
