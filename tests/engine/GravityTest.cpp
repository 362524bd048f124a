/*
 * Checks gravity from a single pair up to whole steps of a TGSystem. Attract adds the pull of two
 * bodies to their forces and notes a contact in MergePartner; MergeObjects joins two bodies into
 * the first one passed and removes the other, so later bodies move down an index. A step runs
 * either as CalcStep or in phases, where ResolveContacts works on the partners that
 * CalcForcesSlice recorded before it and MoveSlice then moves the bodies. Many comparisons are
 * exact on purpose, because both thread count and argument order could otherwise change the last
 * bits unnoticed.
 */
#include <gtest/gtest.h>

#include "tests/common/SameBodies.h"
#include "tests/common/TestScenes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

TEST(Attract, PairForceIsNewtonianAndExactlyOpposite)
{
    // Only mass and B's x are set, so the test relies on new bodies starting at the origin with
    // zero force and zero diameter.
    TMasseObjekt A, B;
    A.Mass = B.Mass = 1e24;
    B.PosX = 1e9;
    EXPECT_FALSE(TGSystem::Attract(&A, &B, false));
    const double Expected = (1e48 / 1e18) * GravityConstant;
    EXPECT_DOUBLE_EQ(A.ForceX, Expected); // A pulled towards B (+x)
    // Compared bit by bit, not within a tolerance: the two forces must be the same number with
    // opposite sign, or a pair would slowly push itself along.
    EXPECT_TRUE(SameBits(A.ForceX, -B.ForceX));
    EXPECT_EQ(A.ForceY, 0.0);
    EXPECT_EQ(B.ForceY, 0.0);
}

// With the last argument true, only the first body may be written, force and partner alike. That
// lets slices work side by side, each writing its own bodies while reading the others.
TEST(Attract, OneSidedWritesOnlyA)
{
    TMasseObjekt A, B;
    A.Mass = B.Mass = 1.0;
    // The contact distance is half the sum of the diameters, (10 + 10) / 2 = 10, so at 3 apart the
    // bodies touch.
    A.Diameter = B.Diameter = 10.0;
    B.PosY = 3.0;
    EXPECT_TRUE(TGSystem::Attract(&A, &B, true));
    EXPECT_GT(A.ForceY, 0.0);
    EXPECT_EQ(B.ForceY, 0.0);
    EXPECT_EQ(A.MergePartner, &B);
    EXPECT_EQ(B.MergePartner, nullptr);
}

// One pair on the x axis. Diameters 2 and 4 touch below (2 + 4) / 2 = 3, and the comparison is
// strict.
struct ContactCase {
    const char* Label;
    double Distance;
    double DiameterA, DiameterB;
    bool Touch;
};

class AttractContact : public ::testing::TestWithParam<ContactCase> { };

TEST_P(AttractContact, TouchesOnlyWhenCloserThanTheRadii)
{
    const ContactCase& C = GetParam();
    TMasseObjekt A, B;
    A.Mass = B.Mass = 1e20;
    A.Diameter = C.DiameterA;
    B.Diameter = C.DiameterB;
    B.PosX = C.Distance;
    EXPECT_EQ(TGSystem::Attract(&A, &B, false), C.Touch);
    EXPECT_EQ(A.MergePartner, C.Touch ? &B : nullptr);
    EXPECT_EQ(B.MergePartner, C.Touch ? &A : nullptr);
    // At distance 0 a plain division by the distance would give NaN or infinity, which is why the
    // two samePoint cases need this check.
    EXPECT_TRUE(std::isfinite(A.ForceX) && std::isfinite(B.ForceX));
}

// The nextafter case is the largest double below 3, so the limit is tested to the last bit. In
// samePointNoSize the diameters add up to 0, and a distance of 0 is not below 0, hence no contact.
INSTANTIATE_TEST_SUITE_P(Cases, AttractContact,
                         ::testing::Values(ContactCase{"exactlyRadii", 3.0, 2.0, 4.0, false},
                                           ContactCase{"tinyBitCloser", std::nextafter(3.0, 0.0), 2.0, 4.0, true},
                                           ContactCase{"farApart", 1e9, 2.0, 4.0, false},
                                           ContactCase{"samePoint", 0.0, 2.0, 4.0, true},
                                           ContactCase{"samePointNoSize", 0.0, 1.0, -1.0, false}),
                         [](const auto& Info) { return std::string(Info.param.Label); });

