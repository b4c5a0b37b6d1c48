// Resources by path, materials and their renderer instances, textures.
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {
class AssetsDir : public ::testing::Test {
protected:
    void SetUp() override {
        previous = Resources::root();
        dir = fs::temp_directory_path() / ("sarnevo-assets-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Materials");
        fs::create_directories(dir / "Textures");
        Texture2D t(4, 2, false);
        t.Fill({10, 20, 30, 255});
        t.SetPixel32(0, 0, {255, 0, 0, 255}); // bottom-left
        t.SetPixel32(3, 1, {0, 0, 255, 255}); // top-right
        const auto png = t.EncodeToPNG();
        std::ofstream(dir / "Textures/stamp.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        Write("Materials/gold.json",
              R"({"shader": "Diffuse", "color": [1, 0.8, 0.2, 1], "mainTexture": "Textures/stamp",
                                          "mainTextureScale": [2, 3], "textures": {"_BumpMap": "Textures/stamp"}})");
        Write("Materials/notamaterial.json", R"({"some": "table"})");
        Write("Materials/broken.json", R"({"shader": "Diffuse", "color": [1, "x", 0]})");
        Write("Textures/corrupt.png", "not a png at all");
        Resources::SetRoot(dir);
        SceneManager::CreateEmptyScene("assets");
    }
    void TearDown() override {
        SceneManager::UnloadAll();
        Resources::SetRoot(previous);
        fs::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir, previous;
};
} // namespace

TEST_F(AssetsDir, MaterialsLoadWithTexturesAndAreShared) {
    auto m = Resources::Load<Material>("Materials/gold");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "gold");
    EXPECT_EQ(m->shader, Shader::Find("Diffuse"));
    EXPECT_FLOAT_EQ(m->color.g, 0.8f);
    EXPECT_EQ(m->mainTextureScale, Vector2(2, 3));
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTexture, m->GetTexture("_BumpMap")); // one texture, shared
    EXPECT_EQ(Resources::Load<Material>("Materials/gold"), m);
    // Rows are kept bottom first: the file's last row is pixel row 0.
    EXPECT_EQ(m->mainTexture->GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(m->mainTexture->GetPixel32(3, 1), Color32(0, 0, 255, 255));
}

TEST_F(AssetsDir, AbsentUnsafeOrWrongKindResourcesAreEmpty) {
    sarnevo::test::LogCapture log;
    for (const char* p :
         {"Materials/none", "/etc/passwd", "../x", "Materials/../Materials/gold", "Materials\\gold", "",
          "Materials//gold", "Materials/notamaterial", "Textures/stamp"})
        EXPECT_EQ(Resources::Load<Material>(p), nullptr) << p;
    EXPECT_EQ(Resources::Load<Material>("Materials/broken"), nullptr);
    EXPECT_TRUE(log.Contains("broken"));
    EXPECT_EQ(Resources::Load<Texture2D>("Textures/corrupt"), nullptr);
    EXPECT_TRUE(log.Contains("corrupt"));
    EXPECT_EQ(Resources::Load<Texture2D>("Materials/gold"), nullptr);
}

TEST_F(AssetsDir, UnloadUnusedAssetsDropsOnlyWhatNothingHolds) {
    {
        auto m = Resources::Load<Material>("Materials/gold");
        auto copy = Material::Copy(*m);
        (void)copy;
    }
    auto held = Resources::Load<Texture2D>("Textures/stamp");
    ASSERT_EQ(Resources::cachedCount(), 2u);
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::cachedCount(), 1u); // the material went, the held texture stayed
    EXPECT_EQ(Resources::Load<Texture2D>("Textures/stamp"), held);
    held.reset();
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::cachedCount(), 0u);
}

