#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// A failing device for the tests of the store: every step that changes something on disk
// through SystemFile or WholeFile (create, write, sync, cut, rename, remove) is counted, and an
// armed plan makes one of them fail with a chosen error number, as a full disk, a pulled cable
// or a file size limit would. A write may first let some of its bytes through, so a record is
// cut short. In crash mode every later step fails too, without effect, the way a killed program
// leaves the disk. A second fault can follow the first: every later step of one kind fails as
// well (a journal that cannot be removed after a write that could not be made). Disarmed
// (always, outside tests) the steps run as they are.
namespace WriteFaults {

enum class Kind { Create, Write, Sync, Truncate, FolderSync, Rename, Remove };

struct Plan {
    int failAtStep = -1;  // 0-based number of the step that fails; -1: none, only count
    qint64 keepBytes = 0; // a failing write writes this many of its bytes first
    int error = 0;        // the error number the failing step reports
    bool crash = false;   // every step after the failing one fails as well
};

// thenFailing: after the planned failure, every step of this kind fails too, with the same
// error number.
void arm(const Plan& plan, std::optional<Kind> thenFailing = std::nullopt);
void disarm();
// The number of steps taken since arm(), and their kinds in order.
int steps();
QList<Kind> kinds();

// Called before each step. False when the step must fail: error then holds the error number,
// and for a write allowed holds how many bytes may still be written first.
struct Verdict {
    bool proceed = true;
    qint64 allowed = 0;
    int error = 0;
};
Verdict step(Kind kind, qint64 bytes = 0);

} // namespace WriteFaults
