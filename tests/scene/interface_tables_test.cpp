// Pure tables of the scene model: surface slots, grid transformations, root material lists.
#include "scene/Definitions.h"
#include "scene/Interface.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

TEST(SurfaceTable, SlotsPerSideAndJaw) {
    Interface itf;
    struct Case {
        int slot, side, slotExpected;
    } cases[] = {
        {5, 4, 9},   // 16 top
        {8, 0, 2},   // 21 front, as 11
        {0, 0, 2},   // 11 front
        {16, 0, 5},  // 31 front
        {3, 4, 1},   // 14 top
        {22, 0, 0},  // 37 front
        {29, 3, 0},  // 46 outer
        {31, 2, 4},  // 48 inner
        {32, 0, -1}, // no slot
        {-1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(itf.GetMaterialBySide(c.slot, c.side), c.slotExpected) << c.slot << "/" << c.side;
    EXPECT_THROW(itf.GetMaterialBySide(0, 5), SceneError);
    EXPECT_THROW(itf.GetMaterialBySide(0, -1), SceneError);
    EXPECT_TRUE(itf.IsToothMaterialNr(0, 0));
    EXPECT_FALSE(itf.IsToothMaterialNr(0, 5));
    EXPECT_FALSE(itf.IsToothMaterialNr(0, 6));
}

Interface::PlotMatrix Numbered() {
    Interface::PlotMatrix m{};
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            m[a][b] = a * 16 + b;
    return m;
}

TEST(PlotGrid, FlipTransformations) {
    const auto src = Numbered();
    struct Case {
        int axis;
        int a, b;         // a cell of the result
        int fromA, fromB; // the source cell it comes from
    } cases[] = {
        {0, 0, 3, 15, 3},  // R0: first index reversed
        {1, 2, 0, 2, 15},  // R1: second index reversed
        {2, 1, 4, 11, 14}, // A: anti-diagonal mirror M[15-b][15-a]
        {3, 1, 4, 4, 1},   // T: transpose
    };
    for (const Case& c : cases) {
        auto m = src;
        Interface::Flip(c.axis, m);
        EXPECT_EQ(m[c.a][c.b], src[c.fromA][c.fromB]) << "axis " << c.axis;
    }
    auto m = src;
    Interface::Flip(4, m);
    EXPECT_EQ(m, src);
    Interface::Flip(-1, m);
    EXPECT_EQ(m, src);
    // Each transformation is its own inverse.
    for (int axis = 0; axis < 4; ++axis) {
        auto twice = src;
        Interface::Flip(axis, twice);
        Interface::Flip(axis, twice);
        EXPECT_EQ(twice, src) << axis;
    }
}

TEST(RootTables, MaterialListsPerTooth) {
    struct Case {
        const char* tooth;
        std::array<int, 5> list;
    } cases[] = {
        {"11", {5, 6, 7, 8, 9}}, {"25", {5, 6, 7, 8, 9}}, {"14", {0, 6, 7, 8, 9}}, {"24", {0, 6, 7, 8, 9}},
        {"16", {0, 5, 6, 7, 8}}, {"28", {0, 5, 6, 7, 8}}, {"31", {1, 6, 7, 8, 9}}, {"44", {1, 6, 7, 8, 9}},
        {"32", {1, 4, 6, 7, 9}}, {"42", {1, 4, 6, 7, 9}}, {"35", {2, 6, 7, 8, 9}}, {"48", {2, 6, 7, 8, 9}},
        {"36", {1, 3, 6, 7, 9}}, {"46", {1, 3, 6, 7, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Interface::GetWurzelMaterialList(GetIndexForFDI(c.tooth)), c.list) << c.tooth;
    EXPECT_THROW(Interface::GetWurzelMaterialList(-8), SceneError);
}

} // namespace
} // namespace sarnevo
