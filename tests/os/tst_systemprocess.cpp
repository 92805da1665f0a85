// What the command-line tool takes from and gives to the system: its arguments as typed (a
// Japanese file name too), and its answer's bytes as they are.

#include "TableTest.h"

#include "core/os/SystemPlaces.h"
#include "core/os/SystemProcess.h"

namespace {

std::vector<TableTest::Case> processCases()
{
    std::vector<TableTest::Case> cases;
    cases.push_back({"process: the arguments as given", [](const std::filesystem::path&) {
                         // The runner is started with these two (see tests/os/CMakeLists.txt
                         // and scripts/windows-check.sh).
                         const std::vector<std::string> expected{
                             reinterpret_cast<const char*>(u8"業務処理簿_令和6年度.dat"),
                             "two words"};
                         TABLE_CHECK(TableTest::arguments() == expected);
                     }});
    cases.push_back(
        {"process: the standard output takes bytes as they are", [](const std::filesystem::path&) {
             // windows-check.sh finds no CR in the runner's output.
             const std::string bytes = "standard output: a line of its own\n";
             const SystemCalls::Moved moved = SystemProcess::writeStandardOutput(
                 reinterpret_cast<const std::byte*>(bytes.data()), std::int64_t(bytes.size()));
             TABLE_COMPARE(moved.count, std::int64_t(bytes.size()));
             TABLE_COMPARE(moved.error, 0);
         }});
    cases.push_back({"places: the roaming data folder", [](const std::filesystem::path&) {
                         const std::optional<std::filesystem::path> roaming =
                             SystemPlaces::roamingData();
#ifdef _WIN32
                         TABLE_CHECK(roaming.has_value() && roaming->is_absolute());
                         std::error_code error;
                         TABLE_CHECK(std::filesystem::is_directory(*roaming, error));
#else
                         TABLE_CHECK(!roaming.has_value());
#endif
                     }});
    return cases;
}

const TableTest::Add process(processCases);

} // namespace
