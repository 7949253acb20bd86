// Readers of brace blocks in module data files (x-y pairs, matrix rows), a
// record skipper and the reader of a rational matrix model file.
#pragma once

#include <complex>
#include <string>

#include "storage/rt_array.hpp"

namespace korva {

// Row dimension of the matrices READMATX fills.
inline constexpr int32 kMatxRows = 100;

void READXY(int32 n, f64* x, f64* y);
void READMATX(int32 n, int32 m, f64* a);
void SKIPRECS(int32 unit, int32 k);
void RDRATMODEL(const std::string& name, RtArray<std::complex<f64>>& y, std::complex<f64> s, int32 n);

}  // namespace korva
