/*
 * Draws an immediate-mode panel whose buttons call the scene model (Interface) directly, so that
 * its operations can be tried by hand on chosen teeth. Start finds and prepares the model; after
 * that each OnGUI pass draws the common controls, the tooth chart and one of seven pages. The
 * pages share state through the members: the chart's selection feeds ForSelected, while object,
 * material, side and colour chosen in one place are used by buttons elsewhere.
 * AddTestcontainerScene puts the panel on the main camera and hands it the model. The string
 * builders near the top prepare the findings that Start loads into the model.
 */
#include "viewer/Testcontainer.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/OverlayImage.h"
#include "shell/Global.h"
#include "viewer/HeadScene.h"

#include <cmath>
#include <string>

namespace sarnevo {

namespace {
using engine::Rect;
namespace GUI = engine::GUI;

// Every tooth number in slot order.
std::string Tooth(int slot) {
    return Testcontainer::GetFDIForIndex(slot);
}

// Builds a findings string of records that end in "||" with fields split by "|". In the "14"
// records the numbers after the tooth and its 0 are indices into kObjNames and kMaterialNames: 12
// and 18 are ErsetzterZahn and Kunststoff. Slot 0 therefore adds
// "21|11||14|11|0|12|18|-1|-1|-1||".
std::string ModellGuss() {
    std::string s;
    for (int slot = 0; slot < 32; ++slot) {
        const std::string t = Tooth(slot);
        s += "21|" + t + "||";
        if (t == "14" || t == "24" || t == "34" || t == "43") {
            s += "14|" + t + "|0|3|8|-1|-1|-1||";  // prepared
            s += "14|" + t + "|0|4|16|-1|-1|-1||"; // fully veneered gold crown
        } else {
            s += "14|" + t + "|0|12|18|-1|-1|-1||"; // replaced resin tooth
        }
    }
    s += "1|0||20||19||";
    // In these "0" records two end names are followed by a connection kind and a material: 3 is
    // Modellguss in kConnectNames and 10 is NEM in kMaterialNames.
    s += "0|gaumen_02|End|3|10|-1|-1|-1||";
    s += "0|37|47|3|10|-1|-1|-1||";
    for (const char* t : {"14", "24", "34", "43"})
        s += std::string("0|") + t + "_bind_connect_distal|void|3|10|-1|-1|-1||";
    return s;
}

std::string GoldKronen() {
    std::string s;
    auto replaced = [&](const char* t) { s += std::string("21|") + t + "||14|" + t + "|0|12|18|-1|-1|-1||"; };
    // A crowned tooth gets two "14" records, first the preparation (3 and 8), then the object
    // given by kind in gold (9). The kinds used below are 4, Krone, and 6, Bruecke. Teeth in none
    // of the lists get no record.
    auto crowned = [&](const char* t, int kind) {
        s += std::string("21|") + t + "||14|" + t + "|0|3|8|-1|-1|-1||14|" + t + "|0|" +
             std::to_string(kind) + "|9|-1|-1|-1||";
    };
    for (const char* t : {"18", "28", "38", "48", "46"})
        replaced(t);
    for (const char* t : {"17", "14", "24", "27", "36", "33", "43"})
        crowned(t, 4);
    for (const char* t : {"16", "15", "25", "26", "35", "34", "32", "31", "41", "42"})
        crowned(t, 6);
    // The pairs form two chains, 36 to 33 and 32 to 42. Each neighbouring pair is a record of its
    // own, with kind 2 (Verblockung) in gold.
    for (const char* pair : {"36|35", "35|34", "34|33", "32|31", "31|41", "41|42"})
        s += std::string("0|") + pair + "|2|9|-1|-1|-1||";
    s += "0|gaumen_04|End|3|10|-1|-1|-1||";
    return s;
}

std::string Diastema() {
    std::string s = "16|27|+||16|28|+||16|38|-||16|37|-||";
    for (const char* t : {"11", "21", "41", "31"})
        s += std::string("17|") + t + "|0|-5||";
    return s + "1|0||20||19||";
}

// The position in this table is the object's number, which is passed to ShowObject and written
// into the findings strings. A new name must therefore go in at the place of its enum value.
const char* const kObjNames[] = {"GesunderZahn",
                                 "FehlenderZahn",
                                 "Abrasion",
                                 "Praeparation",
                                 "Krone",
                                 "KroneMitKeramikschulter",
                                 "Bruecke",
                                 "AdhaesivBruecke",
                                 "KroneHemisektionMesial",
                                 "KroneHemisektionDistal",
                                 "BrueckeHemisektionMesial",
                                 "BrueckeHemisektionDistal",
                                 "ErsetzterZahn",
                                 "StabgeschiebeMesial",
                                 "StabgeschiebeDistal",
                                 "RSSGeschiebe",
                                 "GebogeneKlammerEinarmigMesial",
                                 "GebogeneKlammerEinarmigDistal",
                                 "GegosseneKlammerEinarmigMesial",
                                 "GegosseneKlammerEinarmigDistal",
                                 "GegosseneKlammerZweiarmigMesial",
                                 "GegosseneKlammerZweiarmigDistal",
                                 "Wurzelstiftkappe",
                                 "Stiftaufbau",
                                 "SchraubenimplantatEinzeitigKurz",
                                 "SchraubenimplantatEinzeitigMittel",
                                 "SchraubenimplantatEinzeitigLang",
                                 "SchraubenimplantatZweizeitigKurz",
                                 "SchraubenimplantatZweizeitigMittel",
                                 "SchraubenimplantatZweizeitigLang",
                                 "ZylinderimplantatEinzeitigKurz",
                                 "ZylinderimplantatEinzeitigMittel",
                                 "ZylinderimplantatEinzeitigLang",
                                 "ZylinderimplantatZweizeitigKurz",
                                 "ZylinderimplantatZweizeitigMittel",
                                 "ZylinderimplantatZweizeitigLang",
                                 "PfostenKronenaufbau",
                                 "PfostenStegaufbau",
                                 "PfostenKugelkopfAttachment",
                                 "BracketAussen",
                                 "BracketInnen",
                                 "DoppelbracketAussen",
                                 "DoppelbracketInnen",
                                 "BandAussen",
                                 "BandInnen",
                                 "BandAussenDistal",
                                 "BandInnenDistal"};
// This catches a missing or extra name, but not two names that have changed places.
static_assert(std::size(kObjNames) == BOI_NumberOfEntries);

const char* const kMaterialNames[] = {"Zahn",
                                      "Plaque",
                                      "Zahnstein",
                                      "Karioes",
                                      "Zerstoert",
                                      "Defekt",
                                      "Fissurenversiegelung",
                                      "Schmelzriss",
                                      "Praepariert",
                                      "Gold",
                                      "NEM",
                                      "Titan",
                                      "Amalgam",
                                      "Keramik",
                                      "Keramik_VestVerbl_Gold",
                                      "Keramik_VestVerbl_NEM",
                                      "Keramik_VollVerbl_Gold",
                                      "Keramik_VollVerbl_NEM",
                                      "Kunststoff",
                                      "Kunststoff_VestVerbl_Gold",
                                      "Kunststoff_VestVerbl_NEM",
                                      "KunststoffKlar",
                                      "Komposit",
                                      "Glasionomer",
                                      "Kompomer",
                                      "Gold_Schraffiert",
                                      "NEM_Schraffiert",
                                      "Amalgam_Schraffiert",
                                      "Keramik_Schraffiert",
                                      "Kunststoff_Schraffiert",
                                      "Komposit_Schraffiert",
                                      "Glasionomer_Schraffiert",
                                      "Falschfarben",
                                      "Keramik_VestVerbl_Gold_Schraffiert",
                                      "Keramik_VestVerbl_NEM_Schraffiert",
                                      "Keramik_VollVerbl_Gold_Schraffiert",
                                      "Keramik_VollVerbl_NEM_Schraffiert",
                                      "Kunststoff_VestVerbl_Gold_Schraffiert",
                                      "Kunststoff_VestVerbl_NEM_Schraffiert",
                                      "Modelguss_Kunststoff"};
// The count 40 is repeated as the bound in MaterialName and, as 39, in the limit of the material
// button in DrawAlways; all three must change together.
static_assert(std::size(kMaterialNames) == 40);

// The index is the action number PageRoots passes to ShowRoot. The table's length of 6 is repeated
// as a bound in RootAktionName and as the limit 5 in PageRoots.
const char* const kRootNames[] = {
    "Standard", "WurzelfuellungIntakt", "WurzelfuellungUnvollstaendig", "WurzelspitzeReseziert", "Wurzelrest",
    "Herd"};
// The index is passed to ConnectObject as the kind and compared with BCA_Steg, so the order must
// follow those constants.
const char* const kConnectNames[] = {"AdhaesiveBruecke", "MarylandBruecke", "Verblockung", "Modellguss",
                                     "Steg"};
// The order must match the switch in OnGUI, since the index of the pressed page button becomes
// iCurrentPage.
const char* const kPageNames[] = {
    "Elevate, Tip, Move", "Head", "Gums", "Plot Top", "Roots", "ConnectObject", "9er, Oberbiss, Totalp."};

// v -> h -> i -> a -> o -> v
int NextSide(int side) {
    switch (side) {
    case BP_Vorne:
        return BP_Hinten;
    case BP_Hinten:
        return BP_Innen;
    case BP_Innen:
        return BP_Aussen;
    case BP_Aussen:
        return BP_Oben;
    // BP_Oben ends up here and closes the ring; a value outside the five sides also returns to
    // BP_Vorne.
    default:
        return BP_Vorne;
    }
}

// Rounding instead of truncating keeps a value that lies just under a whole percent from being
// shown one too low.
std::string Percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}
} // namespace

