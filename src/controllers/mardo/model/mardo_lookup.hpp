// Table lookup, interpolation and exact integer helpers shared by the control
// blocks of the Mardo model. Single precision, no state.
#pragma once

#include <cstdint>

namespace korva::mardo {

// Interval index of u in the breakpoints bp[0..n] (n the last index, n >= 1),
// the input clipped to the table; f receives the fraction in [0, 1].
std::uint32_t mrd_LookupIdxClip(float u, const float* bp, std::uint32_t n, float* f);
// The same, the end intervals extended (linear extrapolation).
std::uint32_t mrd_LookupIdxExtrap(float u, const float* bp, std::uint32_t n, float* f);
// Interval index by bisection, starting at the probe index.
std::uint32_t mrd_BinSearchIdx(float u, const float* bp, std::uint32_t start, std::uint32_t n);
float mrd_Interp1D(std::uint32_t i, float f, const float* y);
float mrd_Interp2D(const std::uint32_t* i, const float* f, const float* t, std::uint32_t stride);
void mrd_MulWideU32(std::uint32_t a, std::uint32_t b, std::uint32_t* hi, std::uint32_t* lo);
std::uint32_t mrd_MulShrU32(std::uint32_t a, std::uint32_t b, std::uint32_t n);
// Zero-crossing trigger on u with its state byte (previous sign code in bits 0
// and 1, previous event bits above): type 1 reports rising crossings (1), -1
// falling ones (-1), 0 both; a crossing that rests on zero for a sample counts
// once. A state byte of 3 means no previous sample.
std::int32_t mrd_ZeroCross(std::int32_t type, std::uint8_t* state, double u);

}  // namespace korva::mardo
