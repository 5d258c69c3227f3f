#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a JPEG picture with libjpeg. Anything libjpeg finds wrong, down to a warning about
// a cut-short file, gives a null image: a damaged picture is shown as none at all.
QImage DecodeJpeg(const QByteArray& bytes);
// The picture in the file at `path`; a missing or unreadable file gives a null image.
QImage LoadJpegFile(const QString& path);
