// Surface plots and tooth labels on the head scene.
#include "tests/scene/HeadScene.h"
#include "tests/support/Frames.h"
#include "tests/support/LogCapture.h"

#include "engine/assets/Mesh.h"
#include "scene/LookAtCamera.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::Color32;
using engine::GameObject;
using engine::MeshRenderer;
using engine::Texture2D;
using engine::Vector3;

using test::R;

Interface::PlotMatrix OneCell(int a, int b, int v) {
    Interface::PlotMatrix m{};
    m[a][b] = v;
    return m;
}

// The pixels of two textures that differ, as a bounding box (empty: none).
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
Box Changed(const Texture2D& a, const Texture2D& b) {
    Box box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(a.GetPixel32(x, y) == b.GetPixel32(x, y))) {
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
            }
    return box;
}

class SurfacePlots : public test::HeadSceneTest {
protected:
    std::shared_ptr<engine::Material> Main(const std::string& obj, const std::string& tooth) {
        return R(obj)->sharedMaterials()[itf().GetMainToothMaterial(GetIndexForFDI(tooth))];
    }
};

TEST_F(SurfacePlots, AnEmptyGridStillReplacesTheSurfaceMaterialByAnIdenticalCopy) {
    const auto before = Main("11_Master", "11");
    itf().PlotTop("11", BP_Oben, 0, Interface::PlotMatrix{});
    const auto after = Main("11_Master", "11");
    ASSERT_NE(after, before);
    ASSERT_NE(after->mainTexture, before->mainTexture);
    EXPECT_EQ(after->mainTexture->PixelHash(), before->mainTexture->PixelHash());
    EXPECT_EQ(after->mainTexture->width(), 256);
    EXPECT_FALSE(after->mainTexture->mipmap());
    const auto& mats = R("11_Master")->sharedMaterials();
    for (int side = 0; side < 5; ++side)
        EXPECT_EQ(mats[itf().GetMaterialBySide(0, side)], after);
    EXPECT_TRUE(R("11_Master")->enabled);
}

TEST_F(SurfacePlots, TheGridIsOrientedBySideJawAndTooth) {
    // Cell [1][2] of the findings grid, and the cell (k, j) it is painted at after the orientation.
    struct Case {
        const char* tooth;
        int pos, k, j;
    } cases[] = {
        {"13", BP_Vorne, 13, 1},   // R0, A
        {"14", BP_Vorne, 2, 14},   // R1, A
        {"34", BP_Vorne, 2, 1},    // T
        {"36", BP_Vorne, 13, 14},  // T, R0, R1
        {"15", BP_Hinten, 2, 1},   // T
        {"46", BP_Hinten, 2, 14},  // R0, A, R0, R1
        {"21", BP_Innen, 1, 2},    // none
        {"31", BP_Aussen, 14, 13}, // R1, R0
        {"18", BP_Oben, 14, 2},    // R0
        {"14", BP_Oben, 1, 13},    // T, R1, A
        {"36", BP_Oben, 2, 14},    // R1, A
        {"47", BP_Oben, 13, 1},    // R0, A
    };
    for (const Case& c : cases) {
        test::ShowFindings(itf(), "");
        const int slot = GetIndexForFDI(c.tooth);
        const std::string obj = std::string(c.tooth) + "_Master";
        const auto before = Main(obj, c.tooth)->mainTexture;
        itf().PlotTop(c.tooth, c.pos, 0, OneCell(1, 2, 3));
        const auto after = Main(obj, c.tooth)->mainTexture;

        engine::Vector2 mn, mx;
        const int s = itf().GetMaterialBySide(slot, c.pos == BP_Vorne    ? 0
                                                    : c.pos == BP_Hinten ? 1
                                                    : c.pos == BP_Innen  ? 2
                                                    : c.pos == BP_Aussen ? 3
                                                                         : 4);
        ASSERT_TRUE(GameObject::Find(obj)->GetComponent<engine::MeshFilter>()->mesh->UVBounds(s, mn, mx));
        // The stamp's corner in the 256 x 256 texture (the working texture's margin is 6).
        const int x = int(mn.x * 256) + 2 + int((mx.x - mn.x) * 16 * c.k) - 6;
        const int y = int(mn.y * 256) + 2 + int((mx.y - mn.y) * 16 * c.j) - 6;
        const Box box = Changed(*before, *after);
        ASSERT_FALSE(box.empty()) << c.tooth << " " << c.pos;
        EXPECT_GE(box.x0, x) << c.tooth << " " << char(c.pos);
        EXPECT_LE(box.x1, x + 7) << c.tooth << " " << char(c.pos);
        EXPECT_GE(box.y0, y) << c.tooth << " " << char(c.pos);
        EXPECT_LE(box.y1, y + 7) << c.tooth << " " << char(c.pos);
    }
    EXPECT_THROW(itf().PlotTop("11", 200, 0, OneCell(0, 0, 3)), SceneError) << "no such side";
    EXPECT_THROW(itf().PlotTop("1", BP_Oben, 0, OneCell(0, 0, 3)), SceneError);
}

