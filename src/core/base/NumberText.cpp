/*
 * Reads numbers typed in boxes that may use full-width forms. normalized trims blanks at both ends
 * and maps each character to ASCII, and valueOf accepts only a strict decimal pattern on that
 * result. The whole-number, range and fraction tests all build on valueOf, and a whole number is
 * rounded half-to-even before its 16-bit range is checked.
 */
#include "core/base/NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace {

bool isBlank(QChar c)
{
    // U+3000 is the ideographic space; blanks are trimmed only at the ends, so "1 2" stays
    // unreadable.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x3000);
}

QChar toAscii(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19) // full-width digits
        return QChar(u'0' + (u - 0xFF10));
    switch (u) {
    case 0xFF0B: // ＋
        return QLatin1Char('+');
    case 0xFF0D: // －
    case 0x2212: // −
        return QLatin1Char('-');
    case 0xFF0E: // ．
        return QLatin1Char('.');
    case 0xFF45: // ｅ
    case 0xFF25: // Ｅ
        return QLatin1Char('E');
    default:
        return c;
    }
}

std::optional<double> valueOf(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString plain = NumberText::normalized(text);
    if (!number.match(plain).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double roundHalfToEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has lower -3
    // and fmod -1, so it gives -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

} // namespace

namespace NumberText {

QString normalized(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    QString plain;
    plain.reserve(last - first);
    for (qsizetype i = first; i < last; ++i)
        plain += toAscii(text[i]);
    return plain;
}

bool isNumeric(const QString& text)
{
    return valueOf(text).has_value();
}

std::optional<qint16> toWholeNumber(const QString& text)
{
    const std::optional<double> value = valueOf(text);
    if (!value)
        return std::nullopt;
    const double whole = roundHalfToEven(*value);
    // Rounding comes before the range test: 32767.5 rounds to 32768 and is refused, while -32768.5
    // rounds to -32768 and is kept.
    if (whole < -32768.0 || whole > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(whole);
}

bool isOutOfRange(const QString& text)
{
    return isNumeric(text) && !toWholeNumber(text);
}

bool hasFraction(const QString& text)
{
    const std::optional<double> value = valueOf(text);
    if (!value)
        return false;
    const float single = static_cast<float>(*value);
    // This works on the float product: 2.5 becomes 25, which ends in 5, so the result is true; 1.0
    // becomes 10, which ends in 0, so it is false.
    const float product = single * 10.0f;
    const QString written = QString::number(static_cast<double>(product), 'g', 7);
    const QChar last = written.isEmpty() ? QChar() : written.back();
    return last.isDigit() && last > QLatin1Char('0');
}

} // namespace NumberText
