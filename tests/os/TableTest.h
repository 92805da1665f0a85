#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A small table runner for the tests of the system's calls. They build without Qt, so that the
// same tests run here and, cross-compiled, under Wine (scripts/windows-check.sh). Every case runs
// in a temporary folder of its own; a failed check says where and what, the case stops there and
// the next one runs; the last line is "N passed, M failed", and the exit code is not 0 when one
// failed.
namespace TableTest {

struct Case {
    std::string name;
    std::function<void(const std::filesystem::path& folder)> run;
};

// The cases of each part, added by its file.
std::vector<Case>& cases();
struct Add final {
    explicit Add(std::vector<Case> (*make)());
};

// The arguments the runner was started with, after its name.
const std::vector<std::string>& arguments();

// Records a failed check of the running case; true when the check held.
bool check(bool held, const std::string& what, const char* file, int line);
std::string shown(const std::string& text);
std::string shown(long long number);

} // namespace TableTest

// Stops the case at the first check that does not hold.
#define TABLE_CHECK(condition)                                                                     \
    do {                                                                                           \
        if (!TableTest::check(bool(condition), #condition, __FILE__, __LINE__))                    \
            return;                                                                                \
    } while (false)

#define TABLE_COMPARE(actual, expected)                                                            \
    do {                                                                                           \
        const auto& tableActual = (actual);                                                        \
        const auto& tableExpected = (expected);                                                    \
        if (!TableTest::check(tableActual == tableExpected,                                        \
                              std::string(#actual " is ") + TableTest::shown(tableActual) +        \
                                  ", expected " + TableTest::shown(tableExpected),                 \
                              __FILE__, __LINE__))                                                 \
            return;                                                                                \
    } while (false)
