// The run settings of a scenario file (method, time step, pace, tolerance,
// forces and the tree's opening angle):
// optional attributes of <gsystem>, written only when given, read when the
// file replaces the bodies, and of no concern to the bodies themselves.
#include "files/ScenarioReader.h"
#include "tests/files/ScenarioTestFiles.h"
#include "files/ScenarioWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Settings are taken over only from a file that brings bodies, so the test documents need at least
// this one.
const char* const OneBody = "<masseobj name=\"A\"><mainattr m=\"1E30\" d=\"1E9\"/></masseobj>";

// RootAttributes goes in unchanged right after name="S", so it must be empty or start with a
// space: " timestep=\"60\"" gives <gsystem name="S" timestep="60">.
std::string Document(const std::string& RootAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><gsystem name=\"S\"" + RootAttributes + ">" + OneBody +
           "</gsystem>";
}

// Loads a one-body document and returns the settings it leaves behind. The name check runs for
// each set of attributes, so an unusable value must not cost the body either.
TScenarioSettings Read(const std::string& RootAttributes)
{
    TGSystem System;
    System.Settings.TimeStep = 123.0; // anything a file without settings must clear
    LoadScenarioText(System, Document(RootAttributes), "settings");
    EXPECT_EQ(LiveNames(System), "A") << RootAttributes;
    return System.Settings;
}

} // namespace

TEST(RunSettingsFile, WrittenInNameOrderOnlyWhereGiven)
{
    TGSystem System;
    System.Objects.Add(MakeBody("A", 1e30, 1e9));
    const std::string Plain = ScenarioText(System, "GSystem");
    EXPECT_NE(Plain.find("<gsystem name=\"GSystem\">\r\n"), std::string::npos);

    // The values are positional: integrator, time step, time per second, tolerance, then forces,
    // theta, softening and largest step. The file sorts its attributes by name instead, so the two
    // orders differ.
    System.Settings = {TIntegratorKind::Ias15, 1e9, 3e11, 1e-11};
    const std::string Full = ScenarioText(System, "GSystem");
    EXPECT_NE(Full.find("<gsystem integrator=\"ias15\" name=\"GSystem\" timepersecond=\"300000000000\" "
                        "timestep=\"1000000000\" tolerance=\"1E-11\">\r\n"),
              std::string::npos)
        << Full;
    // Only the root line differs.
    EXPECT_EQ(Full.substr(Full.find("\r\n  ")), Plain.substr(Plain.find("\r\n  ")));

    // Euler is the default and zero means not given, so only the time step of 20 is written.
    System.Settings = {TIntegratorKind::Euler, 20.0, 0.0, 0.0};
    EXPECT_NE(ScenarioText(System, "GSystem").find("<gsystem name=\"GSystem\" timestep=\"20\">"), std::string::npos);

    System.Settings = {TIntegratorKind::Leapfrog, 6e13, 0.0, 0.0, TForceKind::Tree, 0.7};
    EXPECT_NE(ScenarioText(System, "GSystem")
                  .find("<gsystem forces=\"tree\" integrator=\"leapfrog\" name=\"GSystem\" theta=\"0.7\" "
                        "timestep=\"60000000000000\">"),
              std::string::npos)
        << ScenarioText(System, "GSystem");

    // Exact forces are the default and are left out like Euler. Large numbers come in two forms
    // here: 6e13 is written out in digits, 3e18 as 3E18.
    System.Settings = {TIntegratorKind::Leapfrog, 6e13, 0.0, 0.0, TForceKind::Exact, 0.0, 3e18};
    EXPECT_NE(ScenarioText(System, "GSystem")
                  .find("<gsystem integrator=\"leapfrog\" name=\"GSystem\" softening=\"3E18\" "
                        "timestep=\"60000000000000\">"),
              std::string::npos)
        << ScenarioText(System, "GSystem");
}

