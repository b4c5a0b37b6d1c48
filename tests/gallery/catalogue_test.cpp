// Reading the gallery catalogue: the Parent conversion, absent and empty 3D views, member names
// without regard to case, document order, and errors that name the file and the position.
#include "engine/assets/Resources.h"
#include "shell/Data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace sarnevo {
namespace {

// Each case pastes a raw JSON token into the document, so the token's own quotes decide what the
// parser meets: "162" in quotes is a string to convert, a bare 162 is already a number, and null
// gives an empty optional.
TEST(ImgFromJson, ParentConversion) {
    struct Case {
        std::string parent; // JSON token
        std::optional<int64_t> expected;
    };
    // A quoted number may carry outer blanks, a sign or leading zeros. The largest 64-bit value
    // still fits; one more is among the failures of the next test.
    const Case cases[] = {
        {R"("162")", 162}, {R"("0162")", 162},     {R"(" 42 ")", 42}, {R"("+7")", 7},
        {R"("-3")", -3},   {"null", std::nullopt}, {"162", 162},      {R"("9223372036854775807")", INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        const auto imgs = Img::FromJson(R"({"1": {"Parent": )" + c.parent + R"(, "Text": "t1"}})");
        ASSERT_EQ(imgs.size(), 1u);
        EXPECT_EQ(imgs[0].second.Parent, c.expected);
    }
    // A leading zero in the parent still matches the gallery key written without it.
    EXPECT_EQ(Img::FromJson(R"({"1": {"Parent": "0162"}})")[0].second.ParentKey(), "162");
    // A Parent that is absent reads the same as one that is null.
    EXPECT_FALSE(Img::FromJson(R"({"1": {"Text": "t1"}})")[0].second.Parent.has_value());
}

TEST(ImgFromJson, ParentThatIsNoNumberFails) {
    // Blanks are accepted around the digits but not between them, and an empty string is an error,
    // not a missing parent. 9223372036854775808 is INT64_MAX + 1.
    for (const char* parent : {R"("abc")", R"("")", R"("16 2")", R"("1.5")", R"("+-1")",
                               R"("9223372036854775808")", "1.5", "true", "[1]"}) {
        SCOPED_TRACE(parent);
        try {
            Img::FromJson(std::string(R"({"7": {"Text": "t1", "Parent": )") + parent + "}}");
            // Reached only if FromJson returns. The failure is recorded without leaving the loop,
            // so the remaining tokens are still tried.
            ADD_FAILURE() << "no error";
        } catch (const CatalogError& e) {
            EXPECT_STREQ(e.what(), "Cannot unmarshal type long");
            // The message carries no position; where() holds it as a path, with document keys
            // quoted and member names bare. Data puts file, path and message together in its error
            // text.
            EXPECT_EQ(e.where(), "\"7\".Parent");
        }
    }
}

// Null and absent both leave the optional empty, while "" gives an optional holding an empty
// string. The distinction matters because the viewer offers its 3D button for "" too.
TEST(ImgFromJson, Param3DAbsentNullAndEmptyDiffer) {
    const auto imgs = Img::FromJson(R"({"a": {"Text": "t1", "Param3D": null},
                                        "b": {"Text": "t2"},
                                        "c": {"Text": "t3", "Param3D": ""},
                                        "d": {"Text": "t4", "Param3D": "1|11|0||"}})");
    ASSERT_EQ(imgs.size(), 4u);
    EXPECT_FALSE(imgs[0].second.Param3D.has_value());
    EXPECT_FALSE(imgs[1].second.Param3D.has_value());
    EXPECT_EQ(imgs[2].second.Param3D, std::optional<std::string>(""));
    EXPECT_EQ(imgs[3].second.Param3D, std::optional<std::string>("1|11|0||"));
}

TEST(ImgFromJson, MemberNamesIgnoreCaseAndUnknownMembersAreIgnored) {
    const auto imgs = Img::FromJson(
        R"({"x": {"parent": "5", "TEXT": "t9Probe", "imgimg": "t9Probe.jpg", "PARAM3d": "", "$type": "Img", "Extra": [1]}})");
    ASSERT_EQ(imgs.size(), 1u);
    const Img& img = imgs[0].second;
    EXPECT_EQ(img.Parent, 5);
    EXPECT_EQ(img.Text, "t9Probe");
    EXPECT_EQ(img.ImgImg, "t9Probe.jpg");
    EXPECT_TRUE(img.Param3D.has_value());
}

// The gallery keys 58, 2, 161 are in neither numeric nor text order, so a container that sorts its
// keys either way would fail here.
TEST(CatFromJson, KeepsDocumentOrderAndFindsByKey) {
    const auto cats = Cat::FromJson(R"({"02": {"Name": "009Parodontologie", "Galleries": {}},
        "01": {"name": "001Prophylaxe", "galleries": {
            "58": {"Text": "058Mundhygiene", "Img": "thumb_58.jpg"},
            "2": {"text": "002MundhygieneHilfsmittel", "img": "thumb_2.jpg"},
            "161": {"Text": "161Hilfsmittel", "Img": "thumb_161.jpg"}}}})");
    ASSERT_EQ(cats.size(), 2u);
    EXPECT_EQ(cats[0].first, "02");
    EXPECT_EQ(cats[1].first, "01");
    const Cat* prophylaxe = cats.Find("01");
    ASSERT_NE(prophylaxe, nullptr);
    EXPECT_EQ(prophylaxe->Name, "001Prophylaxe");
    std::vector<std::string> order;
    for (const auto& [key, gal] : prophylaxe->Galleries)
        order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"58", "2", "161"}));
    ASSERT_NE(prophylaxe->Galleries.Find("2"), nullptr);
    EXPECT_EQ(prophylaxe->Galleries.Find("2")->Text, "002MundhygieneHilfsmittel");
    EXPECT_EQ(prophylaxe->Galleries.Find("2")->Img, "thumb_2.jpg");
    EXPECT_EQ(prophylaxe->Galleries.Find("02"), nullptr); // gallery keys are compared as text
}

