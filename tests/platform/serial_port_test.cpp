#include "platform/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <grp.h>
#include <pwd.h>
#include <optional>
#include <sys/stat.h>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>
#include <cstring>

namespace {

struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = ptsname(master);
    }
    ~Pty() { ::close(master); }
};

int64_t Ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Each way an open fails, on a stand-in for the device, with the words the window shows: what
// the device is and what to do about it. Nothing is ever created or written at the path.
struct OpenFailureCase {
    const char* what;
    int error;                   // what OpenError() gives
    std::vector<std::string> cause; // what the cause of COM3 holds: "%p" the path, "%g" its group, "%ini"
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.what; }

class SerialPortOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(SerialPortOpenFailure, SaysWhyAndTouchesNothing)
{
    const OpenFailureCase& c = GetParam();
    QTemporaryDir dir;
    const QString ini = dir.path() + "/corvane.ini";
    std::string path = (dir.path() + "/ttyFake").toStdString();
    std::optional<Pty> pty;
    SerialPort holder;
    std::string error;
    switch (c.error) {
    case ENOENT:
        break;
    case ENOTTY:
        QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
        break;
    case EACCES:
        // A file this user may not read stands in for the device of a group the user is not in.
        QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        if (::access(path.c_str(), R_OK | W_OK) == 0)
            GTEST_SKIP() << "this user (root) is never refused a file: run the tests as an ordinary user to see this case";
        break;
    case EBUSY:
        pty.emplace();
        path = pty->slave;
        ASSERT_TRUE(holder.Open(path, error)) << error;
        break;
    case EIO: {
        // A pseudo-terminal not yet unlocked has nothing behind it, as a ttyS name without a UART.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        grantpt(master);
        path = ptsname(master);
        pty.emplace();
        ::close(pty->master);
        pty->master = master;
        break;
    }
    }
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;