TEST(RunSettingsFile, ReadBackAsWritten)
{
    TGSystem System;
    System.Objects.Add(MakeBody("A", 1e30, 1e9));
    // Theta and forces are kept independently: tree forces without an angle and an angle with
    // exact forces must both survive. The last entry, all defaults, must come back as defaults
    // from a file that gives none.
    for (const TScenarioSettings& Settings :
         {TScenarioSettings{TIntegratorKind::Leapfrog, 6e13, 3e15, 0.0},
          TScenarioSettings{TIntegratorKind::Yoshida4, 187000.0, 1e8, 0.0},
          TScenarioSettings{TIntegratorKind::Ias15, 0.0, 0.0, 2.5e-10},
          TScenarioSettings{TIntegratorKind::Euler, 0.0, 0.0, 0.0, TForceKind::Tree, 0.0},
          TScenarioSettings{TIntegratorKind::Euler, 0.0, 0.0, 0.0, TForceKind::Exact, 0.3},
          TScenarioSettings{TIntegratorKind::Leapfrog, 6e13, 0.0, 0.0, TForceKind::Tree, 0.0, 1.25e17},
          TScenarioSettings{TIntegratorKind::Ias15, 1.0, 0.0, 1e-10, TForceKind::Exact, 0.0, 0.0, 1e6},
          TScenarioSettings{}}) {
        System.Settings = Settings;
        // A new system each turn, so a value lost in the file can't be hidden by one left from the
        // turn before. The name hides the helper function Read inside the loop.
        TGSystem Read;
        LoadScenarioText(Read, ScenarioText(System, "GSystem"), "round trip");
        EXPECT_TRUE(Read.Settings == Settings) << ScenarioText(System, "GSystem");
    }
}

// What the reader cannot use counts as not given, like any attribute.
TEST(RunSettingsFile, UnusableValuesAreNotGiven)
{
    struct TCase {
        const char* Attributes;
        TScenarioSettings Expected;
    };
    // Each attribute is judged alone: the unknown "rk4" falls back to Euler while timestep 60
    // beside it is kept. Names are case-sensitive, a leading blank before a number is accepted,
    // and a decimal comma is not. Being finite isn't enough: 1e200 fits in a double but is refused
    // as a softening, and a theta of 1.5 is refused where 0.25 is read.
    const TCase Cases[] = {
        {"", {}},
        {" integrator=\"ias15\" timestep=\" 1e3\"", {TIntegratorKind::Ias15, 1000.0, 0.0, 0.0}},
        {" integrator=\"IAS15\"", {}},
        {" integrator=\"rk4\" timestep=\"60\"", {TIntegratorKind::Euler, 60.0, 0.0, 0.0}},
        {" timestep=\"-5\" timepersecond=\"0\" tolerance=\"1,5E-9\"", {}},
        {" timestep=\"INF\" timepersecond=\"NaN\" tolerance=\"1e999\"", {}},
        {" x:integrator=\"leapfrog\" xmlns:x=\"urn:x\"", {}},
        {" forces=\"tree\" theta=\"0.25\"", {TIntegratorKind::Euler, 0.0, 0.0, 0.0, TForceKind::Tree, 0.25}},
        {" forces=\"Tree\" theta=\"1.5\"", {}},
        {" forces=\"multipole\" theta=\"-0.5\"", {}},
        {" softening=\"2.5e16\"", {TIntegratorKind::Euler, 0.0, 0.0, 0.0, TForceKind::Exact, 0.0, 2.5e16}},
        {" softening=\"-1\"", {}},
        {" softening=\"1e400\"", {}},
        {" softening=\"1e200\"", {}},
        {" softening=\"0\"", {}},
        {" maxstep=\"86400\"", {TIntegratorKind::Euler, 0.0, 0.0, 0.0, TForceKind::Exact, 0.0, 0.0, 86400.0}},
        {" maxstep=\"-1\"", {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_TRUE(Read(Case.Attributes) == Case.Expected) << Case.Attributes;
}

// A file that replaces no bodies says nothing about running them either.
TEST(RunSettingsFile, AFileWithoutBodiesLeavesTheSettings)
{
    TGSystem System;
    // Leapfrog is neither the default nor the file's ias15, so the check catches both a reset and
    // a takeover of the file's value.
    System.Settings.Integrator = TIntegratorKind::Leapfrog;
    LoadScenarioText(System, "<gsystem integrator=\"ias15\" name=\"S\"/>", "empty");
    EXPECT_EQ(System.Settings.Integrator, TIntegratorKind::Leapfrog);
}
