#pragma once

#include <QtGlobal>

// While one of these lives, the process may write files only up to a given size, as on a disk
// that fills up: a write crossing the limit stops short instead of killing the process. Only
// Linux and other Unix systems have such a limit; elsewhere available() is false and the tests
// that need it skip.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    static constexpr bool available()
    {
#ifdef Q_OS_UNIX
        return true;
#else
        return false;
#endif
    }
    bool active() const
    {
        return m_active;
    }

private:
    bool m_active = false;
    unsigned long long m_previousLimit = 0;
    void (*m_previousHandler)(int) = nullptr;
};
