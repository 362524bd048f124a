// The bodies of a system as bytes, for sending the start of a run to other
// processes of the same program. Every number keeps its bits (a scenario
// file would round them); the merge partner and the force are not sent.
#pragma once

#include "engine/GSystem.h"

#include <memory>
#include <span>
#include <vector>

std::vector<char> PackBodies(const TGSystem& System);
// The bodies of Packet in a new system, in the same order. Throws
// std::runtime_error when the bytes end inside a body.
std::unique_ptr<TGSystem> UnpackBodies(std::span<const char> Packet);
