/*
 * Wraps the system's calls for the file tests. Queries such as status, identity, canonical, read
 * and close pass straight through without being counted. Each call that changes the disk first
 * goes through step(), which numbers it, records its kind and decides from the Plan whether it
 * goes ahead. A refused step returns the plan's error number and does not reach the system, except
 * that a failing write may first pass part of its bytes. m_scope puts the device in place for the
 * thread that makes it.
 */
#include "support/FailingDevice.h"

#include <algorithm>

// The default Plan has failAtStep -1, so every step goes ahead and is only counted.
FailingDevice::FailingDevice() : FailingDevice(Plan{}) {}

// m_scope is the last member declared, so it is built after the plan, counters and system
// reference are set.
FailingDevice::FailingDevice(const Plan& plan, std::optional<Kind> thenFailing)
    : m_system(SystemCalls::native()), m_plan(plan), m_thenFailing(thenFailing), m_scope(*this)
{}

// number is 0-based. For example, with failAtStep 2 and thenFailing Rename, steps 0 and 1 go ahead
// and step 2 fails. After that, only Rename steps fail, passing no bytes. With crash set, every
// later step fails.
FailingDevice::Verdict FailingDevice::step(Kind kind, std::int64_t bytes)
{
    const int number = m_steps++;
    m_kinds << kind;
    if (m_plan.failAtStep < 0 || number < m_plan.failAtStep)
        return Verdict{true, bytes, 0};
    if (number == m_plan.failAtStep)
        return Verdict{false, std::min<std::int64_t>(bytes, m_plan.keepBytes), m_plan.error};
    // The comparison with an empty optional is false, so without thenFailing only crash makes
    // later steps fail.
    if (m_plan.crash || m_thenFailing == kind)
        return Verdict{false, 0, m_plan.error};
    return Verdict{true, bytes, 0};
}

SystemCalls::Status FailingDevice::status(const Path& path, Links links)
{
    return m_system.status(path, links);
}

std::optional<SystemCalls::Identity> FailingDevice::identity(const Path& path)
{
    return m_system.identity(path);
}

std::optional<SystemCalls::Path> FailingDevice::canonical(const Path& path)
{
    return m_system.canonical(path);
}

int FailingDevice::writableFolder(const Path& folder)
{
    return m_system.writableFolder(folder);
}

int FailingDevice::heldAgainstRemoval(const Path& path)
{
    return m_system.heldAgainstRemoval(path);
}

SystemCalls::Opened FailingDevice::open(const Path& path, Mode mode, Links links)
{
    // A create is counted only when the path is missing beforehand. Opening an existing file with
    // ReadWriteCreate is not a step.
    const bool creates = mode == Mode::CreateNew || mode == Mode::ReadWriteCreate;
    if (creates && m_system.status(path, links).type == Type::Missing) {
        if (const Verdict verdict = step(Kind::Create); !verdict.proceed)
            return Opened{{}, Type::Unknown, 0, verdict.error};
    }
    return m_system.open(path, mode, links);
}

void FailingDevice::close(Handle handle)
{
    m_system.close(handle);
}

SystemCalls::Moved FailingDevice::read(Handle handle, std::int64_t offset, std::byte* into,
                                       std::int64_t length)
{
    return m_system.read(handle, offset, into, length);
}

SystemCalls::Moved FailingDevice::write(Handle handle, std::int64_t offset, const std::byte* from,
                                        std::int64_t length)
{
    const Verdict verdict = step(Kind::Write, length);
    if (verdict.proceed)
        return m_system.write(handle, offset, from, length);
    // With nothing allowed, nothing is written and the plan's error is reported. If the partial
    // write fails by itself, its own error is kept rather than the plan's.
    Moved moved{0, 0};
    if (verdict.allowed > 0)
        moved = m_system.write(handle, offset, from, verdict.allowed);
    if (moved.error == 0)
        moved.error = verdict.error;
    return moved;
}

int FailingDevice::sync(Handle handle)
{
    const Verdict verdict = step(Kind::Sync);
    return verdict.proceed ? m_system.sync(handle) : verdict.error;
}

int FailingDevice::truncate(Handle handle, std::int64_t length)
{
    const Verdict verdict = step(Kind::Truncate);
    return verdict.proceed ? m_system.truncate(handle, length) : verdict.error;
}

int FailingDevice::syncFolder(const Path& folder)
{
    const Verdict verdict = step(Kind::FolderSync);
    return verdict.proceed ? m_system.syncFolder(folder) : verdict.error;
}

int FailingDevice::rename(const Path& from, const Path& to)
{
    const Verdict verdict = step(Kind::Rename);
    return verdict.proceed ? m_system.rename(from, to) : verdict.error;
}

int FailingDevice::remove(const Path& path)
{
    const Verdict verdict = step(Kind::Remove);
    return verdict.proceed ? m_system.remove(path) : verdict.error;
}

int FailingDevice::makeFolder(const Path& path)
{
    return m_system.makeFolder(path);
}

// Counted as a Rename, so a replacement's steps read Write, Sync, Rename, FolderSync.
int FailingDevice::commitReplacement(const std::function<int()>& renameOver)
{
    // A replacement that does not go ahead leaves the old file; the caller drops its temporary.
    const Verdict verdict = step(Kind::Rename);
    return verdict.proceed ? m_system.commitReplacement(renameOver) : verdict.error;
}
