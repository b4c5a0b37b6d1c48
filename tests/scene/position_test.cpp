// Tooth positions: move, elevate, tip, and their reset by the rebuild.
#include "tests/scene/HeadScene.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

using engine::Vector3;

// The helpers read the live scene by slot: T gives the tooth's current transform, HomePos and
// HomeRot its stored base pose, so expectations are written as offsets from home.
class ToothPositions : public test::HeadSceneTest {
protected:
    engine::Transform* T(const char* tooth) { return itf().goFDI[GetIndexForFDI(tooth)]->transform(); }
    Vector3 HomePos(const char* tooth) { return itf().vBasePos[GetIndexForFDI(tooth)]; }
    Vector3 HomeRot(const char* tooth) { return itf().vBaseRot[GetIndexForFDI(tooth)]; }
    // Angle in degrees between two rotations.
    static float Angle(engine::Quaternion a, engine::Quaternion b) {
        // q and -q are the same rotation, hence fabs. Rounding can lift the dot product of two
        // equal rotations just above 1, where acos gives NaN, hence the min. A dot of 0.5 gives 2
        // * 60 = 120 degrees.
        return 2 * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))) * engine::Mathf::Rad2Deg;
    }
};

TEST_F(ToothPositions, TipTiltsMirroredPerSide) {
    // dx and dz are offsets to the home angles. Teeth 11 and 31 take z negated (-5 becomes 5),
    // while 21 and 41 keep -5; x is not mirrored. For tooth 16 the second tilt of 0|0 replaces the
    // 15 instead of adding to it.
    struct Case {
        const char* findings;
        const char* tooth;
        float dx, dz;
    } cases[] = {
        {"17|11|0|-5||", "11", 0, 5},
        {"17|21|0|-5||", "21", 0, -5},
        {"17|41|0|-5||", "41", 0, -5},
        {"17|31|0|-5||", "31", 0, 5},
        {"17|36|12|0||", "36", 12, 0},
        {"17|26|-7|3||", "26", -7, 3},
        {"17|16|15|0||17|16|0|0||", "16", 0, 0},
        // The extremes of an int: the mirror of the most negative one is taken without overflow.
        {"17|25|3|-2147483648||", "25", 3, -2147483648.0f},
        {"17|45|-2147483648|2147483647||", "45", -2147483648.0f, 2147483647.0f},
    };
    for (const Case& c : cases) {
        test::ShowFindings(itf(), c.findings);
        // Compared as rotations: the lower parents' x of 270 makes the read-back angles ambiguous.
        const Vector3 r = HomeRot(c.tooth);
        EXPECT_LT(
            Angle(T(c.tooth)->localRotation, engine::Euler::ToQuaternion({r.x + c.dx, r.y, r.z + c.dz})),
            1e-2f)
            << c.findings;
        EXPECT_EQ(T(c.tooth)->localPosition, HomePos(c.tooth)) << c.findings;
    }
}

TEST_F(ToothPositions, ElevationStepsAlongEachJawsAxis) {
    // A step is 0.9 units. Upper teeth move along y against the sign of the step (-10 gives +9),
    // lower teeth along z with it (-3 gives -2.7). The steps 2 and -11 lie just outside the
    // accepted ones and leave tooth 11 at home.
    struct Case {
        const char* tooth;
        int steps;
        Vector3 offset;
    } cases[] = {
        {"11", 1, {0, -0.9f, 0}}, {"11", -10, {0, 9, 0}},  {"27", -2, {0, 1.8f, 0}},  {"11", 2, {0, 0, 0}},
        {"11", -11, {0, 0, 0}},   {"36", 1, {0, 0, 0.9f}}, {"44", -3, {0, 0, -2.7f}},
    };
    for (const Case& c : cases) {
        // The rebuild puts the teeth back home, so a case does not start from the offset of the
        // one before.
        test::ShowFindings(itf(), "");
        itf().ElevateTooth(c.tooth, c.steps);
        EXPECT_LT(glm::length(T(c.tooth)->localPosition - (HomePos(c.tooth) + c.offset)), 1e-4f)
            << c.tooth << " " << c.steps;
    }
}

TEST_F(ToothPositions, MoveTakesTheTargetsHomeAndClearsRaiseAndTilt) {
    // The move comes last, after a raise and a tilt of the same tooth. The exact match with the
    // home of 26 shows that both are dropped and not carried along.
    test::ShowFindings(itf(), "2|27|-2||17|27|10|5||3|27|26||");
    EXPECT_EQ(T("27")->localPosition, HomePos("26"));
    EXPECT_LT(Angle(T("27")->localRotation, engine::Euler::ToQuaternion(HomeRot("26"))), 1e-2f);
    EXPECT_EQ(itf().iMovedTo[GetIndexForFDI("27")], GetIndexForFDI("26"));
    EXPECT_EQ(T("26")->localPosition, HomePos("26")) << "the target stays where it is";

    // Later raises and tilts start from the new place; each keeps the other.
    itf().ElevateTooth("27", -2);
    itf().TipTooth("27", 4, 0);
    EXPECT_LT(glm::length(T("27")->localPosition - (HomePos("26") + Vector3(0, 1.8f, 0))), 1e-4f);
    const Vector3 r26 = HomeRot("26");
    EXPECT_LT(Angle(T("27")->localRotation, engine::Euler::ToQuaternion({r26.x + 4, r26.y, r26.z})), 1e-2f);

    // Both arguments are checked: an unknown target number throws just as an unknown tooth number
    // does.
    EXPECT_THROW(itf().MoveTooth("27", "51"), SceneError);
    EXPECT_THROW(itf().ElevateTooth("5", 1), SceneError);

    test::ShowFindings(itf(), "");
    EXPECT_EQ(T("27")->localPosition, HomePos("27"));
    // A tooth that has not moved holds its own slot in iMovedTo, not a special value such as -1.
    EXPECT_EQ(itf().iMovedTo[GetIndexForFDI("27")], GetIndexForFDI("27"));
}

} // namespace
} // namespace sarnevo