// Two bodies on one point have no direction to pull in, so the force stays at zero even for huge
// masses, while the contact is still reported.
TEST(Attract, SamePointAddsNoForce)
{
    TMasseObjekt A, B;
    A.Mass = B.Mass = 1e30;
    A.Diameter = B.Diameter = 1.0;
    A.PosX = B.PosX = 5.0;
    EXPECT_TRUE(TGSystem::Attract(&A, &B, false));
    EXPECT_EQ(A.ForceX, 0.0);
    EXPECT_EQ(A.ForceY, 0.0);
    EXPECT_EQ(B.ForceX, 0.0);
}

// Name is the expected joined name: the heavier body's comes first, and on equal masses the second
// body's does.
struct MergeCase {
    const char* Label;
    double MassA, MassB;
    const char* Name;
};

class MergeObjects : public ::testing::TestWithParam<MergeCase> { };

TEST_P(MergeObjects, ConservesMassAndMomentumHeavierNameFirst)
{
    const MergeCase& C = GetParam();
    TGSystem System;
    System.AddObject(MakeBody("A", C.MassA, 1.0, 0.0, 0.0, 0.0, 0.0));
    System.AddObject(MakeBody("B", C.MassB, 1.0, 4.0, 0.0, 4.0, 0.0));
    // The pointer is kept across the merge because the first argument must survive in place, even
    // when it is the lighter body.
    PMasseObjekt A = System.GetObject(0);
    A->Color = 0x0000FF;
    System.GetObject(1)->Color = 0x00FF00;
    A->ForceX = 7.0;
    System.MergeObjects(A, System.GetObject(1));
    ASSERT_EQ(System.GetCount(), 1);
    EXPECT_EQ(System.GetObject(0), A);
    EXPECT_EQ(A->Name, C.Name);
    EXPECT_EQ(A->Mass, C.MassA + C.MassB);
    // A starts at rest at x = 0, so B alone supplies the momentum and the weighted position. For
    // masses 1 and 3 that is 3 * 4 = 12, giving speed and position 12 / 4 = 3.
    const double Momentum = C.MassB * 4.0;
    EXPECT_DOUBLE_EQ(A->Mass * A->SpeedX, Momentum);
    EXPECT_DOUBLE_EQ(A->PosX, C.MassB * 4.0 / (C.MassA + C.MassB));
    EXPECT_EQ(A->Color, 0x0000FF) << "the first body's colour survives";
    EXPECT_EQ(A->ForceX, 7.0) << "force gathered on A is kept";
    EXPECT_EQ(A->MergePartner, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeObjects,
                         ::testing::Values(MergeCase{"firstHeavier", 3.0, 1.0, "A#B"},
                                           MergeCase{"secondHeavier", 1.0, 3.0, "B#A"},
                                           MergeCase{"equal", 2.0, 2.0, "B#A"}),
                         [](const auto& Info) { return std::string(Info.param.Label); });

// Whole numbers make the result exact: (3 * 0 + 1 * 4) / 4 = 1 for both position and speed.
TEST(MergeObjectsValues, WorkedExample)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 3.0, 1.0, 0.0, 0.0, 0.0));
    System.AddObject(MakeBody("B", 1.0, 1.0, 4.0, 0.0, 4.0));
    System.MergeObjects(System.GetObject(0), System.GetObject(1));
    EXPECT_EQ(System.GetObject(0)->PosX, 1.0);
    EXPECT_EQ(System.GetObject(0)->SpeedX, 1.0);
    EXPECT_EQ(System.GetObject(0)->Mass, 4.0);
}

// The merged diameter is the cube root of the summed cubes. Signs count: -3 and 1 give -27 + 1 =
// -26 and so a negative diameter, while 2 and -2 give exactly 0.
struct DiameterCase {
    const char* Label;
    double DA, DB, Expected;
};

class MergedDiameter : public ::testing::TestWithParam<DiameterCase> { };

