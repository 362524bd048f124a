// Where the example scenarios are, and which there are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folders looked at, in order: "scenarios" in the current folder (beside
// a "solsys.xgs" there); the installed copy, <prefix>/share/kelvara/scenarios
// beside <prefix>/bin; and, for a program run from its build folder,
// <build>/data/scenarios beside <build>/simulator.
std::vector<std::filesystem::path> ExampleFolderCandidates(const std::filesystem::path& Executable);

// The first of the running program's candidates that is a folder, made
// absolute; empty when there is none.
std::filesystem::path ExampleFolder();

struct TExampleScenario {
    std::string Name; // the file name without ".xgs"
    std::filesystem::path Path;
};
// The scenario files of Folder ordered by name; none when Folder is empty or
// cannot be read.
std::vector<TExampleScenario> ExampleScenarios(const std::filesystem::path& Folder);
