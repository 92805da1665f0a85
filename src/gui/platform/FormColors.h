#pragma once

#include <QColor>

// The office's colours, shared by all its windows: one palette, so the windows match.
namespace FormColors {
inline constexpr QColor Window{163, 177, 192};
inline constexpr QColor Option{169, 177, 192}; // option buttons, and the manual's window
inline constexpr QColor Label{225, 189, 174};
inline constexpr QColor Entry{241, 233, 245};   // every box the user types into
inline constexpr QColor Marking{221, 229, 167}; // a box at fault, while its message shows
inline constexpr QColor Find{159, 177, 178};
inline constexpr QColor Command{209, 164, 200};
inline constexpr QColor Close{191, 224, 163};
} // namespace FormColors
