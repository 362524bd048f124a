// The exact dump of a system: one line per body, its name, then mass,
// diameter, x, y, speed x and speed y as hexadecimal floating-point literals,
// separated by tabs, so that two runs can be compared bit for bit with a
// plain diff. In the name a tab, line feed, carriage return and backslash
// are written as \t, \n, \r and \\, so every body stays on one line.
#pragma once

#include "engine/GSystem.h"

#include <string>

std::string ExactDumpText(const TGSystem& System);
// Writes the dump to FileName as WriteFileAtomically does: the whole dump
// or, on failure, the file as it was.
void WriteExactDump(const TGSystem& System, const std::string& FileName);
