#pragma once

#include <cstdint>
#include <cstring>

namespace QV {

// Two doubles in one of the vector registers GCC and Clang give every target (plain code where
// there are none), for the passes over a whole sweep: a comparison gives a PairMask, all ones where
// it holds.
using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));

// Two doubles from any address.
inline Pair LoadPair(const double *at)
{
    Pair v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

} // namespace QV
