#pragma once
// The saved prepared report (".frp"): our own file of prepared pages.
//
//   0   8  magic 89 'C' 'V' 'R' 0D 0A 1A 0A (catches text-mode damage and foreign files)
//   8   2  format version (2; version 1 items have no colour), little-endian
//  10   2  reserved, 0
//  12   4  payload length
//  16   4  CRC-32 of the payload
//  20      payload: the reports (title, CSV column count), then the pages and their items
//
// A file that is not one, is cut short, damaged or of a later version is refused with a message.

#include "platform/Report.h"

#include <QByteArray>
#include <filesystem>

namespace report {

constexpr uint16_t kPreparedReportVersion = 2;

QByteArray EncodePreparedReport(const PreparedDocument& doc);
// False with the reason (no file name in it) when the bytes are not a whole saved report.
bool DecodePreparedReport(const QByteArray& bytes, PreparedDocument& out, QString* error = nullptr);

[[nodiscard]] bool SavePreparedReport(const std::filesystem::path& path, const PreparedDocument& doc, QString* error = nullptr);
bool LoadPreparedReport(const std::filesystem::path& path, PreparedDocument& out, QString* error = nullptr);

} // namespace report
