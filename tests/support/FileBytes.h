#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of files, as the tests compare them with the bytes they expect.

// What the file holds; nothing when it is missing or cannot be read, for the tests where a
// file that is gone counts as one that holds nothing.
QByteArray bytesOf(const QString& path);

// What a file that must be there holds; "<unreadable: path>" when it is missing or cannot be
// read, which no expected bytes match, not even none.
QByteArray bytesOfExisting(const QString& path);

// Makes the file hold exactly bytes, made anew or cut to them; false when it could not.
[[nodiscard]] bool writeBytes(const QString& path, QByteArrayView bytes);
