// The 3D screen through the app itself: a hand-over opens it, its controls reach the scene model, the
// patient choice switches strings, the way back leads to the page it came from, and bad hand-overs
// leave it usable. Each case finds the controls in a first run's dump and presses them in a second.
#include "tests/app/DumpRun.h"

#include "engine/assets/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sarnevo::apptest {
namespace {

const std::string kCrown11 = "6|0||14|11|0|4|9|-1|-1|-1||";
const std::string kCrown21 = "6|0||14|21|0|4|9|-1|-1|-1||";
const std::string kCrown31 = "6|1||14|31|0|4|9|-1|-1|-1||";

// The 3D screen after a gallery hand-over, as a first run sees it.
const json& GalleryScreen() {
    static const DumpedRun r = RunApp({"--findings", kCrown11}, "", 10);
    return r.last();
}

// The head modes and the roots along the lower edge, found by their names; a missing one is left out.
std::vector<const json*> HeadRow(const json& frame) {
    std::vector<const json*> row;
    for (const char* name :
         {"denture", "denture opened 180 degrees", "solid head", "transparent head", "roots"})
        if (const json* c = FindNamed(frame, name)) row.push_back(c);
    return row;
}

// Materials of the gum objects.
std::vector<float> GumAlphas(const json& scene) {
    std::vector<float> out;
    for (const json* o :
         Objects(scene, [](const std::string& n) { return n == "UpperGum_" || n == "LowerGum_"; }))
        for (const json& m : (*o)["materials"])
            out.push_back(m["color"][3]);
    return out;
}

// Tooth materials that the roots setting made see-through.
int HiddenRootSlots(const json& scene) {
    int n = 0;
    for (const json& o : scene["objects"])
        for (const json& m : o["materials"])
            if (!m.is_null() && m["shader"] == "Transparent/VertexLit with Z" && m["color"][3] == 0.0) ++n;
    return n;
}

TEST(Screen3d, AHandOverOpensTheScreenWithItsControls) {
    const json& f = GalleryScreen();
    EXPECT_EQ(f["page"], "3d");
    for (const char* text : {"Zurück", "Befund", "100%", "50%", "0%", "-", "+"})
        EXPECT_NE(FindControl(f, text), nullptr) << text;
    EXPECT_EQ(FindControl(f, "Auswahl"), nullptr) << "no findings choice for a gallery image";
    EXPECT_EQ(HeadRow(f).size(), 5u);
    const json* title = FindControl(f, "Befund", "box");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ((*title)["rect"][3].get<float>() / (*FindControl(f, "Zurück"))["rect"][3].get<float>(), 1)
        << "the back button is as high as the title bar";
}

TEST(Screen3d, HeadModeButtonsAndTheRootsToggleReachTheSceneModel) {
    const auto row = HeadRow(GalleryScreen());
    ASSERT_EQ(row.size(), 5u);
    const char* icons[] = {"Controls/ic_denture_closed", "Controls/ic_denture_180", "Controls/ic_head_solid",
                           "Controls/ic_head_transp", "Controls/ic_roots"};
    for (size_t i = 0; i < row.size(); ++i) {
        if (!(*row[i])["image"].is_null()) {
            EXPECT_EQ((*row[i])["image"], icons[i]);
        }
        if (i > 0) {
            EXPECT_GT((*row[i])["rect"][0], (*row[i - 1])["rect"][0]) << "left to right";
        }
    }

    struct Case {
        size_t button;
        int mode;
        float pitch;
    } cases[] = {{1, 3, 89}, {2, 0, 0}, {3, 1, 0}, {0, 2, 0}};
    for (const Case& c : cases) {
        // A different mode first, so that each button is seen to change it.
        const std::string script = Press(*row[c.button == 1 ? 2 : 1], 10) + Press(*row[c.button], 14);
        const DumpedRun r = RunApp({"--findings", kCrown11}, script, 20);
        EXPECT_EQ(r.scene["mode"], c.mode) << "button " << c.button;
        EXPECT_NEAR(r.scene["camera"]["pitch"].get<float>(), c.pitch, 1e-3) << "button " << c.button;
        EXPECT_NEAR(r.scene["camera"]["fov"].get<float>(), 70, 1e-3);
    }
    const DumpedRun before = RunApp({"--findings", kCrown11}, "", 14);
    const DumpedRun off = RunApp({"--findings", kCrown11}, Press(*row[4], 10), 14);
    const DumpedRun on = RunApp({"--findings", kCrown11}, Press(*row[4], 10) + Press(*row[4], 13), 16);
    EXPECT_EQ(HiddenRootSlots(before.scene), 0);
    EXPECT_GT(HiddenRootSlots(off.scene), 0) << "roots hidden";
    EXPECT_EQ(HiddenRootSlots(on.scene), 0) << "and shown again";
}

// Share of the pixels inside a control's rectangle that differ between two screenshots.
double ChangedShare(const std::string& a, const std::string& b, const json& control) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        return engine::DecodeImage(bytes);
    };
    const auto ta = read(a), tb = read(b);
    if (!ta || !tb || ta->width() != tb->width() || ta->height() != tb->height()) return -1;
    const json& r = control["rect"];
    const int x0 = r[0].get<int>(), y0 = r[1].get<int>(), w = r[2].get<int>(), h = r[3].get<int>();
    int changed = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // Screenshots keep their rows bottom to top; the dump counts from the top.
            const auto pa = ta->GetPixel32(x, ta->height() - 1 - y),
                       pb = tb->GetPixel32(x, tb->height() - 1 - y);
            if (std::abs(pa.r - pb.r) + std::abs(pa.g - pb.g) + std::abs(pa.b - pb.b) > 24) ++changed;
        }
    return static_cast<double>(changed) / (w * h);
}

