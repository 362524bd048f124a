// Writing a system as a scenario file, and the document behind it, open to
// tests and the fuzzer.
#pragma once

#include "engine/GSystem.h"

#include <string>

// The whole scenario document for the live list of System: the declaration,
// <gsystem name="SystemName"> and one <masseobj> per body, two spaces of
// indentation per level, attributes in ascending order of their names, CR LF
// line ends and a final line break. Numbers use FormatGeneral with '.', so a
// NaN or an infinity is written as "NaN", "INF" or "-INF", which the reader
// does not take for a number: such a field reads back as 0.
std::string ScenarioText(const TGSystem& System, const std::string& SystemName);

// Writes that document to FileName, replacing an existing file only once the
// whole document is written (WriteFileAtomically).
void SaveToXML(const TGSystem& System, const std::string& FileName, const std::string& SystemName);