TEST_F(SurfacePlots, CellValuesNameTheirStampsAndAMissingStampChangesNothing) {
    struct Case {
        int value;
        const char* stamp; // nullptr: no such stamp in the assets
    } cases[] = {{3, "Textures/PlotTop_3_0"},
                 {256, "Textures/PlotTop_256_0"},
                 {257, "Textures/PlotTop_1_1"},
                 {544, "Textures/PlotTop_32_2"},
                 {512, nullptr},
                 {300, nullptr}};
    for (const Case& c : cases) {
        test::ShowFindings(itf(), "");
        const auto before = Main("11_Master", "11");
        Interface::PlotMatrix m{};
        m[4][4] = 3; // painted first: a later missing stamp discards it too
        m[8][8] = c.value;
        itf().PlotTop("11", BP_Innen, 0, m);
        const auto after = Main("11_Master", "11");
        if (!c.stamp) {
            EXPECT_EQ(after, before) << c.value;
            continue;
        }
        ASSERT_NE(after, before) << c.value;
        // The painted block carries the stamp's lower-left 8 x 8 pixels wherever they are not transparent.
        auto stamp = engine::Resources::Load<Texture2D>(c.stamp);
        ASSERT_NE(stamp, nullptr);
        engine::Vector2 mn, mx;
        GameObject::Find("11_Master")
            ->GetComponent<engine::MeshFilter>()
            ->mesh->UVBounds(itf().GetMaterialBySide(0, 2), mn, mx);
        const int x = int(mn.x * 256) + 2 + int((mx.x - mn.x) * 16 * 8) - 6;
        const int y = int(mn.y * 256) + 2 + int((mx.y - mn.y) * 16 * 8) - 6;
        int opaque = 0;
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx) {
                const Color32 sp = stamp->GetPixel32(dx, dy);
                const Color32 want = sp.a ? sp : before->mainTexture->GetPixel32(x + dx, y + dy);
                opaque += sp.a != 0;
                EXPECT_EQ(after->mainTexture->GetPixel32(x + dx, y + dy), want)
                    << c.value << " at " << dx << "," << dy;
            }
        EXPECT_GT(opaque, 0);
    }
}

TEST_F(SurfacePlots, NeighbouringCellsOfOneValueCloseIntoOneArea) {
    // A filling or a lesion is a block of cells of one value: on every surface of every tooth type the
    // stamps of neighbouring cells meet, so the block is one painted area, not a net or dots. The
    // painted pixels of a 3 x 3 block fill their bounding box.
    const char* teeth[] = {"11", "13", "15", "16", "26", "31", "34", "36", "47", "48"};
    const std::pair<int, const char*> sides[] = {{BP_Oben, "top"},
                                                 {BP_Vorne, "front"},
                                                 {BP_Hinten, "back"},
                                                 {BP_Innen, "inner"},
                                                 {BP_Aussen, "outer"}};
    for (int value : {3, 9, 12, 22})
        for (const char* tooth : teeth)
            for (auto [side, sideName] : sides) {
                SCOPED_TRACE(std::string(tooth) + " " + sideName + " value " + std::to_string(value));
                test::ShowFindings(itf(), "");
                const auto before = Main(std::string(tooth) + "_Master", tooth);
                Interface::PlotMatrix m{};
                for (int a = 6; a <= 8; ++a)
                    for (int b = 6; b <= 8; ++b)
                        m[a][b] = value;
                itf().PlotTop(tooth, side, 0, m);
                const auto after = Main(std::string(tooth) + "_Master", tooth);
                ASSERT_NE(after, before);
                const Box box = Changed(*before->mainTexture, *after->mainTexture);
                ASSERT_FALSE(box.empty());
                int unpainted = 0;
                for (int y = box.y0; y <= box.y1; ++y)
                    for (int x = box.x0; x <= box.x1; ++x)
                        unpainted +=
                            before->mainTexture->GetPixel32(x, y) == after->mainTexture->GetPixel32(x, y);
                EXPECT_EQ(unpainted, 0) << "of " << (box.x1 - box.x0 + 1) << " x " << (box.y1 - box.y0 + 1);
            }
}

