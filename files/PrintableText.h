// Text taken from a file, made safe to print on a terminal inside a message
// of one line.
#pragma once

#include <string>
#include <string_view>

// Text with every byte that could move the cursor, change the terminal's
// state or break the line written as \xHH: control characters (C0, DEL and
// the C1 range) and bytes that are not part of valid UTF-8. Valid UTF-8
// letters of any script stay as they are.
std::string PrintableText(std::string_view Text);