// The second "a" replaces the value at index 0 and keeps that place; it is not appended as a third
// entry.
TEST(CatFromJson, RepeatedMemberOverridesInPlace) {
    const auto cats = Cat::FromJson(R"({"a": {"Name": "x"}, "b": {"Name": "y"}, "a": {"Name": "z"}})");
    ASSERT_EQ(cats.size(), 2u);
    EXPECT_EQ(cats[0].first, "a");
    EXPECT_EQ(cats[0].second.Name, "z");
    EXPECT_TRUE(cats[0].second.Galleries.empty());
}

// One document of each pair is a plain {}, so the error must name the other. Malformed text and
// overflowing numbers are placed by line and column, a wrong type or value by its member path.
TEST(DataFromTexts, ErrorsNameTheFileAndThePosition) {
    struct Case {
        const char* img;
        const char* cat;
        const char* expected;
    };
    // Columns count from 1 and point at the offending token: in the second case the brace after
    // the trailing comma, in the 2e999 case the digit 2, which follows 17 characters on its line.
    const Case cases[] = {
        {R"({"1": {"Parent": "x"}})", "{}",
         "gallery catalogue img.json, \"1\".Parent: Cannot unmarshal type long"},
        {"{}", "{\n  \"01\": {\"Name\": \"a\",\n  }\n}", "gallery catalogue cat.json, line 3, column 3: "},
        {"[1, 2]", "{}", "gallery catalogue img.json, top level: the document is not a JSON object"},
        {"{}", R"({"01": {"Name": 5}})",
         "gallery catalogue cat.json, \"01\".Name: expected a string, found number"},
        {"{}", R"({"01": {"Galleries": {"2": "x"}}})",
         "gallery catalogue cat.json, \"01\".Galleries.\"2\": a gallery must be"},
        {"", "{}", "gallery catalogue img.json, line 1, column 1: "},
        // Valid JSON whose number no double holds.
        {"{}", "{\n  \"01\": {\"Name\": 2e999}}",
         "gallery catalogue cat.json, line 2, column 18: number overflow parsing '2e999'"},
        {"[203e0602]", "{}", "gallery catalogue img.json, line 1, column 2: number overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const Data d = Data::FromTexts(c.img, c.cat);
        EXPECT_FALSE(d.ok());
        // rfind with start 0 can match only at the beginning, so this is a prefix test; the
        // parser's own wording after the position stays free.
        EXPECT_EQ(d.error().rfind(c.expected, 0), 0u) << d.error();
        EXPECT_TRUE(d.img.empty());
        EXPECT_TRUE(d.cat.empty());
    }
}

// A private asset root with hand-made catalogue files.
class CatalogueFiles : public ::testing::Test {
protected:
    // The resource root is shared by the whole process, so the old one is saved before it is
    // replaced. Test name and process id in the folder name keep tests that run at the same time
    // apart.
    void SetUp() override {
        saved_ = engine::Resources::root();
        dir_ =
            std::filesystem::temp_directory_path() /
            ("sarnevo-cat-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::Resources::Clear();
        engine::Resources::SetRoot(dir_);
    }
    // Runs even when an ASSERT ended the test early, so later tests get the saved root back before
    // the folder goes.
    void TearDown() override {
        engine::Resources::Clear();
        engine::Resources::SetRoot(saved_);
        std::filesystem::remove_all(dir_);
    }
    // The stream is a temporary: it closes at the end of the statement, so the text is on file
    // before a Data reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    std::filesystem::path dir_, saved_;
};

TEST_F(CatalogueFiles, LoadsBothDocuments) {
    Write(
        "cat.json",
        R"({"01": {"Name": "001Prophylaxe", "Galleries": {"162": {"Text": "162Lueckenhalter", "Img": "thumb_162.jpg"}}}})");
    Write("img.json",
          R"({"410": {"Parent": "162", "Text": "t410LueckenhalterHerausnehmbar", "ImgImg": "t410.jpg"}})");
    const Data d;
    ASSERT_TRUE(d.ok()) << d.error();
    ASSERT_EQ(d.img.size(), 1u);
    // This is how an image meets its gallery: Parent "162" becomes the number 162, and ParentKey
    // turns it back into the text key "162".
    EXPECT_TRUE(d.cat.Find("01")->Galleries.Contains(d.img[0].second.ParentKey()));
}

TEST_F(CatalogueFiles, MissingOrBrokenDocumentIsReportedNotThrown) {
    Write("cat.json", "{}");
    {
        const Data d;
        EXPECT_FALSE(d.ok());
        EXPECT_NE(d.error().find("img.json is missing"), std::string::npos) << d.error();
    }
    // The parser takes the t of "trailing" (column 24) as the start of true; r still fits, and the
    // a at column 26 is the first character that does not.
    Write("img.json", R"({"1": {"Parent": "1"}} trailing)");
    // The document has changed since the last load, so the resources are cleared before the second
    // Data reads it.
    engine::Resources::Clear();
    const Data d;
    EXPECT_NE(d.error().find("img.json, line 1, column 26"), std::string::npos) << d.error();
}

} // namespace
} // namespace sarnevo
