#pragma once

#include <filesystem>
#include <optional>

namespace SystemPlaces {

// The folder in which the system keeps a user's application data from computer to computer
// (Windows' roaming application data, where the offices' data folders have always been);
// nothing on a system without one, where Qt's location for the user's data is used.
std::optional<std::filesystem::path> roamingData();

} // namespace SystemPlaces
