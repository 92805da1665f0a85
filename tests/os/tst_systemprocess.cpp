// What the program takes from and gives to the system about its own process: the tool's
// arguments as typed (a Japanese file name too), its answer's bytes as they are, and the account
// the program runs as.

#include "TableTest.h"

#include "core/os/SystemPlaces.h"
#include "core/os/SystemProcess.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets or overwrites an environment variable. On POSIX the final 1 makes setenv replace an
// existing value.
void setVariable(const char* name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// On Windows, _putenv_s with an empty value removes the variable, which matches unsetenv
// elsewhere.
void unsetVariable(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

std::vector<TableTest::Case> processCases()
{
    std::vector<TableTest::Case> cases;
    cases.push_back({"process: the arguments as given", [](const std::filesystem::path&) {
                         // The runner is started with these two (see tests/os/CMakeLists.txt
                         // and scripts/windows-check.sh).
                         const std::vector<std::string> expected{
                             reinterpret_cast<const char*>(u8"業務処理簿_令和6年度.dat"),
                             "two words"};
                         // The u8 literal is reinterpreted as char, so the comparison is of UTF-8
                         // bytes. arguments() must give each argument as one string, even one that
                         // holds a space.
                         TABLE_CHECK(TableTest::arguments() == expected);
                     }});
    cases.push_back(
        {"process: the standard output takes bytes as they are", [](const std::filesystem::path&) {
             // windows-check.sh finds no CR in the runner's output.
             const std::string bytes = "standard output: a line of its own\n";
             // The whole buffer must be reported as moved with error 0. A short count fails the
             // case.
             const SystemCalls::Moved moved = SystemProcess::writeStandardOutput(
                 reinterpret_cast<const std::byte*>(bytes.data()), std::int64_t(bytes.size()));
             TABLE_COMPARE(moved.count, std::int64_t(bytes.size()));
             TABLE_COMPARE(moved.error, 0);
         }});
    cases.push_back({"process: the account's name is the system's, not the environment's",
                     [](const std::filesystem::path&) {
                         const std::string claimed = "someone-else";
#ifdef _WIN32
                         // These are the variables a user name could be read from on each system.
                         // Each is overwritten with the false name.
                         const char* variables[] = {"USERNAME"};
#else
                         const char* variables[] = {"USER", "LOGNAME"};
#endif
                         // Each old value is kept, with nullopt for a variable that was unset. The
                         // restore can then tell a value to put back from a variable to remove.
                         std::vector<std::pair<std::string, std::optional<std::string>>> saved;
                         for (const char* variable : variables) {
                             const char* value = std::getenv(variable);
                             saved.emplace_back(variable, value != nullptr
                                                              ? std::optional<std::string>(value)
                                                              : std::nullopt);
                             setVariable(variable, claimed);
                         }
                         // accountName is read while the environment claims someone-else. The
                         // restore runs before any check, so a failing check cannot leave the
                         // changed environment to later cases.
                         const std::string account = SystemProcess::accountName();
                         for (const auto& [variable, value] : saved) {
                             if (value)
                                 setVariable(variable.c_str(), *value);
                             else
                                 unsetVariable(variable.c_str());
                         }
                         // A non-empty name that differs from the claimed one shows it came from
                         // the system. Having no embedded NUL shows the string was not sized past
                         // its text.
                         TABLE_CHECK(!account.empty());
                         TABLE_CHECK(account != claimed);
                         TABLE_CHECK(account.find('\0') == std::string::npos);
                     }});
    cases.push_back({"places: the roaming data folder", [](const std::filesystem::path&) {
                         const std::optional<std::filesystem::path> roaming =
                             SystemPlaces::roamingData();
#ifdef _WIN32
                         // On Windows the folder must be absolute and must exist as a directory.
                         // The error_code overload makes a failed query read as false.
                         TABLE_CHECK(roaming.has_value() && roaming->is_absolute());
                         std::error_code error;
                         TABLE_CHECK(std::filesystem::is_directory(*roaming, error));
#else
                         // On other systems roamingData gives no folder at all.
                         TABLE_CHECK(!roaming.has_value());
#endif
                     }});
    return cases;
}

// Constructing this object passes processCases to TableTest::Add, as the other test files do.
const TableTest::Add process(processCases);

} // namespace
