// A whole file's bytes, for tests that compare files.
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

inline std::string ReadText(const std::string& FileName)
{
    std::ifstream In(FileName, std::ios::binary);
    if (!In)
        throw std::runtime_error("cannot read " + FileName);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}
