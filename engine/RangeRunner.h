// Work over items 0 .. Count - 1 that may be cut into ranges and computed at
// once on several threads, and who runs it. The engine has no threads: it
// hands such work to a runner, and the driver's runner computes the ranges
// on its crew (the default runner computes one range on the calling thread).
// Work that is offered so must give the same bits however it is cut: each
// range writes only what belongs to its own items.
#pragma once

#include <cstdint>
#include <type_traits>

class TRangeWork {
public:
    // Items Begin .. End - 1; ranges that cut 0 .. Count cover every item once.
    virtual void Run(std::int32_t Begin, std::int32_t End) const = 0;

protected:
    ~TRangeWork() = default;
};

class TRangeRunner {
public:
    // Runs Work over 0 .. Count - 1 and returns once every range is done;
    // throws the first error of any range.
    virtual void RunRanges(std::int32_t Count, const TRangeWork& Work) { Work.Run(0, Count); }

protected:
    ~TRangeRunner() = default;
};

// The runner that computes everything as one range on the calling thread.
TRangeRunner& OneRange();

// Work from a callable taking (Begin, End), without allocating.
template <typename F>
class TRangeLambda final : public TRangeWork {
public:
    explicit TRangeLambda(F& Body) : Body(Body) { }
    void Run(std::int32_t Begin, std::int32_t End) const override { Body(Begin, End); }

private:
    F& Body;
};

template <typename F>
void RunRanges(TRangeRunner& Runner, std::int32_t Count, F&& Body)
{
    TRangeLambda<std::remove_reference_t<F>> Work(Body);
    Runner.RunRanges(Count, Work);
}
