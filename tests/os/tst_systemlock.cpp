// The system's side of the data folder's lock: the file is made only where none is, it cannot
// be taken away while its copy holds it, and the process it names is found running or not.

#include "TableTest.h"

#include "core/os/SystemLock.h"

#include <cerrno>
#include <fstream>
#include <iterator>

namespace {

using Path = SystemCalls::Path;

// Reads the whole file as raw bytes, so line endings are compared unchanged. A file that cannot be
// opened reads as an empty string.
std::string readFile(const Path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isThere(const Path& path)
{
    std::error_code error;
    // symlink_status lets a dangling link count as present. The error_code overload makes a failed
    // query read as absent instead of throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::vector<TableTest::Case> lockCases()
{
    std::vector<TableTest::Case> cases;
    cases.push_back({"lock: held, it is neither made again nor removed", [](const Path& folder) {
                         const Path path = folder / "miltona.lock";
                         const std::string bytes = "123\nmiltona\nOFFICE-PC\n";
                         // take creates the file with these bytes. Error 0 and a valid handle mean
                         // that this copy now holds the lock.
                         const SystemLock::Taken taken = SystemLock::take(path, bytes);
                         TABLE_COMPARE(taken.error, 0);
                         TABLE_CHECK(taken.handle.valid());
                         // Another copy may read who holds it ...
                         TABLE_COMPARE(readFile(path), bytes);
                         // ... but neither take it nor remove it.
                         const SystemLock::Taken second = SystemLock::take(path, "456\n");
                         // A second take on an existing file fails with EEXIST instead of
                         // overwriting it, and the next comparison confirms that the holder's
                         // bytes are intact.
                         TABLE_COMPARE(second.error, EEXIST);
                         // While a handle holds the file, removeUnheld refuses: it returns false
                         // and leaves the file in place.
                         TABLE_CHECK(!SystemLock::removeUnheld(path));
                         TABLE_COMPARE(readFile(path), bytes);
                         // Releasing with the handle that took the file deletes it, so the same
                         // path can be taken again at once.
                         SystemLock::release(path, taken.handle);
                         TABLE_CHECK(!isThere(path));
                         const SystemLock::Taken again = SystemLock::take(path, bytes);
                         TABLE_COMPARE(again.error, 0);
                         SystemLock::release(path, again.handle);
                     }});
    cases.push_back({"lock: one nobody holds is removed", [](const Path& folder) {
                         const Path path = folder / "miltona.lock";
                         {
                             // The inner block closes the stream before removeUnheld runs, so the
                             // file is complete and the test does not hold it open.
                             std::ofstream left(path, std::ios::binary);
                             left << "2147483001\nmiltona\nOFFICE-PC\n";
                         }
                         // No handle holds this file, so removeUnheld deletes it and returns true.
                         TABLE_CHECK(SystemLock::removeUnheld(path));
                         TABLE_CHECK(!isThere(path));
                         // With the file gone, a second call finds nothing and returns false.
                         TABLE_CHECK(!SystemLock::removeUnheld(path));
                     }});
    cases.push_back({"lock: a folder that is not there", [](const Path& folder) {
                         const SystemLock::Taken taken =
                             SystemLock::take(folder / "none" / "miltona.lock", "1\n");
                         // take does not create the missing folder. It fails with ENOENT and hands
                         // back an invalid handle.
                         TABLE_COMPARE(taken.error, ENOENT);
                         TABLE_CHECK(!taken.handle.valid());
                     }});
    cases.push_back({"lock: which process runs", [](const Path&) {
                         const std::string own = SystemLock::ownName();
                         // ownName must equal the name of the test runner's program, not a name
                         // stored elsewhere.
                         TABLE_COMPARE(own, std::string("tst_systemcalls"));
                         TABLE_CHECK(!SystemLock::hostName().empty());
                         // isRunning needs both the process number and the program name to match.
                         // This process counts as running under its own name and not under
                         // another.
                         TABLE_CHECK(SystemLock::isRunning(SystemLock::processId(), own));
                         // The number taken by another program is no copy of this one.
                         TABLE_CHECK(!SystemLock::isRunning(SystemLock::processId(), "miltona-x"));
                         TABLE_CHECK(!SystemLock::isRunning(2147483001, own));
                         // A zero or negative process number is rejected as well.
                         TABLE_CHECK(!SystemLock::isRunning(0, own));
                         TABLE_CHECK(!SystemLock::isRunning(-5, own));
                     }});
    return cases;
}

// Constructing this namespace-scope object passes lockCases to TableTest::Add during static
// initialisation.
const TableTest::Add locks(lockCases);

} // namespace