// The head row shows which view is on and whether the roots are, in the dump and on the screen; roots
// switched on inside a gum that hides them get a note, which lowering the gum or hiding the roots ends.
TEST(Screen3d, TheHeadRowShowsTheModeShownAndTheRootsSetting) {
    const json& f = GalleryScreen();
    const auto named = [&](const char* name) { return *FindNamed(f, name); };
    for (const char* name :
         {"denture", "denture opened 180 degrees", "solid head", "transparent head", "roots"})
        ASSERT_NE(FindNamed(f, name, "toggle"), nullptr) << name;
    const std::string hint = "Wurzeln an: das Zahnfleisch verdeckt sie. Mit 50% oder 0% "
                             "Zahnfleischsichtbarkeit werden sie sichtbar.";
    struct Case {
        const char* what;
        std::vector<const char*> presses; // by name
        std::vector<const char*> on;      // of the head row, the rest off
        bool hint;
    } cases[] = {
        {"at the start", {}, {"denture", "roots"}, false},
        {"the 180-degree view",
         {"denture opened 180 degrees"},
         {"denture opened 180 degrees", "roots"},
         false},
        {"the transparent head", {"transparent head"}, {"transparent head", "roots"}, false},
        {"roots off", {"roots"}, {"denture"}, false},
        {"roots on again at full gum", {"roots", "roots"}, {"denture", "roots"}, true},
        {"roots on again at half gum", {"50%", "roots", "roots"}, {"denture", "roots"}, false},
        {"roots on again in the solid head",
         {"solid head", "roots", "roots"},
         {"solid head", "roots"},
         false},
        {"the gum lowered after the note", {"roots", "roots", "0%"}, {"denture", "roots"}, false},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("sarnevo-row-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string shots[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string script;
        int frame = 10;
        for (const char* p : c.presses) {
            script += Press(named(p), frame);
            frame += 4;
        }
        std::vector<std::string> options = {"--findings", kCrown11};
        if (i == 0 || i == 1 || i == 3) { // the shots compared below
            shots[i] = (dir / ("row-" + std::to_string(i) + ".png")).string();
            options.insert(options.end(), {"--screenshot", shots[i]});
        }
        const DumpedRun r = RunApp(options, script, frame + 4);
        ASSERT_FALSE(r.frames.empty()) << c.what;
        const json& last = r.last();
        for (const char* name :
             {"denture", "denture opened 180 degrees", "solid head", "transparent head", "roots"}) {
            const json* t = FindNamed(last, name, "toggle");
            ASSERT_NE(t, nullptr) << c.what << ": " << name;
            const bool expected = std::find_if(c.on.begin(), c.on.end(), [&](const char* n) {
                                      return std::string(n) == name;
                                  }) != c.on.end();
            EXPECT_EQ((*t)["on"], expected) << c.what << ": " << name;
        }
        EXPECT_EQ(FindControl(last, hint) != nullptr, c.hint) << c.what;
        // The gum opacity shown is the one chosen: exactly one of the three is on.
        int opacityOn = 0;
        for (const char* o : {"100%", "50%", "0%"})
            if (const json* t = FindControl(last, o, "toggle"); t && (*t)["on"] == true) ++opacityOn;
        EXPECT_EQ(opacityOn, 1) << c.what;
    }
    // A findings string that switches the head itself: the row shows the head the scene shows.
    const DumpedRun own = RunApp({"--findings", "9|1||" + kCrown11}, "", 14);
    ASSERT_FALSE(own.frames.empty());
    ASSERT_EQ(own.scene["mode"], 1) << "the string's transparent head";
    EXPECT_EQ((*FindNamed(own.last(), "transparent head"))["on"], true);
    EXPECT_EQ((*FindNamed(own.last(), "denture"))["on"], false);
    // On the screen: a button drawn pressed differs from itself unpressed in most of its face (a
    // one-pixel rim of another colour is not enough at the chair).
    EXPECT_GT(ChangedShare(shots[0], shots[3], named("roots")), 0.5) << "roots on and off look alike";
    EXPECT_GT(ChangedShare(shots[0], shots[1], named("denture")), 0.5) << "the mode shown is not marked";
    EXPECT_GT(ChangedShare(shots[0], shots[1], named("denture opened 180 degrees")), 0.5);
    EXPECT_LT(ChangedShare(shots[0], shots[1], named("solid head")), 0.01)
        << "an unchanged button stays as it was";
    std::filesystem::remove_all(dir);
}

TEST(Screen3d, OpacityAndRecessionButtons) {
    const json& f = GalleryScreen();
    struct Case {
        const char* label;
        float alpha;
    } cases[] = {{"50%", 0.5f}, {"0%", 0}, {"100%", 1}};
    for (const Case& c : cases) {
        // From 50% (or 0% for the 50% case) to the button's value.
        const char* from = std::string(c.label) == "50%" ? "0%" : "50%";
        const DumpedRun r =
            RunApp({"--findings", kCrown11},
                   Press(*FindControl(f, from), 10) + Press(*FindControl(f, c.label), 13), 17);
        const auto alphas = GumAlphas(r.scene);
        ASSERT_FALSE(alphas.empty());
        for (float a : alphas)
            EXPECT_FLOAT_EQ(a, c.alpha) << c.label;
    }

    // Holding "-" for two seconds recedes every gum fully; "+" held for a third of a second brings
    // back the same amount everywhere.
    const DumpedRun full = RunApp({"--findings", kCrown11}, Hold(*FindControl(f, "-"), 10, 120), 135);
    ASSERT_EQ(full.scene["gumWeights"].size(), 32u);
    for (auto& [name, w] : full.scene["gumWeights"].items())
        EXPECT_FLOAT_EQ(w.get<float>(), 1) << name;
    const DumpedRun back =
        RunApp({"--findings", kCrown11},
               Hold(*FindControl(f, "-"), 10, 120) + Hold(*FindControl(f, "+"), 135, 20), 160);
    for (auto& [name, w] : back.scene["gumWeights"].items())
        EXPECT_NEAR(w.get<float>(), 1 - 20.0 / 60, 0.04) << name;
}

TEST(Screen3d, PatientModeSwitchesAmongThreeStringsAndThePressedOneDoesNothing) {
    const auto photoFile =
        std::filesystem::temp_directory_path() / ("sarnevo-photo-" + std::to_string(::getpid()) + ".png");
    std::vector<uint8_t> px(105 * 140 * 4, 200);
    ASSERT_TRUE(engine::WritePNG(photoFile.string(), 105, 140, px.data()));
    const std::string longTitle =
        "Erika Mustermann-Langenscheidt von Hohenberg zu Altmühltal, *12.03.1961, #4711 - Befund mit einem "
        "sehr langen Titel, der umbrechen muss, damit alles lesbar bleibt, auch auf kleinen Geräten";
    const std::vector<std::string> patient = {
        "--patient-findings", kCrown11,  "--patient-plan",  kCrown21,          "--patient-alt", kCrown31,
        "--patient-title",    longTitle, "--patient-photo", photoFile.string()};
    const DumpedRun first = RunApp(patient, "", 10);
    const json& f = first.last();
    ASSERT_EQ(f["page"], "3d");
    ASSERT_NE(FindControl(f, "Auswahl", "box"), nullptr);
    const json* b0 = FindControl(f, "Befund anzeigen");
    const json* b1 = FindControl(f, "Regelversorgung");
    const json* b2 = FindControl(f, "Alter. versorgung");
    ASSERT_TRUE(b0 && b1 && b2);
    EXPECT_TRUE(Shown(first.scene, "11_Crown"));

    // The photo at its own size in the lower right corner; the long title wraps and the bar grows.
    const auto images = Controls(f, [](const json& c) { return c["kind"] == "image"; });
    ASSERT_EQ(images.size(), 1u);
    const json& rect = (*images[0])["rect"];
    EXPECT_GT(rect[0].get<float>(), 900);
    EXPECT_GT(rect[1].get<float>(), 500);
    EXPECT_NEAR(rect[2].get<float>() / rect[3].get<float>(), 105.0 / 140, 1e-3);
    const json* bar = FindControl(f, longTitle, "box");
    ASSERT_NE(bar, nullptr);
    EXPECT_GT((*bar)["rect"][3].get<float>(),
              (*FindControl(GalleryScreen(), "Befund", "box"))["rect"][3].get<float>());
    EXPECT_EQ((*bar)["rect"][3], (*FindControl(f, "Zurück"))["rect"][3]);

    struct Case {
        const json* press;
        const char* shown;
        const char* gone;
    } cases[] = {{b1, "21_Crown", "11_Crown"}, {b2, "31_Crown", "11_Crown"}};
    for (const Case& c : cases) {
        const DumpedRun r = RunApp(patient, Press(*c.press, 10), 18);
        EXPECT_TRUE(Shown(r.scene, c.shown)) << c.shown;
        EXPECT_FALSE(Shown(r.scene, c.gone)) << c.gone;
        EXPECT_EQ(r.scene["gender"], c.press == b2 ? 1 : 0);
    }
    // A turned view: pressing the string that is shown leaves it as it is; another one shows its
    // string in the head mode's own view.
    std::string turn = "10 touch 0 began 600 300\n";
    for (int i = 1; i <= 6; ++i)
        turn += std::to_string(10 + i) + " touch 0 moved " + std::to_string(600 + 15 * i) + " 300\n";
    turn += "17 touch 0 ended 690 300\n";
    const DumpedRun same = RunApp(patient, turn + Press(*b0, 25), 32);
    const DumpedRun other = RunApp(patient, turn + Press(*b1, 25), 32);
    EXPECT_GT(std::fabs(same.scene["camera"]["yaw"].get<float>()), 1) << "the shown string's button is inert";
    EXPECT_TRUE(Shown(same.scene, "11_Crown"));
    EXPECT_NEAR(other.scene["camera"]["yaw"].get<float>(), 0, 1e-3);
    EXPECT_TRUE(Shown(other.scene, "21_Crown"));

    // A photo named on the command line that cannot be read is refused in one line, before any frame.
    std::vector<std::string> broken = patient;
    broken.back() = (std::filesystem::temp_directory_path() / "no-such-photo.png").string();
    const DumpedRun noPhoto = RunApp(broken, "", 10);
    EXPECT_EQ(noPhoto.status, 1);
    EXPECT_NE(noPhoto.log.find("--patient-photo " + broken.back() + ": No such file or directory"),
              std::string::npos)
        << noPhoto.log;
    EXPECT_TRUE(noPhoto.frames.empty());
    std::filesystem::remove(photoFile);
}

TEST(Screen3d, BackReturnsToThePageItCameFrom) {
    // The start page with the banner offered: close it and open the info page.
    const DumpedRun start = RunApp({}, "", 8);
    const json* weiter = FindControl(start.last(), "weiter zur App");
    ASSERT_NE(weiter, nullptr);
    const DumpedRun home = RunApp({}, Press(*weiter, 4), 10);
    const json* info = FindControl(home.last(), "Info");
    ASSERT_NE(info, nullptr);
    const std::string toInfo = Press(*weiter, 4) + Press(*info, 8);
    const DumpedRun in3d = RunApp({"--findings", kCrown11, "--handover-frame", "14"}, toInfo, 20);
    ASSERT_EQ(in3d.frames[12]["page"], "info");
    ASSERT_EQ(in3d.last()["page"], "3d");
    const json* back = FindControl(in3d.last(), "Zurück");
    ASSERT_NE(back, nullptr);

    for (const std::string& way : {Press(*back, 24), std::string("24 key escape press\n")}) {
        const DumpedRun r = RunApp({"--findings", kCrown11, "--handover-frame", "14"}, toInfo + way, 30);
        ASSERT_EQ(r.frames.size(), 30u) << "the app runs on: " << way;
        EXPECT_EQ(r.last()["page"], "info") << way;
        EXPECT_EQ(r.scene["mode"], 0) << "the head is put back to solid on the way out";
    }
}

TEST(Screen3d, BadHandOversLeaveTheScreenUsable) {
    // A record that cannot be read ends the string; what ran stays, and one log line names the record.
    const DumpedRun early =
        RunApp({"--findings", "6|0||14|11|0|4|9|-1|-1|-1||14|xx|zz||14|21|0|4|9|-1|-1|-1||"}, "", 12);
    EXPECT_EQ(early.status, 0);
    EXPECT_EQ(early.last()["page"], "3d");
    EXPECT_TRUE(Shown(early.scene, "11_Crown"));
    EXPECT_FALSE(Shown(early.scene, "21_Crown"));
    EXPECT_EQ(early.scene["stoppedAt"], 2);
    size_t lines = 0;
    for (size_t at = early.log.find("record 2"); at != std::string::npos;
         at = early.log.find("record 2", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << early.log;

    // Empty strings: the healthy denture, and the controls work.
    const DumpedRun empty = RunApp({"--findings", ""}, Press(*FindControl(GalleryScreen(), "50%"), 8), 12);
    EXPECT_EQ(empty.last()["page"], "3d");
    EXPECT_TRUE(Objects(empty.scene, [](const std::string& n) {
                    return n.find("_Crown") != std::string::npos;
                }).empty());
    EXPECT_EQ(
        Objects(empty.scene, [](const std::string& n) { return n.size() == 9 && n.substr(2) == "_Master"; })
            .size(),
        32u);
    for (float a : GumAlphas(empty.scene))
        EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST(DeveloperPanel, ItsScenePagesAndSampleStrings) {
    const DumpedRun first = RunApp({"--scene", "testcontainer"}, "", 6);
    ASSERT_EQ(first.status, 0) << first.log;
    const json& f = first.last();
    EXPECT_EQ(f["page"], "testcontainer");
    struct Page {
        const char* button;
        const char* shows; // a control only that page draws
    } pages[] = {{"Head", "Female"},
                 {"Gums", "GumWeight:"},
                 {"Plot Top", "PlotTop"},
                 {"Roots", "ShowRoot"},
                 {"ConnectObject", "Conn"},
                 {"9er, Oberbiss, Totalp.", "Hide ET"},
                 {"Elevate, Tip, Move", "ElevateTooth"}};
    EXPECT_NE(FindControl(f, "ElevateTooth"), nullptr);
    std::string script;
    int frame = 8;
    for (const Page& p : pages) {
        const json* b = FindControl(f, p.button);
        if (!b) b = FindControl(f, std::string(">") + p.button + "<"); // the page shown at the start
        ASSERT_NE(b, nullptr) << p.button;
        script += Press(*b, frame);
        frame += 4;
    }
    const DumpedRun r = RunApp({"--scene", "testcontainer"}, script, frame + 2);
    frame = 8;
    for (const Page& p : pages) {
        const json& after = r.frames[static_cast<size_t>(frame + 2)];
        EXPECT_NE(FindControl(after, p.shows), nullptr) << p.button;
        EXPECT_NE(FindControl(after, std::string(">") + p.button + "<"), nullptr) << "marked as chosen";
        frame += 4;
    }

    // The three sample strings.
    struct Sample {
        const char* button;
        const char* shown;
    } samples[] = {{"Befund", "18_ReplacedTooth"}, {"Kasse", "36_Crown"}, {"Privat", "27_ShowText"}};
    for (const Sample& s : samples) {
        const DumpedRun show = RunApp({"--scene", "testcontainer"}, Press(*FindControl(f, s.button), 6), 14);
        EXPECT_TRUE(Shown(show.scene, s.shown)) << s.button;
    }
}

} // namespace
} // namespace sarnevo::apptest
