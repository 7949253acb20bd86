// Node, channel and storage arrays (ALLOC_NODES).
//
// Every array is a run-time array with one-based indices, first index
// fastest; the comment of each gives its meaning and its extents in
// dimension values (g_dims). The allocators and release routines are
// declared in storage/storage.hpp.
#pragma once

#include "storage/fixed_text.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// Node, channel and storage arrays: one value per node of every subsystem, the per-subsystem node counts, the transformer winding arrays, the component storage STOR, the signal arrays VAR and CON, the output channels and MXINV.
struct NodeGroup {
  RtArray<f64> NortonI;  // current that component models inject at a node this step (ND1, ND2)
  RtArray<f64> NodeVoltage;  // node voltages of the last completed solution (ND1, ND2)
  RtArray<f64> NodeHistCur;  // sum of the history current sources at each node (ND1, ND2)
  RtArray<f64> NodeHistCurPrev;  // NodeHistCur of the previous step (ND1, ND2)
  RtArray<f64> NodeLineCur;  // current injections of the line and cable models (ND1, ND2)
  RtArray<f64> NortonG;  // conductance to ground placed at a Norton bus this step (ND1, ND2)
  RtArray<f64> RhsCurrent;  // current-injection vector of the subsystem being solved (ND1)
  RtArray<f64> TrfWindingCur;  // winding current of the last solution (winding, transformer) (ND3, ND4)
  RtArray<f64> TrfWindingCurOut;  // TrfWindingCur + UmecCompCur at the end of every step (ND3, ND4)
  RtArray<int32> BusCount;  // number of nodes of each subsystem (ND2)
  RtArray<logical> IdealSubsystem;  // the subsystem has ideal branches (ND2)
  RtArray<logical> NortonFlag;  // a component model declared the node a Norton bus (ND1, ND2)
  RtArray<f64> LineEndCurrent;  // current of each conductor entering each line at each end (conductor, end, line) (ND5, 2, ND58)
  RtArray<f64> STOR;  // component storage, pointer NEXC (ND10)
  RtArray<f64> VAR;  // variable array (ND11)
  RtArray<f64> CON;  // constant array (ND12)
  RtArray<f64> PGB;  // output channel values (REALLOC_PGB may resize) (ND13)
  RtArray<int32> MPGBS;  // channel list of the multiple-run output (ND13)
  RtArray<int32> IPGBS;  // channel index list (ND13)
  RtArray<ChannelRecord> PGBNAME;  // name and three texts of each channel (ND13)
  RtArray<f64> TrfHistIMat;  // I - 2 W R of each transformer (history update) (ND3, ND3, ND4)
  RtArray<f64> TrfHistVMat;  // W, the companion admittance matrix of each transformer (ND3, ND3, ND4)
  RtArray<f64> TrfHistCur;  // winding history currents of the present step (ND3, ND4)
  RtArray<f64> TrfHistCurPrev;  // TrfHistCur of the previous step (ND3, ND4)
  RtArray<f64> TrfRowBuffer;  // one row of value pairs of the transformer section reader (2 x ND3)
  RtArray<int32> TrfNodeFrom;  // first node of each winding (0 = ground) (ND3, ND4)
  RtArray<int32> TrfNodeTo;  // second node of each winding (0 = ground) (ND3, ND4)
  RtArray<int32> TrfWindingCount;  // number of windings of each transformer (ND4)
  RtArray<int32> SsTrfCount;  // number of transformers of each subsystem (ND2)
  RtArray<int32> TrfModel;  // model flag (1 = UMEC, carries the 23-branch state) (ND4)
  RtArray<f64> TrfLMat;  // inductive part of the winding companion, kept from the set-up (ND3, ND3, ND4)
  RtArray<f64> TrfRMat;  // winding resistance matrix, kept from the set-up (ND3, ND3, ND4)
  RtArray<int32> TrfSubsys;  // subsystem of each transformer (sign: impedance / admittance form) (ND4)
  RtArray<int32> TrfSpareInt;  // allocated and released only (ND4)
  RtArray<int32> MXINV;  // first node from which each subsystem's matrix must be rebuilt (ND2)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("NortonI", NortonI);
    f("NodeVoltage", NodeVoltage);
    f("NodeHistCur", NodeHistCur);
    f("NodeHistCurPrev", NodeHistCurPrev);
    f("NodeLineCur", NodeLineCur);
    f("NortonG", NortonG);
    f("RhsCurrent", RhsCurrent);
    f("TrfWindingCur", TrfWindingCur);
    f("TrfWindingCurOut", TrfWindingCurOut);
    f("BusCount", BusCount);
    f("IdealSubsystem", IdealSubsystem);
    f("NortonFlag", NortonFlag);
    f("LineEndCurrent", LineEndCurrent);
    f("STOR", STOR);
    f("VAR", VAR);
    f("CON", CON);
    f("PGB", PGB);
    f("MPGBS", MPGBS);
    f("IPGBS", IPGBS);
    f("PGBNAME", PGBNAME);
    f("TrfHistIMat", TrfHistIMat);
    f("TrfHistVMat", TrfHistVMat);
    f("TrfHistCur", TrfHistCur);
    f("TrfHistCurPrev", TrfHistCurPrev);
    f("TrfRowBuffer", TrfRowBuffer);
    f("TrfNodeFrom", TrfNodeFrom);
    f("TrfNodeTo", TrfNodeTo);
    f("TrfWindingCount", TrfWindingCount);
    f("SsTrfCount", SsTrfCount);
    f("TrfModel", TrfModel);
    f("TrfLMat", TrfLMat);
    f("TrfRMat", TrfRMat);
    f("TrfSubsys", TrfSubsys);
    f("TrfSpareInt", TrfSpareInt);
    f("MXINV", MXINV);
  }
};
inline NodeGroup g_nodes;

}  // namespace korva
