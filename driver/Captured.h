// Runs an action and hands back what it threw, so that a failed phase or
// step stops where it is without unwinding the driver's loop.
#pragma once

#include <exception>

template <typename Fn>
std::exception_ptr Captured(Fn&& Action)
{
    try {
        Action();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
