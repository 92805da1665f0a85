/*
 * Windows alone has a roaming folder; here callers use Qt's location.
 */
#include "core/os/SystemPlaces.h"

namespace SystemPlaces {

std::optional<std::filesystem::path> roamingData()
{
    return std::nullopt;
}

} // namespace SystemPlaces
