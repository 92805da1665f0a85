#include "core/os/SystemPlaces.h"

#include <windows.h>

#include <shlobj.h>

namespace SystemPlaces {

std::optional<std::filesystem::path> roamingData()
{
    // Asked of the system rather than read from %APPDATA%, which a user or a start script can
    // set to anything or leave empty.
    PWSTR folder = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) != S_OK) {
        CoTaskMemFree(folder);
        return std::nullopt;
    }
    std::filesystem::path path(folder);
    CoTaskMemFree(folder);
    return path;
}

} // namespace SystemPlaces