// PageConnect cuts the teeth out by position, characters 0–1 and 3–4, so every entry must keep the
// form "NN-NN". The buttons there stop at index 43, which goes with the 44 entries.
const std::array<const char*, 44> Testcontainer::sStegList = {
    "17-15", "17-14", "17-13", "16-14", "16-13", "15-13", "13-11", "13-21", "13-22", "13-23", "12-21",
    "12-22", "12-23", "11-22", "11-23", "21-23", "23-25", "23-26", "23-27", "24-26", "24-27", "25-27",
    "37-35", "37-34", "37-33", "36-34", "36-33", "35-33", "33-31", "33-41", "33-42", "33-43", "32-41",
    "32-42", "32-43", "31-42", "31-43", "41-43", "43-45", "43-46", "43-47", "44-46", "44-47", "45-47"};
// The three strings are built once during static initialisation. Their builders use only literals
// and GetFDIForIndex, so they don't depend on another static object being ready.
const std::string Testcontainer::sModellGussError = ModellGuss();
const std::string Testcontainer::sGoldKronenError = GoldKronen();
const std::string Testcontainer::sDiastemaError = Diastema();

// The name lookups answer "?" for an index outside their table, so a label can be drawn for any
// value.
const char* Testcontainer::ObjName(int i) {
    return i >= 0 && i < BOI_NumberOfEntries ? kObjNames[i] : "?";
}
const char* Testcontainer::MaterialName(int i) {
    return i >= 0 && i < 40 ? kMaterialNames[i] : "?";
}
const char* Testcontainer::RootAktionName(int i) {
    return i >= 0 && i < 6 ? kRootNames[i] : "?";
}
const char* Testcontainer::ConnectName(int i) {
    return i >= 0 && i < 5 ? kConnectNames[i] : "?";
}

