// The tool commands as a person or a script runs them: exit codes, what they print, what they leave.
#include "tests/support/Process.h"
#include "tools/relay-sim/RelaySim.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <set>
#include <sys/inotify.h>
#include <sys/socket.h>

namespace sarnevo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The build supplies both program paths as macros. Kept as std::string, they can be joined with +
// into the shell lines further down as well as stand in an argument list.
const std::string kSarnevo = SARNEVO_BIN;
const std::string kRelaySim = RELAYSIM_BIN;

// A folder of its own below the temporary folder, removed at the end.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the six X at the end of the buffer it is given, so the template has to
        // be a writable string and not a literal. It returns that same buffer, and path takes its
        // own copy before t goes away.
        std::string t = (fs::temp_directory_path() / "sarnevo-app-test-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() {
        // The error_code form reports trouble without throwing, which a destructor must not do.
        // remove_all deletes symbolic links without following them, so a folder that links to the
        // built assets can go without touching them.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Bare names of the direct entries, folders included. The order of a directory listing is
    // unspecified, so a caller that compares the whole list has to sort it first.
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(path))
            n.push_back(e.path().filename().string());
        return n;
    }
};

// A non-empty SARNEVO_ASSETS wins; unset or empty falls back to the path compiled in.
fs::path AssetRoot() {
    const char* env = std::getenv("SARNEVO_ASSETS");
    return env && *env ? fs::path(env) : fs::path(SARNEVO_TEST_ASSETS);
}

// Reads bytes unchanged. A file that cannot be opened gives an empty string and no error, so
// callers check the size or the content they expect.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies four bytes in the byte order of the machine, which fits the little-endian GLB format on a
// little-endian host. memcpy allows any alignment; the caller must see to it that at + 4 lies
// within b.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A findings string is written once and read on devices of every language: neither the app's language
// nor the process locale may change the denture it shows, nor how the check writes its reals.
TEST(ToolCommands, FindingsMeanTheSameInEveryLanguageAndLocale) {
    // The string mixes both ways of writing a real on purpose: 0,5 has to arrive as the weight 0.5
    // of "31", and 0.6 as the alpha of UpperGum_, whichever locale is set.
    const std::string findings = "6|0||21|45||14|45|0|1|0|-1|-1|-1||8|31|0,5||7|0|0.6||";
    std::string first;
    for (const char* lang : {"de", "en"})
        for (const char* locale : {"de_DE.UTF-8", "en_US.UTF-8", "C"}) {
            SCOPED_TRACE(std::string(lang) + ", LANG=" + locale);
            // LC_ALL and LC_NUMERIC outrank LANG. Setting all three keeps values from the
            // environment of the test run from deciding the locale in place of the one under test.
            const std::map<std::string, std::string> env = {
                {"LANG", locale}, {"LC_ALL", ""}, {"LC_NUMERIC", ""}};
            const Output dump =
                RunProgram({kSarnevo, "scene-dump", "--findings", findings, "--lang", lang}, env);
            ASSERT_EQ(dump.exitCode, 0) << dump.err;
            // With exceptions turned off, output that is not JSON gives a discarded value. The
            // next check then fails and shows the start of the output, where a throw would end the
            // test without it.
            const auto d = nlohmann::json::parse(dump.out, nullptr, false);
            ASSERT_TRUE(d.is_object()) << dump.out.substr(0, 200);
            EXPECT_FLOAT_EQ(d["gumWeights"]["31"].get<float>(), 0.5f);
            for (const auto& o : d["objects"]) {
                if (o["name"] == "UpperGum_") {
                    EXPECT_FLOAT_EQ(o["materials"][0]["color"][3].get<float>(), 0.6f);
                }
            }
            // The first of the six runs (de with de_DE.UTF-8) becomes the reference, and the other
            // five must match it byte for byte. That also catches differences in fields the test
            // does not name.
            if (first.empty()) first = dump.out;
            EXPECT_EQ(dump.out, first);

            // The check reads a decimal comma and an exponent and writes both with a point: 0,25
            // comes out as 0.25 and 1.5e-1 as 0.15, even under the German locale.
            const Output check = RunProgram({kSarnevo, "findings", "check", "8|31|0,25||7|0|1.5e-1||"}, env);
            EXPECT_EQ(check.exitCode, 0) << check.err;
            EXPECT_NE(check.out.find("MorphGums \"31\" 0.25"), std::string::npos) << check.out;
            EXPECT_NE(check.out.find("SetGumOpacity 0 0.15"), std::string::npos) << check.out;
        }
    // Digit groups read differently on different devices, so they read nowhere: the check stops there.
    const Output grouped = RunProgram({kSarnevo, "findings", "check", "7|0|1.000,5||"});
    EXPECT_NE(grouped.exitCode, 0);
    // Records are counted from 0, so the first and only record is the one that must be named.
    EXPECT_NE(grouped.out.find("record 0"), std::string::npos) << grouped.out;
}

