#include "engine/RangeRunner.h"

namespace {

class TOneRange final : public TRangeRunner { };

} // namespace

TRangeRunner& OneRange()
{
    // No state: one instance serves every thread.
    static TOneRange Runner;
    return Runner;
}
