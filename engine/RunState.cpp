#include "engine/RunState.h"

#include "engine/GaussRadau15.h"
#include "engine/WisdomHolman.h"

std::vector<TStatePart> MethodStateParts(TIntegratorKind Method, std::size_t Bodies)
{
    if (Method == TIntegratorKind::Ias15)
        return TGaussRadau15::StateParts(Bodies);
    if (Method == TIntegratorKind::WisdomHolman)
        return TWisdomHolman::StateParts(Bodies);
    return {};
}
