// The constant parameters that Main passes to GridSource and FaultBlock, in
// argument order (integers where the argument is one), with the parameter
// records' builders (case/main_params.hpp). A case with another grid event
// or fault changes these values and is rebuilt.
#pragma once

#include "case/main_params.hpp"

namespace korva {

// The values of the case's Main, in argument order.
inline constexpr f64 kMainGs[87] = {
    0, 0.0, 0.0, 132.0, 0.0, 0.0, 0.999776463133, 50.0, 3.0, 251.5, 0, 0.0, 0.0, 50.0, 50.0, 51.0, 51.0, 51.5, 51.5,
    50.0, 50.0, 0.0, 5.0, 5.5, 1, 10.0, 10.5, 15.0, 15.5, 25.0, 0.0, 0.0, 0.0, 0, 0, 8, 1.02, 1, 1.02, 0.918, 0.918,
    1.02, 1.02, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.001, 10.0, 10.001, 15.0, 0.0, 0.0, 0.0, 0.0, 1, 0, 6, 0.1, 10.0, 0,
    0.0, 5.0, 0.0, 1, 0.0, 90.0, 90.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.01, 10.0, 10.01, 15.0, 15.01, 0.0,
    0.0, 0.0, 6};
inline constexpr f64 kMainFb[93] = {
    0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0,
    0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0, 0.0, 0.0, 0.0,
    0, 0.0, 30.0, 0.43, 0, 18.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 3.0, 1, 1, 5.0,
    0.43, 0, 18.0, 3.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

}  // namespace korva
