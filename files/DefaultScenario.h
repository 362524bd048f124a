// Where the default scenario "solsys.xgs" is read from, and reading it.
#pragma once

#include "engine/GSystem.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* DefaultScenarioName = "solsys.xgs";

// The running program's file, or an empty path where it cannot be told.
std::filesystem::path RunningExecutable();

// <prefix>/share/kelvara for a program installed as <prefix>/bin/NAME, where
// the data installed with it lies; empty for an empty Executable.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& Executable);

// The places looked at, in order: the current folder first, so a scenario
// beside the user's work wins; then the copy installed with the programs,
// <prefix>/share/kelvara/solsys.xgs beside <prefix>/bin, found from the
// executable so that any install prefix works.
std::vector<std::string> DefaultScenarioCandidates(const std::filesystem::path& Executable);

// The first of Places that exists. When none does, throws std::runtime_error
// naming every place tried; a file that exists but cannot be read is left to
// the reader, whose error names the file and the reason.
std::string FirstExistingScenario(const std::vector<std::string>& Places);

// The default scenario of the running program.
std::string DefaultScenarioPath();

// A new system holding the default scenario, for a driver to start from.
// Throws the reader's error when the file is missing or cannot be read.
std::unique_ptr<TGSystem> LoadDefaultScenario();
