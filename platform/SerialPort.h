#pragma once
// A serial port on termios, behind the protocol's byte link. It opens only an existing terminal
// device (a real port, a USB adapter or a pseudo-terminal), takes it for itself alone, and puts
// the settings it found back when it is closed.
#include "link/CommLink.h"

#include <QString>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

class SerialPort : public CommLink {
public:
    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing, raw, exclusively. On failure `error` says which
    // device and why, in words a user can act on (DeviceOpenCause), and OpenError() gives the
    // errno: ENOTTY for what is not a terminal, EBUSY for a device another program holds.
    bool Open(const std::string& path, std::string& error);
    int OpenError() const { return openError_; }
    // baud as a number (2400, 4800, 115200, ...), dataBits 7 or 8, parity 'N', 'O' or 'E'.
    bool SetLine(int baud, int dataBits, char parity, int stopBits);
    // Restores the settings found at open and releases the device; harmless when closed.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    const std::string& Path() const { return path_; }

    // A write of n bytes takes at most n x 100 ms; a read of one byte returns within its time-out.
    [[nodiscard]] int Write(const char* data, int size) override;
    int ReadByte(unsigned char& byte, int timeoutMs) override;

private:
    int fd_ = -1;
    std::string path_;
    termios saved_{};
    int openError_ = 0;
};

// Who may use a device, as its file says.
struct DeviceAccess {
    std::string owner; // the owner's user name, or its number when it has none
    std::string group; // the same for its group
    unsigned mode = 0; // the permission bits
};
// Why this user may not use `device` (EACCES, EPERM): the device's group with the way into it,
// when that group may read and write it; else who may (owner, group and mode), and whom to ask.
// Without `access` (no file to look at) only whom to ask.
std::string RefusedDeviceCause(const std::string& device, const std::optional<DeviceAccess>& access);
// Why `device` could not be opened (errno `error`), in words a user can act on; a refusal as
// RefusedDeviceCause tells it of the device's file.
std::string DeviceOpenCause(const std::string& device, int error);
// The same for COM n, which for a device that is not there names the [Ports] line of the
// program ini file too: the one it has, as it stands, or the one to add.
QString ComPortOpenCause(int port, const std::string& device, int error, const QString& iniFile);

// Speed, character size, parity and stop bits into t; false for a speed the port has not got.
bool BuildLineSettings(termios& t, int baud, int dataBits, char parity, int stopBits);

// The device of COM n: key COM<n> of section [Ports] in the program ini file, else /dev/ttyS<n-1>.
QString ComPortDevice(int port, const QString& iniFile);

// The ports present, as COM numbers in rising order: COM1..COM128 and any higher mapped number
// whose device is a character device (for a ttyS name, one whose UART type is not 0).
// `sysTtyDir` is the kernel's tty class folder.
struct ComPortList {
    std::vector<int> ports;
    size_t next = 0;
    bool released = false;
};
ComPortList* OpenComPortList(const QString& iniFile, const QString& sysTtyDir = "/sys/class/tty");
// Fills name (room for 7 characters) with "COM<n>"; false at the end, where the list is released.
bool NextComPort(ComPortList* list, char* name);
// Frees the list; true when it had not been released yet.
bool CloseComPortList(ComPortList* list);
