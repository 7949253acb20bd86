// A per-step harness of the task-2 sequence chart: the chart on its own
// work and chart records, the timers advanced as the frame does, every
// step's outputs kept in a trace that a failed check prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "controllers/qtx/task2/seq_chart.hpp"

namespace korva::qtxtest {

constexpr uint32_t bit(int b) { return 1u << b; }

struct SeqHarness {
  QtxTask2Work w;
  QtxSeqChart c;
  QtxSeq q;
  int32_t cmd = 0;
  uint16_t spt1 = 0, spt2 = 0, ack = 0;
  int32_t errmsk = 0;
  uint8_t opst29 = 0;
  int n = 0;  // steps run
  std::string trace;

  // The wrapper's inputs: the device reports idle, the bypass is off.
  explicit SeqHarness(int32_t command) : q{&w, &c, 0, 0}, cmd(command) {
    std::memset(&w, 0, sizeof w);
    std::memset(&c, 0, sizeof c);
    w.Seq_BypassEna = 2;
    w.DcDevIdle = 1;
    w.Seq_RunDly = 10;
    w.Seq_MeasDly = 5;
  }

  void step(int k = 1) {
    for (int i = 0; i < k; ++i) {
      QTX_SeqAdvanceTimers(&w);
      QTX_Task2SeqChart(&q, cmd, spt1, spt2, ack, errmsk, opst29);
      ++n;
      char line[160];
      std::snprintf(line, sizeof line,
                    "step %d: cmd %d state %u sub %u run %u code %d bits 0x%05x req %d pulse %u mon %u\n", n,
                    static_cast<int>(cmd), c.State, c.Sub, c.Run, w.Seq_StepCode, w.Seq_CmdBits,
                    static_cast<int>(w.Seq_Req), w.Seq_Pulse, w.Seq_MonEna);
      trace += line;
      if (trace.size() > 4000) trace.erase(0, trace.size() - 3000);
    }
  }
  // Steps until `done` holds, at most `limit` steps; the steps run.
  template <class F>
  int step_until(F done, int limit) {
    for (int i = 1; i <= limit; ++i) {
      step();
      if (done()) return i;
    }
    return -1;
  }

  // The outputs the sequence tests check; -1 skips a field.
  struct Want {
    int state = -1, sub = -1, code = -1;
    long long bits = -1;
    int req = -1, pulse = -1, mon = -1;
  };
  void expect(const Want& e, const char* where) {
    bool ok = true;
    const auto chk = [&](long long want, long long got) {
      if (want >= 0 && want != got) ok = false;
    };
    chk(e.state, c.State);
    chk(e.sub, c.Sub);
    chk(e.code, w.Seq_StepCode);
    chk(e.bits, w.Seq_CmdBits);
    chk(e.req, w.Seq_Req);
    chk(e.pulse, w.Seq_Pulse);
    chk(e.mon, w.Seq_MonEna);
    if (!ok) {
      ADD_FAILURE() << where << ": want state " << e.state << " sub " << e.sub << " code " << e.code << " bits "
                    << e.bits << " req " << e.req << " pulse " << e.pulse << " mon " << e.mon << "\ntrace:\n"
                    << trace;
    }
  }
};

}  // namespace korva::qtxtest
