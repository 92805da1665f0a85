#pragma once

// The values a message box returns, as the rest of the system compares them. Only Yes lets an
// operation go on; every other answer (including a box closed some other way) stops it.
namespace DialogAnswer {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace DialogAnswer
