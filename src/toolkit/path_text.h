// How a path, kept as the file system's bytes, is shown to a person: decoded
// as the file system's names are, so that any byte comes back when saved.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

inline QString FromFileSystem(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
