// The one writer of output files: whole or untouched, with the cause of a failure named.
#include "engine/core/OutputFile.h"
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// A fresh folder under the system's temporary directory, removed with all its content when the
// object goes. Tests compare Names() before and after a write, so nothing else may write into it.
struct Folder {
    fs::path path;
    Folder() {
        std::string t = (fs::temp_directory_path() / "sarnevo-output-XXXXXX").string();
        // mkdtemp replaces the six X in the string it is given, so it needs the writable buffer of
        // t and not a constant.
        path = ::mkdtemp(t.data());
    }
    ~Folder() {
        // With an error_code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(path))
            n.push_back(e.path().filename().string());
        // A directory iterator has no fixed order; sorting makes two listings comparable with ==.
        std::sort(n.begin(), n.end());
        return n;
    }
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The disk is full for files larger than `bytes` while this lives: writes past it fail as they fail on
// a full disk (the kernel's file size limit, EFBIG instead of ENOSPC).
class DiskFullAfter {
public:
    // Lowers only the soft limit. The hard limit stays, or the destructor could not raise the soft
    // one again.
    explicit DiskFullAfter(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Crossing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write return EFBIG instead.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // The limit goes back first: with the old handler in place and the low limit still set, a
    // large write could end the process.
    ~DiskFullAfter() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(OutputFile, AFailureAnywhereLeavesTheTargetAsItWasAndNoTemporaryBehind) {
    const std::string big(64 * 1024, 'x');
    struct Case {
        const char* what;
        std::function<void(const fs::path& target)> prepare; // what makes the write fail
        const char* cause;                                   // part of the message
        bool fullDisk;
    };
    const Case cases[] = {
        {"the disk fills up", [](const fs::path&) {}, "File too large", true},
        {"a folder stands at the target",
         [](const fs::path& t) {
             // create_directory cannot replace a file, so an existing target goes first. Removing
             // a missing one does nothing, so the case works for both values of existed.
             fs::remove(t);
             fs::create_directory(t);
         },
         "folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool existed : {false, true}) {
            Folder dir;
            const fs::path target = dir.path / "out.bin";
            if (existed) std::ofstream(target) << "before";
            c.prepare(target);
            // Listed after prepare, so the folder a case puts at the target counts as part of the
            // state to keep.
            const auto before = dir.Names();
            bool committed = true;
            std::string error;
            {
                // Declared before f and so destroyed after it: the clean-up of f also runs under
                // the limit, and the checks below run without it.
                std::optional<DiskFullAfter> full;
                if (c.fullDisk) full.emplace(1000);
                engine::OutputFile f(target);
                // 600 bytes fit under the limit of 1000, the next 65536 do not. Both results are
                // ignored, so Commit alone has to report the failure.
                f.Write(big.substr(0, 600));
                f.Write(big); // past the limit
                committed = f.Commit();
                error = f.error();
            }
            EXPECT_FALSE(committed);
            // rfind with position 0 can match only at the start, so this tests for a prefix.
            EXPECT_EQ(error.rfind("cannot write " + target.string() + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.cause), std::string::npos) << error;
            EXPECT_EQ(dir.Names(), before) << "no temporary is left";
            if (existed && fs::is_regular_file(target)) {
                EXPECT_EQ(Slurp(target), "before");
            }
        }
    }
}

TEST(OutputFile, TheTargetChangesOnlyAtCommitAndALinkIsWrittenThrough) {
    Folder dir;
    const fs::path real = dir.path / "real.txt", link = dir.path / "link.txt";
    std::ofstream(real) << "old";
    fs::create_symlink("real.txt", link); // relative, as a user makes one
    {
        engine::OutputFile f(link);
        // The write goes through the link, yet real.txt must still read "old" until Commit.
        ASSERT_TRUE(f.Write(std::string_view("new content")));
        EXPECT_EQ(Slurp(real), "old") << "nothing is visible before the commit";
        ASSERT_TRUE(f.Commit()) << f.error();
    }
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(Slurp(real), "new content");
    {
        engine::OutputFile dropped(link);
        dropped.Write(std::string_view("never"));
    } // no commit: dropped
    EXPECT_EQ(Slurp(real), "new content");
    // Exactly the two names: neither the commit nor the dropped file left a temporary beside them.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.txt", "real.txt"}));

    std::string error;
    EXPECT_FALSE(engine::WriteFileAtomically(dir.path / "missing" / "x.txt", "x", &error));
    EXPECT_EQ(error,
              "cannot write " + (dir.path / "missing" / "x.txt").string() + ": No such file or directory");
}

class PrefsFile : public ::testing::Test {
protected:
    // The path of the store is shared by the whole process. TearDown puts it back before dir is
    // destroyed, so it never points into a removed folder.
    void SetUp() override { saved = engine::PlayerPrefs::path(); }
    void TearDown() override { engine::PlayerPrefs::SetPath(saved); }
    fs::path saved;
    Folder dir;
};

TEST_F(PrefsFile, ALinkedStoreStaysALinkAndAFailedSaveSaysWhy) {
    const fs::path real = dir.path / "synced" / "prefs.json", link = dir.path / "prefs.json";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << R"({"kalterovesmiraid": "1"})";
    fs::create_symlink(real, link);
    engine::PlayerPrefs::SetPath(link);
    EXPECT_EQ(engine::PlayerPrefs::GetString("kalterovesmiraid"), "1");
    engine::PlayerPrefs::SetString("kalterovesmiraid", "4711");
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(Slurp(real).find("4711"), std::string::npos);
    EXPECT_TRUE(engine::PlayerPrefs::LastSaveError().empty());

    // A folder that cannot be made says so, with the real cause (not "No such file or directory").
    std::ofstream(dir.path / "plain") << "a file, not a folder";
    // "plain" is a regular file, so no folder can be made below it, and the system answers
    // ENOTDIR.
    engine::PlayerPrefs::SetPath(dir.path / "plain" / "sarnevo" / "prefs.json");
    engine::PlayerPrefs::SetString("k", "v");
    EXPECT_FALSE(engine::PlayerPrefs::Save());
    EXPECT_NE(engine::PlayerPrefs::LastSaveError().find("Not a directory"), std::string::npos)
        << engine::PlayerPrefs::LastSaveError();
    EXPECT_EQ(engine::PlayerPrefs::LastSaveErrno(), ENOTDIR);

    // A full disk: the store keeps what it had.
    engine::PlayerPrefs::SetPath(link);
    // 5000 characters cannot fit under the 100 bytes allowed below, so this save has to fail.
    engine::PlayerPrefs::SetString("kalterovesmiraid", std::string(5000, '9'));
    {
        DiskFullAfter full(100);
        EXPECT_FALSE(engine::PlayerPrefs::Save());
    }
    EXPECT_NE(engine::PlayerPrefs::LastSaveError().find("File too large"), std::string::npos);
    EXPECT_EQ(engine::PlayerPrefs::LastSaveErrno(), EFBIG);
    EXPECT_NE(Slurp(real).find("4711"), std::string::npos);
}

} // namespace