TEST_P(MergedDiameter, ConservesVolumeAndStaysFinite)
{
    const DiameterCase& C = GetParam();
    TGSystem System;
    System.AddObject(MakeBody("A", 1.0, C.DA));
    System.AddObject(MakeBody("B", 1.0, C.DB, 10.0));
    System.MergeObjects(System.GetObject(0), System.GetObject(1));
    const double D = System.GetObject(0)->Diameter;
    EXPECT_TRUE(std::isfinite(D));
    // The tolerance is relative for expected values above 1 in size and absolute below, so that an
    // expected 0 does not demand an exact match.
    EXPECT_NEAR(D, C.Expected, 1e-12 * std::max(1.0, std::fabs(C.Expected)));
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedDiameter,
                         ::testing::Values(DiameterCase{"twoOfTwo", 2.0, 2.0, std::cbrt(16.0)},
                                           DiameterCase{"cancelOut", 2.0, -2.0, 0.0},
                                           DiameterCase{"negativeSum", -3.0, 1.0, -std::cbrt(26.0)}),
                         [](const auto& Info) { return std::string(Info.param.Label); });

TEST(MergeObjectsNames, CapAtOneHundredCharacters)
{
    // Joining "b" adds two characters: 98 + 2 = 100 still fits, 99 + 2 = 101 does not. The long
    // name has no room for a "#(M)" behind it either, so only "(M)" remains.
    const struct {
        std::size_t LengthA;
        const char* Expected; // nullptr: the joined name itself
    } Cases[] = {{98, nullptr}, {99, "(M)"}};
    for (const auto& C : Cases) {
        TGSystem System;
        System.AddObject(MakeBody(std::string(C.LengthA, 'a'), 2.0, 1.0));
        System.AddObject(MakeBody("b", 1.0, 1.0, 5.0));
        System.MergeObjects(System.GetObject(0), System.GetObject(1));
        const std::string Joined = std::string(C.LengthA, 'a') + "#b";
        EXPECT_EQ(System.GetObject(0)->Name, C.Expected ? C.Expected : Joined) << C.LengthA;
    }
    // "(M)" joins like any other name.
    TGSystem System;
    System.AddObject(MakeBody("(M)", 2.0, 1.0));
    System.AddObject(MakeBody("x", 1.0, 1.0, 5.0));
    System.MergeObjects(System.GetObject(0), System.GetObject(1));
    EXPECT_EQ(System.GetObject(0)->Name, "(M)#x");
}

// A core that swallows body after body keeps its own name in front once the
// joined names grow too long, the heavier one's whichever comes first in
// the list.
TEST(MergeObjectsNames, ACappedNameKeepsTheCoresName)
{
    TGSystem System;
    System.AddObject(MakeBody("Kern A", 1e41, 1.0));
    // The names fill up exactly 100 characters at K = 25 (6 + 10 * 3 + 16 * 4) and pass the limit
    // at K = 26, so the loop covers the cut and the growth after it.
    for (int K = 0; K < 40; ++K) {
        std::string Name = "A";
        Name += std::to_string(K);
        System.AddObject(MakeBody(Name, 1e30, 1.0, 5.0));
        // The core is passed first on even K and second on odd K. Either way one body is left, so
        // it is found at index 0 again.
        if (K % 2 == 0)
            System.MergeObjects(System.GetObject(0), System.GetObject(1));
        else
            System.MergeObjects(System.GetObject(1), System.GetObject(0));
        const std::string& Merged = System.GetObject(0)->Name;
        ASSERT_LE(Merged.size(), 100u);
        // rfind with position 0 can only match at the start, which makes this a test for a prefix.
        EXPECT_EQ(Merged.rfind("Kern A#", 0), 0u) << Merged;
    }
    EXPECT_EQ(System.GetObject(0)->Name.rfind("Kern A#(M)", 0), 0u) << System.GetObject(0)->Name;
    // A core whose own name leaves no room for the mark, and one that is the mark.
    for (const std::string& Core : {std::string(97, 'k'), std::string("(M)")}) {
        TGSystem Long;
        Long.AddObject(MakeBody(Core + "#" + std::string(95, 's'), 2.0, 1.0));
        Long.AddObject(MakeBody("b", 1.0, 1.0, 5.0));
        Long.MergeObjects(Long.GetObject(0), Long.GetObject(1));
        EXPECT_EQ(Long.GetObject(0)->Name, "(M)") << Core;
    }
}