TEST(ToolCommands, AHeadSceneThatDoesNotLoadIsAnErrorOfOneLineNamingTheFile) {
    const std::string good = Slurp(AssetRoot() / "Scenes" / "brenvik.glb");
    ASSERT_GT(good.size(), 1000u);
    // A GLB file starts with a 12-byte header. The JSON chunk follows with its length at 12, its
    // type at 16 and its text from 20; the next chunk has 8 bytes of header too. With 1000 bytes
    // of JSON, bin is 20 + 1000 + 8 = 1028, the first byte of the binary data.
    const size_t jsonLength = U32(good, 12), bin = 20 + jsonLength + 8;
    struct Corruption {
        const char* what;
        std::function<std::string(std::string)> make;
        const char* reason; // part of the line
    };
    // Each make takes the file by value and damages its own copy, so good stays intact for the
    // next entry. The damage sits at a different depth each time, so that each entry reaches a
    // different check of the loader.
    const Corruption corruptions[] = {
        {"truncated", [](std::string b) { return b.substr(0, b.size() / 2); }, "truncated"},
        {"broken JSON",
         [](std::string b) {
             // Offset 20 is the first character of the JSON text. The chunk lengths still agree,
             // so the file gets past them and fails in the JSON parser.
             b[20] = '#';
             return b;
         },
         "parse error"},
        {"bad chunk length",
         [](std::string b) {
             // This overwrites the length of the JSON chunk with about 2 GiB, far more than the
             // file holds, while it still fits a signed 32-bit integer.
             const uint32_t huge = 0x7ffffff0;
             std::memcpy(b.data() + 12, &huge, 4);
             return b;
         },
         "chunk"},
        {"corrupted vertex data",
         [bin](std::string b) {
             // Four bytes of 0xff read as a float are a NaN: all exponent bits set and a fraction
             // that is not zero. The chunk layout stays valid, so only a check of the values
             // themselves can notice.
             std::fill(b.begin() + static_cast<long>(bin), b.begin() + static_cast<long>(bin) + 65536,
                       '\xff');
             return b;
         },
         "not a finite number"},
    };
    // The built assets with the head scene replaced (links to everything else).
    TempDir dir;
    const fs::path glb = dir.path / "assets" / "Scenes" / "brenvik.glb";
    fs::create_directories(glb.parent_path());
    // Scenes is left out here because it has to be a real folder, and brenvik.glb is left out
    // below because it has to be a real file. Through a link, writing the damaged scene would
    // overwrite the built assets.
    for (const auto& e : fs::directory_iterator(AssetRoot()))
        if (e.path().filename() != "Scenes")
            fs::create_directory_symlink(e.path(), dir.path / "assets" / e.path().filename());
    for (const auto& e : fs::directory_iterator(AssetRoot() / "Scenes"))
        if (e.path().filename() != "brenvik.glb")
            fs::create_symlink(e.path(), glb.parent_path() / e.path().filename());
    const std::string png = (dir.path / "out.png").string(), assets = (dir.path / "assets").string();
    struct Command {
        const char* what;
        std::vector<std::string> argv;
        bool tool; // nothing but the line on standard error, and no picture (the app shows its screen)
    };
    const Command commands[] = {
        {"scene-dump", {kSarnevo, "scene-dump", "--findings", "6|1||", "--assets", assets}, true},
        {"render",
         {kSarnevo, "render", "--findings", "6|1||", "--frames", "2", "--assets", assets, "-o", png},
         true},
        // The app starts on its pages and goes to the head scene to show the findings.
        {"app",
         {kSarnevo, "--headless", "--frames", "40", "--findings", "6|1||", "--assets", assets, "--screenshot",
          png},
         false},
    };
    for (const Corruption& c : corruptions) {
        // The temporary stream is closed at the end of this statement, so the damaged file is
        // complete on disk before a command starts. trunc clears away the bytes of the previous,
        // perhaps longer, version.
        std::ofstream(glb, std::ios::binary | std::ios::trunc) << c.make(good);
        for (const Command& cmd : commands) {
            SCOPED_TRACE(std::string(c.what) + ", " + cmd.what);
            // In a build with AddressSanitizer, a leak report at exit would add lines to standard
            // error and could change the exit code, and both are compared below.
            const Output o = RunProgram(cmd.argv, {{"ASAN_OPTIONS", "detect_leaks=0"}});
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_TRUE(o.out.empty()) << o.out.substr(0, 200);
            int lines = 0;
            // Every line that reports the failed load must name the file and the cause, and there
            // must be exactly one. The app may print other lines as well; the tools may not, which
            // the check on cmd.tool adds.
            for (const std::string& l : o.ErrLines())
                if (l.find("does not load") != std::string::npos) {
                    ++lines;
                    EXPECT_NE(l.find(glb.string()), std::string::npos) << l;
                    EXPECT_NE(l.find(c.reason), std::string::npos) << l;
                }
            EXPECT_EQ(lines, 1) << o.err.substr(0, 2000);
            if (cmd.tool) {
                EXPECT_EQ(o.ErrLines().size(), 1u) << o.err.substr(0, 2000);
                EXPECT_FALSE(fs::exists(png)) << "no picture of an empty scene";
            }
            // The app run may leave a picture. Without this, the first tool run of the next
            // corruption would find it and fail. Removing a file that is not there is no error.
            fs::remove(png);
        }
    }
}

