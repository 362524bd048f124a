// kelvara-make-examples OUTDIR: builds the example scenarios from published
// values, in SI units with the engine's gravity constant, and writes them with
// the scenario writer. data/scenarios/ holds its output; a test regenerates it
// and compares byte for byte, so change the scenarios here, never by hand.
//
// Every scenario is set in its centre-of-mass frame (total momentum zero), so
// the picture stays put. Diameters are the bodies' real ones (or, for the
// galaxies' cores, the size of a bulge), so bodies merge only where the real
// ones would collide.
#include "engine/GSystem.h"
#include "files/ScenarioWriter.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double G = GravityConstant;
constexpr double AU = AstronomicalUnit;
constexpr double SolarMass = 1.98847e30; // kg, IAU 2015 nominal
constexpr double SolarDiameter = 1.3914e9;
constexpr double JupiterMass = 1.89813e27;
constexpr double JupiterDiameter = 1.42984e8;
constexpr double Kiloparsec = 3.0856775814913673e19;

std::int32_t Rgb(int R, int G, int B)
{
    return R | (G << 8) | (B << 16); // $00BBGGRR
}

struct TVec {
    double X = 0.0;
    double Y = 0.0;
};
TVec operator+(TVec A, TVec B)
{
    return {A.X + B.X, A.Y + B.Y};
}
TVec operator-(TVec A, TVec B)
{
    return {A.X - B.X, A.Y - B.Y};
}
TVec operator*(double K, TVec A)
{
    return {K * A.X, K * A.Y};
}
TVec Polar(double Radius, double Angle)
{
    return {Radius * std::cos(Angle), Radius * std::sin(Angle)};
}
// A quarter turn counter-clockwise.
TVec Left(TVec A)
{
    return {-A.Y, A.X};
}

struct TBody {
    std::string Name;
    std::int32_t Color;
    double Mass;
    double Diameter;
    TVec Pos;
    TVec Speed;
};

// Speed of a circular orbit of radius R about a mass M.
double CircularSpeed(double M, double R)
{
    return std::sqrt(G * M / R);
}

// The same about a mass whose pull is softened by Epsilon (Plummer):
// v^2 / R = G M R / (R^2 + Epsilon^2)^(3/2).
double SoftenedCircularSpeed(double M, double R, double Epsilon)
{
    const double S2 = R * R + Epsilon * Epsilon;
    return std::sqrt(G * M * R * R / (S2 * std::sqrt(S2)));
}

// The diameter of a sphere of mass M and density Rho.
double SphereDiameter(double M, double Rho)
{
    return 2.0 * std::cbrt(M / (Rho * 4.0 / 3.0 * Pi));
}

// Shifts every body so that the centre of mass rests at the origin.
void ToCentreOfMassFrame(std::vector<TBody>& Bodies)
{
    double Mass = 0.0;
    TVec Moment, Momentum;
    for (const TBody& B : Bodies) {
        Mass += B.Mass;
        Moment = Moment + B.Mass * B.Pos;
        Momentum = Momentum + B.Mass * B.Speed;
    }
    for (TBody& B : Bodies) {
        B.Pos = B.Pos - (1.0 / Mass) * Moment;
        B.Speed = B.Speed - (1.0 / Mass) * Momentum;
    }
}

// 1. Three equal stars on the figure-eight choreography (Chenciner and
// Montgomery 2000). Units G = m = 1: x1 as Simo computed it; the speed v3
// and the period 6.3259140097821385504 refined from his eight digits by
// kelvara-refine-figure-eight, so that the stars return to their start to
// round-off rather than to 1e-7. Scaled to Sun-like stars and a length unit
// of 1 AU.
std::vector<TBody> FigureEight()
{
    const double L = AU;
    const double V = std::sqrt(G * SolarMass / L);
    const TVec X1{0.97000436, -0.24308753};
    const TVec V3{-0.93240736813907870681, -0.86473146183495370011};
    return {
        {"Stern 1", Rgb(255, 220, 120), SolarMass, SolarDiameter, L * X1, V * (-0.5 * V3)},
        {"Stern 2", Rgb(120, 200, 255), SolarMass, SolarDiameter, (-L) * X1, V * (-0.5 * V3)},
        {"Stern 3", Rgb(255, 120, 120), SolarMass, SolarDiameter, {0.0, 0.0}, V * V3},
    };
}

