#pragma once

#include "core/os/SystemCalls.h"

#include <QList>

#include <optional>

// The failing device of the file tests: the system's calls, with every step that changes
// something on disk (create, write, sync, cut, folder sync, rename or replacement, remove)
// counted, and one of them failing with a chosen error number as a full disk, a pulled cable or
// a file size limit would. A write may first let some of its bytes through, so a record is cut
// short. In crash mode every later step fails too, without effect, the way a killed program leaves
// the disk. A second fault can follow the first: every later step of one kind fails as well (a
// journal that cannot be removed after a write that could not be made).
//
// It takes the place of the system's calls for the thread that makes it, from its making until
// it goes, and only there: the program itself has no way to make a step fail.
class FailingDevice final : public SystemCalls {
public:
    enum class Kind { Create, Write, Sync, Truncate, FolderSync, Rename, Remove };

    struct Plan {
        int failAtStep = -1;  // 0-based number of the step that fails; -1: none, only count
        qint64 keepBytes = 0; // a failing write writes this many of its bytes first
        int error = 0;        // the error number the failing step reports
        bool crash = false;   // every step after the failing one fails as well
    };

    // Only counts the steps.
    FailingDevice();
    // thenFailing: after the planned failure, every step of this kind fails too, with the same
    // error number.
    explicit FailingDevice(const Plan& plan, std::optional<Kind> thenFailing = std::nullopt);

    // The number of steps taken so far, and their kinds in order.
    int steps() const { return m_steps; }
    QList<Kind> kinds() const { return m_kinds; }

    Status status(const Path& path, Links links) override;
    std::optional<Identity> identity(const Path& path) override;
    std::optional<Path> canonical(const Path& path) override;
    int writableFolder(const Path& folder) override;
    int heldAgainstRemoval(const Path& path) override;
    Opened open(const Path& path, Mode mode, Links links) override;
    void close(Handle handle) override;
    Moved read(Handle handle, std::int64_t offset, std::byte* into, std::int64_t length) override;
    Moved write(Handle handle, std::int64_t offset, const std::byte* from,
                std::int64_t length) override;
    int sync(Handle handle) override;
    int truncate(Handle handle, std::int64_t length) override;
    int syncFolder(const Path& folder) override;
    int rename(const Path& from, const Path& to) override;
    int remove(const Path& path) override;
    int makeFolder(const Path& path) override;
    int commitReplacement(const std::function<int()>& renameOver) override;

private:
    // Before each step: whether it goes ahead; if not, the error number it fails with and, for
    // a write, how many of its bytes go through first.
    struct Verdict {
        bool proceed = true;
        std::int64_t allowed = 0;
        int error = 0;
    };
    Verdict step(Kind kind, std::int64_t bytes = 0);

    SystemCalls& m_system;
    Plan m_plan;
    std::optional<Kind> m_thenFailing;
    int m_steps = 0;
    QList<Kind> m_kinds;
    Scope m_scope; // last: the device is whole before it takes the calls' place
};