// A texture decoded ahead for a load still to come outlives sweeps of unused assets until that load
// takes it; from then on only its users keep it.
TEST_F(AssetsDir, ATextureDecodedAheadOutlivesSweepsUntilItIsLoaded) {
    auto ahead = Resources::DecodeTexture("Textures/stamp");
    ASSERT_TRUE(ahead);
    const std::weak_ptr<Texture2D> decoded = ahead;
    Resources::AddTexture("Textures/stamp", std::move(ahead), true);
    Resources::UnloadUnusedAssets();
    ASSERT_FALSE(decoded.expired()) << "swept before its load";
    auto loaded = Resources::Load<Texture2D>("Textures/stamp");
    EXPECT_EQ(loaded, decoded.lock()) << "decoded again instead of taken";
    loaded.reset();
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(decoded.expired()) << "still held after its load";
    EXPECT_EQ(Resources::cachedCount(), 0u);
}

TEST_F(AssetsDir, RendererInstancesNeverTouchTheLibrary) {
    auto lib = Resources::Load<Material>("Materials/gold");
    auto* r = GameObject::Create("tooth")->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({lib, lib});
    const auto& mats = r->materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_EQ(mats[0]->name, "gold (Instance)");
    EXPECT_NE(mats[0], lib);
    EXPECT_NE(mats[0], mats[1]);
    mats[0]->color = Color::red();
    EXPECT_FLOAT_EQ(lib->color.r, 1.0f);
    EXPECT_FLOAT_EQ(lib->color.g, 0.8f);
    // Asking again hands out the same instances; writing back a list makes those the renderer's own.
    EXPECT_EQ(r->materials()[0], mats[0]);
    auto mine = Material::Copy(*lib);
    mine->name = "mine";
    r->SetMaterials({mine});
    EXPECT_EQ(r->materials()[0]->name, "mine");
}

TEST(Textures, BlocksAndDecoding) {
    Texture2D t(8, 8);
    std::vector<Color32> block(4, Color32{1, 2, 3, 4});
    EXPECT_TRUE(t.SetPixels32(6, 6, 2, 2, block));
    EXPECT_FALSE(t.SetPixels32(7, 7, 2, 2, block)); // reaches outside
    EXPECT_FALSE(t.SetPixels32(0, 0, 3, 3, block)); // wrong size
    std::vector<Color32> out;
    ASSERT_TRUE(t.GetPixels32(6, 6, 2, 2, out));
    EXPECT_EQ(out, block);
    const uint64_t before = t.version();
    t.Apply();
    EXPECT_GT(t.version(), before);

    std::string why;
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0};
    EXPECT_EQ(DecodeImage(junk, &why), nullptr);
    EXPECT_FALSE(why.empty());
    Texture2D big(20, 10);
    const auto png = big.EncodeToPNG();
    EXPECT_EQ(DecodeImage(png, &why, 16), nullptr); // larger than allowed: refused before decoding
    EXPECT_NE(why.find("larger"), std::string::npos);
    auto ok = DecodeImage(png, &why);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width(), 20);
    EXPECT_EQ(ok->PixelHash(), big.PixelHash());

    // JPEG pictures (gallery photos) decode too, bottom row first like PNGs.
    Texture2D photo(16, 16, false);
    photo.Fill({200, 200, 200, 255});
    for (int x = 0; x < 16; ++x)
        photo.SetPixel32(x, 0, {0, 0, 0, 255});
    auto jpg = DecodeImage(photo.EncodeToJPG(95), &why);
    ASSERT_TRUE(jpg) << why;
    EXPECT_LT(jpg->GetPixel32(8, 0).r, 60);
    EXPECT_GT(jpg->GetPixel32(8, 15).r, 160);
}

TEST(Textures, OnlyPngAndJpegReachTheDecoder) {
    // Formats the decoder could read but nothing here uses are refused unread: a PGM header whose
    // width overflows an int, a BMP, a GIF, a TGA-like header.
    const std::vector<std::string> others = {"P5\n99999999999999999999 1\n255\n\x01",
                                             std::string("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00", 12),
                                             "GIF89a\x01\x00\x01\x00\x00\x00\x00;",
                                             std::string("\x00\x00\x02\x00\x00\x00\x00\x00", 8)};
    for (const std::string& o : others) {
        std::string why;
        EXPECT_EQ(DecodeImage(std::span(reinterpret_cast<const uint8_t*>(o.data()), o.size()), &why),
                  nullptr);
        EXPECT_EQ(why, "not a PNG or JPEG image") << o.substr(0, 2);
    }
}

