#include "core/print/TextWidth.h"

#include <QStringTokenizer>

#include <string_view>

namespace {

// Punctuation and small kana that a Japanese line may not begin with.
bool closesLine(char32_t c)
{
    static const std::u32string_view marks = U"、。，．・：；？！）］｝〕〉》」』】”’ゝゞーぁぃぅぇ"
                                             U"ぉっゃゅょゎァィゥェォッャュョヮヵヶ々"
                                             U",.:;?!)]}｡｣､ｰｧｨｩｪｫｬｭｮｯ";
    return marks.find(c) != std::u32string_view::npos;
}

} // namespace

namespace TextWidth {

int ofChar(char32_t c)
{
    // The one-byte characters of code page 932: ASCII and the half-width katakana block.
    const bool singleByte = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
    return singleByte ? 1 : 2;
}

int of(QStringView text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += ofChar(c);
    return width;
}

QString withoutPad(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.first(end).toString();
}

QStringList wrap(QStringView text, int width)
{
    QString normalised = text.toString();
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');

    QStringList lines;
    for (const QStringView paragraph : QStringTokenizer(normalised, u'\n')) {
        const QString content = withoutPad(paragraph);
        QString line;
        int used = 0;
        for (const char32_t c : content.toUcs4()) {
            const int cells = ofChar(c);
            if (used + cells > width && !line.isEmpty()) {
                // A closing mark never starts a line: the character before it goes down too.
                QString carried;
                const QList<uint> chars = line.toUcs4();
                if (closesLine(c) && chars.size() >= 2 && !closesLine(chars.last())) {
                    const char32_t last = chars.last();
                    carried = QString::fromUcs4(&last, 1);
                    line.chop(carried.size());
                }
                lines << withoutPad(line);
                line = carried;
                used = of(carried);
            }
            line += QString::fromUcs4(&c, 1);
            used += cells;
        }
        lines << line;
    }
    // Trailing empty lines (a text that ends in a line break) print as nothing.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace TextWidth