    SerialPort port;
    EXPECT_FALSE(port.Open(path, error));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OpenError(), c.error) << std::strerror(port.OpenError());
    const QString cause = ComPortOpenCause(3, path, port.OpenError(), ini);
    EXPECT_EQ(error, DeviceOpenCause(path, port.OpenError()));
    EXPECT_TRUE(cause.startsWith(QString::fromStdString(error))) << cause.toStdString();
    struct stat st {};
    const std::string group = ::stat(path.c_str(), &st) == 0 && getgrgid(st.st_gid) ? getgrgid(st.st_gid)->gr_name : "";
    for (std::string part : c.cause) {
        if (const size_t at = part.find("%p"); at != std::string::npos)
            part.replace(at, 2, path);
        while (part.find("%g") != std::string::npos)
            part.replace(part.find("%g"), 2, group);
        if (part == "%ini")
            part = ini.toStdString();
        EXPECT_TRUE(cause.contains(QString::fromStdString(part))) << part << "\nin: " << cause.toStdString();
    }
    EXPECT_EQ(::stat(path.c_str(), &st) == 0, existed) << "the open made a file";
    if (existed) {
        EXPECT_EQ(st.st_size, before.st_size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SerialPortOpenFailure,
    ::testing::Values(
        OpenFailureCase{"missing", ENOENT,
                        {"%p does not exist.", "COM3=<device> (for instance COM3=/dev/ttyUSB0)", "[Ports]", "%ini"}},
        OpenFailureCase{"nothing behind it", EIO, {"%p has no serial port behind it.", "[Ports]", "%ini"}},
        OpenFailureCase{"not a terminal", ENOTTY, {"%p is not a serial device."}},
        OpenFailureCase{"held by another program", EBUSY, {"%p is held by another program"}},
        OpenFailureCase{"refused", EACCES,
                        {"This user may not use %p (owner ", ", group %g, mode 0000): no one may read and write it.",
                         "Ask whoever manages this computer"}}),
    [](const ::testing::TestParamInfo<OpenFailureCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// A refused device's advice names a step that helps: joining its group only where that group may
// read and write it; else who may use it, and whom to ask.
TEST(SerialPortCause, ARefusedDeviceNamesItsGroupOnlyWhereJoiningItHelps)
{
    const std::string dev = "/dev/ttyUSB7";
    const std::string join = "This user may not use /dev/ttyUSB7, which belongs to the group dialout. Add your user to the "
                             "group dialout and log in again.";
    const std::string ask = " Ask whoever manages this computer to let this user use it, for instance with a udev rule.";
    const struct {
        unsigned mode;
        const char* group;
        std::string cause;
    } cases[] = {
        {0660, "dialout", join},
        {0664, "dialout", join},
        {0770, "dialout", join},
        {02660, "dialout", join},
        {0660, "root", "This user may not use /dev/ttyUSB7, which belongs to the group root. Add your user to the group root "
                       "and log in again."},
        {0600, "root", "This user may not use /dev/ttyUSB7 (owner root, group root, mode 0600): only its owner root may read "
                       "and write it." + ask},
        {0640, "dialout", "This user may not use /dev/ttyUSB7 (owner root, group dialout, mode 0640): only its owner root "
                          "may read and write it." + ask},
        {0620, "tty", "This user may not use /dev/ttyUSB7 (owner root, group tty, mode 0620): only its owner root may read "
                      "and write it." + ask},
        {0400, "dialout", "This user may not use /dev/ttyUSB7 (owner root, group dialout, mode 0400): no one may read and "
                          "write it." + ask},
        {0666, "dialout", "This user may not use /dev/ttyUSB7 (owner root, group dialout, mode 0666): its mode lets every "
                          "user read and write it, yet this user is refused." + ask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.group);
        EXPECT_EQ(RefusedDeviceCause(dev, DeviceAccess{"root", c.group, c.mode}), c.cause);
    }
    // No file to look at: no one to name.
    EXPECT_EQ(RefusedDeviceCause(dev, std::nullopt), "This user may not use /dev/ttyUSB7." + ask);
}

// The refusal is told from the device's own file: its owner, its group (by number when it has no
// name) and its mode. The error is handed to the cause builder, so that root, whom no file
// refuses, checks the words too.
TEST(SerialPortCause, ARefusedDeviceIsToldFromItsFile)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/ttyUSB7").toStdString();
    ASSERT_TRUE(QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly));
    // A named group other than this process's own, so that the words cannot come from the process.
    std::string named;
    setgrent();
    while (const group* g = getgrent()) {
        if (g->gr_gid != getegid() && ::chown(path.c_str(), uid_t(-1), g->gr_gid) == 0) {
            named = g->gr_name;
            break;
        }
    }
    endgrent();
    if (named.empty())
        GTEST_SKIP() << "this user may give a file no group but its own";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const passwd* me = getpwuid(st.st_uid);
    const std::string owner = me ? me->pw_name : std::to_string(st.st_uid);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    const std::string joining = "This user may not use " + path + ", which belongs to the group " + named +
                                ". Add your user to the group " + named + " and log in again.";
    EXPECT_EQ(DeviceOpenCause(path, EACCES), joining);
    EXPECT_EQ(DeviceOpenCause(path, EPERM), joining);
    EXPECT_EQ(ComPortOpenCause(2, path, EACCES, dir.path() + "/corvane.ini").toStdString(), joining)
        << "a refused port has nothing to map";
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(DeviceOpenCause(path, EACCES), RefusedDeviceCause(path, DeviceAccess{owner, named, 0600}));

    gid_t nameless = 54321;
    while (getgrgid(nameless))
        ++nameless;
    if (::chown(path.c_str(), uid_t(-1), nameless) == 0) {
        EXPECT_EQ(DeviceOpenCause(path, EACCES), RefusedDeviceCause(path, DeviceAccess{owner, std::to_string(nameless), 0600}));
    }
    EXPECT_EQ(DeviceOpenCause(path + ".gone", EACCES), RefusedDeviceCause(path + ".gone", std::nullopt));
}

// A device that is not there: the [Ports] line that names it is quoted as the ini file has it,
// as the one to change; without one, the line to add.
TEST(SerialPortCause, AMissingDeviceQuotesItsPortsLineAsItStands)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/corvane.ini";
    const std::string gone = (dir.path() + "/ttyUSB7").toStdString();
    const QString missing = QString::fromStdString(gone) + " does not exist.";
    const QString wanted = "COM3=<device> (for instance COM3=/dev/ttyUSB0)";
    const QString in = " in section [Ports] of " + ini;
    const struct {
        const char* file; // the ini file's text, CRLF lines
        QString advice;
    } cases[] = {
        {"", " To use another device as COM3, put a line " + wanted + in + "."},
        {"[Ports]\r\nCOM1=/dev/ttyS0\r\n", " To use another device as COM3, put a line " + wanted + in + "."},
        {"[Ports]\r\nCOM3=%1\r\n", " To use another device as COM3, change the line \"COM3=%1\"" + in + " to " + wanted + "."},
        {"[ports]\r\ncom3 = %1 \r\n",
         " To use another device as COM3, change the line \"com3 = %1 \"" + in + " to " + wanted + "."},
        {"[Other]\r\nCOM3=x\r\n[Ports]\r\nCOM3=\r\n",
         " To use another device as COM3, change the line \"COM3=\"" + in + " to " + wanted + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString(c.file).replace("%1", QString::fromStdString(gone)).toUtf8());
        f.close();
        QString advice = c.advice;
        advice.replace("%1", QString::fromStdString(gone));
        EXPECT_EQ(ComPortOpenCause(3, gone, ENOENT, ini), missing + advice);
    }
}

