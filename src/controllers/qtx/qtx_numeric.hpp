// Numeric helpers of the QTX model's task code: bit operations, rounding
// half away from zero, table lookups with linear interpolation.
#pragma once

#include <cstdint>

namespace korva {

uint32_t QTX_BitSet32(uint32_t word, uint16_t bit);
uint16_t QTX_BitSet16(uint16_t word, uint16_t bit);
uint32_t QTX_BitClr32(uint32_t word, uint16_t bit);
uint16_t QTX_BitClr16(uint16_t word, uint16_t bit);
uint8_t QTX_BitTst32(uint32_t word, uint16_t bit);
uint8_t QTX_BitTst16(uint16_t word, uint16_t bit);

float QTX_RoundF(float x);
double QTX_RoundD(double x);

void QTX_BpSearchF(uint32_t* lo, uint32_t* hi, float x, const float* bp, uint32_t last);
void QTX_LookupF(float* y, const float* table, float x, const float* bp, uint32_t last);
void QTX_BpSearchD(uint32_t* lo, uint32_t* hi, float x, const double* bp, uint32_t last);
void QTX_LookupD(float* y, const double* table, float x, const double* bp, uint32_t last);

}  // namespace korva