// Returns the rest of the line after the first "key: " in the output, or an empty string if there
// is none. For "port: 4711\n" and key port, at is 0 and end is 10, so 10 - 0 - 4 - 2 = 4
// characters are taken. The match need not be at the start of a line.
std::string Field(const std::string& out, const std::string& key) {
    const size_t at = out.find(key + ": ");
    if (at == std::string::npos) return "";
    const size_t end = out.find('\n', at);
    return out.substr(at + key.size() + 2,
                      end == std::string::npos ? std::string::npos : end - at - key.size() - 2);
}

// A running relay-sim: its port and CA file once it has said them; stopped as a person would.
class Relay {
public:
    // Port 0 lets the system choose a free port, so the real one has to be read from the output.
    // Each fault becomes its own --fault pair, which lets a case combine several.
    explicit Relay(const std::vector<std::string>& faults) {
        std::vector<std::string> argv = {kRelaySim, "--port", "0"};
        for (const auto& f : faults) {
            argv.push_back("--fault");
            argv.push_back(f);
        }
        process_ = std::make_unique<Process>(
            argv, std::map<std::string, std::string>{{"ASAN_OPTIONS", "detect_leaks=0"}});
        // port and ca are looked up only once the "demo: " line is there, so both have to be
        // printed before it. If it does not come within 20 s they stay empty, and the test stops
        // on the empty port.
        if (process_->WaitForLine("demo: ", 20s)) {
            port = Field(process_->out(), "port");
            ca = Field(process_->out(), "ca");
        }
    }
    ~Relay() {
        ::kill(process_->pid(), SIGTERM);
        // Waits for the process to end after the signal, so one case's relay is finished with
        // before the next case starts its own.
        process_->Finish(20s);
    }
    std::string port, ca;

private:
    std::unique_ptr<Process> process_;
};

