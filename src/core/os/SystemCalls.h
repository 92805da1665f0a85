#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

// The calls into the operating system that every file step of the program goes through, in
// plain C++ over paths, error numbers and bytes, so that they build and are tested without Qt on
// each system (SystemFilePosix.cpp, SystemFileWindows.cpp); SystemFile and WholeFile put Qt's
// texts and the Japanese sentences on top.
//
// Error numbers are the C library's errno values on every system: the Windows calls turn the
// system's own codes into them (SystemReason::fromWindows), so that one table of reasons
// (SystemReason::of) speaks for both. 0 is success.
//
// The tests put a failing device of their own in place of these calls for one thread
// (SystemCalls::Scope), to fail a step as a full disk, a pulled cable or a crash would. The
// program itself never does: it holds no switch that makes a step fail, only the system's calls.
class SystemCalls {
public:
    using Path = std::filesystem::path;

    // What lies at a path.
    enum class Type {
        Missing,
        Regular,
        Folder,
        Fifo,
        CharDevice,
        BlockDevice,
        Socket,
        SymLink, // only when links are not followed
        Other,
        Unknown // could not be looked at: error says why
    };
    struct Status {
        Type type = Type::Unknown;
        std::int64_t size = 0;
        int error = 0;
    };
    // Which file a path leads to: the device (the volume's serial number on Windows) and the
    // file's number on it.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t file = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    // An open file: a descriptor where the system has them, a HANDLE on Windows.
    struct Handle {
        std::intptr_t value = -1;
        bool valid() const { return value != -1; }
    };

    enum class Mode {
        Read,
        ReadWrite,       // the file must exist
        ReadWriteCreate, // created empty when missing
        CreateNew,       // must not exist yet
    };
    enum class Links { Follow, DoNotFollow };

    // What open() opened: its kind (a regular file, or what was put in the path's place since
    // it was looked at) and its length. On failure the handle is not valid and error says why.
    struct Opened {
        Handle handle;
        Type type = Type::Unknown;
        std::int64_t size = 0;
        int error = 0;
    };
    // How many bytes a read or write moved. Fewer than asked: the file ended (a read), or the
    // system refused the rest and error says why (0 when it gave no reason).
    struct Moved {
        std::int64_t count = 0;
        int error = 0;
    };
    SystemCalls() = default;
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;
    virtual ~SystemCalls() = default;

    // The calls of the system the program runs on.
    static SystemCalls& native();
    // The calls the file steps of this thread use: native() unless a Scope put others in place.
    static SystemCalls& current();

    // Puts other calls in place of the current ones for this thread while it lives.
    class Scope final {
    public:
        explicit Scope(SystemCalls& calls);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SystemCalls* m_previous;
    };

    // Looking: nothing on disk changes.
    virtual Status status(const Path& path, Links links) = 0;
    virtual std::optional<Identity> identity(const Path& path) = 0;
    // The path with every link and every "." and ".." resolved; nothing when it leads nowhere.
    virtual std::optional<Path> canonical(const Path& path) = 0;
    // 0 when files can be created in the folder and removed from it.
    virtual int writableFolder(const Path& folder) = 0;
    // 0 unless the file is held against removal (read-only on Windows, immutable or
    // append-only on Linux).
    virtual int heldAgainstRemoval(const Path& path) = 0;

    // An open that never waits on a pipe or a device, and never gives the handle to programs
    // this one starts. A file that is opened is shared with other programs for reading and
    // writing, as the files always were.
    virtual Opened open(const Path& path, Mode mode, Links links) = 0;
    virtual void close(Handle handle) = 0;
    // Short reads and writes are carried on until every byte is moved, the file ends or the
    // system says why it cannot go on.
    virtual Moved read(Handle handle, std::int64_t offset, std::byte* into,
                       std::int64_t length) = 0;
    virtual Moved write(Handle handle, std::int64_t offset, const std::byte* from,
                        std::int64_t length) = 0;
    // Waits until what was written is on the disk itself.
    virtual int sync(Handle handle) = 0;
    virtual int truncate(Handle handle, std::int64_t length) = 0;

    // Makes created, renamed and removed names in the folder durable.
    virtual int syncFolder(const Path& folder) = 0;
    // Within one folder; never replaces a file at to (EEXIST).
    virtual int rename(const Path& from, const Path& to) = 0;
    virtual int remove(const Path& path) = 0;
    // One folder, whose parent exists.
    virtual int makeFolder(const Path& path) = 0;

    // Whole-file replacement is Qt's (QSaveFile): a temporary beside the target, written and
    // synced through write() and sync() on its handle (ofDescriptor), and renamed over the target
    // in one step at its commit. That step is handed to this call, which carries it out and gives
    // its error number (0: the new file is in place), so that it is one of these calls like any
    // other rename.
    virtual int commitReplacement(const std::function<int()>& renameOver);

    // The handle behind an open file descriptor of the C library, such as the one Qt gives for
    // an open file; not valid for -1, Qt's descriptor of a file that is not open.
    static Handle ofDescriptor(int descriptor);

private:
    static thread_local SystemCalls* t_current;
};
