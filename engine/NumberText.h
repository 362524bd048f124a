// The general number form shared by scenario files and the windows: at most
// 15 significant digits, trailing zeros dropped, plain notation from 1e-5 up to
// 15 integer digits, otherwise mantissa, "E" and the exponent ("1.5E30",
// "9.99E-6"). Files use '.', the windows pass the locale's separator.
#pragma once

#include <string>

// Non-finite values give "NaN", "INF" or "-INF", which the file reader does
// not accept as numbers.
std::string FormatGeneral(double Value, char DecimalSeparator = '.');