// A step with a single body is skipped altogether: at speed 100 it would otherwise be at x = 1005
// after 10 seconds.
TEST(CalcStep, LoneBodyDoesNotMove)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1.0, 1.0, 5.0, 6.0, 100.0, 200.0));
    System.CalcStep(10.0);
    EXPECT_EQ(System.GetObject(0)->PosX, 5.0);
    EXPECT_EQ(System.GetObject(0)->PosY, 6.0);
}

TEST(CalcStep, TouchingPairMergesAndStillMovesThatStep)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1.0, 2.0, 0.0, 0.0, 1.0, 0.0));
    System.AddObject(MakeBody("B", 1.0, 2.0, 1.0, 0.0, 1.0, 0.0));
    System.CalcStep(1.0);
    ASSERT_EQ(System.GetCount(), 1);
    // Forces of the pair cancel on the survivor only if B's were added; the
    // survivor keeps only A's, so it is pushed towards where B was.
    const double PosAfterFirst = System.GetObject(0)->PosX;
    // 0.5 is the pair's centre and 1.0 the way covered at speed 1 in one second. The leftover pull
    // adds only something like 1e-11, which is still far above the rounding of a double here.
    EXPECT_GT(PosAfterFirst, 0.5 + 1.0);
    const double PosX = System.GetObject(0)->PosX;
    System.CalcStep(1.0);
    EXPECT_EQ(System.GetObject(0)->PosX, PosX) << "a lone body stands still";
}

// A and C are 3 apart, beyond their contact distance of 2, and only come together through B. A and
// B joined lie at 0.75 with diameter cbrt(16), about 2.52, so C is 2.25 away with contact below
// about 2.26.
TEST(CalcStep, ChainOfThreeMergesWithinOneStep)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1.0, 2.0, 0.0));
    System.AddObject(MakeBody("B", 1.0, 2.0, 1.5));
    System.AddObject(MakeBody("C", 1.0, 2.0, 3.0));
    System.CalcStep(0.0);
    ASSERT_EQ(System.GetCount(), 1);
    EXPECT_EQ(System.GetObject(0)->Name, "B#A#C") << "equal masses put B first, then the heavier grown body";
    EXPECT_EQ(System.GetObject(0)->Mass, 3.0);
}

TEST(CalcStep, ZeroTimeStepChangesNoSpeedOrPosition)
{
    auto System = WindowCube(9);
    // A second, untouched scene serves as the reference, so WindowCube must build the same bodies
    // on each call.
    auto Before = WindowCube(9);
    System->CalcStep(0.0);
    for (std::int32_t I = 0; I < 9; ++I) {
        EXPECT_EQ(System->GetObject(I)->PosX, Before->GetObject(I)->PosX);
        EXPECT_EQ(System->GetObject(I)->SpeedX, Before->GetObject(I)->SpeedX);
    }
}

// The arguments are a slice's index and the number of slices. An index that is negative or not
// below the number must leave the bodies alone; slice 1 of 3 takes bodies 1 and 4 out of seven, as
// 7 is already past the end.
TEST(Slices, BadArgumentsDoNothingAndStridesPickTheirBodies)
{
    auto System = WindowCube(7);
    // 123.0 is a marker that no computed force is expected to hit, so a changed value shows which
    // bodies the slice wrote.
    for (std::int32_t I = 0; I < 7; ++I)
        System->GetObject(I)->ForceX = 123.0;
    System->CalcForcesSlice(2, 2);
    System->CalcForcesSlice(-1, 4);
    for (std::int32_t I = 0; I < 7; ++I)
        EXPECT_EQ(System->GetObject(I)->ForceX, 123.0);
    System->CalcForcesSlice(1, 3);
    for (std::int32_t I = 0; I < 7; ++I)
        EXPECT_EQ(System->GetObject(I)->ForceX != 123.0, I == 1 || I == 4) << I;

    // Every body moving at 1 m/s: a slice that moves a body it should not
    // shifts it by a million metres.
    for (std::int32_t I = 0; I < 7; ++I)
        System->GetObject(I)->SpeedX = 1.0;
    System->MoveSlice(2, 2, 1e6);
    System->MoveSlice(-1, 4, 1e6);
    for (std::int32_t I = 0; I < 7; ++I)
        EXPECT_EQ(System->GetObject(I)->PosX, WindowCube(7)->GetObject(I)->PosX) << I;
    System->MoveSlice(1, 3, 1e6);
    for (std::int32_t I = 0; I < 7; ++I)
        EXPECT_EQ(System->GetObject(I)->PosX != WindowCube(7)->GetObject(I)->PosX, I == 1 || I == 4) << I;
}

