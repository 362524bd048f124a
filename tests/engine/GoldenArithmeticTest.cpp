// The order of the arithmetic, pinned by values computed apart from the engine.
//
// The other bit-for-bit tests compare the engine's paths with each other, and
// every path shares Attract, MergeObjects and MoveBody, so a reordering inside
// those (G*m*m/r^2 for (m*m/r^2)*G, F*dt/M for (F/M)*dt, ...) would pass them
// all. The expected values below were computed by GoldenArithmetic.py beside
// this file, with Python's IEEE binary64 floats (every operation rounded on its
// own, no fused multiply-add) and the formulas written out in their order of
// operations; the script also checks that every such reordering gives other
// bits for these inputs.
#include <gtest/gtest.h>

#include "engine/GravityReference.h"
#include "tests/common/TestBodies.h"

#include <cmath>
#include <memory>

namespace {

// Inputs of the pair force: no contact.
constexpr double PairAX = 197771134433.36206, PairAY = 5716586328.173309, PairAM = 2.1604663663263957e29;
constexpr double PairBX = -188181949868.52954, PairBY = 184598427376.19885, PairBM = 4.491369056681161e29;
// What A receives; B receives the exact opposite.
constexpr double PairForceX = -0x1.adb90aec27a85p+84, PairForceY = 0x1.8e56280783d5bp+83;

// Two discs whose radii add up to exactly the rounded distance of their centres.
constexpr double ContactAX = -524070745.81621724, ContactAY = 88458450.59190369;
constexpr double ContactBX = -260089666.9038415, ContactBY = 207840077.192389;
constexpr double ContactDiameter = 289720525.323146;

struct TGoldenBody {
    const char* Name;
    double Mass, Diameter, ForceX, ForceY, SpeedX, SpeedY, PosX, PosY;
};

::testing::AssertionResult IsBody(const TMasseObjekt& B, const TGoldenBody& E)
{
    const double Got[] = {B.Mass, B.Diameter, B.ForceX, B.ForceY, B.SpeedX, B.SpeedY, B.PosX, B.PosY};
    const double Want[] = {E.Mass, E.Diameter, E.ForceX, E.ForceY, E.SpeedX, E.SpeedY, E.PosX, E.PosY};
    const char* Fields[] = {"Mass", "Diameter", "ForceX", "ForceY", "SpeedX", "SpeedY", "PosX", "PosY"};
    if (B.Name != E.Name)
        return ::testing::AssertionFailure() << "name " << B.Name << ", expected " << E.Name;
    for (int F = 0; F < 8; ++F)
        if (!SameBits(Got[F], Want[F]))
            return ::testing::AssertionFailure()
                   << E.Name << "." << Fields[F] << " is " << std::hexfloat << Got[F] << ", expected " << Want[F];
    return ::testing::AssertionSuccess();
}

std::unique_ptr<TGSystem> PairSystem()
{
    auto System = std::make_unique<TGSystem>();
    System->AddObject(MakeBody("A", PairAM, 1.0, PairAX, PairAY));
    System->AddObject(MakeBody("B", PairBM, 1.0, PairBX, PairBY));
    return System;
}

// Each case with the vector kernels and with the plain loops.
class GoldenSteps : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetGravityReference(GetParam()); }
    void TearDown() override { SetGravityReference(false); }
};

} // namespace

TEST(GoldenAttract, PairForce)
{
    TMasseObjekt A, B;
    A.PosX = PairAX, A.PosY = PairAY, A.Mass = PairAM, A.Diameter = 1.0;
    B.PosX = PairBX, B.PosY = PairBY, B.Mass = PairBM, B.Diameter = 1.0;
    EXPECT_FALSE(TGSystem::Attract(&A, &B, false));
    EXPECT_TRUE(SameBits(A.ForceX, PairForceX)) << std::hexfloat << A.ForceX;
    EXPECT_TRUE(SameBits(A.ForceY, PairForceY)) << std::hexfloat << A.ForceY;
    EXPECT_TRUE(SameBits(B.ForceX, -PairForceX)) << std::hexfloat << B.ForceX;
    EXPECT_TRUE(SameBits(B.ForceY, -PairForceY)) << std::hexfloat << B.ForceY;
}

TEST(GoldenAttract, ContactAtTheRoundedDistance)
{
    // Equal is not touching; one unit in the last place more on each disc is.
    // Comparing squared distances would call the first pair touching already.
    const double Larger = std::nextafter(ContactDiameter, INFINITY);
    for (const double Diameter : {ContactDiameter, Larger}) {
        TMasseObjekt A, B;
        A.PosX = ContactAX, A.PosY = ContactAY, A.Mass = 1.0, A.Diameter = Diameter;
        B.PosX = ContactBX, B.PosY = ContactBY, B.Mass = 1.0, B.Diameter = Diameter;
        EXPECT_EQ(TGSystem::Attract(&A, &B, false), Diameter == Larger) << std::hexfloat << Diameter;
    }
}

