#pragma once

#include <QString>

#include <optional>

// Numbers typed into text boxes and lists. Japanese input methods often type full-width
// digits, sign and decimal point; they count as their ASCII forms everywhere here.
namespace NumberText {

// The text with full-width digits, signs and point made ASCII and surrounding blanks removed.
QString normalized(const QString& text);

// Whether the text reads as a decimal number (sign, digits, point, exponent; blanks around).
bool isNumeric(const QString& text);

// The text as a 16-bit whole number: a fraction is rounded to the nearest whole number, a half
// to the even neighbour. Empty, non-numeric and out-of-range texts give nothing.
std::optional<qint16> toWholeNumber(const QString& text);

// Whether the text is numeric but lies outside -32768..32767 once rounded.
bool isOutOfRange(const QString& text);

// The fraction test of the checks: the value as a single-precision number times ten, written
// in its shortest form of at most seven significant digits, ends in a digit above zero.
bool hasFraction(const QString& text);

} // namespace NumberText
