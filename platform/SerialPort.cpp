/*
 * Opens a terminal device as a raw link that it holds for itself alone, sets its line, and moves
 * bytes against deadlines built from poll and a monotonic clock. Close puts back the termios found
 * at open and drops both locks. A failed open keeps its errno and turns it into advice through
 * DeviceOpenCause, which for a refusal reads the device file's owner, group and mode. COM numbers
 * map to devices through the [Ports] section of the program ini file, else /dev/ttyS<n-1>.
 * OpenComPortList, NextComPort and CloseComPortList hand the present ports out one name at a time;
 * the list is released at its end and freed by the close.
 */
#include "platform/SerialPort.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Steady-clock milliseconds, which changes to the wall clock cannot move, so the deadlines of
// Write and ReadByte neither stretch nor shrink.
int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Nothing when stat fails; ComPortOpenCause's refusal text then names only whom to ask. A uid or
// gid with no passwd or group entry is given as its number.
std::optional<DeviceAccess> DeviceAccessOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    DeviceAccess access;
    const passwd* user = ::getpwuid(st.st_uid);
    access.owner = user ? user->pw_name : std::to_string(st.st_uid);
    const group* g = ::getgrgid(st.st_gid);
    access.group = g ? g->gr_name : std::to_string(st.st_gid);
    access.mode = unsigned(st.st_mode) & 07777u;
    return access;
}

// The errors taken as "no device there"; ComPortOpenCause adds the [Ports] advice only for these.
bool NoSuchDevice(int error) { return error == ENOENT || error == ENODEV || error == ENXIO || error == EIO; }

// B0 stands for any rate not listed, such as 300 or 230400; BuildLineSettings then leaves the
// speed as it was and returns false.
speed_t SpeedFor(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// Write's time budget per byte: a 10-byte command gets a 1000 ms deadline in all.
constexpr int kMsPerByte = 100;

} // namespace

SerialPort::~SerialPort()
{
    Close();
}

bool SerialPort::Open(const std::string& path, std::string& error)
{
    // Closing first means a second Open never leaks the first descriptor or its locks.
    Close();
    openError_ = 0;
    // Never O_CREAT: a mistyped path must not turn into a file that commands are written to.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Each failure keeps the errno for OpenError and puts the user's words in `error`.
    auto failed = [&](int why) {
        openError_ = why;
        error = DeviceOpenCause(path, why);
        return false;
    };
    if (fd < 0)
        return failed(errno);
    // A regular file or a folder opens fine but is no terminal, so it is refused as ENOTTY.
    if (!isatty(fd)) {
        ::close(fd);
        return failed(ENOTTY);
    }
    // Another program's flock, or its TIOCEXCL (which refuses our open with EBUSY): in use either way.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return failed(EBUSY);
    }
    // TIOCEXCL makes further opens of the device fail with EBUSY. tcgetattr fills saved_, which
    // Close restores. On failure the exclusive mode is undone before the descriptor is closed.
    if (::ioctl(fd, TIOCEXCL) != 0 || tcgetattr(fd, &saved_) != 0) {
        const int why = errno;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return failed(why);
    }
    // Raw mode from the settings found. CLOCAL ignores the modem status lines and CREAD turns the
    // receiver on.
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    // The controller's cable has no handshake lines, whatever the port was left with: with
    // either flow control on, every write would wait for a signal that never comes.
    raw.c_cflag &= ~CRTSCTS;
    raw.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN and VTIME at 0 make read return at once; all waiting is done by poll in Write and
    // ReadByte.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    // fd_ is set only after every step succeeded, so IsOpen stays false on each failure path.
    fd_ = fd;
    path_ = path;
    return true;
}

std::string RefusedDeviceCause(const std::string& device, const std::optional<DeviceAccess>& access)
{
    const std::string ask = "Ask whoever manages this computer to let this user use it, for instance with a udev rule.";
    if (!access)
        return "This user may not use " + device + ". " + ask;
    // True when all the given bits are set: mode 0660 reads and writes for the group (0060) and
    // not for others (0006), so the group message is chosen.
    auto readsAndWrites = [&](unsigned bits) { return (access->mode & bits) == bits; };
    // Joining a group helps only where its members may read and write the device, and others not.
    if (readsAndWrites(0060) && !readsAndWrites(0006))
        return "This user may not use " + device + ", which belongs to the group " + access->group +
               ". Add your user to the group " + access->group + " and log in again.";
    // Four octal digits of the permission bits, the setuid, setgid and sticky bits masked off:
    // 0660 prints as "0660".
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", access->mode & 0777u);
    std::string who;
    if (readsAndWrites(0006))
        who = "its mode lets every user read and write it, yet this user is refused";
    else if (readsAndWrites(0600))
        who = "only its owner " + access->owner + " may read and write it";
    else
        who = "no one may read and write it";
    return "This user may not use " + device + " (owner " + access->owner + ", group " + access->group + ", mode " +
           mode + "): " + who + ". " + ask;
}