TEST_P(GoldenSteps, PairForceOfTheForceSlicesAndTheStep)
{
    auto Sliced = PairSystem();
    Sliced->PrepareStep();
    Sliced->CalcForcesSlice(0, 1);
    auto Stepped = PairSystem();
    Stepped->CalcStep(1.0);
    for (const TGSystem* System : {Sliced.get(), Stepped.get()}) {
        const TMasseObjekt& A = *System->GetObject(0);
        const TMasseObjekt& B = *System->GetObject(1);
        EXPECT_TRUE(SameBits(A.ForceX, PairForceX)) << std::hexfloat << A.ForceX;
        EXPECT_TRUE(SameBits(A.ForceY, PairForceY)) << std::hexfloat << A.ForceY;
        EXPECT_TRUE(SameBits(B.ForceX, -PairForceX)) << std::hexfloat << B.ForceX;
        EXPECT_TRUE(SameBits(B.ForceY, -PairForceY)) << std::hexfloat << B.ForceY;
    }
}

TEST_P(GoldenSteps, ContactOfTheForceSlices)
{
    const double Larger = std::nextafter(ContactDiameter, INFINITY);
    for (const double Diameter : {ContactDiameter, Larger}) {
        TGSystem System;
        System.AddObject(MakeBody("A", 1.0, Diameter, ContactAX, ContactAY));
        System.AddObject(MakeBody("B", 1.0, Diameter, ContactBX, ContactBY));
        System.PrepareStep();
        System.CalcForcesSlice(0, 1);
        EXPECT_EQ(System.GetObject(0)->MergePartner != nullptr, Diameter == Larger) << std::hexfloat << Diameter;
    }
}

TEST(GoldenMerge, CentreOfMassMomentumMassAndVolume)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 5.027501031436698e29, 1534665302.596914, 6716886732.063721, -134020208066.72083,
                              -17039.13912636583, 17625.061311417907));
    System.AddObject(MakeBody("B", 5.8776312166127466e29, 2971243170.326355, 172845060756.81732, 75906769687.02692,
                              17558.00149201478, -16064.83701400682));
    System.MergeObjects(System.GetObject(0), System.GetObject(1));
    ASSERT_EQ(System.GetCount(), 1);
    EXPECT_TRUE(IsBody(*System.GetObject(0),
                       {"B#A", 0x1.b8746cb69c4f8p+99, 0x1.71c6113d44273p+31, 0.0, 0.0, 0x1.91fe5489ee5ecp+10,
                        -0x1.0a88a9e61f678p+9, 0x1.66953f98b0cc8p+36, -0x1.370c57983c615p+34}));
}

TEST(GoldenMove, SpeedFirstThenPosition)
{
    constexpr double TimeStep = 35093.79949224818;
    TGSystem System;
    for (const char* Name : {"A", "B"}) {
        System.AddObject(MakeBody(Name, 7.581790483268045e27, 1.0, 8840876.588553987, -7502457.975057827,
                                  429.65531959752116, 317.5094432269326));
        System.GetObject(System.GetCount() - 1)->ForceX = -6.0695665897398365e25;
        System.GetObject(System.GetCount() - 1)->ForceY = -6.903738865104054e25;
    }
    System.MoveSlice(0, 1, TimeStep);
    for (std::int32_t I = 0; I < 2; ++I)
        EXPECT_TRUE(IsBody(*System.GetObject(I), {I == 0 ? "A" : "B", 7.581790483268045e27, 1.0, -6.0695665897398365e25,
                                                  -6.903738865104054e25, 0x1.296d58423ab6ep+7, -0x1.0594e9ac4a100p+1,
                                                  0x1.ad12312b70048p+23, -0x1.ce4a7fa1a7f33p+22}));
}

TEST_P(GoldenSteps, SingleThreadStepOfThreeBodiesWithAMerge)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 7.935575624512964e29, 1930049326.977695, -554434665.846636, -480760539.10094774,
                              17925.67568274377, 8670.758898196531));
    System.AddObject(MakeBody("B", 7.405516043140399e29, 774380785.195794, -592790598.2347975, -828685236.5381476,
                              -4612.888770773381, -28852.48468413145));
    System.AddObject(MakeBody("C", 6.154816631687228e29, 683252312.2904128, 193035770364.19174, -36870537673.07974,
                              -3871.0131888970864, -6593.194637243523));
    System.CalcStep(4730.490808607815);
    ASSERT_EQ(System.GetCount(), 2);
    EXPECT_TRUE(IsBody(*System.GetObject(0), {"A#B", 0x1.35cf95c3bd861p+100, 0x1.d5dc599b8d09cp+30,
                                              -0x1.bab54991407cfp+104, -0x1.f5ff067e65745p+107, -0x1.8af5582a791c1p+16,
                                              -0x1.e3abb4fdae652p+19, -0x1.f546075485c2ep+29, -0x1.3df68f9daae3dp+32}));
    EXPECT_TRUE(IsBody(*System.GetObject(1), {"C", 0x1.f12e9ff228110p+98, 0x1.45ccd2c252c3fp+29, -0x1.4a2943ad20ca1p+90,
                                              0x1.ee272a39b209bp+87, -0x1.e56917553f9cap+11, -0x1.9bee61e508beep+12,
                                              0x1.6785de6663a95p+37, -0x1.12f06ff277e72p+35}));
}

INSTANTIATE_TEST_SUITE_P(Paths, GoldenSteps, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "PlainLoops" : "VectorKernels"; });
