/*
 * Edits three tooth charts (findings, plan, alternative) together with a patient's name and birth
 * date; Show draws the whole page in one pass and acts on each press as it draws. Charts enter
 * through Open, as findings strings or by way of OpenBundle, and go out as strings to the 3D view
 * or as a JSON bundle through SaveBundle. A tap in DrawChart chooses the tooth that DrawMenu then
 * changes on the current tab. Chart changes end in Edited, which marks the document unsaved and
 * the cached picture stale. Open and Back do not drop unsaved work themselves: they leave a
 * question for DrawLeaveQuestion to settle.
 */
#include "viewer/ChartPage.h"

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Screen.h"
#include "fhir/FhirBundle.h"
#include "scene/Definitions.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "viewer/DentureControl.h"
#include "viewer/Handout.h"
#include "viewer/Odontogram.h"
#include "viewer/ToothWords.h"
#include "viewer/TransferParams.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>

namespace sarnevo {

namespace {
// The tooth controls' accessible names: their FDI numbers, alive for the whole run.
const std::array<std::string, 32>& ToothNames() {
    // Built once, on the first call; callers get a reference to the static array, so no name is
    // made anew for each pass.
    static const std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        for (int s = 0; s < 32; ++s)
            n[static_cast<size_t>(s)] = GetFDIForIndex(s);
        return n;
    }();
    return names;
}

// "Given Family, *DD.MM.YYYY, #number" -> name and birth date.
void SplitTitle(const std::string& title, std::string& name, std::string& birth) {
    // Without ", " the search gives npos and the whole title becomes the name.
    name = title.substr(0, title.find(", "));
    birth.clear();
    const auto star = title.find(", *");
    // For "Given Family, *01.02.1980, #17" the star match is at 12, so the date starts at 15 and
    // runs to the comma at 25: ten characters. With no comma after the date, as in what Title
    // writes, the count stays huge and substr stops at the end of the string.
    if (star != std::string::npos) birth = title.substr(star + 3, title.find(',', star + 3) - star - 3);
}
} // namespace

// A key without a word comes back as the key itself, so a button or label still shows something.
std::string ChartPage::W(std::string_view key) const {
    const std::string s = handout::AppWords()(key);
    return s.empty() ? std::string(key) : s;
}

// Parses into a separate Document first, so the charts on the page stay untouched until it is
// known whether the new ones may replace them.
void ChartPage::Open(const std::array<std::string, 3>& strings, const std::string& title) {
    Document d;
    for (int i = 0; i < 3; ++i) {
        d.charts[static_cast<size_t>(i)] = ToothChart::FromFindings(strings[static_cast<size_t>(i)]);
        d.charts[static_cast<size_t>(i)].stopRecord = -1;
    }
    SplitTitle(title, d.name, d.birthDate);
    // Set before the early returns: the page has to show in every case, also to ask about a
    // document that must wait.
    bOpen = true;
    // The same chart again (back from its own 3D view) keeps its state; another one does not replace
    // unsaved changes unasked: the page asks first.
    if (d.charts == charts && d.name == sName && d.birthDate == sBirthDate) return;
    // The document waits in pendingOpen_ until Show raises the question. A further Open with
    // another chart replaces the waiting one.
    if (bUnsaved) {
        pendingOpen_ = std::move(d);
        return;
    }
    Take(std::move(d));
}

// Takes the document by value: one moved out of pendingOpen_ is already held in d when
// pendingOpen_ is reset at the end.
void ChartPage::Take(Document d) {
    charts = std::move(d.charts);
    sName = std::move(d.name);
    sBirthDate = std::move(d.birthDate);
    iTab = 0;
    bUnsaved = false;
    pendingOpen_.reset();
}

// True means that the bundle was read and accepted, not that the charts have changed: Open may
// still hold them back behind unsaved changes.
bool ChartPage::OpenBundle(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        engine::Log::Error("chart: " + path.string() + ": " + why);
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    // The size is checked before reading, so that a file over the limit is not loaded into memory.
    // A missing file already fails here through ec.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read: " + ec.message());
    if (size > fhir::kMaxBundleBytes) return fail("the file is too large");
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This catches a file that did not open: failbit is then set and eofbit is not.
    if (!in.good() && !in.eof()) return fail("cannot be read");
    const fhir::ImportResult r = fhir::ImportBundle(text);
    if (!r.ok) return fail(r.error);
    // What the importer noted goes to the log as warnings and does not stop the chart from
    // opening.
    for (const auto& line : r.log)
        engine::Log::Warning("chart: " + path.filename().string() + ": " + line);
    Open(r.strings, r.title);
    return true;
}

