/*
 * Chooses one monospaced family for the printout, builds body and title fonts from it, and answers
 * two questions about the result: its PostScript name, read from the font's name table, and which
 * drawn character a given glyph really came from.
 */
#include "print/PrintFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

QString family()
{
    // Resolved once per process: the first installed candidate, else the system's fixed font.
    static const QString chosen = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString& candidate :
             {u"Noto Sans Mono CJK JP"_s, u"MS Gothic"_s, u"ＭＳ ゴシック"_s, u"IPAGothic"_s}) {
            if (installed.contains(candidate))
                return candidate;
        }
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return chosen;
}

QFont font(double pointSize, QFont::Weight weight)
{
    QFont f(family());
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    // Glyphs at their outline positions: hinting would move characters off the grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

quint16 word(QByteArrayView table, qsizetype at)
{
    // Reads a big-endian 16-bit value and returns 0 past the end, so a short or missing table
    // yields zero records.
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.data() + at) : 0;
}

quint32 glyphOf(const QRawFont& raw, char32_t c)
{
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return glyphs.isEmpty() ? 0 : glyphs.first();
}

} // namespace

namespace PrintFonts {

QFont body(double pointSize)
{
    return font(pointSize, QFont::Normal);
}

QFont title(double pointSize)
{
    return font(pointSize, QFont::Bold);
}

QByteArray postscriptName(const QFont& font)
{
    // Name number 6 of the font's name table: Windows (UTF-16) first, else Macintosh (ASCII).
    const QByteArray table = QRawFont::fromFont(font).fontTable("name");
    const quint16 count = word(table, 2);
    const quint16 strings = word(table, 4);
    QByteArray mac;
    for (quint16 i = 0; i < count; ++i) {
        // Records are 12 bytes starting at offset 6, so record 2 starts at 30. Within a record,
        // platform is at +0, name ID at +6, length at +8 and string offset at +10.
        const qsizetype record = 6 + qsizetype(i) * 12;
        const quint16 platform = word(table, record);
        const quint16 nameId = word(table, record + 6);
        const quint16 length = word(table, record + 8);
        const qsizetype offset = qsizetype(strings) + word(table, record + 10);
        if (nameId != 6 || offset + length > table.size())
            continue;
        const QByteArray bytes = table.mid(offset, length);
        if (platform == 3) {
            QString name;
            for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                name += QChar(char16_t(word(bytes, k)));
            // A Windows record wins at once; a Macintosh one is kept only in case none follows,
            // and with neither the name is empty.
            return name.toLatin1().replace(' ', '_');
        }
        if (platform == 1)
            mac = bytes;
    }
    return mac.replace(' ', '_');
}

PdfToUnicode::TextOf drawnText(const QFont& font, const QSet<char32_t>& drawn)
{
    const QRawFont raw = QRawFont::fromFont(font);
    QHash<quint32, char32_t> byGlyph;
    for (const char32_t c : drawn) {
        const quint32 glyph = glyphOf(raw, c);
        // Glyph 0 means no glyph; where several drawn characters share a glyph, the one met first
        // is kept.
        if (glyph != 0 && !byGlyph.contains(glyph))
            byGlyph.insert(glyph, c);
    }
    return [raw, byGlyph](char32_t named) {
        const char32_t c = byGlyph.value(glyphOf(raw, named), named);
        return c == named ? QString() : QString::fromUcs4(&c, 1);
    };
}

} // namespace PrintFonts
