/*
 * Pins down the tooth catalogue that findings strings and scene object names rely on. The tests
 * call free functions and static Definitions members directly, so they need no scene, share no
 * state and can run in any order. Slots 0 to 31 are converted to two-digit tooth numbers and back,
 * then malformed or slotless numbers, object name suffixes and position codes are checked, with
 * SceneError as the expected refusal.
 */
#include "scene/Definitions.h"

#include <gtest/gtest.h>

using namespace sarnevo;

TEST(ToothCatalogue, SlotAndToothNumberAreInverseForAll32Teeth) {
    for (int slot = 0; slot < 32; ++slot) {
        const std::string fdi = GetFDIForIndex(slot);
        EXPECT_TRUE(IsToothNumber(fdi)) << fdi;
        EXPECT_EQ(GetIndexForFDI(fdi), slot) << fdi;
        EXPECT_EQ(RequireSlot(fdi), slot) << fdi;
    }
    // The first and last slot of each quadrant, as fixed values. The round trip above would also
    // pass if two quadrants were swapped in both directions; these pairs would not.
    const std::pair<int, const char*> anchors[] = {{0, "11"},  {7, "18"},  {8, "21"},  {15, "28"},
                                                   {16, "31"}, {23, "38"}, {24, "41"}, {31, "48"}};
    for (auto [slot, fdi] : anchors)
        EXPECT_EQ(GetFDIForIndex(slot), fdi);
}

TEST(ToothCatalogue, BackTeethAreTheMolarsOfEveryQuadrant) {
    for (int slot = -1; slot < 32; ++slot) {
        // slot % 8 is the place in the quadrant counted from 0, so 5, 6 and 7 are teeth 6, 7 and
        // 8: slot 13 gives 5 and is tooth 26. Slot -1 must give false, not fail.
        const bool molar = slot >= 0 && (slot % 8 == 5 || slot % 8 == 6 || slot % 8 == 7);
        EXPECT_EQ(IsBackTooth(slot), molar) << slot;
    }
}

TEST(ToothCatalogue, NumbersWithoutSlot) {
    // Two digits outside quadrants 1-4 follow the formula into values no table has.
    EXPECT_EQ(GetIndexForFDI("51"), -8);
    // 8 is also the slot of tooth 21, so the range of the result cannot reveal a bad number.
    EXPECT_EQ(GetIndexForFDI("19"), 8); // the formula's value; RequireSlot refuses it below
    // GetIndexForFDI insists on exactly two digits; a sign or a space does not count as one.
    for (const char* bad : {"", "1", "123", "1a", " 1", "+1", "-1"})
        EXPECT_THROW(GetIndexForFDI(bad), SceneError) << bad;
    for (const char* bad : {"51", "19", "10", "49", "00", "123"})
        EXPECT_THROW(RequireSlot(bad), SceneError) << bad;
}

TEST(ToothCatalogue, ObjectSuffixes) {
    EXPECT_EQ(Definitions::GetObjNameByObjIndex(BOI_GesunderZahn), "_Master");
    EXPECT_EQ(Definitions::GetObjNameByObjIndex(BOI_Krone), "_Crown");
    EXPECT_EQ(Definitions::GetObjNameByObjIndex(BOI_Bruecke), "_Crown");
    EXPECT_EQ(Definitions::GetObjNameByObjIndex(BOI_BandAussen), "_BandOut_Mesial");
    EXPECT_EQ(Definitions::GetObjNameByObjIndex(BOI_BandInnenDistal), "_BandIn_Distal");
    // The two indices just outside the table, one at each end.
    EXPECT_THROW(Definitions::GetObjNameByObjIndex(-1), SceneError);
    EXPECT_THROW(Definitions::GetObjNameByObjIndex(BOI_NumberOfEntries), SceneError);
    // Every suffix but the shared crown one names one kind only.
    for (int i = 0; i < BOI_NumberOfEntries; ++i)
        for (int j = i + 1; j < BOI_NumberOfEntries; ++j)
            if (!(i == BOI_Krone && j == BOI_Bruecke)) {
                EXPECT_NE(Definitions::ObjString[i], Definitions::ObjString[j]) << i << " " << j;
            }
}

TEST(ToothCatalogue, PositionsAreLetterCodes) {
    // The values are character codes, 118 being 'v', and findings strings carry them as decimal
    // numbers, so renumbering the enumeration would change what stored strings mean.
    EXPECT_EQ(BP_Vorne, 118);
    EXPECT_EQ(BP_Hinten, 104);
    EXPECT_EQ(BP_Innen, 105);
    EXPECT_EQ(BP_Aussen, 97);
    EXPECT_EQ(BP_Oben, 111);
    EXPECT_EQ(BP_Unten, 117);
    EXPECT_EQ(BP_Fehler, 102);
}
