// Fuzz target: any bytes as a scenario document. Reading must either fail
// with std::runtime_error or give bodies; what the writer makes of those
// bodies must read back to the same document.
#include "files/ScenarioReader.h"
#include "files/ScenarioWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TGSystem System;
    // A backup to restore when no body is usable.
    PMasseObjekt Kept = NewObject();
    Kept->Name = "Sicherung";
    Kept->Mass = 1.0;
    Kept->Diameter = 1.0;
    System.AddObject(Kept);
    System.SaveBackup();

    try {
        LoadScenarioText(System, std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz");
    } catch (const std::runtime_error&) {
        return 0;
    }

    const std::string Written = ScenarioText(System, "GSystem");
    TGSystem Again;
    try {
        LoadScenarioText(Again, Written, "rewritten");
    } catch (const std::runtime_error& Error) {
        std::fprintf(stderr, "the written document does not read back: %s\n%s\n", Error.what(), Written.c_str());
        std::abort();
    }
    const std::string Rewritten = ScenarioText(Again, "GSystem");
    if (Rewritten != Written) {
        std::fprintf(stderr, "write-read-write differs:\n%s\n---\n%s\n", Written.c_str(), Rewritten.c_str());
        std::abort();
    }
    return 0;
}
