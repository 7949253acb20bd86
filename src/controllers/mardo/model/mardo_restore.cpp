// The check of a restored work area: a chart state that a damaged or foreign
// snapshot left out of its range restarts its chart, with one log line.
#include "controllers/mardo/frame/mardo_frame.hpp"

namespace korva::mardo {

void Mardo_checkRestored(MardoWork* w) {
  const auto note = [](bool restarted, const char* name) {
    if (restarted) mrd_LogWrite(std::string("Restored state: ") + name + " chart out of range, restarted\n");
  };
  note(IslandManager_check(&w->IslandManager), "IslandManager");
  note(FrqDroop_check(&w->FrqDroop), "FrqDroop");
  note(FrqRespPrio_check(&w->FrqRespPrio), "FrqRespPrio");
  note(SyncRamp_check(&w->SyncRamp), "SyncRamp");
  note(PvPwrAtSpnt_check(&w->PvPwrAtSpnt), "PvPwrAtSpnt");
  // Frequency services, SOC management, FRT detection and island support.
  note(FrtDetection_check(&w->FrtDetection), "FrtDetection");
  note(Efr_check(&w->Efr), "Efr");
  note(Ffr_check(&w->Ffr), "Ffr");
  note(FCASCont_check(&w->FCASCont), "FCASCont");
  note(Prl_check(&w->Prl), "Prl");
  note(SocMgmt_check(&w->SocMgmt), "SocMgmt");
  note(ResPwrMngmt_check(&w->ResPwrMngmt), "ResPwrMngmt");
  note(GenMinLoad_check(&w->GenMinLoad), "GenMinLoad");
  note(GenTransRamp_check(&w->GenTransRamp), "GenTransRamp");
}

}  // namespace korva::mardo