// 2. The Sun, Jupiter on a circular orbit of its semi-major axis, and Trojans
// near L4 (60 degrees ahead, the Greek camp) and L5 (60 degrees behind, the
// Trojan camp), displaced by a few degrees along the orbit so that they
// librate. Diameters of the real asteroids; masses at 1000 kg/m^3.
std::vector<TBody> Trojans()
{
    const double A = 7.78479e11; // m, Jupiter's semi-major axis
    const double Total = SolarMass + JupiterMass;
    const double Omega = std::sqrt(G * Total / (A * A * A));
    // Positions relative to the Sun; the frame is shifted afterwards.
    auto CoRotating = [&](const std::string& Name, std::int32_t Color, double Mass, double Diameter, TVec Pos) {
        // Relative to the barycentre every body turns with Omega.
        const TVec FromBarycentre = Pos - (JupiterMass / Total) * TVec{A, 0.0};
        return TBody{Name, Color, Mass, Diameter, Pos, Omega * Left(FromBarycentre)};
    };
    std::vector<TBody> Bodies{
        CoRotating("Sonne", Rgb(255, 230, 0), SolarMass, SolarDiameter, {0.0, 0.0}),
        CoRotating("Jupiter", Rgb(230, 170, 110), JupiterMass, JupiterDiameter, {A, 0.0}),
    };
    struct TTrojan {
        const char* Name;
        double Degrees; // angle from Jupiter seen from the Sun
        double DiameterKm;
    };
    const TTrojan Greeks[] = {{"Achilles", 60, 130}, {"Nestor", 65, 112},   {"Agamemnon", 55, 131},
                              {"Odysseus", 70, 115}, {"Diomedes", 50, 118}, {"Hektor", 75, 225}};
    const TTrojan TrojanCamp[] = {{"Patroklos", -60, 140}, {"Priamos", -65, 101}, {"Aeneas", -55, 118},
                                  {"Anchises", -70, 126},  {"Troilos", -50, 100}, {"Paris", -75, 116}};
    for (const auto* Camp : {Greeks, TrojanCamp}) {
        for (int I = 0; I < 6; ++I) {
            const TTrojan& T = Camp[I];
            const double Diameter = T.DiameterKm * 1e3;
            const double Mass = 1000.0 * Pi / 6.0 * Diameter * Diameter * Diameter;
            const std::int32_t Color = T.Degrees > 0 ? Rgb(140, 255, 140) : Rgb(255, 140, 255);
            Bodies.push_back(CoRotating(T.Name, Color, Mass, Diameter, Polar(A, T.Degrees * Pi / 180.0)));
        }
    }
    ToCentreOfMassFrame(Bodies);
    return Bodies;
}

// 3. Kepler-16 (Doyle et al. 2011): an eccentric pair of stars, started at
// periastron, and a Saturn-mass planet on a circular orbit about both.
std::vector<TBody> Binary()
{
    const double MassA = 0.6897 * SolarMass;
    const double MassB = 0.20255 * SolarMass;
    const double A = 0.22431 * AU;
    const double E = 0.15944;
    const double Pair = MassA + MassB;
    const double Periastron = A * (1.0 - E);
    const double Speed = std::sqrt(G * Pair * (1.0 + E) / Periastron); // vis-viva at periastron
    const double PlanetMass = 0.333 * JupiterMass;
    const double PlanetOrbit = 0.7048 * AU;
    std::vector<TBody> Bodies{
        {"Stern A",
         Rgb(255, 200, 120),
         MassA,
         0.6489 * SolarDiameter,
         {-(MassB / Pair) * Periastron, 0.0},
         {0.0, -(MassB / Pair) * Speed}},
        {"Stern B",
         Rgb(255, 110, 80),
         MassB,
         0.22623 * SolarDiameter,
         {(MassA / Pair) * Periastron, 0.0},
         {0.0, (MassA / Pair) * Speed}},
        {"Planet",
         Rgb(120, 180, 255),
         PlanetMass,
         0.7538 * JupiterDiameter,
         {0.0, PlanetOrbit},
         {-CircularSpeed(Pair + PlanetMass, PlanetOrbit), 0.0}},
    };
    ToCentreOfMassFrame(Bodies);
    return Bodies;
}

