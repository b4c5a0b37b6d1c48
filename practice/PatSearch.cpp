#include "practice/PatSearch.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/Application.h"
#include "practice/ESConnect.h"
#include "practice/Login.h"
#include "practice/PatData.h"
#include "shell/Global.h"
#include "shell/Icons.h"
#include "viewer/TransferParams.h"

#include <charconv>
#include <exception>

namespace sarnevo {

namespace {
// The object that carries the link: the link dies with it, and the next search page makes a new one.
engine::GameObject* gLinkOwner = nullptr;

bool LinkBusy() {
    return ESConnect::bAlreadyCallingEService;
}
} // namespace

// --- component ------------------------------------------------------------------------------------

void PatSearch::Start() {
    bUpdateMsg = false;
    bWaitForPat = false;
    AddParts();
}

void PatSearch::AddParts() {
    if (!esConnect) {
        esConnect = gameObject()->AddComponent<ESConnect>();
        gLinkOwner = gameObject();
    }
    if (!login) login = gameObject()->AddComponent<Login>();
}

void PatSearch::OnDestroy() {
    pw.Clear();
    if (gLinkOwner == gameObject()) {
        esConnect = nullptr;
        gLinkOwner = nullptr;
    }
}

// --- helpers --------------------------------------------------------------------------------------

std::optional<int> PatSearch::ReadPatientNumber(std::string_view s) {
    const std::string t = TrimWhite(s);
    std::string_view v = t;
    const bool plus = !v.empty() && v.front() == '+';
    if (plus) v.remove_prefix(1);
    if (v.empty() || v.front() == '+' || (plus && v.front() == '-')) return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return n;
}

std::string PatSearch::RowText(const PatData& p) {
    return p.lastName + ", " + p.firstName + "\n#" + TrimWhite(p.id) + ", *" + p.gebDat;
}

// --- the page -------------------------------------------------------------------------------------

void PatSearch::Show(Gui* g) {
    gui = g;
    AddParts(); // a pass may come before the component's own start
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
        ShowNoNetwork();
        return;
    }
    if (bShowLogin)
        ShowLogin();
    else
        ShowPage();
    EndOfPass();
}

void PatSearch::ShowNoNetwork() {
    ESConnect::Reset();
    // Whatever was under way started on a network that is gone; the next search asks afresh.
    StopFlows();
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::GetLStr("navSearch"));
    Global::ShowToolbar(Global::Top);
    engine::GUILayout::Button(Global::GetLMStr("noConnection"));
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

void PatSearch::ShowLogin() {
    login->Show();
    if (login->bLoginCanceled) {
        bShowLogin = false;
        login->Reset();
    } else if (login->bSubmitted) {
        bShowLogin = false;
        pw = login->TakePassword();
        loginName = login->loginName;
        login->Reset();
        bLoggingIn = true;
    }
}

void PatSearch::ShowPage() {
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::GetLStr("navSearch"));
    Global::ShowToolbar(Global::Top);

    // The rows stretch to the room left of the scrollbar.
    engine::GUILayout::BeginVertical(
        {engine::GUILayout::Width(Global::fWidth - static_cast<float>(tbSpace))});
    engine::GUILayout::Label("");
    engine::GUILayout::BeginHorizontal();
    engine::GUILayout::Label(Global::GetLStr("nameOrId"), {engine::GUILayout::Width(Global::fWidth * 0.25f)});
    engine::GUI::SetNextControlName(Global::GetLStr("nameOrId"));
    engine::GUILayout::TextField(searchString, kMaxSearchChars,
                                 {engine::GUILayout::Width(Global::fWidth * 0.5f)});
    engine::GUILayout::EndHorizontal();

    if (!style) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.stretchWidth = false;
        st.imagePosition = engine::ImagePosition::ImageLeft;
        st.padding.left = 15;
        st.padding.right = 25;
        st.margin.top = 20;
        st.margin.left = 6;
        style = std::move(st);
    }
    const bool searchPressed = PageButton(engine::GUILayout::Button(
        engine::GUIContentRef(Global::GetLStr("search"), Icon("Controls/ic_search")), *style));
    // A press while the login runs or a request is in flight would only throw away what is on its
    // way (the list, a photo that has arrived); it sends nothing anyway.
    if (searchPressed && !bLoggingIn && !LinkBusy()) {
        pickedList_.clear();
        msg.clear();
        msgCause.clear();
        ESConnect::patients.clear();
        ESConnect::offset = 0;
        Search();
    }

    ShowMessage(msg);
    if (!msgCause.empty()) ShowMessage(msgCause);

    RestorePickedList();
    if (bLoggingIn)
        ShowMsg(Global::GetLStr("serverConnect"));
    else if (bWaitForPat)
        bKeepMsg = true;
    else if (!LinkBusy())
        ShowPats();
    else
        ShowMsg(Global::GetLStr("pleaseWait"));
    if (bKeepMsg) ShowWaitForPat();

    if (ESConnect::bLoginOK && PageButton(engine::GUILayout::Button(Global::GetLStr("logout"), *style))) {
        ESConnect::Reset();
    }

    engine::GUILayout::EndVertical();
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

