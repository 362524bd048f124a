/*
 * Selects a method's state layout: Ias15 asks TGaussRadau15, others get an empty list.
 */
#include "engine/RunState.h"

#include "engine/GaussRadau15.h"

std::vector<TStatePart> MethodStateParts(TIntegratorKind Method, std::size_t Bodies)
{
    if (Method == TIntegratorKind::Ias15)
        return TGaussRadau15::StateParts(Bodies);
    return {};
}