TEST_F(SurfacePlots, ALesionIsDarkThroughoutAndFadesIntoTheEnamelAtItsBorder) {
    // A lesion is one brown-black area: no lighter seams where its cells meet. The fade into the enamel
    // lies in the columns and rows that only the last cell of a row or column shows, so it appears at the
    // border alone.
    const std::pair<const char*, int> cases[] = {{"16", BP_Oben},  {"36", BP_Oben},   {"11", BP_Vorne},
                                                 {"46", BP_Innen}, {"24", BP_Aussen}, {"33", BP_Hinten}};
    auto bright = [](Color32 c) { return std::max({int(c.r), int(c.g), int(c.b)}); };
    for (auto [tooth, side] : cases) {
        SCOPED_TRACE(std::string(tooth) + " side " + char(side));
        test::ShowFindings(itf(), "");
        const auto before = Main(std::string(tooth) + "_Master", tooth);
        Interface::PlotMatrix m{};
        for (int a = 5; a <= 8; ++a)
            for (int b = 5; b <= 8; ++b)
                m[a][b] = 3;
        itf().PlotTop(tooth, side, 0, m);
        const auto& tex = *Main(std::string(tooth) + "_Master", tooth)->mainTexture;
        const Box box = Changed(*before->mainTexture, tex);
        ASSERT_FALSE(box.empty());
        ASSERT_GE(box.x1 - box.x0, 20) << "four cells across";
        ASSERT_GE(box.y1 - box.y0, 20) << "four cells along";
        int lightInside = 0, n = 0;
        double inside = 0;
        for (int y = box.y0; y <= box.y1 - 3; ++y)
            for (int x = box.x0; x <= box.x1 - 3; ++x, ++n) {
                lightInside += bright(tex.GetPixel32(x, y)) > 110;
                inside += bright(tex.GetPixel32(x, y));
            }
        EXPECT_EQ(lightInside, 0) << "light seams inside the lesion";
        double right = 0, top = 0;
        for (int y = box.y0; y <= box.y1 - 3; ++y)
            right += bright(tex.GetPixel32(box.x1, y));
        for (int x = box.x0; x <= box.x1 - 3; ++x)
            top += bright(tex.GetPixel32(x, box.y1));
        EXPECT_GT(right / (box.y1 - 2 - box.y0), inside / n + 60) << "no fade on the right";
        EXPECT_GT(top / (box.x1 - 2 - box.x0), inside / n + 60) << "no fade at the top";
    }
}

TEST_F(SurfacePlots, PaintTheVisibleToothObjectAndAccumulateOverSides) {
    // Healthy hidden, prepared shown: the prepared object is painted.
    test::ShowFindings(itf(), "21|26||14|26|0|3|0|-1|-1|-1||");
    const auto prepBefore = Main("26_Preparation", "26");
    itf().PlotTop("26", BP_Oben, 0, OneCell(8, 8, 27));
    EXPECT_NE(Main("26_Preparation", "26"), prepBefore);
    EXPECT_FALSE(R("26_Master")->enabled);

    // Both hidden: the abraded object is painted in its slot 0, whatever its state.
    itf().HideToothObjects("26");
    const auto abrBefore = R("26_Abrasion")->sharedMaterials()[0];
    itf().PlotTop("26", BP_Oben, 0, OneCell(8, 8, 27));
    EXPECT_NE(R("26_Abrasion")->sharedMaterials()[0], abrBefore);
    EXPECT_FALSE(R("26_Abrasion")->enabled) << "painting does not show";

    // Five sides of one molar end up on one texture.
    test::ShowFindings(itf(), "");
    const auto original = Main("16_Master", "16")->mainTexture;
    int changed = 0;
    for (int pos : {BP_Vorne, BP_Hinten, BP_Innen, BP_Aussen, BP_Oben}) {
        itf().PlotTop("16", pos, 0, OneCell(7, 7, 3));
        const auto now = Main("16_Master", "16")->mainTexture;
        int n = 0;
        for (size_t i = 0; i < now->pixels32().size(); ++i)
            n += !(now->pixels32()[i] == original->pixels32()[i]);
        EXPECT_GT(n, changed) << "side " << char(pos) << " adds to the earlier plots";
        changed = n;
    }
    // The rebuild brings the delivered texture back.
    test::ShowFindings(itf(), "");
    EXPECT_EQ(Main("16_Master", "16")->mainTexture, itf().maToothBaseMaterials[5]->mainTexture);
}