// Slots run in groups of eight through quadrants 1 to 4, counted outward from the midline. Slot 13
// gives quadrant 2 + 5 / 8 = 2 and position 13 % 8 + 1 = 6, so "26". The range isn't checked;
// callers must pass 0–31.
std::string Testcontainer::GetFDIForIndex(int iIndex) {
    const int quadrant = iIndex < 8 ? 1 : 2 + (iIndex - 8) / 8;
    return std::to_string(quadrant) + std::to_string(iIndex % 8 + 1);
}

Testcontainer::Testcontainer() {
    // A disc of marked cells in the middle of the grid.
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            // Distances are taken from 7.5, the centre of a 16-cell side. Cell (3, 6) gives 20.25
            // + 2.25 = 22.5, below 26, and is marked; cell (3, 4) gives 32.5 and stays 0. The mark
            // 3 is the same value PagePlot writes.
            const float da = static_cast<float>(a) - 7.5f, db = static_cast<float>(b) - 7.5f;
            iPTMatrix[static_cast<size_t>(a)][static_cast<size_t>(b)] = da * da + db * db < 26 ? 3 : 0;
        }
}

// Calls f with the FDI number of each selected tooth in slot order, and does nothing when none is
// selected. An exception from f ends the loop, so later teeth are skipped and OnGUI's handler logs
// the message.
template <class F> void Testcontainer::ForSelected(F&& f) {
    if (!myInterface) return;
    for (int slot = 0; slot < 32; ++slot)
        if (bSelected[static_cast<size_t>(slot)]) f(GetFDIForIndex(slot));
}

