// How far the tree's forces are from the exact ones: the relative error of
// each body's force, |F_tree - F_exact| / |F_exact|, at the median and the
// 99th percentile. For the benchmarks and kelvara-cli bench.
#pragma once

#include "engine/GSystem.h"

struct TForceError {
    double Median = 0.0;
    double Percentile99 = 0.0;
};

// Evaluates both on the calling thread (the exact one costs N squared over
// two pairs) and leaves the tree's forces in the records. Zeros when the tree
// refuses the bodies (they are then stepped exactly).
TForceError MeasureForceError(TGSystem& System, double Theta);
