// The text an error dialog shows for an error, in the window's language:
// file errors are worded from their facts (the reason the system or the XML
// library gives stays as it comes); any other error shows its message.
#pragma once

#include <QString>

#include <exception>

QString ErrorText(const std::exception& Error);
