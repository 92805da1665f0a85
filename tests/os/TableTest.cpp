/*
 * Runs each registered case in a temporary folder of its own, removes the folder afterwards, and
 * prints the name of each failing case and then a final count. Cases are added by static Add
 * objects before main runs. check() only raises a shared failure count, so main judges a case by
 * whether that count grew while the case ran.
 */
#include "TableTest.h"

#include "core/os/SystemProcess.h"

#include <random>
#include <system_error>

namespace {

// Shared by check and main; a case fails when this grew during it, whether or not the case
// returned at once.
int g_failedChecks = 0;
std::vector<std::string> g_arguments;

void print(const std::string& text)
{
    // Through the same call as the tool's answers: a CR that the system put before a line end
    // would show in the runner's own output.
    const std::string line = text + '\n';
    SystemProcess::writeStandardOutput(reinterpret_cast<const std::byte*>(line.data()),
                                       std::int64_t(line.size()));
}

std::filesystem::path newFolder()
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::mt19937_64 draw{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = base / ("miltona-os-" + std::to_string(draw() % 1000000000));
        // create_directory gives false for a name already taken, so a clash draws again; after 100
        // tries the empty path tells main to fail the case without running it.
        if (std::filesystem::create_directory(folder, error) && !error)
            return folder;
    }
    return {};
}

} // namespace

namespace TableTest {

std::vector<Case>& cases()
{
    // A function-local static, so it is built on first use by whichever Add runs first during
    // static initialisation.
    static std::vector<Case> all;
    return all;
}

Add::Add(std::vector<Case> (*make)())
{
    for (Case& made : make())
        cases().push_back(std::move(made));
}

const std::vector<std::string>& arguments()
{
    return g_arguments;
}

bool check(bool held, const std::string& what, const char* file, int line)
{
    if (held)
        return true;
    ++g_failedChecks;
    print("  " + std::string(file) + ":" + std::to_string(line) + ": " + what);
    return false;
}

std::string shown(const std::string& text)
{
    return '"' + text + '"';
}

std::string shown(long long number)
{
    return std::to_string(number);
}

} // namespace TableTest

int main(int argc, char* argv[])
{
    g_arguments = SystemProcess::arguments(argc, argv);
    int passed = 0;
    int failed = 0;
    for (const TableTest::Case& test : TableTest::cases()) {
        const std::filesystem::path folder = newFolder();
        const int before = g_failedChecks;
        if (folder.empty())
            TableTest::check(false, "no temporary folder", __FILE__, __LINE__);
        else
            test.run(folder);
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
        if (g_failedChecks == before) {
            ++passed;
        } else {
            ++failed;
            print("FAIL " + test.name);
        }
    }
    print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed == 0 ? 0 : 1;
}