// 4. Burrau's problem (Szebehely and Peters 1967): masses 3, 4 and 5 at rest
// at the corners of a right triangle with sides 3, 4 and 5, each opposite the
// side of its own length. Units: solar masses and 1000 AU, wide enough that
// the closest approaches stay far outside the stars.
std::vector<TBody> Pythagorean()
{
    const double L = 1000.0 * AU;
    const double M = SolarMass;
    return {
        {"Stern 3", Rgb(255, 120, 120), 3.0 * M, 2.5 * SolarDiameter, {1.0 * L, 3.0 * L}, {}},
        {"Stern 4", Rgb(120, 255, 120), 4.0 * M, 2.9 * SolarDiameter, {-2.0 * L, -1.0 * L}, {}},
        {"Stern 5", Rgb(120, 160, 255), 5.0 * M, 3.2 * SolarDiameter, {1.0 * L, -1.0 * L}, {}},
    };
}

// 5. The Earth, the Moon at its mean distance and mean orbital speed, and a
// satellite at the geostationary radius: the circular orbit whose period is
// one sidereal day, r = cbrt(G M T^2 / (4 pi^2)).
std::vector<TBody> EarthMoon()
{
    const double EarthMass = 5.9722e24;
    const double MoonMass = 7.342e22;
    const double MoonDistance = 3.84399e8;
    const double MoonSpeed = 1022.0; // m/s relative to the Earth
    const double SiderealDay = 86164.0905;
    const double GeoRadius = std::cbrt(G * EarthMass * SiderealDay * SiderealDay / (4.0 * Pi * Pi));
    const double GeoSpeed = 2.0 * Pi * GeoRadius / SiderealDay;
    std::vector<TBody> Bodies{
        {"Erde", Rgb(80, 140, 255), EarthMass, 1.2742e7, {0.0, 0.0}, {0.0, 0.0}},
        {"Mond", Rgb(200, 200, 200), MoonMass, 3.4748e6, {MoonDistance, 0.0}, {0.0, MoonSpeed}},
        {"Satellit", Rgb(255, 255, 255), 3000.0, 10.0, {0.0, GeoRadius}, {-GeoSpeed, 0.0}},
    };
    ToCentreOfMassFrame(Bodies);
    return Bodies;
}

// 6. Two disc galaxies after Toomre and Toomre (1972): a heavy core each,
// orbited by light stars on circular orbits from 0.2 to 0.6 of the pericentre
// distance, laid out as the spiral generator does (star i at the angle of i
// radians); the cores approach on a parabola. Galaxy A turns with the orbit,
// galaxy B against it. Stars stars each. Every pull is softened by
// GalaxySoftening (the files say so), the stars' speeds circular in the
// softened pull of their core: 0.65 kpc, below the mean spacing of the
// thousand-star discs (0.8 kpc), so that a star passing another or the
// other core is not flung out by a pull no galaxy has, and the energy stays
// within 1e-4 over the encounter at the files' step.
constexpr double GalaxySoftening = 2e19; // m

std::vector<TBody> GalaxiesOf(int Stars)
{
    const double CoreMass = 2e41; // kg, about 1e11 solar masses
    const double StarMass = SolarMass;
    const double CoreDiameter = 0.2 * Kiloparsec;
    const double Q = 25.0 * Kiloparsec; // pericentre distance
    const double Total = 2.0 * CoreMass;
    // Parabola r = 2q / (1 + cos nu), started at nu = -90 degrees (r = 2q):
    // radial speed sqrt(G M / 2q) sin nu, transverse sqrt(G M / 2q) (1 + cos nu).
    const double Nu = -Pi / 2.0;
    const double R = 2.0 * Q / (1.0 + std::cos(Nu));
    const double K = std::sqrt(G * Total / (2.0 * Q));
    const TVec Out = Polar(1.0, Nu);
    const TVec Relative = R * Out;
    const TVec RelativeSpeed = (K * std::sin(Nu)) * Out + (K * (1.0 + std::cos(Nu))) * Left(Out);

    std::vector<TBody> Bodies;
    auto Galaxy = [&](const char* Name, std::int32_t CoreColor, std::int32_t StarColor, TVec Centre, TVec Speed,
                      double Turn) {
        std::string Core = "Kern ";
        Core += Name;
        Bodies.push_back({Core, CoreColor, CoreMass, CoreDiameter, Centre, Speed});
        for (int I = 1; I <= Stars; ++I) {
            const double Radius = Q * (0.2 + 0.4 * static_cast<double>(I - 1) / (Stars - 1));
            const double Angle = static_cast<double>(I);
            const TVec Out = Polar(1.0, Angle);
            std::string Star = Name;
            Star += std::to_string(I);
            Bodies.push_back({Star, StarColor, StarMass, SolarDiameter, Centre + Radius * Out,
                              Speed + (Turn * SoftenedCircularSpeed(CoreMass, Radius, GalaxySoftening)) * Left(Out)});
        }
    };
    Galaxy("A", Rgb(255, 255, 200), Rgb(150, 190, 255), (-0.5) * Relative, (-0.5) * RelativeSpeed, 1.0);
    Galaxy("B", Rgb(255, 255, 200), Rgb(255, 200, 120), 0.5 * Relative, 0.5 * RelativeSpeed, -1.0);
    return Bodies;
}