void Testcontainer::Start() {
    engine::Resources::UnloadUnusedAssets();
    // AddTestcontainerScene normally sets the model; the search is for a panel that got none.
    if (!myInterface) myInterface = engine::FindObjectOfType<Interface>();
    if (!myInterface) {
        engine::Log::Error("test panel: the scene has no scene model");
        return;
    }
    myInterface->InitializeScene();
    myInterface->InitializeDenture();
    myInterface->SetGender(0);
    myInterface->SetMode(BM_InvisibleHead);
    Interface::SetBefund(sModellGussError, sGoldKronenError, sDiastemaError);
    // The overlay is switched off only after the setup above has run. A scene without the object
    // or its image component is accepted silently.
    if (auto* w = engine::GameObject::Find("warten"))
        if (auto* o = w->GetComponent<engine::OverlayImage>()) o->enabled = false;
}

void Testcontainer::Update() {
    if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) engine::Application::Quit();
    Global::CheckOrientation();
}

// Each operation of the scene model can fail on a tooth (SceneError); the panel logs it and goes on.
void Testcontainer::OnGUI() {
    // The drawing methods below use myInterface without testing it, so this return is what
    // protects them from a null model.
    if (!myInterface) {
        GUI::Label(Rect(10, 10, 600, 30), "No scene model in this scene: the head scene did not load.");
        return;
    }
    // An exception also drops the controls that would have come after the failing one in this
    // pass; the next pass draws the panel afresh.
    try {
        // A page button pressed in here changes iCurrentPage before the switch reads it, so the
        // new page is drawn in the same pass.
        DrawAlways();
        DrawChart();
        switch (iCurrentPage) {
        case 0:
            PageMove();
            break;
        case 1:
            PageHead();
            break;
        case 2:
            PageGums();
            break;
        case 3:
            PagePlot();
            break;
        case 4:
            PageRoots();
            break;
        case 5:
            PageConnect();
            break;
        // Takes the last page, index 6.
        default:
            PageProstheses();
            break;
        }
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("test panel: ") + e.what());
    }
}