TEST(SerialPort, ExclusiveLineSettingsTimeoutsAndRestore)
{
    Pty pty;
    // Settings as another program might have left them.
    {
        const int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
        termios t {};
        tcgetattr(fd, &t);
        t.c_lflag |= ICANON | ECHO;
        t.c_cflag |= CRTSCTS;
        t.c_iflag |= IXON | IXOFF | IXANY;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(fd, TCSANOW, &t);
        ::close(fd);
    }
    SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(pty.slave, error)) << error;
    {
        termios t {};
        tcgetattr(port.Handle(), &t);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << "no hardware flow control on a three-wire cable";
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no software flow control";
    }
    SerialPort second;
    EXPECT_FALSE(second.Open(pty.slave, error));
    EXPECT_EQ(second.OpenError(), EBUSY) << error;

    // A pseudo-terminal keeps the speed but always reports 8 bits without parity, so the
    // character format is checked on the settings built.
    struct Case { int baud, bits; char parity; speed_t speed; tcflag_t size; bool parityOn; };
    const Case cases[] = {{2400, 7, 'O', B2400, CS7, true}, {115200, 8, 'N', B115200, CS8, false}};
    for (const auto& c : cases) {
        termios built {};
        built.c_cflag = CSTOPB | PARENB | CS5;
        EXPECT_TRUE(BuildLineSettings(built, c.baud, c.bits, c.parity, 1));
        EXPECT_EQ(built.c_cflag & CSIZE, c.size);
        EXPECT_EQ((built.c_cflag & PARENB) != 0, c.parityOn);
        EXPECT_EQ((built.c_cflag & PARODD) != 0, c.parityOn);
        EXPECT_EQ(built.c_cflag & CSTOPB, 0u);

        EXPECT_TRUE(port.SetLine(c.baud, c.bits, c.parity, 1));
        termios t {};
        tcgetattr(port.Handle(), &t);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }

    unsigned char b = 0;
    int64_t t0 = Ms();
    EXPECT_EQ(port.ReadByte(b, 100), CommLink::kTimedOut);
    EXPECT_GE(Ms() - t0, 95);
    EXPECT_LT(Ms() - t0, 300);
    ASSERT_EQ(::write(pty.master, "Q", 1), 1);
    EXPECT_EQ(port.ReadByte(b, 100), CommLink::kByteRead);
    EXPECT_EQ(b, 'Q');
    EXPECT_EQ(port.Write("R15\r", 4), 4);
    std::string got;
    const int64_t until = Ms() + 5000;
    while (got.size() < 4 && Ms() < until) {
        pollfd p {pty.master, POLLIN, 0};
        char chunk[8];
        if (::poll(&p, 1, 100) > 0) {
            const ssize_t n = ::read(pty.master, chunk, sizeof chunk);
            if (n > 0)
                got.append(chunk, size_t(n));
        }
    }
    EXPECT_EQ(got, "R15\r");

    port.Close();
    const int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t {};
    tcgetattr(fd, &t);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_NE(t.c_lflag & ICANON, 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u) << "the port's own settings come back on close";
    ::close(fd);
}

TEST(SerialPort, VanishedDeviceIsAFailedLine)
{
    auto* pty = new Pty;
    SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(pty->slave, error)) << error;
    delete pty;
    unsigned char b;
    const int64_t t0 = Ms();
    EXPECT_EQ(port.ReadByte(b, 100), CommLink::kLineFailed);
    EXPECT_LT(Ms() - t0, 50);
}

TEST(ComPorts, DeviceMappingAndListing)
{
    QTemporaryDir dir;
    Pty pty;
    const QString ini = dir.path() + "/corvane.ini";
    const QString plainFile = dir.path() + "/ttyUSB0";
    QFile(plainFile).open(QIODevice::WriteOnly);
    // Two names of the serial driver's kind, one with a UART behind it and one without.
    const QString uart = dir.path() + "/ttyS200", noUart = dir.path() + "/ttyS201";
    ASSERT_TRUE(QFile::link(QString::fromStdString(pty.slave), uart));
    ASSERT_TRUE(QFile::link(QString::fromStdString(pty.slave), noUart));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Ports]\r\nCOM1=" + QString::fromStdString(pty.slave) + "\r\nCOM2=" + plainFile + "\r\nCOM7=" +
             dir.path() + "/gone\r\nCOM9=" + uart + "\r\nCOM10=" + noUart + "\r\nCOM300=/dev/null\r\n")
                .toUtf8());
    f.close();
    EXPECT_EQ(ComPortDevice(1, ini), QString::fromStdString(pty.slave));
    EXPECT_EQ(ComPortDevice(3, ini), "/dev/ttyS2");

    // A fake tty class folder in which every default ttyS name has no UART, whatever this
    // machine's /dev holds.
    const QString sys = dir.path() + "/tty";
    auto writeType = [&](const QString& name, const char* type) {
        QDir().mkpath(sys + "/" + name);
        QFile t(sys + "/" + name + "/type");
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(type);
    };
    for (int i = 0; i < 128; ++i)
        writeType(QString("ttyS%1").arg(i), "0\n");
    writeType("ttyS200", "4\n");
    writeType("ttyS201", "0\n");

    ComPortList* list = OpenComPortList(ini, sys);
    char name[7];
    std::vector<std::string> names;
    while (NextComPort(list, name))
        names.push_back(name);
    // A plain file, a missing path and a driver name without a UART are not ports.
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM9", "COM300"}));
    EXPECT_FALSE(NextComPort(list, name));
    EXPECT_FALSE(CloseComPortList(list));
    EXPECT_FALSE(NextComPort(nullptr, name));

    list = OpenComPortList(ini, sys);
    EXPECT_TRUE(NextComPort(list, name));
    EXPECT_TRUE(CloseComPortList(list));
}
