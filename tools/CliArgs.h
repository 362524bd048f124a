// The arguments of one kelvara-cli command, taken from the front one by one.
// Every malformed or missing value throws TUsageError with a one-line message
// naming the option, which main turns into exit status 2.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCliArgs {
public:
    explicit TCliArgs(std::vector<std::string> Args) : Items(std::move(Args)) { }

    bool AtEnd() const { return Position >= Items.size(); }
    // The next argument; throws TUsageError when there is none.
    std::string Take();

    // The value(s) after Option, which has just been taken.
    std::string TakeText(const std::string& Option);
    // A finite decimal number.
    double TakeNumber(const std::string& Option);
    // A decimal integer from 0 to Max.
    std::uint64_t TakeCount(const std::string& Option, std::uint64_t Max);

private:
    std::vector<std::string> Items;
    std::size_t Position = 0;
};
