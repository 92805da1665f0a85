#pragma once

#include <QFileDevice>
#include <QString>

// The one place where the system's causes of a failed file step become words for the user.
// Messages put the reason in brackets after the path ("ファイル「…」に書き込めません（ディスク
// の空き容量が足りません）。"), so the system's own English never reaches a message box.
namespace FileReason {

// The reason for a system error number (errno).
QString fromErrno(int error);

// The reason for a failed Qt file step: the error number the step left behind when there is
// one, else the kind of failure Qt reports.
QString fromFileDevice(QFileDevice::FileError error, int savedErrno);

// Used when a write stopped short without the system giving a reason.
QString shortWrite();

} // namespace FileReason
