// The timescale of the adaptive method's step criterion (Pham, Rein &
// Spiegel 2024), from the accelerations a of the bodies and their first two
// derivatives a' and a'': tau^2 = 2 |a|^2 / (|a'|^2 + |a| |a''|), taken over
// all bodies together and per body, the two combined as the essay in
// GaussRadau15.h explains. Shared by the step that follows an accepted one
// and the first step the method chooses for itself (RadauFirstStep.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

class TRadauTimescale {
public:
    // The shortest timescale of a single body counts down to this fraction
    // of the timescale of all bodies together.
    static constexpr double SharedFloor = 1.0 / 8.0;

    // One body's acceleration, its first and its second derivative, x and
    // y, the derivatives in one unit of time for every body.
    void AddBody(const double (&A)[2], const double (&J)[2], const double (&S)[2])
    {
        double BodyA2 = 0.0, BodyJ2 = 0.0, BodyS2 = 0.0;
        for (std::size_t C = 0; C < 2; ++C) {
            A2 += A[C] * A[C];
            BodyA2 += A[C] * A[C];
            J2 += J[C] * J[C];
            BodyJ2 += J[C] * J[C];
            S2 += S[C] * S[C];
            BodyS2 += S[C] * S[C];
        }
        // A body on its own, or one whose numbers say nothing, sets no timescale.
        const double Body2 = 2.0 * BodyA2 / (BodyJ2 + std::sqrt(BodyS2 * BodyA2));
        if (std::isfinite(Body2) && Body2 < Shortest2)
            Shortest2 = Body2;
    }

    // tau^2 in the squared unit of the derivatives; 0 when the bodies
    // together set none (no acceleration, or none that changes).
    double Squared() const
    {
        const double Together2 = 2.0 * A2 / (J2 + std::sqrt(S2 * A2));
        if (!std::isnormal(Together2))
            return 0.0;
        const double Floor2 = Together2 * (SharedFloor * SharedFloor);
        return std::min(Together2, std::max(Shortest2, Floor2));
    }

private:
    double A2 = 0.0, J2 = 0.0, S2 = 0.0;
    double Shortest2 = std::numeric_limits<double>::infinity();
};
