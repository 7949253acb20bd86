// The QTX model's rate tasks, its initialise and dispatcher, and the
// initialise functions of the sub-blocks that keep state in QtxWork.
#pragma once

#include <cstdint>

namespace korva {

// Each task takes the address of the instance's QtxModelRecord.
void QTX_Task0Step(unsigned char* record);  // every call
void QTX_Task1Step(unsigned char* record);  // every 6th call
void QTX_Task2Step(unsigned char* record);  // every 60th call
void QTX_Task3Step(unsigned char* record);  // every 600th call

void QTX_ModelInit(unsigned char* record);
void QTX_ModelStep(unsigned char* record, int32_t task);

// Sub-block initialisers; state addresses point into QtxWork.
void QTX_HzQtl_Init(unsigned char* out);
void QTX_DualFilGra_Init(unsigned char* state, float start);
void QTX_TrackHold_Init(unsigned char* state);
void QTX_FilGra_Init(unsigned char* state);
void QTX_CrvChartW_Init(unsigned char* chart, unsigned char* state);
void QTX_VArFilGra_Init(unsigned char* state);
void QTX_CrvChartVAr_Init(unsigned char* chart, unsigned char* state);
void QTX_GraLim_Init(unsigned char* state);
void QTX_OffDelay8_Init(unsigned char* state, uint8_t value);
void QTX_OnDelay8_Init(unsigned char* state, uint8_t value);
void QTX_Stage8Chart_Init(unsigned char* state);
void QTX_CrossSel_Init(unsigned char* out);

}  // namespace korva
