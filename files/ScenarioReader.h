// Reading scenario files into a system, and the reader behind it, open to
// tests and the fuzzer, which hand it text instead of a file.
#pragma once

#include "engine/GSystem.h"

#include <cstddef>
#include <string>
#include <string_view>

// Scenario files beyond this size are refused before parsing. A body takes
// about 250 bytes, so a quarter of a million bodies fit, far more than the
// simulator can step; the limit keeps a stray huge file from exhausting memory
// in the parser's tree, which needs about ten times the file's size.
inline constexpr std::size_t MaxScenarioBytes = std::size_t{64} << 20;

// Replaces the live list of System by the bodies of the scenario document
// Text, exactly as LoadFromXML does with the content of a file. FileName only
// names the document in errors. Throws std::runtime_error, leaving System
// unchanged, when Text is not well-formed XML (with line and column), nests
// too deeply, or declares entities: scenario files have no use for them, and
// refusing them rules out expansion bombs and external entities.
void LoadScenarioText(TGSystem& System, std::string_view Text, const std::string& FileName);

// Replaces the live list of System by the bodies of the scenario file
// FileName. Throws std::runtime_error naming the file when it cannot be read
// or is not well-formed XML, and then leaves System unchanged.
void LoadFromXML(TGSystem& System, const std::string& FileName);
