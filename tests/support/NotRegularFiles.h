#pragma once

#include <QString>

#include <functional>

// What can lie at a path instead of a file, for the tests that make sure the programs refuse it
// and never wait on it.
namespace NotRegularFiles {

// The kinds, as the tests' rows name them, with the word the messages use for each.
struct Kind {
    const char* name;     // fifo, device, folder, loop
    const char16_t* said; // 名前付きパイプ, ...
};
inline constexpr Kind Kinds[] = {
    {"fifo", u"名前付きパイプ"},
    {"device", u"デバイス"},
    {"folder", u"フォルダー"},
    {"loop", u"循環"},
};

// The columns "kind" and "named" and a row for each kind, for a test's _data() function.
void addRows();

// Makes a named pipe, a link to /dev/zero, a folder or a loop of two links at path. False when
// this system has no such thing.
bool make(const QString& kind, const QString& path);

// Runs f on a thread of its own and says whether it came back in time: a step that waits on a
// named pipe would otherwise hang the test. f must not refer to anything of the caller that
// dies when the caller returns, since it may outlive a failed test.
bool returnsWithin(const std::function<void()>& f, int milliseconds = 5000);

} // namespace NotRegularFiles