TEST_F(SurfacePlots, SuccessivePlotsGiveTheSamePixelsWhoeverHoldsTheEarlierOnes) {
    // Later plots of a tooth take over the pixels of the texture they replace when nothing else holds
    // it; holding every intermediate material forces copies. Both must paint the same.
    auto runPlots = [&](std::vector<std::shared_ptr<engine::Material>>* keep) {
        test::ShowFindings(itf(), "");
        int n = 0;
        for (int pos : {BP_Vorne, BP_Hinten, BP_Innen, BP_Aussen, BP_Oben}) {
            itf().PlotTop("16", pos, 0, OneCell(3 + n, 12 - n, n % 2 ? 27 : 3));
            ++n;
            if (keep) keep->push_back(Main("16_Master", "16"));
        }
        return Main("16_Master", "16")->mainTexture->PixelHash();
    };
    std::vector<std::shared_ptr<engine::Material>> kept;
    const uint64_t copied = runPlots(&kept);
    std::vector<uint64_t> keptHashes;
    for (auto& m : kept)
        keptHashes.push_back(m->mainTexture->PixelHash());
    const uint64_t taken = runPlots(nullptr);
    EXPECT_EQ(taken, copied);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->mainTexture->width(), 256) << "a held texture keeps its pixels";
        EXPECT_EQ(kept[i]->mainTexture->PixelHash(), keptHashes[i]);
    }
    // A plot that fails on a missing stamp leaves the painted texture as it was.
    Interface::PlotMatrix bad{};
    bad[2][2] = 3;
    bad[9][9] = 512;
    itf().PlotTop("16", BP_Oben, 0, bad);
    EXPECT_EQ(Main("16_Master", "16")->mainTexture->PixelHash(), taken);
    EXPECT_EQ(Main("16_Master", "16")->mainTexture->width(), 256);
}

class ToothLabels : public test::HeadSceneTest {};

