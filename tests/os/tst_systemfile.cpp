// The file steps of the system's calls, on the system they are built for: here the POSIX ones,
// under Wine the Windows ones. Each table row is one way a step is used by the store.

#include "TableTest.h"

#include "core/os/SystemCalls.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using Path = SystemCalls::Path;
using Mode = SystemCalls::Mode;
using Links = SystemCalls::Links;
using Type = SystemCalls::Type;

// Every case goes through the native calls of the system the test was built for, never through a
// substitute.
SystemCalls& calls()
{
    return SystemCalls::native();
}

// Written and read with the C++ library, not with the calls under test.
bool writeFile(const Path& path, const std::string& bytes)
{
    // trunc replaces any earlier content; the result is false when the open or the write failed,
    // which callers check with TABLE_CHECK.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::string readFile(const Path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing or unreadable file gives an empty string rather
    // than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isThere(const Path& path)
{
    std::error_code error;
    // symlink_status does not follow a link, so a link that points nowhere still counts as being
    // there.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

SystemCalls::Moved writeAt(SystemCalls::Handle handle, std::int64_t offset,
                           const std::string& bytes)
{
    return calls().write(handle, offset, reinterpret_cast<const std::byte*>(bytes.data()),
                         std::int64_t(bytes.size()));
}

std::string readAt(SystemCalls::Handle handle, std::int64_t offset, std::int64_t length, int& error)
{
    // Allocates length bytes, then shrinks to the count read returned, so a read that reaches the
    // end comes back as a shorter string; length must not be negative.
    std::string bytes(std::size_t(length), '\0');
    const SystemCalls::Moved moved =
        calls().read(handle, offset, reinterpret_cast<std::byte*>(bytes.data()), length);
    error = moved.error;
    bytes.resize(std::size_t(moved.count));
    return bytes;
}

// A name in Japanese, as the offices name their year files: the wide calls must keep it.
Path japanese(const Path& folder, const char8_t* name)
{
    // Built from a u8string so the path decodes the UTF-8 to the native encoding instead of using
    // the narrow locale.
    return folder / Path(std::u8string(name));
}

std::vector<TableTest::Case> openCases()
{
    struct Row {
        const char* name;
        Mode mode;
        bool existing;
        int error;
        std::int64_t size;
    };
    // Columns: case name, open mode, whether "12345" is written first, the expected error, and the
    // expected size. The last row expects 5, so ReadWriteCreate keeps an existing file's bytes
    // rather than emptying it.
    const Row rows[]{
        {"read a missing file", Mode::Read, false, ENOENT, 0},
        {"read and write a missing file", Mode::ReadWrite, false, ENOENT, 0},
        {"create a missing file", Mode::ReadWriteCreate, false, 0, 0},
        {"create a new file", Mode::CreateNew, false, 0, 0},
        {"create a new file where one is", Mode::CreateNew, true, EEXIST, 0},
        {"read a file", Mode::Read, true, 0, 5},
        {"open a file to write, or create it", Mode::ReadWriteCreate, true, 0, 5},
    };
    std::vector<TableTest::Case> cases;
    for (const Row& row : rows) {
        // row is captured by value because the lambda runs later from main, after rows has gone
        // out of scope.
        cases.push_back({std::string("open: ") + row.name, [row](const Path& folder) {
                             const Path path = folder / "Vandrel01.dat";
                             if (row.existing)
                                 TABLE_CHECK(writeFile(path, "12345"));
                             const SystemCalls::Opened opened =
                                 calls().open(path, row.mode, Links::Follow);
                             TABLE_COMPARE(opened.error, row.error);
                             // A handle must be valid exactly when no error is expected, so a
                             // failed open never hands back a usable handle.
                             TABLE_COMPARE(opened.handle.valid(), row.error == 0);
                             if (row.error == 0) {
                                 TABLE_CHECK(opened.type == Type::Regular);
                                 TABLE_COMPARE(opened.size, row.size);
                                 calls().close(opened.handle);
                             }
                             // Nothing is made where the open failed; nothing that was there
                             // changed.
                             TABLE_COMPARE(isThere(path), row.existing || row.error == 0);
                             // Holds even for the refused CreateNew row, whose earlier bytes must
                             // survive the attempt.
                             if (row.existing)
                                 TABLE_COMPARE(readFile(path), std::string("12345"));
                         }});
    }
    cases.push_back({"open: a folder is no file", [](const Path& folder) {
                         TABLE_CHECK(calls().status(folder, Links::Follow).type == Type::Folder);
                         const SystemCalls::Opened opened =
                             calls().open(folder, Mode::Read, Links::Follow);
                         TABLE_CHECK(!opened.handle.valid());
                         // Only the invalid handle is firm; the call may report the folder as its
                         // type or as an error.
                         TABLE_CHECK(opened.type == Type::Folder || opened.error != 0);
                     }});
    return cases;
}

std::vector<TableTest::Case> bytesCases()
{
    std::vector<TableTest::Case> cases;
    cases.push_back(
        {"bytes: written at offsets, read back, cut", [](const Path& folder) {
             const Path path = folder / "Vandrel_Bup.dat";
             const SystemCalls::Opened opened = calls().open(path, Mode::CreateNew, Links::Follow);
             TABLE_COMPARE(opened.error, 0);
             TABLE_COMPARE(writeAt(opened.handle, 0, "abc").count, 3);
             // Past the end: the gap reads as zeros.
             const SystemCalls::Moved past = writeAt(opened.handle, 5, "XY");
             TABLE_COMPARE(past.count, 2);
             TABLE_COMPARE(past.error, 0);
             TABLE_COMPARE(calls().sync(opened.handle), 0);
             int error = -1;
             // The file is now a, b, c, two zero bytes, X, Y, which is 7 bytes; reading 100 from
             // offset 1 yields the 6 that exist, and readAt trims the string to that count.
             TABLE_COMPARE(readAt(opened.handle, 1, 100, error), std::string("bc\0\0XY", 6));
             TABLE_COMPARE(error, 0);
             // From the end on there is nothing, and that is no error.
             TABLE_COMPARE(readAt(opened.handle, 7, 10, error), std::string());
             TABLE_COMPARE(error, 0);
             // Truncation to 2 leaves "ab"; the status after close must report the same size.
             TABLE_COMPARE(calls().truncate(opened.handle, 2), 0);
             calls().close(opened.handle);
             TABLE_COMPARE(readFile(path), std::string("ab"));
             TABLE_COMPARE(calls().status(path, Links::Follow).size, 2);
         }});
    cases.push_back({"bytes: a file opened to read refuses a write", [](const Path& folder) {
                         const Path path = folder / "OfficeReg.csv";
                         TABLE_CHECK(writeFile(path, "office"));
                         const SystemCalls::Opened opened =
                             calls().open(path, Mode::Read, Links::Follow);
                         TABLE_COMPARE(opened.error, 0);
                         const SystemCalls::Moved moved = writeAt(opened.handle, 0, "x");
                         // Closed before the checks so that an early return from a failed check
                         // does not leave the handle open.
                         calls().close(opened.handle);
                         // A refused write moves no bytes, reports a nonzero error, and leaves the
                         // file's content untouched.
                         TABLE_COMPARE(moved.count, 0);
                         TABLE_CHECK(moved.error != 0);
                         TABLE_COMPARE(readFile(path), std::string("office"));
                     }});
    return cases;
}

std::vector<TableTest::Case> nameCases()
{
    std::vector<TableTest::Case> cases;
    cases.push_back(
        {"names: what lies at a path", [](const Path& folder) {
             const Path file = folder / "a.dat";
             TABLE_CHECK(writeFile(file, "1234"));
             const SystemCalls::Status regular = calls().status(file, Links::Follow);
             TABLE_CHECK(regular.type == Type::Regular);
             TABLE_COMPARE(regular.size, 4);
             TABLE_CHECK(calls().status(folder / "none", Links::Follow).type == Type::Missing);
             // A file where a folder should be: there is no such file either.
             TABLE_CHECK(calls().status(file / "x", Links::Follow).type == Type::Missing);
             TABLE_CHECK(calls().status(folder, Links::DoNotFollow).type == Type::Folder);
         }});
    cases.push_back({"names: rename never replaces", [](const Path& folder) {
                         const Path from = folder / "miltona.journal";
                         const Path to = folder / "miltona.journal.damaged-1";
                         TABLE_CHECK(writeFile(from, "journal"));
                         // Identity taken before the rename; equality afterwards shows the same
                         // file was moved rather than copied.
                         const auto before = calls().identity(from);
                         TABLE_CHECK(before.has_value());
                         TABLE_COMPARE(calls().rename(from, to), 0);
                         TABLE_CHECK(!isThere(from));
                         TABLE_CHECK(calls().identity(to) == before);
                         TABLE_CHECK(writeFile(from, "another"));
                         // The second rename has an existing target and must fail with EEXIST; the
                         // two reads after it prove neither file was touched.
                         TABLE_COMPARE(calls().rename(from, to), EEXIST);
                         TABLE_COMPARE(readFile(from), std::string("another"));
                         TABLE_COMPARE(readFile(to), std::string("journal"));
                         TABLE_COMPARE(calls().rename(folder / "none", folder / "x"), ENOENT);
                         TABLE_COMPARE(calls().syncFolder(folder), 0);
                     }});
    cases.push_back({"names: remove and make folders", [](const Path& folder) {
                         const Path file = folder / "Vandrel01.dat.fragment-1";
                         TABLE_CHECK(writeFile(file, "x"));
                         // A plain writable file is not held against removal, so this gives 0
                         // before the real remove.
                         TABLE_COMPARE(calls().heldAgainstRemoval(file), 0);
                         TABLE_COMPARE(calls().remove(file), 0);
                         TABLE_CHECK(!isThere(file));
                         // A second remove of the same name reports ENOENT, not success.
                         TABLE_COMPARE(calls().remove(file), ENOENT);
                         const Path made = folder / "Vandrel";
                         TABLE_COMPARE(calls().makeFolder(made), 0);
                         TABLE_CHECK(calls().status(made, Links::Follow).type == Type::Folder);
                         // makeFolder does not accept an existing folder, and the next line shows
                         // it makes no missing parents either.
                         TABLE_COMPARE(calls().makeFolder(made), EEXIST);
                         TABLE_COMPARE(calls().makeFolder(folder / "none" / "sub"), ENOENT);
                         TABLE_COMPARE(calls().writableFolder(made), 0);
                         TABLE_COMPARE(calls().writableFolder(folder / "none"), ENOENT);
                     }});
    cases.push_back({"names: identity and the canonical path", [](const Path& folder) {
                         const Path a = folder / "a.dat";
                         const Path b = folder / "b.dat";
                         TABLE_CHECK(writeFile(a, "same bytes"));
                         TABLE_CHECK(writeFile(b, "same bytes"));
                         TABLE_CHECK(calls().identity(a).has_value());
                         // A "." component must not change the identity.
                         TABLE_CHECK(calls().identity(a) ==
                                     calls().identity(folder / "." / "a.dat"));
                         // Two files with the same bytes still differ, so identity does not
                         // compare contents.
                         TABLE_CHECK(calls().identity(a) != calls().identity(b));
                         TABLE_CHECK(!calls().identity(folder / "none").has_value());
                         // A second name of the same file is the same file.
                         const Path link = folder / "hard.dat";
#ifdef _WIN32
                         // CreateHardLinkW returns nonzero on success, and ::link returns 0; both
                         // give the file a second name.
                         TABLE_CHECK(CreateHardLinkW(link.c_str(), a.c_str(), nullptr));
#else
                         TABLE_CHECK(::link(a.c_str(), link.c_str()) == 0);
#endif
                         TABLE_CHECK(calls().identity(link) == calls().identity(a));
#ifndef _WIN32
                         // A ".." after a folder that is not there leads nowhere; Windows takes
                         // ".." off by the name alone.
                         const auto canonical = calls().canonical(folder / "sub" / ".." / "a.dat");
                         // On POSIX, "sub" does not exist yet, so resolving "sub/.." must fail.
                         TABLE_CHECK(!canonical.has_value());
#endif
                         // Once "sub" exists, the same path resolves, and it must match the
                         // canonical form of a.dat itself.
                         TABLE_COMPARE(calls().makeFolder(folder / "sub"), 0);
                         const auto through = calls().canonical(folder / "sub" / ".." / "a.dat");
                         TABLE_CHECK(through.has_value() && through->is_absolute());
                         TABLE_CHECK(calls().identity(*through) == calls().identity(a));
                         TABLE_CHECK(through == calls().canonical(a));
                         TABLE_CHECK(!calls().canonical(folder / "none").has_value());
                     }});
    cases.push_back({"names: Japanese names are kept", [](const Path& folder) {
                         const Path year = japanese(folder, u8"令和6年度.dat");
                         const Path aside = japanese(folder, u8"業務処理簿_控え.dat");
                         const SystemCalls::Opened opened =
                             calls().open(year, Mode::CreateNew, Links::Follow);
                         TABLE_COMPARE(opened.error, 0);
                         TABLE_COMPARE(writeAt(opened.handle, 0, "year").count, 4);
                         calls().close(opened.handle);
                         TABLE_COMPARE(calls().rename(year, aside), 0);
                         TABLE_COMPARE(readFile(aside), std::string("year"));
                         // The name on disk is the name given, character for character.
                         std::error_code error;
                         std::filesystem::directory_iterator it(folder, error);
                         // The folder holds only the renamed file, because the first name was
                         // renamed away, so the first entry must be that file.
                         TABLE_CHECK(!error && it != std::filesystem::directory_iterator());
                         TABLE_CHECK(it->path().filename().u8string() ==
                                     std::u8string(u8"業務処理簿_控え.dat"));
                     }});
    cases.push_back({"names: a path longer than 260 characters", [](const Path& folder) {
                         Path deep = folder;
                         // native() counts native units: UTF-8 bytes on POSIX and wide characters
                         // on Windows. The loop adds components until the path passes 300 units,
                         // beyond the 260 in the case name.
                         while (deep.native().size() < 300) {
                             deep /= Path(std::u8string(u8"事務所のデータフォルダー_長い名前"));
                             // Each level's parent was made in the previous pass, so every
                             // makeFolder here must return 0.
                             TABLE_COMPARE(calls().makeFolder(deep), 0);
                         }
                         const Path file = deep / "Vandrel01.dat";
                         const SystemCalls::Opened opened =
                             calls().open(file, Mode::ReadWriteCreate, Links::Follow);
                         TABLE_COMPARE(opened.error, 0);
                         TABLE_COMPARE(writeAt(opened.handle, 0, "deep").count, 4);
                         calls().close(opened.handle);
                         TABLE_COMPARE(calls().status(file, Links::Follow).size, 4);
                         TABLE_CHECK(calls().identity(file).has_value());
                         TABLE_COMPARE(calls().rename(file, deep / "Vandrel_Bup.dat"), 0);
                         TABLE_COMPARE(calls().status(deep / "Vandrel_Bup.dat", Links::Follow).size,
                                       4);
                         TABLE_COMPARE(calls().remove(deep / "Vandrel_Bup.dat"), 0);
                         TABLE_CHECK(!isThere(deep / "Vandrel_Bup.dat"));
                     }});
#ifdef _WIN32
    // What only Windows does: a file another program holds open without sharing its deletion
    // (an editor, a scanner, a backup) can be neither renamed nor removed, and a read-only file
    // is held against removal.
    cases.push_back({"names: a file another program holds stays", [](const Path& folder) {
                         const Path target = folder / "miltona.journal";
                         TABLE_CHECK(writeFile(target, "held"));
                         // Opened sharing only reads, not deletion, so renaming or removing the
                         // file through another handle is refused while this one is open.
                         const HANDLE holder =
                             CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                         TABLE_CHECK(holder != INVALID_HANDLE_VALUE);
                         const int renamed = calls().rename(target, folder / "other.journal");
                         const int removed = calls().remove(target);
                         // Closed before any check, so that a failed check cannot leave the file
                         // held and stop main from removing the folder.
                         CloseHandle(holder);
                         // Either code is accepted for a file held open.
                         TABLE_CHECK(renamed == EBUSY || renamed == EACCES);
                         TABLE_CHECK(removed == EBUSY || removed == EACCES);
                         TABLE_COMPARE(readFile(target), std::string("held"));
                         TABLE_CHECK(!isThere(folder / "other.journal"));
                     }});
    cases.push_back({"names: a file held for a moment is removed", [](const Path& folder) {
                         // As a scanner opens a file it saw change and lets it go soon after.
                         const Path target = folder / "miltona.journal";
                         TABLE_CHECK(writeFile(target, "old"));
                         const HANDLE holder =
                             CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                         TABLE_CHECK(holder != INVALID_HANDLE_VALUE);
                         // A lambda with no captures converts to the function pointer CreateThread
                         // takes; it holds the file for 150 ms, then closes the handle.
                         const auto letGo = [](void* held) -> DWORD {
                             Sleep(150);
                             CloseHandle(static_cast<HANDLE>(held));
                             return 0;
                         };
                         const HANDLE thread = CreateThread(nullptr, 0, letGo, holder, 0, nullptr);
                         TABLE_CHECK(thread != nullptr);
                         // Called at once, while the other thread most likely still holds the
                         // file; the case expects 0, so remove has to cope with a hold that ends
                         // soon.
                         const int removed = calls().remove(target);
                         // Waits for the thread so that the handle is closed and the thread ended
                         // before any check can return early.
                         WaitForSingleObject(thread, INFINITE);
                         CloseHandle(thread);
                         TABLE_COMPARE(removed, 0);
                         TABLE_CHECK(!isThere(target));
                     }});
    cases.push_back({"names: a read-only file stays", [](const Path& folder) {
                         const Path target = folder / "Vandrel01.dat";
                         TABLE_CHECK(writeFile(target, "read-only"));
                         TABLE_CHECK(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
                         const int held = calls().heldAgainstRemoval(target);
                         const int removed = calls().remove(target);
                         // The attribute is cleared before the checks, so that main can still
                         // delete the folder even when a check fails.
                         SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
                         // Both the early question and the removal itself report EACCES for a
                         // read-only file.
                         TABLE_COMPARE(held, EACCES);
                         TABLE_COMPARE(removed, EACCES);
                         TABLE_COMPARE(readFile(target), std::string("read-only"));
                     }});
#endif
    return cases;
}

// A file the C library opened, as Qt opens the temporary of a whole-file replacement: its
// descriptor opened here the way Qt opens it on each system.
int openDescriptor(const Path& path)
{
#ifdef _WIN32
    // Qt opens the file with CreateFileW and makes a descriptor of the handle when asked for one.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    // _open_osfhandle gives the handle to the descriptor, so closing the descriptor also closes
    // the handle.
    return _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
#else
    // 0666 is reduced by the process's umask; O_CLOEXEC keeps the descriptor out of child
    // processes.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
}

void closeDescriptor(int descriptor)
{
#ifdef _WIN32
    _close(descriptor);
#else
    ::close(descriptor);
#endif
}

std::vector<TableTest::Case> descriptorCases()
{
    std::vector<TableTest::Case> cases;
    cases.push_back({"descriptor: written and synced through its handle", [](const Path& folder) {
                         const Path path = folder / "OfficeReg.csv";
                         const int descriptor = openDescriptor(path);
                         TABLE_CHECK(descriptor >= 0);
                         // The handle comes from the descriptor; only the descriptor is closed at
                         // the end, so the handle is used only before that close.
                         const SystemCalls::Handle handle = SystemCalls::ofDescriptor(descriptor);
                         TABLE_CHECK(handle.valid());
                         // Piece after piece at the end, as a replacement is written.
                         TABLE_COMPARE(writeAt(handle, 0, "15\r\n").count, 4);
                         // Offset 4 follows the 4 bytes of the first piece directly, and the
                         // binary read keeps the CR LF pairs as written.
                         TABLE_COMPARE(writeAt(handle, 4, "16\r\n").count, 4);
                         TABLE_COMPARE(calls().sync(handle), 0);
                         closeDescriptor(descriptor);
                         TABLE_COMPARE(readFile(path), std::string("15\r\n16\r\n"));
                     }});
    cases.push_back({"descriptor: none, no handle", [](const Path&) {
                         // The descriptor -1, meaning none, must give an invalid handle.
                         TABLE_CHECK(!SystemCalls::ofDescriptor(-1).valid());
                     }});
#ifdef _WIN32
    cases.push_back(
        {"descriptor: the handle is the one the descriptor was made of", [](const Path& folder) {
             const HANDLE handle =
                 CreateFileW((folder / "out.csv").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
             TABLE_CHECK(handle != INVALID_HANDLE_VALUE);
             const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), 0);
             TABLE_CHECK(descriptor >= 0);
             // The handle value must be the very HANDLE the descriptor was made from, cast to an
             // integer.
             TABLE_CHECK(SystemCalls::ofDescriptor(descriptor).value ==
                         reinterpret_cast<std::intptr_t>(handle));
             _close(descriptor);
         }});
#endif
    return cases;
}

// These static objects add their cases to the shared list before main runs; the order relative to
// other files' Add objects is not fixed.
const TableTest::Add opens(openCases);
const TableTest::Add bytes(bytesCases);
const TableTest::Add names(nameCases);
const TableTest::Add descriptors(descriptorCases);

} // namespace