void PatSearch::EndOfPass() {
    if (bUpdateMsg) {
        msg = ESConnect::errMsg;
        msgCause = ESConnect::errCause;
        ESConnect::bErrorsOccurred = false;
        msgAlpha = 1;
        bUpdateMsg = false;
    }
    if (ESConnect::bErrorsOccurred) {
        StopFlows();
        bUpdateMsg = true;
        currPatName.clear();
    } else if (bLoggingIn) {
        DoLogin();
    }
    // Back from the 3D screen: the loading status has done its work. The 3D flag itself is left
    // alone: findings read in this very frame have just set it to open the 3D screen.
    if (Global::bBackTo2D) bKeepMsg = false;
}

void PatSearch::StopFlows() {
    bLoggingIn = false;
    bShowLogin = false;
    bWaitForPat = false;
    pw.Clear();
}

void PatSearch::RestorePickedList() {
    if (pickedList_.empty() || bWaitForPat || bLoggingIn || LinkBusy()) return;
    // Back from the patient (or the patient failed to load): the list is there again to pick from,
    // unless the session it came from has ended.
    if (ESConnect::bLoginOK && ESConnect::patients.empty()) {
        ESConnect::patients = std::move(pickedList_);
        ESConnect::offset = pickedOffset_;
    }
    pickedList_.clear();
}

// --- the flows ------------------------------------------------------------------------------------

void PatSearch::Search() {
    try {
        TransferParams::Clear();
        if (!ESConnect::GetLoggedIn()) {
            bShowLogin = true;
            return;
        }
        if (searchString.empty()) return;
        if (const auto number = ReadPatientNumber(searchString)) {
            esConnect->GetPatBefundData(*number);
        } else {
            bWaitForPat = false;
            esConnect->SearchPat(searchString);
        }
    } catch (const std::exception& e) {
        StopFlows();
        bUpdateMsg = true;
        currPatName.clear();
        ESConnect::Reset();
        engine::Log::Error(std::string("patient search: the search failed: ") + e.what());
    }
}

void PatSearch::DoLogin() {
    if (ESConnect::GetLoggedIn()) {
        bLoggingIn = false;
        pw.Clear();
        Search(); // the search that asked for the login
        return;
    }
    if (LinkBusy()) return; // the step under way is answered first
    const std::string relayNumber = Global::GetKalteroVesmiraID();
    if (ESConnect::QorvelSessionOK()) {
        esConnect->DoLogin(loginName, pw.str());
        // The command is built and encrypted; the password is not needed again (a failed login
        // asks for it anew).
        pw.Clear();
    } else if (ESConnect::EServiceSessionOK()) {
        esConnect->StartSession(relayNumber);
    } else {
        esConnect->GetKalteroUID(relayNumber);
    }
}

// --- drawing --------------------------------------------------------------------------------------

void PatSearch::ShowPats() {
    auto& patients = ESConnect::patients;
    if (patients.empty()) return;
    if (!rowStyle_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.imagePosition = engine::ImagePosition::ImageLeft;
        st.alignment = engine::TextAnchor::MiddleLeft;
        st.margin.top = 2;
        st.margin.left = 6;
        st.padding.left = 15;
        st.padding.right = 25;
        st.stretchWidth = true;
        rowStyle_ = std::move(st);
    }
    const auto& forward = Icon("Controls/ic_forward");
    for (size_t i = 0; i < patients.size(); ++i) {
        std::string text = RowText(patients[i]);
        if (!PageButton(engine::GUILayout::Button(engine::GUIContentRef(text, forward), *rowStyle_)))
            continue;
        const auto number = ReadPatientNumber(patients[i].id);
        if (!number) {
            // Nothing to ask the practice server for; the list stays for another pick.
            engine::Log::Error("patient search: the picked patient's number \"" + patients[i].id +
                               "\" is not a whole number");
            msg = Global::GetLMStr("unknownError");
            msgCause.clear();
            msgAlpha = 1;
            return;
        }
        currPatName = std::move(text);
        TransferParams::Clear();
        esConnect->GetPatBefundData(*number);
        msg.clear();
        msgCause.clear();
        pickedList_ = std::move(patients);
        pickedOffset_ = ESConnect::offset;
        patients.clear();
        bWaitForPat = true;
        return; // the list is gone for this pass
    }
    if (patients.size() == static_cast<size_t>(ESConnect::offset + Global::searchMaxCount) &&
        PageButton(engine::GUILayout::Button(engine::GUIContentRef("...", forward).Named("more patients"),
                                             *rowStyle_))) {
        ESConnect::offset += Global::searchMaxCount;
        msg.clear();
        msgCause.clear();
        Search();
    }
}

void PatSearch::ShowMessage(std::string_view message) {
    if (msgAlpha <= 0) return;
    engine::GUIStyle st = engine::GUI::CurrentSkin().label;
    st.normal.textColor = engine::Color(1, 1, 1, msgAlpha);
    st.wordWrap = true; // the longer messages run over several lines
    engine::GUILayout::Label(message, st);
}

void PatSearch::ShowMsg(std::string_view sText) {
    engine::GUIStyle st = engine::GUI::CurrentSkin().label;
    st.alignment = engine::TextAnchor::MiddleCenter;
    st.stretchWidth = st.stretchHeight = true;
    st.fixedHeight = 120;
    st.wordWrap = true;
    engine::GUILayout::Label(sText, st);
}

void PatSearch::ShowWaitForPat() {
    ShowMsg(currPatName + "\n" + Global::GetLStr("loadingPatient"));
}

} // namespace sarnevo