TEST(Slices, PartnerIsTheTouchingBodyWithTheHighestIndex)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1.0, 2.0, 0.0));
    System.AddObject(MakeBody("B", 1.0, 2.0, 1.0));
    System.AddObject(MakeBody("C", 1.0, 2.0, -1.0));
    System.AddObject(MakeBody("D", 1.0, 2.0, 100.0));
    // Slice 0 of 1 covers all bodies in one call. A touches B and C alike at distance 1, and C
    // wins with index 2; D is far from everyone and gets no partner.
    System.CalcForcesSlice(0, 1);
    EXPECT_EQ(System.GetObject(0)->MergePartner, System.GetObject(2));
    EXPECT_EQ(System.GetObject(3)->MergePartner, nullptr);
}

TEST(ResolveContacts, PartnerAbsorbedEarlierInThePassIsSkipped)
{
    // Three mutually touching bodies: 0 -> 2, 1 -> 2, 2 -> 1. Body 0 absorbs
    // body 2 first; body 1's partner is gone then and must not be touched.
    TGSystem System;
    System.AddObject(MakeBody("A", 1.0, 4.0, 0.0));
    System.AddObject(MakeBody("B", 1.0, 4.0, 1.0));
    System.AddObject(MakeBody("C", 1.0, 4.0, 2.0));
    System.CalcForcesSlice(0, 1);
    // The case only arises if body 1 points at the body that body 0 takes first, so a different
    // choice of partner stops the test here.
    ASSERT_EQ(System.GetObject(1)->MergePartner, System.GetObject(2));
    System.ResolveContacts();
    ASSERT_EQ(System.GetCount(), 2);
    EXPECT_EQ(System.GetObject(0)->Name, "C#A");
    EXPECT_EQ(System.GetObject(1)->Name, "B");
    EXPECT_EQ(System.GetObject(1)->MergePartner, nullptr);
    // A and C merged at x = 1, exactly where B is, so the next step sees a contact at distance 0.
    PhasedStep(System, 1, 1.0); // found again in the next step
    EXPECT_EQ(System.GetCount(), 1);
}

TEST(ResolveContacts, AllOnOnePointEndInFewBodiesWithoutFault)
{
    TGSystem System;
    System.CreateCube(50, 0.0, 1.0, 2.0, 1.0, 1.0);
    // Every body records the last one as its partner, so one merge happens
    // per pass and the others find their contact again in the next step.
    PhasedStep(System, 3, 1.0);
    EXPECT_EQ(System.GetCount(), 49);
    // From 49 bodies at one merge per step, 48 steps are needed; the limit of 60 leaves slack but
    // keeps a stuck merge from looping forever.
    for (int Step = 0; Step < 60 && System.GetCount() > 1; ++Step)
        PhasedStep(System, 3, 1.0);
    EXPECT_EQ(System.GetCount(), 1);
    EXPECT_TRUE(std::isfinite(System.GetObject(0)->PosX));
}

// The two ways of stepping can only agree bit for bit while nothing touches: CalcStep can merge a
// whole chain within one step, whereas the phased step leaves a contact whose partner is gone to
// the next.
TEST(Determinism, SingleThreadAndPhasedAgreeWithoutContacts)
{
    auto Single = WindowCube(60);
    auto Phased = WindowCube(60);
    for (int Step = 0; Step < 20; ++Step) {
        Single->CalcStep(60.0);
        PhasedStep(*Phased, 1, 60.0);
    }
    ASSERT_EQ(Single->GetCount(), 60) << "the lattice must not merge in this test";
    EXPECT_TRUE(SameBodies(*Single, *Phased));
}

