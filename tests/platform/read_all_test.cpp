// Whole files read into one buffer that serves a run of them.
#include "platform/SafeSave.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Builds a string whose bytes vary with position, so data read into the wrong place or out of
// order is unlikely to compare equal.
std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char(i * 7 + i / 251);
    return s;
}

bool ReadInto(int fd, std::vector<uint8_t>& buffer, std::string& got)
{
    size_t size = 0;
    const bool ok = ReadAll(fd, buffer, size);
    // Only the first size bytes are the file; the reused buffer can be longer from an earlier,
    // larger read.
    got.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return ok;
}

TEST(ReadAllIntoBuffer, FilesLargerAndSmallerThanTheBufferComeWholeAndAlone)
{
    QTemporaryDir dir;
    std::vector<uint8_t> buffer;
    // One buffer serves every file: after 70000 bytes it must still yield exactly 0, then 187, and
    // 70001 is one byte more than it has held.
    for (size_t size : {size_t(70000), size_t(0), size_t(187), size_t(70001), size_t(1)}) {
        const std::string path = dir.filePath(QString::number(size)).toStdString();
        std::ofstream(path, std::ios::binary) << Pattern(size);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string got;
        EXPECT_TRUE(ReadInto(fd, buffer, got));
        ::close(fd);
        EXPECT_EQ(got, Pattern(size)) << size;
    }
}

TEST(ReadAllIntoBuffer, AtMostTheLimitIsReadFromWhereTheFileStandsWhateverTheBufferHolds)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("file").toStdString();
    const std::string bytes = Pattern(70000);
    std::ofstream(path, std::ios::binary) << bytes;
    // Start offset, read limit, starting buffer length and expected byte count; {69990, 1000, 0,
    // 10} gives 10 because only 10 bytes lie past 69990.
    struct Case {
        size_t start, limit, bufferBefore, got;
    } cases[] = {
        {0, 1000, 0, 1000},         {0, 1000, 100000, 1000}, {0, 69999, 0, 69999},
        {0, 70000, 100000, 70000},  {0, 200000, 0, 70000},   {100, 50, 100000, 50},
        {69990, 1000, 0, 10},       {0, 0, 100000, 0},
    };
    for (const Case& c : cases) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::lseek(fd, off_t(c.start), SEEK_SET), off_t(c.start));
        std::vector<uint8_t> buffer(c.bufferBefore);
        // Starts at 99 so that a zero-byte read must actually set size to 0.
        size_t size = 99;
        EXPECT_TRUE(ReadAll(fd, buffer, size, c.limit)) << c.start << " " << c.limit;
        EXPECT_EQ(size, c.got) << c.start << " " << c.limit;
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer.data()), size) == bytes.substr(c.start, c.got))
            << c.start << " " << c.limit;
        // The file stands after what was read.
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), off_t(c.start + c.got)) << c.start << " " << c.limit;
        ::close(fd);
    }
}

TEST(ReadAllIntoBuffer, APipeIsReadToItsEndAndAFolderIsAFailure)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string sent = Pattern(300000); // more than the pipe holds, and no size announced
    // The writer runs on its own thread because the pipe fills and blocks until the reader drains
    // it; closing the write end is what gives the reader end of file.
    std::thread writer([&] {
        EXPECT_TRUE(WriteAll(ends[1], sent.data(), sent.size()));
        ::close(ends[1]);
    });
    std::vector<uint8_t> buffer;
    std::string got;
    EXPECT_TRUE(ReadInto(ends[0], buffer, got));
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(got, sent);

    QTemporaryDir dir;
    // Opening a directory read-only succeeds, but reading from it fails, so ReadAll must return
    // false.
    const int fd = ::open(dir.path().toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(ReadInto(fd, buffer, got));
    ::close(fd);
}

} // namespace
