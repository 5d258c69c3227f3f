#pragma once
// The numbered error codes with which a failed step ends the worker thread, and their texts as
// the "Communications Error!" dialog and the status bar show them.
#include <QString>
#include <cstdint>

enum CommErrorCode : int32_t {
    commErrorNone = 0,
    commErrorSwitchSystem = 4,
    commErrorReadSystemStatus = 5,
    commErrorReadPOPStatus = 6,
    commErrorReadPODStatus = 7,
    commErrorReadValveConnects = 11,
    commErrorReadPourTimes = 13,
    commErrorReadTallies = 15,
    commErrorReadPLUs = 17,
    commErrorSetPODLockAll = 18,
    commErrorSetPODLock = 19,
    commErrorSetPOPLockAll = 20,
    commErrorSetPOPLock = 21,
    commErrorSetECRAll = 22,
    commErrorSetECR = 23,
    commErrorSetPurgeAll = 24,
    commErrorSetPurge = 25,
    commErrorWriteMax = 26,
    commErrorWriteFirstNullPump = 27,
    commErrorWritePumpDelay = 28,
    commErrorClearLANErrorsAll = 29,
    commErrorClearLANErrors = 30,
    commErrorClearPODLockAll = 31,
    commErrorClearPODLock = 32,
    commErrorClearPOPLockAll = 33,
    commErrorClearPOPLock = 34,
    commErrorClearECRAll = 35,
    commErrorClearECR = 36,
    commErrorClearPurgeAll = 37,
    commErrorClearPurge = 38,
    commErrorWriteValveConnects = 40,
    commErrorWritePLUs = 42,
    commErrorWritePourTimes = 44,
    commErrorClearTalliesAll = 45,
    commErrorClearTallies = 46,
    commErrorClearMemory = 48,
    commErrorSingleWrite = 50,
};

// Code 50 covers four single writes, each with its own text.
enum class SingleWriteKind { valveConnection, pourTime, plu, pluOffset };

// The message of a failure. nodeIndex is 0-based (shown + 1), result the operation's result;
// button and kind matter only for code 50. Unknown codes give an empty text.
QString CommErrorMessage(CommErrorCode code, int nodeIndex, int32_t result, int button = 0,
                         SingleWriteKind kind = SingleWriteKind::valveConnection);

// "Error Code: " and the number, as the dialog shows it.
QString CommErrorCodeText(int32_t code);
