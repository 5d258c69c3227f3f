#pragma once
// The system pull-down of the pages with a node grid: "System A" ... for each system, hidden when
// there is one.
class QComboBox;
struct SystemModel;

void FillSystemPulldown(QComboBox* combo, const SystemModel& model);