void Testcontainer::DrawAlways() {
    if (GUI::Button(Rect(10, 10, 100, 30), "ResetAll")) engine::SceneManager::LoadScene(sFirstScene);
    if (GUI::Button(Rect(120, 10, 100, 30), "ShowObject"))
        ForSelected([&](const std::string& t) {
            // iRootPos is the side chosen on the roots page, and it applies here whichever page is
            // open. With colour switched off, green and blue are passed as 0.
            myInterface->ShowObject(t, iRootPos, iObjIndex, iMatIndex, R(), bUseColor ? fGreen : 0,
                                    bUseColor ? fBlue : 0);
        });
    if (GUI::Button(Rect(230, 10, 110, 30), "HideToothObj"))
        ForSelected([&](const std::string& t) { myInterface->HideToothObjects(t); });

    // Button both draws and reports the click, so it must stand before the limit test. The other
    // way round, short-circuiting would make the button vanish at the end of the range. The other
    // step buttons follow the same pattern.
    if (GUI::Button(Rect(10, 50, 30, 30), "<") && iObjIndex > 0) --iObjIndex;
    GUI::Label(Rect(45, 50, 250, 30), ObjName(iObjIndex));
    if (GUI::Button(Rect(300, 50, 30, 30), ">") && iObjIndex < BOI_NumberOfEntries - 1) ++iObjIndex;
    if (GUI::Button(Rect(10, 90, 30, 30), "<") && iMatIndex > 0) --iMatIndex;
    GUI::Label(Rect(45, 90, 250, 30), MaterialName(iMatIndex));
    if (GUI::Button(Rect(300, 90, 30, 30), ">") && iMatIndex < 39) ++iMatIndex;

    // Pointers to the three members let one loop show and edit them in place.
    float* comps[] = {&fRed, &fGreen, &fBlue};
    const char* names[] = {"R:", "G:", "B:"};
    for (int i = 0; i < 3; ++i) {
        const float y = 130 + 35 * static_cast<float>(i);
        float& c = *comps[i];
        GUI::Label(Rect(10, y, 90, 30), std::string(names[i]) + " " + Percent(c));
        // Snapping to tenths stops rounding errors from adding up over many clicks, and the clamp
        // keeps the value within 0–1: at 0 a further "-" computes -0.1 and yields 0.
        if (GUI::Button(Rect(100, y, 30, 30), "-")) c = std::max(0.0f, std::round((c - 0.1f) * 10) / 10);
        if (GUI::Button(Rect(135, y, 30, 30), "+")) c = std::min(1.0f, std::round((c + 0.1f) * 10) / 10);
    }
    // The height of 100 spans the three colour rows, from 130 to the end of the last one at 200 +
    // 30.
    if (GUI::Button(Rect(175, 130, 30, 100), bUseColor ? "*" : "-")) bUseColor = !bUseColor;

    if (GUI::Button(Rect(360, 10, 100, 30), "Befund")) myInterface->ShowBefund(0);
    if (GUI::Button(Rect(360, 45, 100, 30), "Kasse")) myInterface->ShowBefund(1);
    if (GUI::Button(Rect(360, 80, 100, 30), "Privat")) myInterface->ShowBefund(2);
    if (GUI::Button(Rect(470, 10, 100, 30), "ST:Hallo"))
        ForSelected([&](const std::string& t) { myInterface->ShowText(t, "Hallo"); });
    if (GUI::Button(Rect(470, 45, 100, 30), "HideText"))
        ForSelected([&](const std::string& t) { myInterface->ShowText(t, ""); });
    if (GUI::Button(Rect(470, 80, 100, 30), "Fissu. Vers."))
        ForSelected([&](const std::string& t) {
            // Uses a fixed object and material, and -1 for all three colour parts, so the choices
            // made on the panel have no effect here.
            myInterface->ShowObject(t, 0, BOI_GesunderZahn, BMI_Fissurenversiegelung, -1, -1, -1);
        });

    struct View {
        const char* label;
        float pitch, rotation;
    } views[] = {{"Kopf frontal", 0, 0},         {"Kopf oben", 90, 0},
                 {"Kopf unten", -90, 0},         {"Kopf schräg oben", 45, 45},
                 {"Kopf schräg unten", -45, 45}, {"Kopf Seite (rechts)", 0, 90},
                 {"Kopf Seite (links)", 0, -90}};
    // The bound 7 is the number of entries in views; a further view needs it raised.
    for (int i = 0; i < 7; ++i)
        if (GUI::Button(Rect(590, 10 + 35 * static_cast<float>(i), 170, 30), views[i].label))
            myInterface->SetParamsHead(views[i].pitch, views[i].rotation, 20, 0);

    // The longest page names fit their buttons in a slightly smaller type.
    engine::GUIStyle pageStyle = GUI::CurrentSkin().button;
    // pageStyle is a copy, so the smaller size doesn't reach the skin's other buttons.
    pageStyle.fontSize = 13;
    for (int i = 0; i < 7; ++i) {
        const std::string label = i == iCurrentPage ? std::string(">") + kPageNames[i] + "<" : kPageNames[i];
        if (GUI::Button(Rect(10 + 172 * static_cast<float>(i), 600, 168, 35), label, pageStyle))
            iCurrentPage = i;
    }
}

void Testcontainer::DrawChart() {
    for (int slot = 0; slot < 32; ++slot) {
        const int quadrant = slot / 8, pos = slot % 8;
        // 18 … 11 | 21 … 28 on the upper line, 48 … 41 | 31 … 38 on the lower one.
        const bool leftHalf = quadrant == 0 || quadrant == 3;
        // Positions count away from the midline, so the left half runs backwards: 11 stands at 360
        // and 18 at 360 - 350 = 10, while 21 stands at 410 and 28 at 760.
        const float x = leftHalf ? 360 - 50 * static_cast<float>(pos) : 410 + 50 * static_cast<float>(pos);
        const float y = quadrant < 2 ? 650 : 700;
        const std::string n = GetFDIForIndex(slot);
        const bool on = bSelected[static_cast<size_t>(slot)];
        // The caption is made from the state before the click, so the new marking appears on the
        // next pass.
        if (GUI::Button(Rect(x, y, 45, 45), on ? ">" + n + "<" : n))
            bSelected[static_cast<size_t>(slot)] = !on;
    }
    // A jaw's teeth all take the opposite of its first tooth's state (11 or 31).
    if (GUI::Button(Rect(810, 650, 80, 45), "Upper")) {
        const bool v = !bSelected[0];
        for (int i = 0; i < 16; ++i)
            bSelected[static_cast<size_t>(i)] = v;
    }
    if (GUI::Button(Rect(810, 700, 80, 45), "Lower")) {
        const bool v = !bSelected[16];
        for (int i = 16; i < 32; ++i)
            bSelected[static_cast<size_t>(i)] = v;
    }
}