TEST(RelaySimFaults, EveryFaultSwitchReproducesThroughTheSupportCommand) {
    // Where key is null, the failed step is checked without a message key, as "participant: error
    // ". The defaults of says and photo keep the short entries short; a photo that is refused
    // still counts as success and only changes the photo line.
    struct Case {
        std::vector<std::string> faults;
        const char* failingStep;    // nullptr: every step succeeds
        const char* key;            // the message key of the failed step where the relay's answer decides it
        const char* says = nullptr; // part of the failed step's line
        const char* photo = "photo: 105x200"; // the photo line of a check that went through
    };
    const Case cases[] = {
        {{}, nullptr, nullptr},
        {{"delay=3s"}, "participant", nullptr}, // over the check's time limit of 1 s
        {{"photo-delay=3s"}, "findings", nullptr},
        {{"drop"}, "participant", nullptr},
        {{"http500"}, "participant", nullptr},
        {{"malformed"}, "participant", nullptr},
        {{"auth-required"}, nullptr, nullptr}, // the hand-off is followed
        {{"auth-required", "insecure-handoff"}, "participant", nullptr},
        {{"command-error=3"}, "session", "qorvelas_VXNumberUnknown"},
        {{"relay-error=participant-not-found"}, "session", "qorvelas_VXNumberUnknown"},
        {{"relay-error=push-timeout"}, "session", "timeOut"},
        {{"relay-error=other"}, "session", "relay \xe2\x80\x94 Relay wird gewartet"},
        {{"relay-error=other-silent"}, "session", "unknownError"},
        // A photo that cannot be shown leaves the findings alone, as in the app: the patient opens without
        // it.
        {{"photo=not-an-image"}, nullptr, nullptr, nullptr, "photo: none (not a PNG or JPEG image)"},
        {{"photo=too-large"},
         nullptr,
         nullptr,
         nullptr,
         "photo: none (image of 5000 x 5000 pixels is larger than 4096 x 4096)"},
        {{"photo=not-base64"}, nullptr, nullptr, nullptr, "photo: none (photo is not Base64)"},
        {{"expire-sessions"}, "login", "qorvelas_SessionIDTimeout"},
        {{"redirect=same"}, nullptr, nullptr},
        {{"redirect=http"}, "participant", nullptr},
        {{"certificate=unknown-authority"}, "participant", nullptr},
        {{"certificate=wrong-host"}, "participant", nullptr},
        // Suites without forward secrecy and old protocol versions end the handshake.
        {{"tls=static-rsa"}, "participant", nullptr, "(TLS handshake failed"},
        {{"tls=static-rsa-gcm"}, "participant", nullptr, "(TLS handshake failed"},
        {{"tls=tls11"}, "participant", nullptr, "(TLS handshake failed"},
    };
    // Every documented switch is in the matrix.
    std::set<std::string> covered;
    // Only the part before "=" counts, on both sides: "tls=tls11" covers the switch tls. A new
    // switch without a case fails here, but a new value of a switch already covered does not.
    for (const Case& c : cases)
        for (const auto& f : c.faults)
            covered.insert(f.substr(0, f.find('=')));
    for (const std::string& name : relaysim::FaultNames())
        EXPECT_TRUE(covered.count(name.substr(0, name.find('=')))) << name;

    TempDir dir;
    for (const Case& c : cases) {
        std::string what;
        for (const auto& f : c.faults)
            what += " --fault " + f;
        SCOPED_TRACE(what.empty() ? "no fault" : what);
        // Every case gets a fresh relay with its own port and CA file. It lives until the end of
        // the loop body, so the continue below stops it too.
        Relay relay(c.faults);
        ASSERT_FALSE(relay.port.empty());
        const Output o = RunProgram(
            {kSarnevo, "practice-check", "--relay-number", "920001", "--user", "demo", "--password-stdin",
             "--relay-url", "https://127.0.0.1:" + relay.port, "--trust-anchor", relay.ca, "--search",
             "Müller", "--patient", "1001", "--timeout", "1"},
            {{"SARNEVO_PREFS", (dir.path / "prefs.json").string()}, {"ASAN_OPTIONS", "detect_leaks=0"}},
            "zahn2026\n", 60s);
        if (!c.failingStep) {
            EXPECT_EQ(o.exitCode, 0) << o.out << o.err;
            EXPECT_NE(o.out.find("findings: ok"), std::string::npos) << o.out;
            EXPECT_NE(o.out.find(c.photo), std::string::npos) << o.out;
            continue;
        }
        EXPECT_EQ(o.exitCode, 1) << o.out << o.err;
        // For the step session with the key timeOut this is "session: error timeOut".
        const std::string prefix = std::string(c.failingStep) + ": error " + (c.key ? c.key : "");
        EXPECT_NE(o.out.find(prefix), std::string::npos) << o.out;
        // The steps before it went through, and the check stopped there.
        EXPECT_EQ(o.out.find(": error "), o.out.find(prefix) + std::strlen(c.failingStep)) << o.out;
        if (c.says) {
            EXPECT_NE(o.out.find(c.says), std::string::npos) << o.out;
        }
    }
}