std::vector<TBody> Galaxies()
{
    return GalaxiesOf(1000);
}

// The same encounter with ten times the stars, for the tree's forces.
std::vector<TBody> ManyStarGalaxies()
{
    return GalaxiesOf(10000);
}

// 7. Clumps of ice around a Saturn-like planet, inside and outside the Roche
// limit of a loose clump, d = R (3 rho_planet / rho_clump)^(1/3): there a
// clump just fills its Hill sphere. Each clump is a core with eight light moonlets
// on circular orbits round it at the clump's radius s; its mean density
// (mass within the sphere of radius s) is 100 kg/m^3. The inner clumps orbit
// at half the Roche limit (s is twice the Hill radius), the outer ones at
// three times it (s is a third of the Hill radius).
std::vector<TBody> Ring()
{
    const double PlanetMass = 5.6834e26;
    const double PlanetDiameter = 1.16464e8;
    const double PlanetDensity = PlanetMass / (Pi / 6.0 * PlanetDiameter * PlanetDiameter * PlanetDiameter);
    const double ClumpDensity = 100.0;
    const double ClumpRadius = 5e5;
    const double ClumpMass = ClumpDensity * 4.0 / 3.0 * Pi * ClumpRadius * ClumpRadius * ClumpRadius;
    // A ring of moonlets round a core is stable only while each moonlet is
    // light against the core (Maxwell: below about 2.3 / n^3 of it for n
    // moonlets); heavier ones would pull each other out of the ring.
    constexpr int Moonlets = 8;
    const double MoonletMass = 0.002 * ClumpMass;
    const double CoreMass = ClumpMass - Moonlets * MoonletMass;
    const double IceDensity = 900.0;
    const double Roche = PlanetDiameter / 2.0 * std::cbrt(3.0 * PlanetDensity / ClumpDensity);
    constexpr int Clumps = 8;

    std::vector<TBody> Bodies{{"Planet", Rgb(230, 200, 140), PlanetMass, PlanetDiameter, {}, {}}};
    auto Ring = [&](const char* Name, std::int32_t Color, double Orbit, double Phase) {
        for (int C = 1; C <= Clumps; ++C) {
            const TVec Out = Polar(1.0, Phase + 2.0 * Pi * (C - 1) / Clumps);
            const TVec Centre = Orbit * Out;
            const TVec Speed = CircularSpeed(PlanetMass, Orbit) * Left(Out);
            const std::string Clump = std::string(Name) + " " + std::to_string(C);
            Bodies.push_back({Clump, Color, CoreMass, SphereDiameter(CoreMass, IceDensity), Centre, Speed});
            // The moonlets circle the core the same way round as the clump
            // circles the planet, pulled by the core and by each other.
            const double Inner = CircularSpeed(CoreMass + MoonletMass * (Moonlets - 1) / 4.0, ClumpRadius);
            for (int M = 1; M <= Moonlets; ++M) {
                const TVec Around = Polar(1.0, 2.0 * Pi * (M - 1) / Moonlets);
                Bodies.push_back({Clump + "." + std::to_string(M), Color, MoonletMass,
                                  SphereDiameter(MoonletMass, IceDensity), Centre + ClumpRadius * Around,
                                  Speed + Inner * Left(Around)});
            }
        }
    };
    Ring("Innen", Rgb(255, 160, 160), 0.5 * Roche, 0.0);
    Ring("Aussen", Rgb(160, 220, 255), 3.0 * Roche, Pi / Clumps);
    ToCentreOfMassFrame(Bodies);
    return Bodies;
}

