// The merge log a program attaches to a system: the driver's steps note each
// merge with the elapsed time at the end of the step it happened in, for the
// default step and for a method, alone and with workers, however many steps
// one RunSteps takes.
#include "tests/driver/DriverTestSupport.h"

#include "engine/MergeLog.h"
#include "shared/Scenes.h"

#include <cmath>

namespace {

// A heavy and a light body falling together from rest.
std::unique_ptr<TGSystem> Falling()
{
    auto System = std::make_unique<TGSystem>();
    const auto Add = [&](const char* Name, double Mass, double X) {
        const PMasseObjekt Body = NewObject();
        Body->Name = Name;
        Body->Mass = Mass;
        Body->Diameter = 1e9;
        Body->PosX = X;
        System->Objects.Add(Body);
    };
    Add("Schwer", 1e30, 0.0);
    Add("Leicht", 1e29, 3e10);
    return System;
}

struct TLogged {
    std::vector<TMergeEvent> Events;
    double MergedAt = 0.0; // the elapsed time once the count had dropped, stepping one at a time
};

// Steps until the two have merged: one RunSteps of Steps, or one step a call.
TLogged RunFalling(TIntegratorKind Method, std::int32_t Threads, std::uint64_t Steps, bool OneByOne)
{
    TMergeLog Log;
    std::unique_ptr<TGSystem> System = Falling();
    System->MergeLog = &Log;
    TGSystem* Live = System.get();
    auto* Driver = new TGSystemThread(true, Threads, std::move(System));
    Driver->SetIntegrator(Method);
    Driver->SetTimeStep(100.0);
    TLogged Result;
    if (OneByOne) {
        while (Live->GetCount() == 2 && Driver->GetStepCount() < Steps)
            Driver->RunSteps(1);
        Result.MergedAt = Driver->GetElapsedTime();
    } else {
        Driver->RunSteps(Steps);
    }
    Result.Events = Log.All();
    TerminateAndCheckReleased(Driver);
    return Result;
}

} // namespace

TEST(DriverMergeLog, AMergeCarriesTheTimeOfItsStep)
{
    for (const TIntegratorKind Method : {TIntegratorKind::Euler, TIntegratorKind::Leapfrog}) {
        for (const std::int32_t Threads : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "method " << IntegratorName(Method) << ", threads " << Threads);
            const TLogged Stepwise = RunFalling(Method, Threads, 100000, true);
            ASSERT_EQ(Stepwise.Events.size(), 1u);
            EXPECT_GT(Stepwise.MergedAt, 100.0);
            EXPECT_EQ(Stepwise.Events[0].Time, Stepwise.MergedAt);
            const TLogged AtOnce = RunFalling(Method, Threads, 100000, false);
            ASSERT_EQ(AtOnce.Events.size(), 1u);
            const TMergeEvent& Merge = AtOnce.Events[0];
            EXPECT_EQ(Merge.Time, Stepwise.MergedAt);
            EXPECT_EQ(Merge.Heavier, "Schwer");
            EXPECT_EQ(Merge.Lighter, "Leicht");
            EXPECT_EQ(Merge.Name, "Schwer#Leicht");
            EXPECT_EQ(Merge.Mass, 1.1e30);
        }
    }
}

TEST(DriverMergeLog, EveryLostBodyIsOneMergeInTimeOrder)
{
    TMergeLog Log;
    std::unique_ptr<TGSystem> System = MergingSpiral(400);
    System->MergeLog = &Log;
    TGSystem* Live = System.get();
    auto* Driver = new TGSystemThread(true, 3, std::move(System));
    Driver->SetTimeStep(10000.0);
    Driver->RunSteps(20);
    Driver->RunSteps(30);
    const std::vector<TMergeEvent>& Events = Log.All();
    EXPECT_GT(Events.size(), 10u);
    EXPECT_EQ(static_cast<std::int32_t>(Events.size()), 400 - Live->GetCount());
    for (std::size_t I = 0; I < Events.size(); ++I) {
        EXPECT_GT(Events[I].Time, 0.0);
        EXPECT_EQ(std::fmod(Events[I].Time, 10000.0), 0.0) << "merge " << I << " at " << Events[I].Time;
        if (I > 0) {
            EXPECT_GE(Events[I].Time, Events[I - 1].Time);
        }
    }
    TerminateAndCheckReleased(Driver);
}
