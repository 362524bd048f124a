// Where the bodies are cut between the processes that share a step
// (TStepShare), before and after the contact pass.
#pragma once

#include "engine/BodyList.h"
#include "engine/MasseObjekt.h"

#include <cstdint>
#include <span>

// Cuts[0 .. Shares]: share k computes the forces of bodies Cuts[k] ..
// Cuts[k + 1] - 1, cut as the driver cuts its threads' ranges (evenly, on
// multiples of KernelRangeAlignment), so every range runs the vector kernels.
// A share may be empty when there are few bodies.
void ShareForceCuts(std::int32_t Bodies, std::span<std::int32_t> Cuts);

// The contact pass deletes merged bodies and closes the gaps, so After is
// Before with some entries taken out. Moves every cut to the number of
// entries of Before in front of it that are still in After: each share
// then owns the survivors of its range, whose forces it computed.
void CutsAfterContacts(std::span<const PMasseObjekt> Before, const TBodyList& After, std::span<std::int32_t> Cuts);