// The way back from FromFindings in Open: the same three strings, in the same order, for the 3D
// view and the bundle.
std::array<std::string, 3> ChartPage::Strings() {
    std::array<std::string, 3> s;
    for (int i = 0; i < 3; ++i)
        s[static_cast<size_t>(i)] = charts[static_cast<size_t>(i)].ToFindings();
    return s;
}

// Writes the form that SplitTitle reads, so a name and birth date sent to the 3D view can be
// recognised when they come back to Open.
std::string ChartPage::Title() {
    std::string t = sName.empty() ? handout::AppWords()("chartTitle") : sName;
    if (!sBirthDate.empty()) t += ", *" + sBirthDate;
    return t;
}

// Returns the path written, or nullopt with the reason in error. The changes count as saved only
// after the write has succeeded; both failure returns come earlier and leave bUnsaved as it was.
std::optional<std::filesystem::path> ChartPage::SaveBundle(const std::filesystem::path& folder,
                                                           std::string* error) {
    fhir::ExportInput in;
    const auto s = Strings();
    for (int i = 0; i < 3; ++i)
        in.strings[static_cast<size_t>(i)] = s[static_cast<size_t>(i)];
    in.patient.name = sName;
    in.patient.birthDate = sBirthDate;
    const fhir::ExportResult r = fhir::ExportBundle(in);
    if (!r.ok) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    // The result of making the folder is not looked at here; a folder that cannot be made shows up
    // as a failed write below.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto path = handout::FreePath(folder, handout::FileName(local, Title(), "json"));
    std::string why;
    if (!engine::WriteFileAtomically(path, r.bundle.dump(2) + "\n", &why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    bUnsaved = false;
    return path;
}

// To be called after a change to a chart: DrawChart compares tab, selection and size but not the
// findings, so without redraw_ it would keep the old picture.
void ChartPage::Edited() {
    bUnsaved = true;
    redraw_ = true;
}

// Setting msgAlpha back to 1 starts the fade anew; Show draws the message for as long as it is
// above zero.
void ChartPage::Say(const std::string& message) {
    message_ = message;
    msgAlpha = 1;
}

// With unsaved changes this only raises the question; the page stays open until DrawLeaveQuestion
// gets an answer.
void ChartPage::Back() {
    if (bUnsaved)
        asking_ = true;
    else
        Leave();
}

// Ends the visit but keeps the charts, name and birth date, so that Open can find the same
// document again when the user returns from the 3D view. Selection and a half-made bridge do not
// outlast the visit.
void ChartPage::Leave() {
    bOpen = false;
    // Back to the 3D screen it came from, as it was left (its scene stands).
    if (bFrom3D) Global::b3dMode = true;
    bFrom3D = false;
    asking_ = false;
    listing_ = false;
    selected_ = -1;
    bridgeFrom_.reset();
}

// --- the chart ------------------------------------------------------------------------------------

void ChartPage::DrawChart(const engine::Rect& area) {
    // The chart is drawn by the handout's own drawing into a texture at the screen's pixels, again only
    // when something on it changed: in the same frame as the tap that changed it.
    const float scale = static_cast<float>(engine::Screen::width()) / std::max(1.0f, Global::fWidth);
    // Scale is screen pixels per GUI unit. With a screen of 2000 pixels and fWidth 1000 it is 2,
    // and an area of 980 x 300 gets a texture of 1960 x 600. The lower bound of 1 keeps a tiny
    // area from asking for an empty texture.
    const int w = std::max(1, static_cast<int>(area.width * scale)),
              h = std::max(1, static_cast<int>(area.height * scale));
    // Laid out in texture pixels from 0,0, and on each pass, because the tooth buttons below need
    // the cells even when the picture is not redrawn.
    const handout::OdontogramLayout px =
        handout::LayOutOdontogram({0, 0, static_cast<double>(w), static_cast<double>(h)});
    const ToothChart& chart = charts[static_cast<size_t>(iTab)];
    if (redraw_ || !texture_ || drawnTab_ != iTab || drawnSelected_ != selected_ ||
        drawnWidth_ != area.width || drawnHeight_ != area.height) {
        handout::OdontogramStyle style;
        // Only the plan and the alternative mark teeth, namely those that differ from the findings
        // in charts[0].
        if (iTab > 0) style.marked = chart.ChangedAgainst(charts[0]);
        style.selected = selected_;
        std::vector<engine::Color32> pixels = handout::OdontogramPixels(chart, style, w, h);
        texture_ = std::make_shared<engine::Texture2D>(w, h, std::move(pixels), false);
        texture_->Apply(false);
        redraw_ = false;
        drawnTab_ = iTab;
        drawnSelected_ = selected_;
        drawnWidth_ = area.width;
        drawnHeight_ = area.height;
    }
    engine::GUI::SetNextControlName("dental chart");
    engine::GUI::DrawTexture(area, texture_);
    // One control per tooth, named by its number, over its column of the chart.
    static const engine::GUIStyle invisible = [] {
        engine::GUIStyle st = engine::GUIStyle::none();
        return st;
    }();
    for (int slot = 0; slot < 32; ++slot) {
        // Turns the cell from texture pixels back into GUI units and moves it into the area: at
        // scale 2, a cell at x 196 in an area at x 10 gives a button at 10 + 98 = 108.
        const handout::Box& b = px.cells[static_cast<size_t>(slot)].cell;
        const engine::Rect r(area.x + static_cast<float>(b.x) / scale,
                             area.y + static_cast<float>(b.y) / scale, static_cast<float>(b.width) / scale,
                             static_cast<float>(b.height) / scale);
        if (!PageButton(engine::GUI::Button(
                r, engine::GUIContentRef("").Named(ToothNames()[static_cast<size_t>(slot)]), invisible)))
            continue;
        // DrawMenu has stored the first tooth and the material; this tap names the bridge's other
        // end.
        if (bridgeFrom_) {
            ToothChart& c = charts[static_cast<size_t>(iTab)];
            if (SetToothState(c, *bridgeFrom_, ToothState::Bridge, bridgeMaterial_, slot)) {
                Edited();
                // Takes away the request to pick the second tooth, which is now answered.
                message_.clear();
                msgAlpha = 0;
            } else {
                Say(W("chartBridgeFailed"));
            }
            // Bridge mode ends on failure too, so another attempt starts from the menu again.
            bridgeFrom_.reset();
            selected_ = slot;
        } else {
            // A second tap on the chosen tooth clears the choice; -1 means none.
            selected_ = selected_ == slot ? -1 : slot;
        }
        // The chosen surfaces and the typed label belong to the tooth before, so they start afresh
        // from the newly chosen one.
        sides_.clear();
        label_ = selected_ >= 0
                     ? charts[static_cast<size_t>(iTab)].teeth[static_cast<size_t>(selected_)].label
                     : "";
        // The picture was drawn before these buttons ran, so the request is met by the next call
        // of DrawChart.
        redraw_ = true;
    }
}

// --- the menu of states ---------------------------------------------------------------------------

void ChartPage::DrawMenu(const engine::Rect& area) {
    // A copy of the skin's style, so the changes below do not reach other controls.
    engine::GUIStyle label = engine::GUI::CurrentSkin().label;
    label.alignment = engine::TextAnchor::MiddleLeft;
    label.fontSize = 15;
    // Everything below uses selected_ as an index into the teeth, so the menu must end here when
    // none is chosen.
    if (selected_ < 0) {
        engine::GUI::Label(engine::Rect(area.x, area.y, area.width, 30), W("chartHint"), label);
        return;
    }
    ToothChart& c = charts[static_cast<size_t>(iTab)];
    const std::string fdi = GetFDIForIndex(selected_);
    // A narrow screen has the room below the chart: taller rows, smaller type.
    const bool narrow = area.width < 980;
    engine::GUIStyle button = engine::GUI::CurrentSkin().button;
    button.fontSize = narrow ? 11 : 13;
    button.wordWrap = true;
    // Eight rows share the height left under the heading. A wide area 300 high gives (300 - 34) /
    // 8 = 33.25; one 400 high gives 45.75, held to 40. The floor of 30 wins over the space
    // available.
    const float rowH = std::max(30.0f, std::min(narrow ? 52.0f : 40.0f, (area.height - 34) / 8));
    const float headW = std::min(narrow ? 105.0f : 170.0f, area.width * 0.2f);
    float y = area.y;
    engine::GUIStyle head = label;
    head.fontStyle = engine::FontStyle::Bold;
    engine::GUI::Label(
        engine::Rect(area.x, y, area.width, 28),
        W("chartTooth") + " " + fdi + ": " + handout::ToothWords(c, selected_, handout::AppWords()), head);
    y += 32;
    // Applies a state to the chosen tooth; the -1 stands for no second tooth, since bridges are
    // completed in DrawChart. A refused filling or caries is answered with the request to choose
    // surfaces.
    auto apply = [&](ToothState s, int material = 0, std::vector<int> sides = {}) {
        if (SetToothState(c, selected_, s, material, -1, sides))
            Edited();
        else
            Say(W(s == ToothState::Filling || s == ToothState::Caries ? "chartChooseSurfaces"
                                                                      : "chartBridgeFailed"));
    };
    // A row: its heading, then its buttons side by side.
    struct Entry {
        std::string text, name;
        std::function<void()> act;
        bool on = false;
    };
    // Draws at the current y and then moves it down, so the order of the calls is the order on the
    // screen.
    auto row = [&](const std::string& heading, const std::vector<Entry>& entries) {
        engine::GUI::Label(engine::Rect(area.x, y, headW, rowH), heading, label);
        // Divided by at least six, so the buttons of short rows do not stretch. With a width of
        // 980 and a heading of 170 each gets 810 / 6 = 135, and the three root buttons fill half
        // the row.
        const float bw = (area.width - headW) / static_cast<float>(std::max<size_t>(entries.size(), 6));
        float x = area.x + headW;
        for (const Entry& e : entries) {
            const engine::Rect r(x + 2, y + 2, bw - 4, rowH - 4);
            bool pressed;
            if (e.on) {
                engine::GUIStyle on = button;
                // A chosen entry borrows the pressed look as its resting look.
                on.normal = on.active;
                pressed = engine::GUI::Button(r, engine::GUIContentRef(e.text).Named(e.name), on);
            } else {
                pressed = engine::GUI::Button(r, engine::GUIContentRef(e.text).Named(e.name), button);
            }
            // The action runs while the row is being drawn, so the lambdas may refer to locals of
            // this call, and rows further down already see the change.
            if (PageButton(pressed) && e.act) e.act();
            x += bw;
        }
        y += rowH;
    };
    // The names stay alive over the pass: they are kept in the entries until the row is drawn.
    row(W("chartState"), {{W("m_healthy"), W("m_healthy"), [&] { apply(ToothState::Healthy); }},
                          {W("m_missing"), W("m_missing"), [&] { apply(ToothState::Missing); }},
                          {W("m_prepared"), W("m_prepared"), [&] { apply(ToothState::Prepared); }},
                          {W("m_abrasion"), W("m_abrasion"), [&] { apply(ToothState::Abrasion); }},
                          {W("m_retained"), W("m_retained"), [&] { apply(ToothState::RetainedRoot); }},
                          {W("m_recession"), W("m_recession"), [&] { apply(ToothState::Recession); },
                           c.teeth[static_cast<size_t>(selected_)].recession > 0}});
    for (auto [state, key] :
         {std::pair{ToothState::Crown, "m_crown"}, std::pair{ToothState::Implant, "m_implant"},
          std::pair{ToothState::Bridge, "m_bridge"}}) {
        std::vector<Entry> e;
        for (const MenuMaterial& m : CrownMaterials()) {
            // Plain copies for the lambda to hold by value, so each button keeps its own state and
            // material.
            const int mat = m.material;
            const ToothState st = state;
            // The same materials appear in three rows; putting the row's word in front keeps the
            // control names apart.
            e.push_back({W(m.key), W(key) + " " + W(m.key), [&, st, mat] {
                             // Nothing on the chart changes yet: a bridge needs a second tooth, so
                             // the start is kept until the next tap in DrawChart.
                             if (st == ToothState::Bridge) {
                                 bridgeFrom_ = selected_;
                                 bridgeMaterial_ = mat;
                                 Say(W("chartPickSecond"));
                             } else {
                                 apply(st, mat);
                             }
                         }});
        }
        row(W(key), e);
    }
    row(W("chartRoot"),
        {{W("m_rootfilling"), W("m_rootfilling"), [&] { apply(ToothState::RootFilling); }},
         {W("m_rootincomplete"), W("m_rootincomplete"), [&] { apply(ToothState::IncompleteRootFilling); }},
         {W("m_lesion"), W("m_lesion"), [&] { apply(ToothState::ApicalLesion); }}});
    // Surfaces by their names on this tooth, in the order dentists write them: M, O/I, D, B/L, L/P.
    std::vector<Entry> surfaces;
    // The numbers are the side codes that sides_ holds and SetToothState receives; only the order
    // of the buttons is set here.
    for (int side : {0, 4, 1, 3, 2}) {
        const bool on = std::find(sides_.begin(), sides_.end(), side) != sides_.end();
        const std::string n = W(handout::SideKey(selected_, side));
        // The lambda holds the on value shown when the button was drawn, so a press turns exactly
        // that state around.
        surfaces.push_back({n, n,
                            [this, side, on] {
                                if (on)
                                    std::erase(sides_, side);
                                else
                                    sides_.push_back(side);
                            },
                            on});
    }
    // The chosen surfaces stay after use, so the same ones can take a filling next; tapping a
    // tooth clears them.
    surfaces.push_back({W("m_caries"), W("m_caries"), [&] { apply(ToothState::Caries, 0, sides_); }});
    row(W("chartSurfaces"), surfaces);
    std::vector<Entry> fillings;
    for (const MenuMaterial& m : FillingMaterials()) {
        const int mat = m.material;
        fillings.push_back({W(m.key), W("m_filling") + " " + W(m.key),
                            [&, mat] { apply(ToothState::Filling, mat, sides_); }});
    }
    row(W("m_filling"), fillings);
    // The label.
    engine::GUI::Label(engine::Rect(area.x, y, headW, rowH), W("m_label"), label);
    engine::GUI::SetNextControlName(W("m_label"));
    // Typing changes only label_. The chart gets the text when the button is pressed, and a tap on
    // a tooth before that overwrites it.
    engine::GUI::TextField(engine::Rect(area.x + headW + 2, y + 2, (area.width - headW) * 0.5f, rowH - 4),
                           label_, 16);
    if (PageButton(engine::GUI::Button(engine::Rect(area.x + headW + (area.width - headW) * 0.5f + 6, y + 2,
                                                    (area.width - headW) / 6, rowH - 4),
                                       W("m_setlabel"), button))) {
        SetToothLabel(c, selected_, label_);
        Edited();
    }
}

// --- open and leave -------------------------------------------------------------------------------

void ChartPage::DrawOpenList() {
    // Drawn by Show after the page's own controls have been disabled, so it lies on top and alone
    // takes presses.
    const engine::Rect box(Global::fWidth * 0.15f, 80, Global::fWidth * 0.7f, Global::fHeight - 160);
    engine::GUI::Box(box, W("chartOpenTitle"));
    float y = box.y + 40;
    if (bundles_.empty()) {
        engine::GUI::Label(engine::Rect(box.x + 20, y, box.width - 40, 30), W("chartNoBundles"));
        y += 40;
    }
    for (const auto& p : bundles_) {
        // Stops before the rows reach the cancel button. With fHeight 700 the box ends at 620 and
        // the limit is 530: rows from 120 in steps of 38 make eleven. As the list is newest first,
        // the oldest files are the ones left out.
        if (y > box.y + box.height - 90) break;
        const std::string name = p.filename().string();
        if (PageButton(engine::GUI::Button(engine::Rect(box.x + 20, y, box.width - 40, 34), name))) {
            std::string why;
            if (OpenBundle(p, &why)) {
                // The old selection belonged to the chart that was open before; the picture is
                // asked for anew because Take does not do so.
                selected_ = -1;
                redraw_ = true;
                Say(W("chartOpened") + " " + name);
            } else {
                Say(W("chartOpenFailed") + " " + why);
            }
            // The list closes after a failed opening as well, and the message gives the reason.
            listing_ = false;
        }
        y += 38;
    }
    if (PageButton(engine::GUI::Button(
            engine::Rect(box.x + box.width - 180, box.y + box.height - 46, 160, 36), W("chartCancel"))))
        listing_ = false;
}

// One question for two cases: pendingOpen_ tells whether the user is leaving or another chart is
// waiting.
void ChartPage::DrawLeaveQuestion() {
    const engine::Rect box(Global::fWidth * 0.2f, Global::fHeight * 0.3f, Global::fWidth * 0.6f, 150);
    engine::GUI::Box(box, W("chartLeaveQuestion"));
    const float bw = (box.width - 60) / 2;
    if (PageButton(engine::GUI::Button(engine::Rect(box.x + 20, box.y + 90, bw, 40), W("chartDiscard")))) {
        // Discarding for another chart opens that one; discarding to leave leaves.
        if (pendingOpen_) {
            Take(std::move(*pendingOpen_));
            selected_ = -1;
            redraw_ = true;
        } else {
            Leave();
        }
        // Leave clears this itself; the branch that takes a waiting chart needs it here.
        asking_ = false;
    }
    if (PageButton(engine::GUI::Button(engine::Rect(box.x + 40 + bw, box.y + 90, bw, 40), W("chartKeep")))) {
        // The waiting document must go as well, or Show would raise the question again on the next
        // pass.
        pendingOpen_.reset();
        asking_ = false;
    }
}

// --- the page ------------------------------------------------------------------------------------

void ChartPage::Show(Gui* g) {
    gui = g;
    const float W_ = Global::fWidth, H = Global::fHeight;
    engine::GUIStyle title = engine::GUI::CurrentSkin().label;
    title.fontSize = 20;
    title.fontStyle = engine::FontStyle::Bold;
    title.alignment = engine::TextAnchor::MiddleLeft;
    engine::GUIStyle label = engine::GUI::CurrentSkin().label;
    label.alignment = engine::TextAnchor::MiddleRight;
    // Open may have put a document aside since the last pass; this turns it into a visible
    // question.
    if (pendingOpen_) asking_ = true;
    const bool modal = asking_ || listing_;
    // Disables the page's controls under a dialog. It is set back before the dialogs are drawn, as
    // they would otherwise be dead too.
    engine::GUI::enabled = !modal;

    // Top: back, title, the patient.
    if (PageButton(engine::GUI::Button(engine::Rect(10, 8, 110, 38), W("chartBack")))) Back();
    engine::GUI::Label(engine::Rect(135, 8, 260, 38), W("chartTitle"), title);
    // The patient beside the title on a wide screen, below it on a narrow one.
    const bool narrow = W_ < 1000;
    const float py = narrow ? 52 : 8, lw = narrow ? 110 : 125;
    const float fx = narrow ? lw + 15 : W_ * 0.42f, fw = narrow ? W_ * 0.36f : W_ * 0.2f;
    engine::GUI::Label(engine::Rect(fx - lw - 5, py, lw, 38), W("chartName"), label);
    engine::GUI::SetNextControlName(W("chartName"));
    // The field edits sName directly. Edited is not needed, because the chart picture does not
    // show the patient.
    if (engine::GUI::TextField(engine::Rect(fx, py + 2, fw, 34), sName, 60)) bUnsaved = true;
    engine::GUI::Label(engine::Rect(fx + fw, py, 130, 38), W("chartBirth"), label);
    engine::GUI::SetNextControlName(W("chartBirth"));
    // The width gives way at the right edge: with W_ 600 the field starts at 476 and gets 114
    // instead of 150, ending 10 short of the edge.
    if (engine::GUI::TextField(
            engine::Rect(fx + fw + 135, py + 2, std::min(150.0f, W_ - (fx + fw + 145)), 34), sBirthDate, 10))
        bUnsaved = true;
    const float top = narrow ? 96 : 56;

    // The three charts, and copying the findings into a plan.
    const std::array<const char*, 3> tabs{"handoutFindings", "handoutPlan", "handoutAlternative"};
    // Wide screens leave room beside the tabs for the copy button: at 1200 the tabs are 230 each
    // and the button runs from 728 to 1190. Narrow ones give the tabs the full width.
    const float tw = narrow ? (W_ - 32) / 3 : std::min(230.0f, (W_ - 40) / 4);
    for (int i = 0; i < 3; ++i) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        if (i == iTab) st.normal = st.active;
        // The button call comes first in the condition, so the current tab is still drawn although
        // pressing it does nothing.
        if (PageButton(engine::GUI::Button(engine::Rect(10 + i * (tw + 6), top, tw, 36),
                                           W(tabs[static_cast<size_t>(i)]), st)) &&
            iTab != i) {
            iTab = i;
            // A bridge begun on one chart must not be finished on another.
            bridgeFrom_.reset();
            redraw_ = true;
        }
    }
    // Beside the tabs, or below them on a narrow screen.
    const engine::Rect copy = narrow
                                  ? engine::Rect(10, top + 42, W_ - 20, 34)
                                  : engine::Rect(10 + 3 * (tw + 6) + 10, top, W_ - (3 * (tw + 6) + 30), 36);
    // Here the tab is tested first, so on the findings tab the button is not drawn at all.
    if (iTab > 0 && PageButton(engine::GUI::Button(copy, W("chartCopy")))) {
        // Replaces the whole plan with the findings; what was entered there before is gone.
        charts[static_cast<size_t>(iTab)] = charts[0];
        Edited();
    }

    // The chart, then the menu of the chosen tooth.
    const float chartW = W_ - 20;
    // Height follows the chart's proportions but takes at most 36 percent of the screen, so that
    // the menu keeps room below.
    const float chartH = std::min(chartW * static_cast<float>(handout::OdontogramAspect()), H * 0.36f);
    const float chartY = top + (narrow ? 84 : 44);
    // The chart runs before the menu, so a tap on a tooth shows its menu in the same pass.
    DrawChart(engine::Rect(10, chartY, chartW, chartH));
    DrawMenu(engine::Rect(10, chartY + 8 + chartH, W_ - 20, H - chartY - 8 - chartH - 56));

    // Bottom: show, handout, save, open.
    const float bw = (W_ - 50) / 4, by = H - 48;
    // No question about unsaved changes here: the strings carry the edits along and the page keeps
    // its charts.
    if (PageButton(engine::GUI::Button(engine::Rect(10, by, bw, 40), W("chartShow3D")))) {
        const auto s = Strings();
        Leave();
        TransferParams::HandOverTo3D({s[0], s[1], s[2], Title(), nullptr, true});
    }
    if (PageButton(engine::GUI::Button(engine::Rect(20 + bw, by, bw, 40), W("chartHandout")))) {
        const auto s = Strings();
        Leave();
        // Set before the hand-over, so that it already stands when the 3D view receives the
        // charts.
        DentureControl::bHandoutOnArrival = true;
        TransferParams::HandOverTo3D({s[0], s[1], s[2], Title(), nullptr, true});
    }
    if (PageButton(engine::GUI::Button(engine::Rect(30 + 2 * bw, by, bw, 40), W("chartSave")))) {
        std::string why;
        if (const auto p = SaveBundle(handout::Folder(), &why))
            Say(W("chartSaved") + " " + p->filename().string());
        else
            Say(W("chartSaveFailed") + " " + why);
    }
    if (PageButton(engine::GUI::Button(engine::Rect(40 + 3 * bw, by, bw, 40), W("chartOpen")))) {
        bundles_.clear();
        // A folder that cannot be opened gives an empty list, which DrawOpenList answers with its
        // own line.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(handout::Folder(), ec))
            if (e.path().extension() == ".json") bundles_.push_back(e.path());
        // Sorting upwards through reverse iterators leaves the list in descending order.
        std::sort(bundles_.rbegin(), bundles_.rend()); // newest first: the names begin with the date
        listing_ = true;
    }
    engine::GUI::enabled = true;
    if (listing_) DrawOpenList();
    if (asking_) DrawLeaveQuestion();

    FadeMessage();
    if (msgAlpha > 0 && !message_.empty()) {
        engine::GUIStyle m = engine::GUI::CurrentSkin().box;
        m.wordWrap = true;
        m.alignment = engine::TextAnchor::MiddleCenter;
        // The GUI colour is shared by all controls, so it is put back after the message.
        const engine::Color keep = engine::GUI::color;
        // Stays opaque until msgAlpha falls below a third, then fades: 0.5 still gives 1, 0.2
        // gives 0.6.
        engine::GUI::color.a = std::min(1.0f, msgAlpha * 3);
        engine::GUI::Label(engine::Rect(W_ * 0.2f, by - 52, W_ * 0.6f, 44), message_, m);
        engine::GUI::color = keep;
    }
}

} // namespace sarnevo