void Testcontainer::PageMove() {
    GUI::Label(Rect(10, 240, 150, 25), "ElevateTooth");
    for (int i = 0; i < 12; ++i) {
        const int n = i - 10; // -10 … 1: the offsets ElevateTooth accepts
        if (GUI::Button(Rect(10 + 45 * static_cast<float>(i), 265, 40, 30), std::to_string(n)))
            ForSelected([&](const std::string& t) { myInterface->ElevateTooth(t, n); });
    }
    GUI::Label(Rect(10, 305, 150, 25), "TipTooth");
    // Opposite directions share an axis and differ in sign: vorn and hinten use z, innen and
    // aussen use x. Reset passes zero for both.
    struct Tip {
        const char* label;
        int x, z;
    } tips[] = {{"vorn", 0, 15}, {"hinten", 0, -15}, {"innen", 15, 0}, {"aussen", -15, 0}, {"reset", 0, 0}};
    for (int i = 0; i < 5; ++i)
        if (GUI::Button(Rect(10 + 75 * static_cast<float>(i), 330, 70, 30), tips[i].label))
            ForSelected([&](const std::string& t) { myInterface->TipTooth(t, tips[i].x, tips[i].z); });
    GUI::Label(Rect(10, 375, 70, 30), "Source:");
    GUI::Label(Rect(10, 415, 70, 30), "Target:");
    // Source and target are offered for slots 0–15 only, the upper jaw. The buttons stand in slot
    // order, 11 to 18 and then 21 to 28, unlike the chart.
    for (int slot = 0; slot < 16; ++slot) {
        const float x = 80 + 42 * static_cast<float>(slot);
        const std::string n = GetFDIForIndex(slot);
        if (GUI::Button(Rect(x, 375, 40, 30), slot == iMoveSource ? "*" + n : n)) iMoveSource = slot;
        if (GUI::Button(Rect(x, 415, 40, 30), slot == iMoveTarget ? "*" + n : n)) iMoveTarget = slot;
    }
    // Works on the two teeth picked above and ignores the chart's selection.
    if (GUI::Button(Rect(760, 375, 80, 70), "Move\nTooth"))
        myInterface->MoveTooth(GetFDIForIndex(iMoveSource), GetFDIForIndex(iMoveTarget));
}

void Testcontainer::PageHead() {
    // iGender only decides which button is marked; its 0 and 1 are the values passed to SetGender,
    // and Start sends 0 as well.
    if (GUI::Button(Rect(10, 240, 100, 30), iGender == 0 ? ">Male<" : "Male")) {
        iGender = 0;
        myInterface->SetGender(0);
    }
    if (GUI::Button(Rect(120, 240, 100, 30), iGender == 1 ? ">Female<" : "Female")) {
        iGender = 1;
        myInterface->SetGender(1);
    }
    // The index is the mode number sent to SetMode, so the order of the captions matters.
    const char* modes[] = {"Solid", "Transp.", "Invis.", "180°"};
    for (int i = 0; i < 4; ++i)
        if (GUI::Button(Rect(10 + 110 * static_cast<float>(i), 280, 100, 30), modes[i]))
            myInterface->SetMode(i);
}

void Testcontainer::PageGums() {
    const char* selectors[] = {"BothGums", "UpperGum", "LowerGum"};
    // The caption shows the present choice and a click steps 0, 1, 2 and back to 0. Nothing is
    // sent to the model until an opacity button is pressed, which then passes 0, 0.5 or 1.
    if (GUI::Button(Rect(10, 240, 120, 30), selectors[iGumSelector])) iGumSelector = (iGumSelector + 1) % 3;
    const char* opacity[] = {"Gum 0%", "Gum 50%", "Gum 100%"};
    for (int i = 0; i < 3; ++i)
        if (GUI::Button(Rect(140 + 110 * static_cast<float>(i), 240, 100, 30), opacity[i]))
            myInterface->SetGumOpacity(iGumSelector, 0.5f * static_cast<float>(i));
    const char* dyes[] = {"Gesund", "Krank", "Symbolisch"};
    for (int i = 0; i < 3; ++i)
        if (GUI::Button(Rect(10 + 110 * static_cast<float>(i), 280, 100, 30), dyes[i]))
            myInterface->DyeGums(i);
    GUI::Label(Rect(10, 320, 110, 30), "GumWeight:");
    // Full recession at the left, none at the right.
    fGumWeight = GUI::HorizontalSlider(Rect(120, 325, 300, 20), fGumWeight, 1, 0);
    // The slider returns its value on every pass, so comparing with the last one sends the weight
    // only when it has moved. A tooth selected afterwards gets no weight until the slider moves
    // again.
    if (fGumWeight != fOldGumWeight) {
        // Stored before the calls, so that a tooth that throws isn't tried again on every
        // following pass.
        fOldGumWeight = fGumWeight;
        ForSelected([&](const std::string& t) { myInterface->SetGumWeight(t, fGumWeight); });
    }
}

