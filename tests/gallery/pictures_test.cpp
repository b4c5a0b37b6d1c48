// The gallery pictures: a picture that is missing or cannot be decoded is reported, not shown, and the
// generator makes the same bytes for an image whatever images it made before (the scene is reset
// between pictures) and on every run.
#include "engine/assets/Resources.h"
#include "gallery/GalleryPicture.h"
#include "gallery/Pictures.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace sarnevo {
namespace {

namespace fs = std::filesystem;

// Checks picture loading and the picture generator on real files. Every test gets a scratch
// directory, and the resource root, which the whole process shares, is noted before a test and put
// back after it. One test fills the directory with good and broken pictures and points the root at
// it; the other runs the generator into it twice and compares the results with each other and with
// the build's. Bytes gives an empty string for a file that cannot be opened, so sizes are checked
// before contents are trusted.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PicturesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        assets_ = engine::Resources::root();
        // Test name and process id keep tests that run at the same time in separate processes out
        // of each other's files.
        dir_ = fs::temp_directory_path() /
               ("sarnevo-pictures-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Runs after a failed ASSERT too, so later tests never inherit a root that points at a
        // deleted directory.
        engine::Resources::SetRoot(assets_);
        fs::remove_all(dir_);
    }
    fs::path assets_, dir_;
};

TEST_F(PicturesFixture, MissingOrUndecodablePicturesAreReported) {
    const std::string good = Bytes(assets_ / "Gallery" / "t008Diastema.jpg");
    ASSERT_GT(good.size(), 1000u) << "the build's pictures are missing";
    fs::create_directories(dir_ / "Gallery");
    std::ofstream(dir_ / "Gallery" / "good.jpg", std::ios::binary) << good;
    std::ofstream(dir_ / "Gallery" / "text.jpg", std::ios::binary) << "not a picture";
    // The picture is over 1000 bytes by the check above, so 300 bytes are a real cut: the file
    // starts like a picture and then breaks off.
    std::ofstream(dir_ / "Gallery" / "cut.jpg", std::ios::binary) << good.substr(0, 300);
    std::ofstream(dir_ / "Gallery" / "empty.jpg", std::ios::binary);
    engine::Resources::SetRoot(dir_);
    const struct {
        const char* path;
        const char* reason; // empty: loads
    } cases[] = {
        {"Gallery/good.jpg", ""},
        {"Gallery/none.jpg", "missing"},
        {"Gallery/text.jpg", "not a picture we can decode"},
        {"Gallery/cut.jpg", "not a picture we can decode"},
        {"Gallery/empty.jpg", "not a picture we can decode"},
        {"../Gallery/good.jpg", "not a resource path"},
        {"/etc/passwd", "not a resource path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        const auto t = Pictures::Load(c.path, &why);
        if (*c.reason == 0) {
            // ASSERT leaves the test here, so a null picture is not dereferenced below.
            ASSERT_TRUE(t) << why;
            EXPECT_EQ(t->width(), Pictures::kWidth);
            EXPECT_EQ(t->height(), Pictures::kHeight);
        } else {
            EXPECT_FALSE(t);
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
}

// A page fetches gallery pictures when their gallery shows them: until a file is here the loader
// waits for it instead of reporting it missing, and decodes it once it arrives.
TEST_F(PicturesFixture, ALoaderWaitsForAPictureOnItsWayAndShowsItWhenItArrives) {
    const std::string good = Bytes(assets_ / "Gallery" / "t008Diastema.jpg");
    ASSERT_GT(good.size(), 1000u) << "the build's pictures are missing";
    fs::create_directories(dir_ / "Gallery");
    engine::Resources::SetRoot(dir_);
    using A = engine::Resources::Availability;
    bool gone = false;
    engine::Resources::SetFetcher([&](const fs::path& f) {
        if (f.filename() == "late.jpg") return gone ? A::Missing : A::Pending;
        return A::Missing;
    });
    struct Reset {
        ~Reset() { engine::Resources::SetFetcher({}); }
    } reset;
    const std::string late = "late.jpg", never = "never.jpg";
    GalleryPicture::Loader loader;
    EXPECT_EQ(loader.Get(late), nullptr);
    EXPECT_TRUE(loader.Pending(late));
    const auto* none = loader.Get(never); // not on its way: the placeholder, at once
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->texture);
    for (int frame = 0; frame < 3; ++frame)
        loader.Poll();
    EXPECT_TRUE(loader.Pending(late)) << "a picture on its way is not given up";
    EXPECT_EQ(loader.Get(late), nullptr);

    std::ofstream(dir_ / "Gallery" / "late.jpg", std::ios::binary) << good;
    loader.Poll(); // here now: queued for decoding
    EXPECT_FALSE(loader.Pending(late));
    ASSERT_TRUE(loader.WaitIdle(std::chrono::seconds(30)));
    loader.Poll();
    const auto* p = loader.Get(late);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->texture) << p->error;
    EXPECT_EQ(p->texture->width(), Pictures::kWidth);

    // A fetch that fails ends as a missing picture, not as a wait for ever.
    const std::string lost = "late.jpg";
    GalleryPicture::Loader second;
    fs::remove(dir_ / "Gallery" / "late.jpg");
    gone = false;
    EXPECT_EQ(second.Get(lost), nullptr);
    gone = true;
    second.Poll();
    const auto* q = second.Get(lost);
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(q->texture);
    EXPECT_EQ(q->error, "missing");
}

TEST_F(PicturesFixture, SameBytesWhateverCameBeforeAndOnEveryRun) {
    // Rendered and composed images whose neighbours in the catalogue differ from their neighbours here;
    // the build made them in catalogue order, after other images.
    const std::string keys = "t008Diastema,t012FehlenderZahn,t154Interdentalbuerstchen,t179Aetzung,"
                             "t233Lingualbogen,t260HeadgearKlassisch,t354ProgenieSeitenansicht";
    const char* files[] = {"t008Diastema.jpg",
                           "t012FehlenderZahn.jpg",
                           "t154Interdentalbuerstchen.jpg",
                           "t179Aetzung.jpg",
                           "t233Lingualbogen.jpg",
                           "t260HeadgearKlassisch.jpg",
                           "t354ProgenieSeitenansicht.jpg"};
    for (const char* run : {"a", "b"}) {
        const test::Output o = test::RunProgram(
            {SARNEVO_PICGEN, assets_.string(), "--only", keys, "--out", (dir_ / run).string()});
        ASSERT_EQ(o.exitCode, 0) << o.err;
    }
    for (const char* f : files) {
        SCOPED_TRACE(f);
        const std::string a = Bytes(dir_ / "a" / "Gallery" / f), b = Bytes(dir_ / "b" / "Gallery" / f);
        ASSERT_GT(a.size(), 1000u);
        EXPECT_TRUE(a == b) << "two runs differ";
        EXPECT_TRUE(a == Bytes(assets_ / "Gallery" / f)) << "differs from the build's picture";
    }
}

} // namespace
} // namespace sarnevo
