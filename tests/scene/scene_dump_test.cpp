// The scene dump that integrators and our checks read after a findings string.
#include "tests/scene/HeadScene.h"

#include "scene/SceneDump.h"

#include <gtest/gtest.h>

#include <cinttypes>

namespace sarnevo {
namespace {

using nlohmann::ordered_json;

class SceneDump : public test::HeadSceneTest {
protected:
    // Returns null when the dump does not list the object, which is how hidden objects are tested.
    // The pointer goes into d, so the dump must be kept in a variable for as long as the result is
    // used.
    static const ordered_json* Object(const ordered_json& d, const std::string& name) {
        for (const auto& o : d["objects"])
            if (o["name"] == name) return &o;
        return nullptr;
    }
};

TEST_F(SceneDump, MembersTeethObjectsAndTextures) {
    std::string plot = "4|16|111|0";
    // The four leading fields are followed by 16 x 16 = 256 cell values, so i runs from 4 to 259.
    // Only i = 100, the cell with flat index 96, is set; it is enough to have the tooth painted.
    for (int i = 4; i < 260; ++i)
        plot += i == 100 ? "|3" : "|0";
    test::ShowFindings(
        itf(), "6|1||10|5|20|45|0.5||14|11|0|4|9|1|0|0||3|27|26||21|12||14|12|0|4|3|-1|-1|-1||8|33|0.25||" +
                   plot + "||");
    const ordered_json d = DumpScene(itf());

    // The ordered JSON type keeps insertion order, so this comparison fixes the order of the
    // members as well as their names.
    std::vector<std::string> keys;
    for (auto it = d.begin(); it != d.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"mode", "gender", "mouth", "camera", "teeth", "objects",
                                              "gumWeights", "stoppedAt"}));
    // Recession per tooth number, the lower jaw's too.
    EXPECT_EQ(d["gumWeights"].size(), 32u);
    EXPECT_FLOAT_EQ(d["gumWeights"]["33"].get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(d["gumWeights"]["43"].get<float>(), 0);
    EXPECT_EQ(d["mode"], 0);
    EXPECT_EQ(d["gender"], 1);
    EXPECT_FLOAT_EQ(d["mouth"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(d["camera"]["fov"].get<float>(), 45);
    EXPECT_FLOAT_EQ(d["camera"]["yaw"].get<float>(), 20);
    EXPECT_FLOAT_EQ(d["camera"]["pitch"].get<float>(), 5);
    EXPECT_EQ(d["camera"]["target"], "DefaultTarget");
    EXPECT_TRUE(d["stoppedAt"].is_null());

    ASSERT_EQ(d["teeth"].size(), 32u);
    EXPECT_EQ(d["teeth"][14]["name"], "27");
    // movedTo is a slot index, not a tooth number: 27 is slot 14 and its target 26 is slot 13.
    EXPECT_EQ(d["teeth"][14]["movedTo"], 13);
    const auto& home26 = itf().vBasePos[13];
    EXPECT_FLOAT_EQ(d["teeth"][14]["localPosition"][1].get<float>(), home26.y);
    // Angles are dumped in the range from 0 up to but not including 360, so a tilt of -5 has to
    // appear as 355.
    for (const auto& a : d["teeth"][0]["localEulerAngles"]) {
        EXPECT_GE(a.get<float>(), 0);
        EXPECT_LT(a.get<float>(), 360);
    }

    // Only objects whose renderers are on, each with its materials.
    EXPECT_NE(Object(d, "11_Master"), nullptr) << "a crown shown on a tooth does not hide the tooth";
    const ordered_json* crown = Object(d, "11_Crown");
    ASSERT_NE(crown, nullptr);
    ASSERT_EQ((*crown)["materials"].size(), 3u);
    const auto& gold = (*crown)["materials"][0];
    EXPECT_EQ(gold["name"], "GoldTooth");
    EXPECT_EQ(gold["shader"], "Diffuse");
    EXPECT_EQ(gold["color"], (ordered_json::array({1.0, 0.0, 0.0, 1.0})));
    EXPECT_EQ(gold["mainTexture"], "Textures/Misc/GoldTooth");
    // Instruction 21 hid the tooth, so its healthy object is missing from the dump although its
    // crown is listed.
    EXPECT_EQ(Object(d, "12_Master"), nullptr);
    EXPECT_TRUE((*Object(d, "12_Crown"))["materials"][0]["mainTexture"].is_null()) << "weiss has no texture";

    const auto& painted =
        engine::GameObject::Find("16_Master")->GetComponent<engine::MeshRenderer>()->sharedMaterials()[2];
    char want[64];
    // A painted texture is identified by its size and pixel hash instead of an asset path. The
    // hash is padded to 16 hex digits, so the text has a fixed length of 34 characters and fits
    // the buffer.
    std::snprintf(want, sizeof want, "generated:256x256:%016" PRIx64, painted->mainTexture->PixelHash());
    EXPECT_EQ((*Object(d, "16_Master"))["materials"][2]["mainTexture"], want);

    test::ShowFindings(itf(), "6|0||14|11|0|x||6|1||");
    // stoppedAt counts instructions from 0: 6|0 is number 0 and the one with x in place of a
    // number is 1. It is null above, where the whole string ran.
    EXPECT_EQ(DumpScene(itf())["stoppedAt"], 1);
}

} // namespace
} // namespace sarnevo