void Testcontainer::PagePlot() {
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            // A reference, so a click edits the stored grid directly. The first index runs to the
            // right, the second downward, and a cell switches between 0 and 3.
            int& cell = iPTMatrix[static_cast<size_t>(a)][static_cast<size_t>(b)];
            if (GUI::Button(Rect(10 + 15 * static_cast<float>(a), 240 + 15 * static_cast<float>(b), 15, 15),
                            cell ? "*" : ""))
                cell = cell ? 0 : 3;
        }
    if (GUI::Button(Rect(270, 240, 100, 30), "PlotTop"))
        ForSelected([&](const std::string& t) { myInterface->PlotTop(t, iPlotTopPos, 0, iPTMatrix); });
    // The side constants double as character codes, which is why the cast yields a readable letter
    // for the caption.
    if (GUI::Button(Rect(270, 280, 100, 30), std::string("Side: ") + static_cast<char>(iPlotTopPos)))
        iPlotTopPos = NextSide(iPlotTopPos);
    // Sends a fresh matrix for the chosen side only; the grid edited on this page keeps its cells
    // for the next PlotTop.
    if (GUI::Button(Rect(270, 320, 100, 30), "Clear"))
        ForSelected(
            [&](const std::string& t) { myInterface->PlotTop(t, iPlotTopPos, 0, Interface::PlotMatrix{}); });
}

void Testcontainer::PageRoots() {
    // Showing and hiding the roots takes no tooth, so these two buttons don't depend on the
    // selection, unlike ShowRoot below.
    if (GUI::Button(Rect(10, 240, 100, 30), "ShowRoots")) myInterface->SetShowToothRoots(true);
    if (GUI::Button(Rect(120, 240, 100, 30), "HideRoots")) myInterface->SetShowToothRoots(false);
    if (GUI::Button(Rect(10, 280, 35, 30), "<<") && iRootAktion > 0) --iRootAktion;
    GUI::Label(Rect(50, 280, 220, 30), RootAktionName(iRootAktion));
    if (GUI::Button(Rect(275, 280, 35, 30), ">>") && iRootAktion < 5) ++iRootAktion;
    // This side is also the one the ShowObject button in DrawAlways passes on.
    if (GUI::Button(Rect(10, 320, 100, 30), std::string("Side: ") + static_cast<char>(iRootPos)))
        iRootPos = NextSide(iRootPos);
    if (GUI::Button(Rect(120, 320, 100, 30), "ShowRoot"))
        ForSelected([&](const std::string& t) {
            myInterface->ShowRoot(t, iRootPos, iRootAktion, 0, R(), fGreen, fBlue);
        });
}