std::string DeviceOpenCause(const std::string& device, int error)
{
    // The order matters: ENOENT is tested before NoSuchDevice, so a missing path says "does not
    // exist" rather than "no serial port behind it".
    if (error == EACCES || error == EPERM)
        return RefusedDeviceCause(device, DeviceAccessOf(device));
    if (error == ENOENT)
        return device + " does not exist.";
    if (NoSuchDevice(error))
        return device + " has no serial port behind it.";
    if (error == EBUSY)
        return device + " is held by another program: end that program, or choose another port.";
    if (error == ENOTTY)
        return device + " is not a serial device.";
    return device + ": " + std::strerror(error) + ".";
}

// Character size, parity and stop bits are cleared before being set, so settings left on the port
// do not survive. Any dataBits but 7 gives 8, any parity but O or E gives none, any stopBits but 2
// gives one.
bool BuildLineSettings(termios& t, int baud, int dataBits, char parity, int stopBits)
{
    const speed_t speed = SpeedFor(baud);
    if (speed != B0) {
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
    }
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= dataBits == 7 ? CS7 : CS8;
    if (parity == 'O' || parity == 'o')
        t.c_cflag |= PARENB | PARODD;
    else if (parity == 'E' || parity == 'e')
        t.c_cflag |= PARENB;
    if (stopBits == 2)
        t.c_cflag |= CSTOPB;
    return speed != B0;
}

bool SerialPort::SetLine(int baud, int dataBits, char parity, int stopBits)
{
    if (fd_ < 0)
        return false;
    termios t {};
    if (tcgetattr(fd_, &t) != 0)
        return false;
    // The other settings are applied even for an unknown speed; only the result tells the caller
    // the speed was not set.
    const bool known = BuildLineSettings(t, baud, dataBits, parity, stopBits);
    return tcsetattr(fd_, TCSANOW, &t) == 0 && known;
}