TEST(Determinism, PhasedStepIsTheSameForAnyThreadCount)
{
    for (auto Make : {&WindowCube, &WindowSpiral}) {
        auto Reference = Make(120);
        for (int Step = 0; Step < 300; ++Step)
            PhasedStep(*Reference, 1, 3600.0);
        ASSERT_LT(Reference->GetCount(), 120) << "the contact pass must take part in the comparison";
        // 7 does not divide 120, so slices of unequal length are compared as well.
        for (std::int32_t Threads : {2, 3, 7}) {
            auto System = Make(120);
            for (int Step = 0; Step < 300; ++Step)
                PhasedStep(*System, Threads, 3600.0);
            EXPECT_TRUE(SameBodies(*Reference, *System)) << Threads << " threads";
        }
    }
}

TEST(Conservation, ContactPassKeepsMassExactlyAndMomentumToRounding)
{
    // A spiral squeezed so that many bodies touch at once; integer masses
    // make the total mass exact in any order of summation.
    TGSystem System;
    System.CreateSpiral(300, 7.0, 1.0, 1.0, 301.0, 30.0, 40.0);
    auto Totals = [](const TGSystem& S) {
        double M = 0, Px = 0, Py = 0;
        for (std::int32_t I = 0; I < S.GetCount(); ++I) {
            M += S.GetObject(I)->Mass;
            Px += S.GetObject(I)->Mass * S.GetObject(I)->SpeedX;
            Py += S.GetObject(I)->Mass * S.GetObject(I)->SpeedY;
        }
        return std::array<double, 3>{M, Px, Py};
    };
    const auto Before = Totals(System);
    // Forces and contacts only, with no MoveSlice, so a change in the totals can come from the
    // merging alone.
    System.CalcForcesSlice(0, 1);
    System.ResolveContacts();
    const auto After = Totals(System);
    EXPECT_LT(System.GetCount(), 300) << "bodies must have merged";
    EXPECT_EQ(After[0], Before[0]);
    // The momenta may cancel to almost nothing in the sum, so the tolerance follows a generous
    // size of the terms instead of the sum itself: about 1.9e8 * 1e-13 = 1.9e-5.
    const double Scale = 301.0 * 300 * 7.0 * 300;
    EXPECT_NEAR(After[1], Before[1], Scale * 1e-13);
    EXPECT_NEAR(After[2], Before[2], Scale * 1e-13);
}

// Negative masses are allowed (files may hold them); a body that meets its
// opposite leaves a merged body of mass 0, which must not turn anything NaN.
TEST(MassesThatCancel, MergeLiesMidwayWithTheMeanSpeed)
{
    TGSystem System;
    System.AddObject(MakeBody("Plus", 2.0, 2.0, 0.0, 2.0, 1.0, 0.0));
    System.AddObject(MakeBody("Minus", -2.0, 2.0, 4.0, 0.0, 3.0, -2.0));
    // A mean weighted by mass would divide by 2 + (-2) = 0, so the plain mean is expected: x = (0
    // + 4) / 2 = 2, y speed = (0 - 2) / 2 = -1. The masses are compared with their sign, since
    // equal amounts would have put "Minus" first.
    System.MergeObjects(System.GetObject(0), System.GetObject(1));
    const TMasseObjekt& M = *System.GetObject(0);
    EXPECT_EQ(M.Name, "Plus#Minus");
    EXPECT_EQ(M.Mass, 0.0);
    EXPECT_EQ(M.PosX, 2.0);
    EXPECT_EQ(M.PosY, 1.0);
    EXPECT_EQ(M.SpeedX, 2.0);
    EXPECT_EQ(M.SpeedY, -1.0);
    EXPECT_EQ(M.Diameter, std::exp(std::log(2.0) / 3.0) * 2.0);
}