void Testcontainer::PageConnect() {
    if (GUI::Button(Rect(10, 240, 110, 30), "HideConnect")) myInterface->HideConnections();
    if (GUI::Button(Rect(10, 280, 30, 30), "<") && iConIndex > 0) --iConIndex;
    GUI::Label(Rect(45, 280, 170, 30), ConnectName(iConIndex));
    if (GUI::Button(Rect(220, 280, 30, 30), ">") && iConIndex < 4) ++iConIndex;
    if (GUI::Button(Rect(260, 280, 80, 30), "Conn")) {
        std::string start, end;
        // A bar takes both ends from the chosen list entry and ignores the selection: "17-15"
        // gives start "17" and end "15".
        if (iConIndex == BCA_Steg) {
            const std::string pair = sStegList[static_cast<size_t>(iStegNr)];
            start = pair.substr(0, 2);
            end = pair.substr(3, 2);
        } else {
            // For the other kinds the ends are the first and last selected teeth in slot order,
            // whatever the order of clicking. With 14, 12 and 21 selected, start is 12 and end is
            // 21; a single tooth becomes both.
            for (int slot = 0; slot < 32; ++slot)
                if (bSelected[static_cast<size_t>(slot)]) {
                    if (start.empty()) start = GetFDIForIndex(slot);
                    end = GetFDIForIndex(slot);
                }
        }
        // An empty start means that no tooth was selected, so nothing is connected. The material
        // and colour come from the controls in DrawAlways.
        if (!start.empty()) myInterface->ConnectObject(start, end, iConIndex, iMatIndex, R(), fGreen, fBlue);
    }
    if (GUI::Button(Rect(10, 320, 30, 30), "+") && iStegNr < 43) ++iStegNr;
    GUI::Label(Rect(45, 320, 170, 30), std::string("Steg ") + sStegList[static_cast<size_t>(iStegNr)]);
    if (GUI::Button(Rect(220, 320, 30, 30), "-") && iStegNr > 0) --iStegNr;
    // Plate numbers are held within 1–11 by this button and its counterpart below.
    if (GUI::Button(Rect(10, 360, 30, 30), "<") && iConPlateIndex > 1) --iConPlateIndex;
    if (GUI::Button(Rect(45, 360, 170, 30), "Plate: " + std::to_string(iConPlateIndex))) {
        // The names carry two digits, so a single digit is padded: 4 gives "gaumen_04" and 10
        // gives "gaumen_10".
        const std::string start =
            (iConPlateIndex < 10 ? "gaumen_0" : "gaumen_") + std::to_string(iConPlateIndex);
        // The kind is fixed here, whatever ConnectName shows above. "End" fills the second name,
        // as in the plate records of the findings strings.
        myInterface->ConnectObject(start, "End", BCA_Modellguss, iMatIndex, R(), fGreen, fBlue);
    }
    if (GUI::Button(Rect(220, 360, 30, 30), ">") && iConPlateIndex < 11) ++iConPlateIndex;
    // Each selected tooth gets a connection of its own, named like the ones ModellGuss writes, for
    // example "14_bind_connect_distal" with "void" as the other end.
    if (GUI::Button(Rect(10, 400, 110, 30), "Bind-dist"))
        ForSelected([&](const std::string& t) {
            myInterface->ConnectObject(t + "_bind_connect_distal", "void", BCA_Modellguss, iMatIndex, R(),
                                       fGreen, fBlue);
        });
    if (GUI::Button(Rect(130, 400, 110, 30), "Bind-mesi"))
        ForSelected([&](const std::string& t) {
            myInterface->ConnectObject(t + "_bind_connect_mesial", "void", BCA_Modellguss, iMatIndex, R(),
                                       fGreen, fBlue);
        });
}

void Testcontainer::PageProstheses() {
    if (GUI::Button(Rect(10, 240, 100, 30), "9er vor"))
        ForSelected([&](const std::string& t) { myInterface->Show9er(t, true); });
    if (GUI::Button(Rect(120, 240, 100, 30), "9er hinter"))
        ForSelected([&](const std::string& t) { myInterface->Show9er(t, false); });
    if (GUI::Button(Rect(230, 240, 100, 30), "Hide 9er")) myInterface->Hide9er();
    // denture is 1 for the upper and 2 for the lower jaw, as the captions show; et is 1 for the
    // two bite entries and 0 for the two marked "Totalp.".
    struct Et {
        const char* label;
        int denture, et;
    } ets[] = {
        {"Oberbisssch.", 1, 1}, {"Unterbisssch.", 2, 1}, {"Totalp. Oben", 1, 0}, {"Totalp. Unten", 2, 0}};
    for (int i = 0; i < 4; ++i)
        if (GUI::Button(Rect(10 + 125 * static_cast<float>(i), 280, 120, 30), ets[i].label))
            myInterface->ShowET(ets[i].denture, ets[i].et);
    if (GUI::Button(Rect(510, 280, 100, 30), "Hide ET")) myInterface->HideET();
}

// The head scene's components are added first, and they stay in place when the camera is missing;
// in that case only the panel is left out.
void AddTestcontainerScene(const std::string& sceneName) {
    Interface* iface = AddHeadSceneComponents();
    engine::GameObject* cam = engine::GameObject::Find("MainCamera");
    if (!cam) {
        engine::Log::Error("test panel: no \"MainCamera\" to carry the panel");
        return;
    }
    auto* panel = cam->AddComponent<Testcontainer>();
    // Start searches for a model only while this is null, so setting it here ties the panel to the
    // model just created.
    panel->myInterface = iface;
    // ResetAll loads the scene of this name, so it must be the one the panel is running in for a
    // reset to return here.
    panel->sFirstScene = sceneName;
}

} // namespace sarnevo
