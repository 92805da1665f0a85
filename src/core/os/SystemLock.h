#pragma once

#include "core/os/SystemCalls.h"

#include <cstdint>
#include <string>

// The system's side of the lock file that keeps a second copy of the program away from a data
// folder (InstanceLock): a file made only where none is, held while the copy runs so that no
// other copy can take it away, and the process it names looked for on this computer.
namespace SystemLock {

// This process's number, the name it runs under (its program file's name, without ".exe" on
// Windows) and the computer's name, as a lock file records them.
std::int64_t processId();
std::string hostName();
// Whether process pid runs on this computer as the program called name: a number that is free,
// or taken again by another program, names no running copy.
bool isRunning(std::int64_t pid, const std::string& name);
std::string ownName();

struct Taken {
    SystemCalls::Handle handle;
    int error = 0; // EEXIST: there is a lock file already (or one is being removed)
};
// Makes the lock file, which must not be there yet, with these bytes on disk, and holds it:
// while it is held no other process can remove it (on Windows it is open to others for reading
// only; elsewhere it carries an exclusive flock).
Taken take(const SystemCalls::Path& path, const std::string& bytes);
// Removes the lock file and lets it go.
void release(const SystemCalls::Path& path, SystemCalls::Handle handle);
// Removes a lock file that no running process holds; false when one holds it, when it is gone,
// or when it cannot be removed.
bool removeUnheld(const SystemCalls::Path& path);

} // namespace SystemLock
