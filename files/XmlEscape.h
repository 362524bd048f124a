// Attribute values as the scenario writer puts them between double quotes.
#pragma once

#include <string>
#include <string_view>

// Appends Utf8 to Out escaped for a double-quoted XML 1.0 attribute value:
// '&', '<', '>' and '"' as entities; tab, line feed, carriage return and the
// control characters U+007F to U+009F as character references, so that a
// reader gets them back instead of blanks. What XML 1.0 cannot carry at all
// (the other C0 controls, U+FFFE, U+FFFF, bytes that are not UTF-8) becomes
// U+FFFD, so the file always stays readable.
void AppendXmlAttribute(std::string& Out, std::string_view Utf8);