void SerialPort::Close()
{
    if (fd_ < 0)
        return;
    // The undoing runs in the reverse order of Open: settings, exclusive mode, flock, then the
    // descriptor.
    tcsetattr(fd_, TCSANOW, &saved_);
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

int SerialPort::Write(const char* data, int size)
{
    if (fd_ < 0)
        return 0;
    // The descriptor is non-blocking, so a full output buffer gives EAGAIN; the loop then polls
    // for room until the deadline. Sending 3 bytes may take up to 300 ms.
    const int64_t deadline = MonotonicMs() + int64_t(size) * kMsPerByte;
    int sent = 0;
    while (sent < size) {
        const ssize_t n = ::write(fd_, data + sent, size_t(size - sent));
        if (n > 0) {
            sent += int(n);
            continue;
        }
        // Any error other than EAGAIN and EINTR ends the write at once with the bytes sent so far.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        const int64_t left = deadline - MonotonicMs();
        if (left <= 0)
            break;
        pollfd p {fd_, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
            break;
        // A hangup or error on the device, such as an unplugged adapter, stops the write early;
        // the caller sees the short count.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            break;
    }
    return sent;
}

int SerialPort::ReadByte(unsigned char& byte, int timeoutMs)
{
    if (fd_ < 0)
        return kLineFailed;
    // A negative time-out counts as 0: one poll that only takes a byte already waiting.
    const int64_t deadline = MonotonicMs() + std::max(timeoutMs, 0);
    for (;;) {
        // Retries after EINTR or EAGAIN recompute the wait from the same deadline, so the whole
        // call keeps within its time-out.
        const int64_t left = std::max<int64_t>(deadline - MonotonicMs(), 0);
        pollfd p {fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return kLineFailed;
        }
        if (r == 0)
            return kTimedOut;
        // poll reported something, but not data: POLLHUP or POLLERR alone means the line is gone.
        if (!(p.revents & POLLIN))
            return kLineFailed;
        const ssize_t n = ::read(fd_, &byte, 1);
        if (n == 1)
            return kByteRead;
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Readable but nothing to read, or EIO: a vanished adapter, never a quiet line.
        return kLineFailed;
    }
}

namespace {

QString MappedOrDefaultDevice(const IniFile& ini, int port)
{
    // A key whose value is blank or spaces only maps nothing: COM1 then falls back to /dev/ttyS0.
    const QString mapped = ini.ReadString("Ports", QString("COM%1").arg(port), QString()).trimmed();
    if (!mapped.isEmpty())
        return mapped;
    return QString("/dev/ttyS%1").arg(port - 1);
}

// Looked at, never opened: opening a port toggles the modem lines of whatever is connected.
bool DevicePresent(const QString& device, const QString& sysTtyDir)
{
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // The serial driver registers its ttyS names whatever the hardware; type 0 is no UART.
    static const QRegularExpression ttyS("^ttyS\\d+$");
    const QString name = QFileInfo(device).fileName();
    // Other names, such as ttyUSB0 or a mapped pseudo-terminal, count as present once they are
    // character devices.
    if (!ttyS.match(name).hasMatch())
        return true;
    QFile type(sysTtyDir + "/" + name + "/type");
    // Without a readable type file the port is taken as present rather than hidden.
    if (!type.open(QIODevice::ReadOnly))
        return true;
    return type.read(16).trimmed() != "0";
}

// The program ini file for its [Ports] section. One that is there but cannot be read maps no
// port (every COM n is its default device), which only stderr can say here.
void LoadPortsIni(IniFile& ini, const QString& iniFile)
{
    if (!ini.Load())
        std::fprintf(stderr, "corvane: cannot read %s; its [Ports] section is not used\n", qPrintable(iniFile));
}

// COM1 to COM128 are always checked; mapped keys above that up to kHighestPortName are added.
constexpr int kListedPorts = 128;
constexpr int kHighestPortName = 999; // "COM999" fills the caller's seven characters

} // namespace

QString ComPortOpenCause(int port, const std::string& device, int error, const QString& iniFile)
{
    // Refusals, busy devices and other errors gain nothing from the ini file and return as
    // DeviceOpenCause words them.
    QString cause = QString::fromStdString(DeviceOpenCause(device, error));
    if (!NoSuchDevice(error))
        return cause;
    IniFile ini(iniFile, IniText::Utf8);
    const QString com = QString("COM%1").arg(port);
    if (!ini.Load())
        return cause + " The file " + iniFile + " could not be read, so a device it names for " + com +
               " in its section [Ports] was not used.";
    const QString wanted = com + "=<device> (for instance " + com + "=/dev/ttyUSB0)";
    // A line that is there already is the one to change: adding another would not be read.
    const QString line = ini.KeyLine("Ports", com);
    if (line.isEmpty())
        return cause + " To use another device as " + com + ", put a line " + wanted + " in section [Ports] of " + iniFile + ".";
    return cause + " To use another device as " + com + ", change the line \"" + line + "\" in section [Ports] of " +
           iniFile + " to " + wanted + ".";
}

QString ComPortDevice(int port, const QString& iniFile)
{
    IniFile ini(iniFile, IniText::Utf8);
    LoadPortsIni(ini, iniFile);
    return MappedOrDefaultDevice(ini, port);
}

// Keys are matched case-insensitively, so com200=/dev/ttyUSB3 adds 200. A mapped COM5 is already a
// candidate; sort and unique drop the duplicate. The caller owns the list and frees it with
// CloseComPortList.
ComPortList* OpenComPortList(const QString& iniFile, const QString& sysTtyDir)
{
    IniFile ini(iniFile, IniText::Utf8);
    LoadPortsIni(ini, iniFile);
    std::vector<int> candidates;
    for (int n = 1; n <= kListedPorts; ++n)
        candidates.push_back(n);
    for (const QString& key : ini.ReadSection("Ports")) {
        if (!key.startsWith("COM", Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = key.mid(3).toInt(&ok);
        if (ok && n > kListedPorts && n <= kHighestPortName)
            candidates.push_back(n);
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    auto* list = new ComPortList;
    for (int n : candidates)
        if (DevicePresent(MappedOrDefaultDevice(ini, n), sysTtyDir))
            list->ports.push_back(n);
    return list;
}

bool NextComPort(ComPortList* list, char* name)
{
    if (!list || list->released)
        return false;
    while (list->next < list->ports.size()) {
        const int n = list->ports[list->next++];
        // Only 1 to 999 fit "COM%d" in 7 bytes: "COM999" plus its terminating zero is exactly 7.
        if (n > 0 && n < 1000) {
            std::snprintf(name, 7, "COM%d", n);
            return true;
        }
    }
    // At the end the list is emptied and marked released; every later call returns false.
    list->ports.clear();
    list->next = 0;
    list->released = true;
    return false;
}

bool CloseComPortList(ComPortList* list)
{
    if (!list)
        return false;
    // True only when NextComPort had not yet reached the end of the list.
    const bool wasHeld = !list->released;
    delete list;
    return wasHeld;
}