TEST(MassesThatCancel, LaterStepsStayFiniteAndTheMasslessBodyCoasts)
{
    const auto Make = [] {
        auto System = std::make_unique<TGSystem>();
        System->AddObject(MakeBody("Plus", 1e20, 10.0, 0.0, 0.0, 0.0, 0.0));
        System->AddObject(MakeBody("Minus", -1e20, 10.0, 4.0, 0.0, 0.0, 2.0));
        System->AddObject(MakeBody("Far", 1e24, 1.0, 1e9, 0.0));
        return System;
    };
    // 0 stands for CalcStep, the other values are thread counts of the phased step.
    for (const std::int32_t Threads : {0, 1, 2}) {
        auto System = Make();
        for (int Step = 0; Step < 3; ++Step) {
            if (Threads == 0)
                System->CalcStep(1.0);
            else
                PhasedStep(*System, Threads, 1.0);
        }
        ASSERT_EQ(System->GetCount(), 2) << Threads;
        const TMasseObjekt& Merged = *System->GetObject(0);
        EXPECT_EQ(Merged.Mass, 0.0);
        // Mean of the speeds 0 and 2. The merge happens in the first step, so three steps of one
        // second carry the body from y = 0 to 3, and no force may be divided by its zero mass.
        EXPECT_EQ(Merged.SpeedY, 1.0) << Threads;
        EXPECT_EQ(Merged.PosX, 2.0) << Threads;
        EXPECT_EQ(Merged.PosY, 3.0) << Threads;
        const TMasseObjekt& Far = *System->GetObject(1);
        for (const double V :
             {Merged.ForceX, Merged.ForceY, Far.ForceX, Far.ForceY, Far.SpeedX, Far.SpeedY, Far.PosX, Far.PosY})
            EXPECT_TRUE(std::isfinite(V)) << Threads;
        // Read after the last step, when the massless body is the only other one left.
        EXPECT_EQ(Far.ForceX, 0.0) << "a body without mass pulls nothing";
    }
}

// Plummer softening: the pull of two bodies r apart is G ma mb r /
// (r^2 + e^2)^(3/2), and they touch when sqrt(r^2 + e^2) is below the mean of
// their diameters; 0 is plain gravity to the bit.
TEST(Softening, PullAndContactAtTheSoftenedDistance)
{
    // Diameters is the sum for both bodies, so contact lies at half of it. R = 3e9 with Epsilon =
    // 4e9 gives a softened distance of 5e9: 9.9e9 / 2 = 4.95e9 stays clear, 10.1e9 / 2 = 5.05e9
    // touches.
    const struct {
        double R, Epsilon, Diameters;
        bool Touch;
    } Cases[] = {
        {3e9, 0.0, 1e9, false},   {3e9, 4e9, 1e9, false},   {3e9, 4e9, 9.9e9, false},
        {3e9, 4e9, 10.1e9, true}, {0.0, 4e9, 10.1e9, true}, {1e9, 0.0, 2.1e9, true},
    };
    const auto Body = [](double Mass, double Diameter, double X, double Y) {
        TMasseObjekt B;
        B.Mass = Mass;
        B.Diameter = Diameter;
        B.PosX = X;
        B.PosY = Y;
        return B;
    };
    for (const auto& Case : Cases) {
        TMasseObjekt A = Body(2e30, Case.Diameters / 2.0, 0.0, 0.0);
        // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the distance stays R
        // while both force components are used.
        TMasseObjekt B = Body(6e24, Case.Diameters / 2.0, Case.R * 0.6, Case.R * 0.8);
        // Attract takes the softening length already squared.
        const bool Touch = TGSystem::Attract(&A, &B, false, Case.Epsilon * Case.Epsilon);
        const double S2 = Case.R * Case.R + Case.Epsilon * Case.Epsilon;
        const double Pull = GravityConstant * 2e30 * 6e24 * Case.R / (S2 * std::sqrt(S2));
        // For R = 0 the expected pull and the tolerance are both 0, so the force must then be
        // exactly zero.
        EXPECT_NEAR(std::hypot(A.ForceX, A.ForceY), Pull, 1e-14 * Pull) << Case.R << " " << Case.Epsilon;
        EXPECT_EQ(A.ForceX, -B.ForceX);
        EXPECT_EQ(Touch, Case.Touch) << Case.R << " " << Case.Epsilon;
    }
    TMasseObjekt A = Body(2e30, 1.0, 0.1, -0.3);
    TMasseObjekt B = Body(6e24, 1.0, 1.7e11, 3.3e10);
    // Copied before any call to Attract, so both pairs start from equal forces and differ only in
    // whether the softening is left out or passed as 0.
    TMasseObjekt C = A, D = B;
    TGSystem::Attract(&A, &B, false);
    TGSystem::Attract(&C, &D, false, 0.0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(A.ForceX), std::bit_cast<std::uint64_t>(C.ForceX));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(A.ForceY), std::bit_cast<std::uint64_t>(C.ForceY));
}
