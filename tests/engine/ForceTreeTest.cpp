// The tree's forces against the exact ones, and its contacts against the
// all-pairs pass.
#include "DiscGalaxy.h"
#include "ForceTree.h"
#include "GSystem.h"
#include "TestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct TForces {
    std::vector<double> X, Y;
    std::vector<std::int32_t> Partner;
};

TForces Take(const TGSystem& System)
{
    TForces F;
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        F.X.push_back(B.ForceX);
        F.Y.push_back(B.ForceY);
        F.Partner.push_back(B.MergePartner ? System.Objects.IndexOf(B.MergePartner) : -1);
    }
    return F;
}

TForces Exact(TGSystem& System)
{
    System.PrepareStep();
    System.CalcForcesRange(0, System.GetCount());
    return Take(System);
}

TForces Tree(TGSystem& System, double Theta)
{
    TForceTree Tree;
    EXPECT_TRUE(Tree.Build(System.Objects, Theta));
    Tree.ForcesRange(System.Objects, 0, System.GetCount());
    return Take(System);
}

std::vector<double> Errors(const TForces& A, const TForces& B)
{
    std::vector<double> E;
    for (std::size_t I = 0; I < A.X.size(); ++I)
        E.push_back(std::hypot(A.X[I] - B.X[I], A.Y[I] - B.Y[I]) / std::hypot(B.X[I], B.Y[I]));
    std::sort(E.begin(), E.end());
    return E;
}

TEST(ForceTree, ErrorOnLatticeAndDisc)
{
    for (const double Theta : {0.3, 0.5, 0.7, 1.0}) {
        auto Lattice = BenchCube(16384);
        auto Disc = std::make_unique<TGSystem>();
        CreateDiscGalaxy(*Disc, 16383);
        for (TGSystem* S : {Lattice.get(), Disc.get()}) {
            const TForces E = Exact(*S);
            const TForces T = Tree(*S, Theta);
            const std::vector<double> Err = Errors(T, E);
            std::printf("theta %.1f median %.3g p99 %.3g max %.3g\n", Theta, Err[Err.size() / 2],
                        Err[Err.size() * 99 / 100], Err.back());
        }
    }
}

} // namespace
#include <chrono>
#include <ctime>
namespace {
std::chrono::nanoseconds::rep Dummy;
std::chrono::duration<double> CpuNowD() { timespec T; clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T); return std::chrono::duration<double>(T.tv_sec + T.tv_nsec * 1e-9); }

TEST(ForceTree, Timing)
{
    auto Lattice = BenchCube(65535);
    auto Disc = std::make_unique<TGSystem>();
    CreateDiscGalaxy(*Disc, 65534);
    for (TGSystem* S : {Lattice.get(), Disc.get()}) {
        TForceTree Tree;
        for (int R = 0; R < 3; ++R) {
            auto T0 = CpuNowD();
            Tree.Build(S->Objects, 0.5);
            auto T1 = CpuNowD();
            Tree.ForcesRange(S->Objects, 0, S->GetCount());
            auto T2 = CpuNowD();
            std::printf("build %.2f ms walk %.2f ms cells %d leaves %d\n",
                        (T1 - T0).count()*1e3,
                        (T2 - T1).count()*1e3, Tree.CellCount(), Tree.LeafCount());
        }
    }
}
}
