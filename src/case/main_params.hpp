// The parameter records that Main passes to GridSource and FaultBlock,
// built from their argument lists (case/main_values.hpp), and those of its
// setpointProfiles call.
#pragma once

#include "case/modules.hpp"

namespace korva {

inline GridSourceParams gs_from(const f64 (&v)[87]) {
  GridSourceParams p;
  p.p1 = static_cast<int32>(v[0]);
  p.p2 = v[1];
  p.p3 = v[2];
  p.p4 = v[3];
  p.p5 = v[4];
  p.p6 = v[5];
  p.p7 = v[6];
  p.p8 = v[7];
  p.p9 = v[8];
  p.p10 = v[9];
  p.p11 = static_cast<int32>(v[10]);
  p.p12 = v[11];
  p.p13 = v[12];
  p.p14 = v[13];
  p.p15 = v[14];
  p.p16 = v[15];
  p.p17 = v[16];
  p.p18 = v[17];
  p.p19 = v[18];
  p.p20 = v[19];
  p.p21 = v[20];
  p.p22 = v[21];
  p.p23 = v[22];
  p.p24 = v[23];
  p.p25 = static_cast<int32>(v[24]);
  p.p26 = v[25];
  p.p27 = v[26];
  p.p28 = v[27];
  p.p29 = v[28];
  p.p30 = v[29];
  p.p31 = v[30];
  p.p32 = v[31];
  p.p33 = v[32];
  p.p34 = static_cast<int32>(v[33]);
  p.p35 = static_cast<int32>(v[34]);
  p.p36 = static_cast<int32>(v[35]);
  p.p37 = v[36];
  p.p38 = static_cast<int32>(v[37]);
  p.p39 = v[38];
  p.p40 = v[39];
  p.p41 = v[40];
  p.p42 = v[41];
  p.p43 = v[42];
  p.p44 = v[43];
  p.p45 = v[44];
  p.p46 = v[45];
  p.p47 = v[46];
  p.p48 = v[47];
  p.p49 = v[48];
  p.p50 = v[49];
  p.p51 = v[50];
  p.p52 = v[51];
  p.p53 = v[52];
  p.p54 = v[53];
  p.p55 = v[54];
  p.p56 = v[55];
  p.p57 = v[56];
  p.p58 = static_cast<int32>(v[57]);
  p.p59 = static_cast<int32>(v[58]);
  p.p60 = static_cast<int32>(v[59]);
  p.p61 = v[60];
  p.p62 = v[61];
  p.p63 = static_cast<int32>(v[62]);
  p.p64 = v[63];
  p.p65 = v[64];
  p.p66 = v[65];
  p.p67 = static_cast<int32>(v[66]);
  p.p68 = v[67];
  p.p69 = v[68];
  p.p70 = v[69];
  p.p71 = v[70];
  p.p72 = v[71];
  p.p73 = v[72];
  p.p74 = v[73];
  p.p75 = v[74];
  p.p76 = v[75];
  p.p77 = v[76];
  p.p78 = v[77];
  p.p79 = v[78];
  p.p80 = v[79];
  p.p81 = v[80];
  p.p82 = v[81];
  p.p83 = v[82];
  p.p84 = v[83];
  p.p85 = v[84];
  p.p86 = v[85];
  p.p87 = static_cast<int32>(v[86]);
  return p;
}

inline FaultBlockParams fb_from(const f64 (&v)[93]) {
  FaultBlockParams p;
  p.TS15 = v[0];
  p.TD15 = v[1];
  p.FT15 = static_cast<int32>(v[2]);
  p.Z15 = v[3];
  p.TS14 = v[4];
  p.TD14 = v[5];
  p.FT14 = static_cast<int32>(v[6]);
  p.Z14 = v[7];
  p.TS13 = v[8];
  p.TD13 = v[9];
  p.FT13 = static_cast<int32>(v[10]);
  p.Z13 = v[11];
  p.TS12 = v[12];
  p.TD12 = v[13];
  p.FT12 = static_cast<int32>(v[14]);
  p.Z12 = v[15];
  p.TS11 = v[16];
  p.TD11 = v[17];
  p.FT11 = static_cast<int32>(v[18]);
  p.Z11 = v[19];
  p.TS10 = v[20];
  p.TD10 = v[21];
  p.FT10 = static_cast<int32>(v[22]);
  p.Z10 = v[23];
  p.TS9 = v[24];
  p.TD9 = v[25];
  p.FT9 = static_cast<int32>(v[26]);
  p.Z9 = v[27];
  p.TS8 = v[28];
  p.TD8 = v[29];
  p.FT8 = static_cast<int32>(v[30]);
  p.Z8 = v[31];
  p.TS7 = v[32];
  p.TD7 = v[33];
  p.FT7 = static_cast<int32>(v[34]);
  p.Z7 = v[35];
  p.TS6 = v[36];
  p.TD6 = v[37];
  p.FT6 = static_cast<int32>(v[38]);
  p.Z6 = v[39];
  p.TS5 = v[40];
  p.TD5 = v[41];
  p.FT5 = static_cast<int32>(v[42]);
  p.Z5 = v[43];
  p.TS4 = v[44];
  p.TD4 = v[45];
  p.FT4 = static_cast<int32>(v[46]);
  p.Z4 = v[47];
  p.TS3 = v[48];
  p.TD3 = v[49];
  p.FT3 = static_cast<int32>(v[50]);
  p.Z3 = v[51];
  p.TS2 = v[52];
  p.TD2 = v[53];
  p.FT2 = static_cast<int32>(v[54]);
  p.Z2 = v[55];
  p.XR15 = v[56];
  p.XR14 = v[57];
  p.XR13 = v[58];
  p.XR12 = v[59];
  p.XR11 = v[60];
  p.XR10 = v[61];
  p.XR9 = v[62];
  p.XR8 = v[63];
  p.XR7 = v[64];
  p.XR6 = v[65];
  p.XR5 = v[66];
  p.XR4 = v[67];
  p.XR3 = v[68];
  p.XR2 = v[69];
  p.ENABLE = static_cast<int32>(v[70]);
  p.COUNT = static_cast<int32>(v[71]);
  p.TS1 = v[72];
  p.TD1 = v[73];
  p.FT1 = static_cast<int32>(v[74]);
  p.Z1 = v[75];
  p.XR1 = v[76];
  p.FREQ = v[77];
  p.C1 = v[78];
  p.C2 = v[79];
  p.C3 = v[80];
  p.C4 = v[81];
  p.C5 = v[82];
  p.C6 = v[83];
  p.C7 = v[84];
  p.C8 = v[85];
  p.C9 = v[86];
  p.C10 = v[87];
  p.C11 = v[88];
  p.C12 = v[89];
  p.C13 = v[90];
  p.C14 = v[91];
  p.C15 = v[92];
  return p;
}

// Arguments 17 to 208 of Main's setpointProfiles call: every channel takes
// its external input (source 2) with gain 1.0 and constant 1.0 over ten
// points, but channel 1 (six points: 1.02 from 0 s, 1.05 from 4 s, 1.02
// from 10 s) and channel 8 (no points, constant 1000.0).
inline SetpointProfilesParams main_setpoint_params() {
  SetpointProfilesParams p;
  for (SetpointChannel& c : p.ch) {
    c.source = 2;
    c.count = 10;
    c.gain = 1.0;
    c.constant = 1.0;
  }
  SetpointChannel& c1 = p.ch[0];
  c1.count = 6;
  c1.y1 = c1.y2 = 1.02;
  c1.t2 = 4.0;
  c1.t3 = 4.001;
  const f64 t4[3] = {10.0, 10.001, 100.0}, y3[4] = {1.05, 1.05, 1.02, 1.02};
  for (int k = 0; k < 3; ++k) c1.t4_10[k] = t4[k];
  for (int k = 0; k < 4; ++k) c1.y3_9[k] = y3[k];
  p.ch[7].count = 0;
  p.ch[7].constant = 1000.0;
  return p;
}

}  // namespace korva