TEST(HostileInputs, FoldersEndlessAndHugeInputsAreRefusedInOneLine) {
    TempDir dir;
    const std::string folder = (dir.path / "a folder").string();
    fs::create_directory(folder);
    // A PNG that claims 16384 x 16384 pixels (its header is all a decoder needs to say no).
    std::string huge = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x02\0\0\0", 29);
    // Both literals contain zero bytes, so their lengths are given explicitly; otherwise the
    // string would end at the first zero. The 29 bytes are the signature (8), the chunk length
    // (4), the type (4) and the 13 bytes of IHDR data.
    huge += std::string(4, '\0') + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    const std::string hugePng = (dir.path / "huge.png").string();
    std::ofstream(hugePng, std::ios::binary) << huge;
    // A shell is needed for the redirections. The lines begin with exec, so the program takes the
    // shell's place and its own exit code and process are the ones the test sees.
    auto shell = [](const std::string& line) { return std::vector<std::string>{"/bin/sh", "-c", line}; };
    // The case that adds "--size 8193x100" relies on a second --size being checked although one is
    // already given. 8193 is one above the limit of 8192.
    const std::string app = "exec " + kSarnevo + " --headless --frames 2 --size 320x200";
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"picture check of a folder", {kSarnevo, "picture", "check", folder}, 1, "it is a folder"},
        {"a folder as the patient's photo",
         {kSarnevo, "--headless", "--frames", "2", "--patient-findings", "", "--patient-photo", folder},
         1,
         "--patient-photo " + folder + ": it is a folder"},
        {"a photo of 16384 x 16384",
         {kSarnevo, "--headless", "--frames", "2", "--patient-findings", "", "--patient-photo", hugePng},
         1,
         "larger than 4096"},
        {"a folder as the input script",
         {kSarnevo, "--headless", "--frames", "2", "--input", folder},
         2,
         "it is a folder"},
        {"a folder as standard input", shell("exec " + kSarnevo + " findings check - < '" + folder + "'"), 2,
         "standard input: it is a folder"},
        {"an endless standard input", shell("exec " + kSarnevo + " findings check - < /dev/zero"), 2,
         "larger than 16 MiB"},
        {"an endless password",
         shell("exec " + kSarnevo +
               " practice-check --relay-number 920001 --user demo "
               "--password-stdin --relay-url https://127.0.0.1:9 < /dev/zero"),
         2, "the password cannot be read"},
        {"a frame larger than any screen", shell(app + " --size 8193x100"), 2, "1..8192 each"},
        {"a findings string the app stops in",
         {kSarnevo, "render", "--findings", "1|x||", "--size", "64x64", "-o", (dir.path / "r.png").string()},
         1,
         "stops at record 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The time limit matters for the inputs from /dev/zero: a program that tried to read them
        // to the end would never finish by itself.
        const Output o = RunProgram(
            c.argv, {{"ASAN_OPTIONS", "detect_leaks=0"}, {"SARNEVO_PREFS", (dir.path / "p.json").string()}},
            "", 60s);
        EXPECT_EQ(o.exitCode, c.exitCode) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir.path / "r.png"));
    }
}