TEST(Textures, APngChunkLongerThanTheFileIsRefusedBeforeAnythingIsReserved) {
    // The length of a data chunk decides how much the decoder reserves: a small photo could ask for
    // gigabytes. Every chunk must fit in the file.
    Texture2D small(4, 4, false);
    const std::vector<uint8_t> good = small.EncodeToPNG();
    size_t idat = 0;
    for (size_t i = 8; i + 8 <= good.size() && !idat; ++i)
        if (std::memcmp(&good[i + 4], "IDAT", 4) == 0) idat = i;
    ASSERT_GT(idat, 0u);
    struct Case {
        const char* what;
        uint32_t length;
    };
    const Case cases[] = {{"2 GB", 0x7FFFFF00u}, {"one byte more than the file", 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        const uint32_t len = c.length ? c.length : static_cast<uint32_t>(good.size() - idat - 12 + 1);
        for (int k = 0; k < 4; ++k)
            bad[idat + static_cast<size_t>(k)] = static_cast<uint8_t>(len >> (24 - 8 * k));
        std::string why;
        EXPECT_EQ(DecodeImage(bad, &why), nullptr) << c.what;
        EXPECT_NE(why.find("chunk reaches past the end"), std::string::npos) << c.what << ": " << why;
    }
    std::string why;
    EXPECT_NE(DecodeImage(good, &why), nullptr) << why;
}

TEST(Textures, AJpegHuffmanTableWithMoreCodesThanItHoldsIsRefusedUnread) {
    // A photo from the practice server is outside input: a table claiming more than 256 codes would
    // make the decoder write past its tables. Refused whole, also when the file ends inside the table.
    Texture2D photo(8, 8, false);
    photo.Fill({120, 60, 30, 255});
    const std::vector<uint8_t> good = photo.EncodeToJPG(90);
    size_t dht = 0;
    for (size_t i = 2; i + 1 < good.size() && !dht; ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC4) dht = i;
    ASSERT_GT(dht, 0u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> tooMany = good;
    for (size_t k = 0; k < 16; ++k)
        tooMany[dht + 5 + k] = 30; // 480 codes, 360 of them in the first twelve counts
    std::vector<uint8_t> truncated(tooMany.begin(), tooMany.begin() + static_cast<long>(dht + 5 + 12));
    std::vector<uint8_t> filled(6, 0xFF); // fill bytes before the start marker are allowed
    filled.insert(filled.end(), tooMany.begin(), tooMany.end());
    const Case cases[] = {{"480 codes", tooMany},
                          {"360 codes before the file ends inside the counts", truncated},
                          {"480 codes after fill bytes", filled}};
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(DecodeImage(c.bytes, &why), nullptr) << c.what;
        EXPECT_NE(why.find("Huffman table"), std::string::npos) << c.what << ": " << why;
    }
    // A scan that names tables the file never defined: the decoder would index with what happens to
    // be in its memory.
    size_t sos = 0;
    for (size_t i = 2; i + 1 < good.size() && !sos; ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) sos = i;
    ASSERT_GT(sos, 0u);
    std::vector<uint8_t> undefinedAc = good;
    undefinedAc[sos + 6] = static_cast<uint8_t>((undefinedAc[sos + 6] & 0xF0) | 3); // AC table 3
    std::vector<uint8_t> undefinedDc = good;
    undefinedDc[sos + 6] = static_cast<uint8_t>((undefinedDc[sos + 6] & 0x0F) | 0x20); // DC table 2
    for (const auto& [what, bytes] :
         {std::pair{"AC table", undefinedAc}, std::pair{"DC table", undefinedDc}}) {
        std::string why;
        EXPECT_EQ(DecodeImage(bytes, &why), nullptr) << what;
        EXPECT_NE(why.find("a Huffman table the file does not define"), std::string::npos)
            << what << ": " << why;
    }
    std::string why;
    EXPECT_NE(DecodeImage(good, &why), nullptr) << why;
}
