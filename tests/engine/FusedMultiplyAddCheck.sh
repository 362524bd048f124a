#!/bin/sh
# Bit-identical results need every multiply and add rounded on its own, so
# the engine (vector units included) may hold fused multiply-add instructions
# only inside CorrectlyRoundedDivide and CorrectlyRoundedSqrt, whose argument
# of correctness rests on them. Fails on any other function that holds one,
# and if those two hold none (then this check would be reading the wrong thing).
# Usage: FusedMultiplyAddCheck.sh OBJDUMP LIBRARY
set -eu
"$1" -d -C --no-show-raw-insn "$2" | awk '
    /^[0-9a-f]+ <.*>:$/ { Function = $0; next }
    /vf(n)?m(add|sub)/ {
        if (Function ~ /::CorrectlyRounded(Divide|Sqrt)[<(]/) { Allowed++; next }
        if (!(Function in Reported)) { print "fused multiply-add in " Function; Reported[Function] = 1 }
        Bad++
    }
    END {
        if (Allowed == 0) { print "no fused multiply-add in the fused division and square root"; exit 1 }
        exit Bad > 0
    }'