TEST(OutputFiles, OnAFullDiskEveryCommandFailsInOneLineAndLeavesTheTargetAsItWas) {
    // Writing stops at the first byte, as on a full disk (the file size limit of the shell that starts
    // the command; the signal it would send is ignored, so writes fail with an error).
    auto full = [](std::vector<std::string> argv) {
        // The word "sh" after the script fills $0, so "$@" starts at the program; without it the
        // program's path would be lost as $0. Both the ignored signal and the size limit survive
        // exec. The limit covers files only, so messages through a pipe still come out.
        argv.insert(argv.begin(), {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 0 && exec \"$@\"", "sh"});
        return argv;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args; // after the program; "@" stands for the folder
        std::vector<std::string> targets;
    };
    const std::string small = "320x200";
    const Case cases[] = {
        {"render -o",
         {"render", "--findings", "", "--size", small, "--frames", "1", "-o", "@/shot.png"},
         {"shot.png"}},
        {"--screenshot",
         {"--headless", "--size", small, "--frames", "2", "--screenshot", "@/app.png"},
         {"app.png"}},
        {"--screenshot-every",
         {"--headless", "--size", small, "--frames", "2", "--screenshot-every", "2", "--screenshot",
          "@/s.png"},
         {"s-0002.png", "s.png"}},
        {"gui-demo -o", {"gui-demo", "--software", "--size", small, "-o", "@/demo.png"}, {"demo.png"}},
        {"fhir export -o",
         {"fhir", "export", "--findings", "6|0||9|2||", "-o", "@/bundle.json"},
         {"bundle.json"}},
        {"--scene-dump",
         {"--headless", "--size", small, "--frames", "2", "--scene-dump", "@/scene.json"},
         {"scene.json"}},
        {"--gui-dump",
         {"--headless", "--size", small, "--frames", "2", "--gui-dump", "@/gui.jsonl"},
         {"gui.jsonl"}},
        {"handout -o",
         {"handout", "--findings", "6|0||9|2||", "--size", small, "-o", "@/handout.pdf"},
         {"handout.pdf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The targets exist beforehand with known content, so a command that empties or replaces
        // its target before the write has succeeded shows up as lost "kept".
        for (const std::string& t : c.targets)
            std::ofstream(dir.path / t) << "kept";
        std::vector<std::string> argv = {kSarnevo};
        for (std::string a : c.args) {
            // Only an "@" at the start is replaced: "@/shot.png" becomes the folder's path
            // followed by "/shot.png".
            if (a.rfind("@", 0) == 0) a = dir.path.string() + a.substr(1);
            argv.push_back(a);
        }
        // The preferences point into a folder that is not created here. If the command made it,
        // "none" would appear in the listing below and fail the comparison.
        const Output o =
            RunProgram(full(argv), {{"SARNEVO_PREFS", (dir.path / "none" / "prefs.json").string()},
                                    {"ASAN_OPTIONS", "detect_leaks=0"}});
        EXPECT_NE(o.exitCode, 0) << o.err;
        // One line names the file and the cause.
        bool named = false;
        // The path and the cause must stand in the same line. "File too large" is the system's
        // text for a write beyond the size limit, which here stands in for the full disk.
        for (const std::string& line : o.ErrLines())
            named |= line.find("cannot write " + dir.path.string()) != std::string::npos &&
                     line.find("File too large") != std::string::npos;
        EXPECT_TRUE(named) << o.err;
        std::vector<std::string> names = dir.Names();
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = c.targets;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "no temporary or partial file is left";
        for (const std::string& t : c.targets)
            EXPECT_EQ(Slurp(dir.path / t), "kept") << t;
    }
}

TEST(PracticeCheckCommand, ATrustAnchorThatCannotBeReadIsRefusedBeforeAnyConnection) {
    TempDir dir;
    const struct {
        std::string anchor, cause;
    } cases[] = {{(dir.path / "missing.pem").string(), "no such file"},
                 {dir.path.string(), "it is a folder"}};
    for (const auto& c : cases) {
        const Output o =
            RunProgram({kSarnevo, "practice-check", "--relay-number", "920001", "--user", "demo",
                        "--password-stdin", "--relay-url", "https://127.0.0.1:9", "--trust-anchor", c.anchor},
                       {{"ASAN_OPTIONS", "detect_leaks=0"}}, "pw\n", 60s);
        EXPECT_EQ(o.exitCode, 2) << o.out << o.err;
        // The whole of standard error is compared, so a second line, such as one about a failed
        // connection, would fail the test as well.
        EXPECT_EQ(o.err, "practice-check: --trust-anchor " + c.anchor + ": " + c.cause + "\n");
        EXPECT_EQ(o.out, "") << "nothing was tried";
    }
}

TEST(PracticeCheckCommand, ItsThrowawayPreferencesAreOwnerOnlyAndGoOnEveryWayOut) {
    // A relay that takes the connection and never answers: the check waits until it is ended.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    // The port was left at 0, so the system chose one at bind; only after that can it be read back
    // here.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string silent = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    struct Case {
        const char* what;
        std::vector<std::string> extra;
        int signal; // 0: the check ends by itself
    };
    const Case cases[] = {
        {"a failed check", {"--timeout", "1"}, 0},
        {"bad arguments after the password", {"--timeout", "0"}, 0},
        {"ended by SIGTERM while waiting", {}, SIGTERM},
        {"ended by SIGINT while waiting", {}, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        // The watch has to be in place before the process starts, or the creation could be missed.
        // Non-blocking mode lets the read loop below end once the queue is empty.
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, tmp.path.c_str(), IN_CREATE), 0);
        std::vector<std::string> argv = {kSarnevo, "practice-check",   "--relay-number", "920001", "--user",
                                         "demo",   "--password-stdin", "--relay-url",    silent};
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        // TMPDIR sends the command's temporary files into the watched folder, so whatever it
        // leaves behind can be seen. The user's own preference file is there too and is the one
        // name allowed to remain.
        Process p(argv, {{"TMPDIR", tmp.path.string()},
                         {"SARNEVO_PREFS", (tmp.path / "user-prefs.json").string()},
                         {"ASAN_OPTIONS", "detect_leaks=0"}});
        p.Write("secret\n");
        if (c.signal) {
            // Waits on the file itself: its creation, seen by the folder watch.
            bool made = false;
            // Other files may be created first, so one wake-up need not be the right one. The loop
            // waits again until the name matches, at most 200 times.
            for (int i = 0; i < 200 && !made; ++i) {
                pollfd pfd{watch, POLLIN, 0};
                ASSERT_GT(::poll(&pfd, 1, 30000), 0) << "no preference file appeared";
                char buf[4096];
                for (ssize_t n = ::read(watch, buf, sizeof buf); n > 0; n = ::read(watch, buf, sizeof buf))
                    for (char* e = buf; e < buf + n;) {
                        // Events vary in size: a fixed header, then ev->len bytes of name with
                        // zero padding. The step to the next event therefore adds both.
                        auto* ev = reinterpret_cast<inotify_event*>(e);
                        const std::string name = ev->len ? ev->name : "";
                        if (name.rfind("sarnevo-practice-check-", 0) == 0) {
                            made = true;
                            // The mask drops the set-user-ID, set-group-ID and sticky bits, so the
                            // comparison is about the rwx bits alone: 0700 and nothing for group
                            // or others. It runs before the signal is sent, while the folder
                            // should still be there.
                            const auto perms = fs::status(tmp.path / name).permissions() & fs::perms::all;
                            EXPECT_EQ(perms, fs::perms::owner_all)
                                << name << ": a folder of the owner's only";
                        }
                        e += sizeof(inotify_event) + ev->len;
                    }
            }
            ::kill(p.pid(), c.signal);
        }
        const Output o = p.Finish(60s);
        ::close(watch);
        EXPECT_FALSE(o.timedOut);
        EXPECT_NE(o.exitCode, 0);
        // Whatever remains besides the user's preferences is a leftover of the command.
        // left.front() in the message below is evaluated only when the check fails, so an empty
        // list does no harm.
        std::vector<std::string> left;
        for (const std::string& n : tmp.Names())
            if (n != "user-prefs.json") left.push_back(n);
        EXPECT_TRUE(left.empty()) << left.front();
    }
    ::close(listener);
}

} // namespace
} // namespace sarnevo::test