TEST_F(ToothLabels, PlacementSizeAndGlyphs) {
    struct Case {
        const char* tooth;
        const char* text;
        float d;
        float e;
    } cases[] = {{"27", "+", 13, 10},
                 {"37", "-", 9, 15},
                 {"46", "Ab", 2 + 13 + 2 + 9 + 2, 15},
                 {"35", "0", 12, 12},
                 {"45", "x1", 2 + 11 + 2 + 5 + 2, 12},
                 {"11", "WWWWWW", 100, 10}, // clipped at 100 pixels
                 {"21", "F\xC3\xBCll", 2 + 9 + 2 + 9 + 2 + 3 + 2 + 3 + 2, 10}};
    auto atlas = engine::Resources::Load<Texture2D>("Textures/ShowTextMap");
    ASSERT_NE(atlas, nullptr);
    for (const Case& c : cases) {
        itf().ShowText(c.tooth, c.text);
        GameObject* label = GameObject::Find(std::string(c.tooth) + "_ShowText");
        ASSERT_NE(label, nullptr) << c.tooth;
        EXPECT_EQ(label->transform()->parent(), GameObject::Find(c.tooth)->transform());
        EXPECT_LT(glm::length(label->transform()->localPosition - Vector3(0, 0, c.e)), 1e-4f) << c.tooth;
        EXPECT_LT(glm::length(label->transform()->lossyScale() - Vector3(c.d / 10, 2, 0.1f)), 1e-3f)
            << c.tooth;
        auto* r = label->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->enabled);
        const auto& m = r->sharedMaterials()[0];
        EXPECT_FLOAT_EQ(m->mainTextureScale.x, c.d / 100);
        EXPECT_FLOAT_EQ(m->mainTextureScale.y, 1);
        ASSERT_EQ(m->mainTexture->width(), 100);
        ASSERT_EQ(m->mainTexture->height(), 20);
        EXPECT_EQ(m->mainTexture->GetPixel32(0, 5), atlas->GetPixel32(580, 10)) << "background";
        EXPECT_NE(label->GetComponent<LookAtCamera>(), nullptr);
        itf().ShowText(c.tooth, "");
    }
    // The glyph block of '+' (punctuation row, x 400, width 9) lands at x 2.
    itf().ShowText("27", "+");
    const auto& tex =
        GameObject::Find("27_ShowText")->GetComponent<MeshRenderer>()->sharedMaterials()[0]->mainTexture;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(tex->GetPixel32(2 + x, y), atlas->GetPixel32(400 + x, y)) << x << "," << y;
    itf().ShowText("27", "");
    // German letters (UTF-8): "ß" (digit row, x 320, width 9) lands at x 2.
    itf().ShowText("27", "\xC3\x9F");
    const auto& sz =
        GameObject::Find("27_ShowText")->GetComponent<MeshRenderer>()->sharedMaterials()[0]->mainTexture;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(sz->GetPixel32(2 + x, y), atlas->GetPixel32(320 + x, 20 + y)) << x << "," << y;
    itf().ShowText("27", "");
}

TEST_F(ToothLabels, CharactersWithoutGlyphAreLoggedOncePerLabelInOneShortLine) {
    // A label from the practice server may be long and mostly without glyphs: one warning for the
    // label, not one per character (each repeating the label).
    const std::string text = "Ab" + std::string(3000, '@') + "\xC3\xA9";
    test::LogCapture log;
    itf().ShowText("16", text);
    size_t warnings = 0;
    for (const auto& l : log.lines) {
        warnings += l.find("no glyph") != std::string::npos;
        EXPECT_LE(l.size(), engine::Log::kMaxLine + 64) << "a log line is cut";
    }
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(log.Contains("no glyph for 3001 characters"));
    EXPECT_TRUE(log.Contains("[cut: "));
    // What has glyphs is still set: 'A' and 'b' at the start.
    GameObject* label = GameObject::Find("16_ShowText");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->GetComponent<MeshRenderer>()->sharedMaterials()[0]->mainTextureScale.x,
                    (2 + 13 + 2 + 9 + 2) / 100.0f);
    itf().ShowText("16", "");
}

TEST_F(ToothLabels, AnEmptyTextMarksTheLabelAndTheCollectorRemovesIt) {
    itf().ShowText("27", ""); // nothing to remove: nothing happens
    itf().ShowText("27", "+");
    GameObject* label = GameObject::Find("27_ShowText");
    ASSERT_NE(label, nullptr);
    itf().ShowText("27", "");
    EXPECT_EQ(GameObject::Find("27_ShowText"), nullptr);
    EXPECT_EQ(label->name(), "todelete");
    EXPECT_TRUE(label->CompareTag("todelete"));
    EXPECT_EQ(label->transform()->localScale, Vector3(0));
    EXPECT_TRUE(test::RunUntil([] { return GameObject::FindGameObjectsWithTag("todelete").empty(); }, 6 * 60))
        << "the collector passes every 5 s";
}

TEST_F(ToothLabels, TheLabelFacesTheCamera) {
    itf().ShowText("16", "Karies");
    test::RunFrames(1);
    GameObject* label = GameObject::Find("16_ShowText");
    ASSERT_NE(label, nullptr);
    const Vector3 toCamera =
        GameObject::Find("MainCamera")->transform()->position() - label->transform()->position();
    // The text side (-Z) looks at the camera.
    EXPECT_LT(glm::dot(glm::normalize(toCamera), label->transform()->forward()), -0.999f);
    itf().ShowText("16", "");
}

} // namespace
} // namespace sarnevo