struct TExample {
    const char* File; // written as File.xgs; the settings window lists it by this name
    std::vector<TBody> (*Build)();
    // How to watch it (the README gives the reasons): method, time step (the
    // first for the adaptive method), simulated seconds per real second, the
    // adaptive method's tolerance (0 for its default), the forces and the
    // softening, and the adaptive method's largest step: about a tenth of
    // the shortest orbit, which its own step control does not reach, so that
    // neither a fixed method's step nor a short first one caps it (0: the
    // time step is its largest too).
    TScenarioSettings Settings;
};

constexpr double Day = 86400.0;
constexpr TIntegratorKind Ias15 = TIntegratorKind::Ias15;
constexpr TIntegratorKind Yoshida4 = TIntegratorKind::Yoshida4;
constexpr TIntegratorKind Leapfrog = TIntegratorKind::Leapfrog;

const TExample Examples[] = {
    // A period (367.7 days) in 12 seconds.
    {"Achterschleife", FigureEight, {Ias15, Day, 30.0 * Day, 0.0, TForceKind::Exact, 0.0, 0.0, 3e6}},
    // Jupiter's year in 3.7 seconds, a libration in under a minute; a
    // symplectic step keeps the swarms from drifting over many of them.
    {"Trojaner", Trojans, {Yoshida4, 187000.0, 1e8, 0.0, TForceKind::Exact, 0.0, 0.0, 3e7}},
    // The stars' period (41 days) in 3.5 seconds, the planet's in 20.
    {"Doppelstern", Binary, {Ias15, 3600.0, 1e6, 0.0, TForceKind::Exact, 0.0, 0.0, 3e5}},
    // 70 time units (G = 1) in 37 seconds; the close encounters need a tight
    // tolerance, and the largest step of 1e9 s keeps the energy of this
    // chaotic run to 5e-11 at t = 70 (without it: 1.06e-10).
    {"Pythagoras", Pythagorean, {Ias15, 1e9, 3e11, 2e-11}},
    // The satellite's day in 10 seconds.
    {"Erde-Mond-Satellit", EarthMoon, {Ias15, 600.0, 8640.0, 0.0, TForceKind::Exact, 0.0, 0.0, 8000.0}},
    // 100 million years a second: three force evaluations a step for 2002
    // bodies; the fourth order keeps the cores' parabola, on which the
    // system's energy nearly cancels, to 1e-5 of that energy.
    {"Galaxienkollision", Galaxies, {Yoshida4, 6e13, 3e15, 0.0, TForceKind::Exact, 0.0, GalaxySoftening, 3e14}},
    // The same with 20,002 bodies: the tree's forces keep a step at a few
    // milliseconds, where the exact ones take a fifth of a second.
    {"Galaxienkollision-20000",
     ManyStarGalaxies,
     {Yoshida4, 6e13, 3e15, 0.0, TForceKind::Tree, 0.5, GalaxySoftening, 3e14}},
    // A day in 20 seconds.
    {"Planetenring", Ring, {Leapfrog, 20.0, 4320.0, 0.0, TForceKind::Exact, 0.0, 0.0, 2000.0}},
};

void Write(const TExample& Example, const std::filesystem::path& Folder)
{
    TGSystem System;
    for (const TBody& B : Example.Build()) {
        PMasseObjekt Body = NewObject();
        Body->Name = B.Name;
        Body->Color = B.Color;
        Body->Mass = B.Mass;
        Body->Diameter = B.Diameter;
        Body->PosX = B.Pos.X;
        Body->PosY = B.Pos.Y;
        Body->SpeedX = B.Speed.X;
        Body->SpeedY = B.Speed.Y;
        if (!System.AddObject(Body)) {
            FreeObject(Body);
            throw std::runtime_error(std::string(Example.File) + ": body " + B.Name + " refused");
        }
    }
    System.Settings = Example.Settings;
    SaveToXML(System, (Folder / (std::string(Example.File) + ".xgs")).string(), Example.File);
}

} // namespace

int main(int Argc, char** Argv)
{
    if (Argc != 2) {
        std::fprintf(stderr, "usage: kelvara-make-examples OUTDIR\n");
        return 2;
    }
    try {
        const std::filesystem::path Folder = Argv[1];
        std::filesystem::create_directories(Folder);
        for (const TExample& Example : Examples)
            Write(Example, Folder);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "kelvara-make-examples: %s\n", Error.what());
        return 1;
    }
    return 0;
}
