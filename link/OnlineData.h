#pragma once
// The window-free side of the Online page: the device image of a POD built from its setup, the
// range lists of the reads, the rows the data views show and the compare of what a POD holds
// with its image. Everything works on the current system and the selected POD and POP.
#include "store/CustomerTables.h"
#include "store/SystemModel.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Page ids of the Online panels, which are also the view codes of its reads.
constexpr int kOnlineTabPage = 60;
constexpr int kOnlineSystemStatus = 61;
constexpr int kOnlineReadFromPODs = 62;
constexpr int kOnlinePLUs = 63;
constexpr int kOnlinePourTimes = 64;
constexpr int kOnlineValveConnects = 65;
constexpr int kOnlineNumberOfPours = 66;
constexpr int kOnlineWriteToPODs = 67;

// Device time units per millilitre of a button that has not been calibrated.
constexpr double kUncalibratedTimePerMl = 40.577;

int32_t PourTimeForAmount(const SystemModel& model, const CustomerTables& tables, int32_t system, int32_t pod,
                          int32_t button, float amount);
// Writes the image of the selected POD into the setup copy; nothing unless a POD and a POP
// are selected.
void BuildStationImage(SystemModel& model, const CustomerTables& tables);

// The read bits and group size of a data view; 0 for the views that read nothing.
uint32_t OnlineViewBits(int view);
int OnlineViewGroupSize(int view);
// "1 - 8", "9": the button ranges of `buttons` in groups of `group`; "1 - 0" for none.
QStringList ButtonRangeItems(int buttons, int group);

// One row of a data grid: its cells, the button number (column-0 object, 0 none) and the item
// number 1..5 (column-2 object of the pour-time and valve-connect rows, 0 otherwise).
struct OnlineRow {
    QStringList cells;
    int button = 0;
    int item = 0;
};
// The rows of buttons first .. first + count - 1 of the selected POD's live copy.
std::vector<OnlineRow> OnlineViewRows(const SystemModel& model, const CustomerTables& tables, int view, int first,
                                      int count, bool liveDataMode);
// The name of button index b in the data views: brand or cocktail, empty when there is none.
QString OnlineItemName(const SystemModel& model, const CustomerTables& tables, int b);

// The compare's message for a data view, or empty when the POD matches (and for the views that
// are not compared).
QString VerifyOnlineDataText(const SystemModel& model, const CustomerTables& tables, int first, int count,
                             int view);
// The System Status compare's message, or empty when live and setup slots agree.
QString VerifySystemStatusText(const SystemModel& model);
extern const char* const kOnlineNotReadMessage;
// The tally view's message after a read that failed or was cancelled: it has no compare.
extern const char* const kOnlinePodNotReadMessage;

// A number typed into a status cell: false for empty text, text that is not a number and a
// value outside min..max; such an entry is refused and nothing is sent.
bool ParseStatusNumber(const QString& text, int min, int max, int& value);
constexpr int kStatusMaxLow = 1, kStatusMaxHigh = 256;
constexpr int kPumpDelayLow = 0, kPumpDelayHigh = 8223;
// The pump delay byte for a delay in milliseconds (steps of 32 ms).
int PumpDelayWriteValue(int milliseconds);
