#include "core/maintenance/ReferenceBounds.h"

#include <cmath>

qint64 ReferenceBounds::rowOf(double value) const
{
    // A remainder too small for the fraction test of the checks rounds away, a half to the even
    // neighbour.
    return qint64(std::nearbyint(value)) - first + 1;
}
