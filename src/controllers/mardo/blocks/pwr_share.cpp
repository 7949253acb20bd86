// Control block PwrShare: the excess R1 - R2, capped at the sum of the two
// reserves, is divided between them in proportion to their sizes; while the
// droop is active the records pass unchanged.
#include "controllers/mardo/blocks/pwr_share.hpp"

namespace korva::mardo {

void PwrShare_step(float resUp, float resLo, const MardoSignalRecord* prioA, const MardoSignalRecord* prioB,
                   std::uint16_t droopActive, std::uint16_t underFrq, const MardoSignals* S, float* shareUp,
                   float* shareLo, MardoSignalRecord* out10, MardoSignalRecord* out11) {
  const float a = resUp, b = resLo;
  const float sum = a + b;
  const float s1 = sum == 0.0f ? sum + 1.0f : sum;
  const float r1 = prioA->f(), r2 = prioB->f();
  const float diff = r1 - r2;
  const float X = diff > 0.0f ? diff : 0.0f;
  const float C = (s1 > X || s1 != s1) ? X : s1;
  const float Sa = C * a / s1, Sb = C * b / s1;
  if (droopActive != 0) {
    *out10 = mrd_RecordF(kStatusValid, kKindFloat, r1);
    *out11 = mrd_RecordF(kStatusValid, kKindFloat, r2);
  } else {
    *out10 = mrd_RecordF(kStatusValid, kKindFloat, r1 - Sa);
    *out11 = mrd_RecordF(kStatusValid, kKindFloat, r2 + Sb);
  }
  if (droopActive != 0 && S->PvPwrAtNom.f() == 0.0f && S->BatPwrAtNom.f() > 0.0f) {
    *shareUp = *shareLo = 0.0f;
  } else if (droopActive != 0 && underFrq != 0) {
    *shareUp = a;
    *shareLo = -b;
  } else if (droopActive != 0) {
    *shareUp = -a;
    *shareLo = b;
  } else {
    *shareUp = Sa;
    *shareLo = Sb;
  }
}

}  // namespace korva::mardo
