/*
 * Picks the folder from the environment, XDG_STATE_HOME before HOME; an unset, empty or relative
 * value counts as absent. With XDG_STATE_HOME=state and HOME=/home/a the result is
 * /home/a/.local/state/kelvara.
 */
#include "files/StateFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// The variable's value when it names an absolute path, else empty.
std::filesystem::path AbsoluteFrom(const char* Variable)
{
    const char* Value = std::getenv(Variable);
    if (Value == nullptr)
        return {};
    std::filesystem::path Path(Value);
    // An empty value gives an empty path, which is not absolute either.
    return Path.is_absolute() ? Path : std::filesystem::path();
}

} // namespace

std::filesystem::path StateFolder()
{
    if (const auto State = AbsoluteFrom("XDG_STATE_HOME"); !State.empty())
        return State / "kelvara";
    if (const auto Home = AbsoluteFrom("HOME"); !Home.empty())
        return Home / ".local" / "state" / "kelvara";
    throw std::runtime_error("no folder for Kelvara's state: neither XDG_STATE_HOME nor HOME is an absolute path");
}
