// The scenario writer behind TGSystem::SaveToXML, open to tests and the fuzzer.
#pragma once

#include "GSystem.h"

#include <string>

// The whole scenario document for the live list of System: the declaration,
// <gsystem name="SystemName"> and one <masseobj> per body, two spaces of
// indentation per level, attributes in ascending order of their names, CR LF
// line ends and a final line break. Numbers use FormatGeneral with '.', so a
// NaN or an infinity is written as "NaN", "INF" or "-INF", which the reader
// does not take for a number: such a field reads back as 0.
std::string ScenarioText(const TGSystem& System, const std::string& SystemName);
