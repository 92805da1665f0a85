#pragma once

#include "core/office/OfficeRecord.h"

// The office data the print tests read: a corporation whose period runs from 平成31年4月1日 to
// 平成32年3月31日 (令和2年3月31日), with an accountant in each of its three groups and one more
// (鈴木一郎, slot 5) who retired on the first day of Reiwa, stored as 平成31年5月1退職.
namespace SampleOffice {

OfficeRecord corporation();

} // namespace SampleOffice
