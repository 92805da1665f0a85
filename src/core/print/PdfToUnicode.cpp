/*
 * Rewrites ToUnicode character maps inside PDF bytes without re-encoding the rest. mend finds font
 * dictionaries by their /ToUnicode references, matches their /BaseFont names against the given
 * fonts, and has mendObject check each referenced object for an unfiltered stream with a direct
 * length. mendCMap then parses the map's bfchar and bfrange sections, replaces single-character
 * targets through textOf, and writes every entry back as bfchar sections. The edits are spliced in
 * position order, the cross-reference table is rewritten with shifted offsets, and the number
 * after startxref is updated. Any failed check returns the input unchanged.
 */
#include "core/print/PdfToUnicode.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace PdfToUnicode {

namespace {

// begin and end (exclusive) locate the token in the input, so readEntries can keep the bytes
// outside the map's sections.
struct Token final {
    enum class Kind { Hex, Open, Close, Word };
    Kind kind;
    QByteArray text; // hex digits of a hex string, else the word
    qsizetype begin;
    qsizetype end;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Splits CMap bytes into hex strings, brackets and words, skipping comments to line end. An
// unclosed '<' yields no tokens at all, which readEntries takes as failure.
QList<Token> tokenize(QByteArrayView data)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < data.size()) {
        const char c = data[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '%') {
            while (i < data.size() && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else if (c == '<' && i + 1 < data.size() && data[i + 1] == '<') {
            // The "<<" check comes before the single '<' so dictionary openers are not read as hex
            // strings.
            tokens << Token{Token::Kind::Word, "<<", i, i + 2};
            i += 2;
        } else if (c == '<') {
            const qsizetype close = data.indexOf('>', i);
            if (close < 0)
                return {};
            QByteArray hex;
            // Whitespace inside a hex string is dropped, so "<00 41>" yields "0041".
            for (const char h : data.sliced(i + 1, close - i - 1)) {
                if (!isSpace(h))
                    hex += h;
            }
            tokens << Token{Token::Kind::Hex, hex, i, close + 1};
            i = close + 1;
        } else if (c == '[' || c == ']') {
            tokens << Token{c == '[' ? Token::Kind::Open : Token::Kind::Close, QByteArray(1, c), i,
                            i + 1};
            ++i;
        } else {
            const qsizetype start = i;
            // A word stops at whitespace, '<', a bracket, or a '/' after its first byte, so "/A/B"
            // becomes two names.
            while (i < data.size() && !isSpace(data[i]) && data[i] != '<' && data[i] != '[' &&
                   data[i] != ']' && (i == start || data[i] != '/'))
                ++i;
            // Consumes at least one byte, so the loop always advances.
            if (i == start)
                ++i;
            tokens << Token{Token::Kind::Word, data.sliced(start, i - start).toByteArray(), start,
                            i};
        }
    }
    return tokens;
}

std::optional<uint> hexNumber(const QByteArray& hex)
{
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    // Allows 1 to 8 digits, so the value fits a uint.
    return ok && !hex.isEmpty() && hex.size() <= 8 ? std::optional<uint>(value) : std::nullopt;
}

std::optional<QString> utf16(const QByteArray& hex)
{
    // Needs whole UTF-16 units of four hex digits each. "00410042" gives "AB", and a surrogate
    // pair passes through as its two units.
    if (hex.size() % 4 != 0 || hex.isEmpty())
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return text;
}

QByteArray hexOf(const QString& text)
{
    QByteArray hex;
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

struct CMapEntries final {
    QMap<uint, QString> map; // source code to its text
    // Source codes are written back padded to this many digits, taken from the last source code
    // read.
    int sourceDigits = 4;
    qsizetype bodyBegin = -1; // where the first section's count starts
    qsizetype bodyEnd = -1;   // just after the last section's end
};

// Every entry of every section goes into one map, and a later entry for the same code replaces an
// earlier one. Any malformed entry fails the whole map.
std::optional<CMapEntries> readEntries(QByteArrayView cmap)
{
    const QList<Token> tokens = tokenize(cmap);
    if (tokens.isEmpty())
        return std::nullopt;
    CMapEntries entries;
    qsizetype t = 0;
    const auto hexAt = [&tokens](qsizetype i) {
        return i < tokens.size() && tokens[i].kind == Token::Kind::Hex;
    };
    while (t < tokens.size()) {
        const Token& token = tokens[t];
        const bool chars = token.text == "beginbfchar";
        const bool ranges = token.text == "beginbfrange";
        if (token.kind != Token::Kind::Word || (!chars && !ranges)) {
            ++t;
            continue;
        }
        if (entries.bodyBegin < 0)
            entries.bodyBegin = t > 0 ? tokens[t - 1].begin : token.begin;
        const QByteArray end = chars ? "endbfchar" : "endbfrange";
        ++t;
        while (t < tokens.size() && tokens[t].text != end) {
            if (!hexAt(t))
                return std::nullopt;
            entries.sourceDigits = static_cast<int>(tokens[t].text.size());
            const auto low = hexNumber(tokens[t].text);
            if (!low)
                return std::nullopt;
            if (chars) {
                const auto text = hexAt(t + 1) ? utf16(tokens[t + 1].text) : std::nullopt;
                if (!text)
                    return std::nullopt;
                entries.map.insert(*low, *text);
                t += 2;
                continue;
            }
            const auto high = hexAt(t + 1) ? hexNumber(tokens[t + 1].text) : std::nullopt;
            if (!high || *high < *low || t + 2 >= tokens.size())
                return std::nullopt;
            if (tokens[t + 2].kind == Token::Kind::Open) {
                // <low> <high> [<text> <text> ...]: one text per code.
                qsizetype i = t + 3;
                // The loop reads one text token per code, then requires the closing bracket.
                for (uint code = *low; code <= *high; ++code, ++i) {
                    const auto text = hexAt(i) ? utf16(tokens[i].text) : std::nullopt;
                    if (!text)
                        return std::nullopt;
                    entries.map.insert(code, *text);
                }
                if (i >= tokens.size() || tokens[i].kind != Token::Kind::Close)
                    return std::nullopt;
                t = i + 1;
                continue;
            }
            // <low> <high> <text>: the text's last character counts up with the code.
            const auto first = hexAt(t + 2) ? utf16(tokens[t + 2].text) : std::nullopt;
            if (!first)
                return std::nullopt;
            for (uint code = *low; code <= *high; ++code) {
                QString text = *first;
                // For example, <0010> <0012> <0041> maps 0x10, 0x11 and 0x12 to A, B and C. utf16
                // never returns empty text, so back() exists.
                text.back() = QChar(char16_t(text.back().unicode() + (code - *low)));
                entries.map.insert(code, text);
            }
            t += 3;
        }
        // A section without its end keyword fails.
        if (t >= tokens.size())
            return std::nullopt;
        // Reset at every end keyword, so the body ends after the last section. Anything between
        // sections lies inside the body and is dropped on rewrite.
        entries.bodyEnd = tokens[t].end;
        ++t;
    }
    if (entries.bodyBegin < 0)
        return std::nullopt;
    return entries;
}

// The single character a text stands for, if it is one.
std::optional<char32_t> singleCharacter(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    // toUcs4 counts a surrogate pair as one character.
    return ucs4.size() == 1 ? std::optional<char32_t>(ucs4.first()) : std::nullopt;
}

struct Edit final {
    qsizetype begin;
    qsizetype end;
    QByteArray bytes;
};

// order, entryKinds and generations are parallel lists in table order, so the table can be written
// again unchanged except for the in-use offsets.
struct CrossReference final {
    qsizetype position = -1; // of the keyword xref
    qsizetype trailer = -1;  // of the keyword trailer
    QMap<int, qsizetype> offsets;
    QList<int> order;                // object numbers as the table lists them
    QList<QByteArray> entryKinds;    // n or f, per listed object
    QList<QByteArray> generations;   // per listed object
    QList<QPair<int, int>> sections; // first object and count
    qsizetype startxrefNumber = -1;  // where the number after startxref begins
    qsizetype startxrefNumberEnd = -1;
};

// The cross-reference table at the end of the bytes, which are those of the file from base
// on: positions in the table and after startxref count from the file's start.
std::optional<CrossReference> readCrossReference(const QByteArray& pdf, qsizetype base)
{
    CrossReference xref;
    // The last startxref in the bytes names the table.
    const qsizetype keyword = pdf.lastIndexOf("startxref");
    if (keyword < 0)
        return std::nullopt;
    qsizetype i = keyword + 9;
    while (i < pdf.size() && isSpace(pdf[i]))
        ++i;
    xref.startxrefNumber = i;
    while (i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '9')
        ++i;
    xref.startxrefNumberEnd = i;
    bool ok = false;
    const qsizetype absolute =
        pdf.mid(xref.startxrefNumber, i - xref.startxrefNumber).toLongLong(&ok);
    // The table must lie at or after base and begin with the keyword xref. A cross-reference
    // stream is rejected here.
    if (!ok || absolute < base || !pdf.mid(absolute - base).startsWith("xref"))
        return std::nullopt;
    xref.position = absolute - base;
    xref.trailer = pdf.indexOf("trailer", xref.position);
    if (xref.trailer < 0)
        return std::nullopt;
    const QList<QByteArray> words =
        pdf.mid(xref.position + 4, xref.trailer - xref.position - 4).simplified().split(' ');
    qsizetype w = 0;
    while (w + 1 < words.size()) {
        const int first = words[w].toInt(&ok);
        const int count = ok ? words[w + 1].toInt(&ok) : 0;
        // For example, a section "0 3" needs 2 + 9 = 11 words from w on.
        if (!ok || w + 2 + qsizetype(count) * 3 > words.size())
            return std::nullopt;
        xref.sections.append({first, count});
        w += 2;
        for (int n = first; n < first + count; ++n, w += 3) {
            xref.order << n;
            xref.offsets.insert(n, words[w].toLongLong());
            xref.generations << words[w + 1];
            xref.entryKinds << words[w + 2];
        }
    }
    return xref;
}

// Writes the fixed-width form: a ten-digit offset, a five-digit generation, the kind, and then a
// space and a newline. Free entries keep their number unshifted, and only in-use offsets pass
// through moved.
QByteArray crossReferenceText(const CrossReference& xref,
                              const std::function<qsizetype(qsizetype)>& moved)
{
    QByteArray text = "xref\n";
    qsizetype listed = 0;
    for (const auto& [first, count] : xref.sections) {
        text += QByteArray::number(first) + ' ' + QByteArray::number(count) + '\n';
        for (int k = 0; k < count; ++k, ++listed) {
            const int n = xref.order[listed];
            const bool inUse = xref.entryKinds[listed] == "n";
            const qsizetype offset = inUse ? moved(xref.offsets.value(n)) : xref.offsets.value(n);
            text += QByteArray::number(offset).rightJustified(10, '0') + ' ' +
                    xref.generations[listed].rightJustified(5, '0') + ' ' +
                    xref.entryKinds[listed] + " \n";
        }
    }
    return text;
}

// The edits that mend the ToUnicode stream of object number, or none.
QList<Edit> mendObject(const QByteArray& pdf, qsizetype offset, int number, const TextOf& textOf)
{
    // The object must start exactly at its offset, with generation 0.
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    if (pdf.mid(offset, head.size()) != head)
        return {};
    const qsizetype streamKeyword = pdf.indexOf("stream", offset);
    const qsizetype endObject = pdf.indexOf("endobj", offset);
    if (streamKeyword < 0 || endObject < 0 || streamKeyword > endObject)
        return {};
    const QByteArray dictionary = pdf.mid(offset, streamKeyword - offset);
    // A filtered stream is compressed or encoded, so its bytes are not a readable CMap.
    if (dictionary.contains("/Filter"))
        return {};
    static const QRegularExpression lengthPattern(
        QStringLiteral("/Length\\s+(\\d+)(\\s+\\d+\\s+R)?"));
    const QRegularExpressionMatch length = lengthPattern.match(QString::fromLatin1(dictionary));
    // A length given by reference lives in another object and cannot be rewritten here, so only a
    // direct number is accepted.
    if (!length.hasMatch() || length.hasCaptured(2))
        return {};
    // Stream data begins after "stream" and a CRLF or LF.
    qsizetype dataBegin = streamKeyword + 6;
    if (pdf.mid(dataBegin, 2) == "\r\n")
        dataBegin += 2;
    else if (pdf.mid(dataBegin, 1) == "\n")
        dataBegin += 1;
    else
        return {};
    const qsizetype dataLength = length.captured(1).toLongLong();
    // The declared length must end before endobj.
    if (dataBegin + dataLength > endObject)
        return {};
    const QByteArray mended = mendCMap(QByteArrayView(pdf).sliced(dataBegin, dataLength), textOf);
    if (mended.isEmpty())
        return {};
    const qsizetype lengthBegin = offset + length.capturedStart(1);
    // Two edits, both positioned in pdf's own bytes: the length digits and the data.
    return {Edit{lengthBegin, lengthBegin + length.capturedLength(1),
                 QByteArray::number(mended.size())},
            Edit{dataBegin, dataBegin + dataLength, mended}};
}

} // namespace

// Returns empty when the map cannot be read or nothing changes, and callers take that as no edit.
QByteArray mendCMap(QByteArrayView cmap, const TextOf& textOf)
{
    const std::optional<CMapEntries> entries = readEntries(cmap);
    if (!entries)
        return {};
    QMap<uint, QString> map = entries->map;
    bool changed = false;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const std::optional<char32_t> c = singleCharacter(it.value());
        if (!c)
            continue;
        const QString text = textOf(*c);
        // A null result from textOf keeps the entry as it is.
        if (!text.isNull() && text != it.value()) {
            it.value() = text;
            changed = true;
        }
    }
    if (!changed)
        return {};

    // At most 100 entries to a section.
    QByteArray body;
    // QMap keys are ascending, so codes come out sorted. Ranges are expanded, so 250 codes give
    // sections of 100, 100 and 50.
    QList<uint> codes = map.keys();
    for (qsizetype at = 0; at < codes.size(); at += 100) {
        const qsizetype count = std::min<qsizetype>(100, codes.size() - at);
        body += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype k = at; k < at + count; ++k) {
            body += '<' +
                    QByteArray::number(codes[k], 16)
                        .rightJustified(entries->sourceDigits, '0')
                        .toUpper() +
                    "> <" + hexOf(map.value(codes[k])) + ">\n";
        }
        body += "endbfchar";
        if (at + count < codes.size())
            body += '\n';
    }
    // Text before the first count and after the last end keyword is kept byte for byte.
    return cmap.first(entries->bodyBegin).toByteArray() + body +
           cmap.sliced(entries->bodyEnd).toByteArray();
}

QByteArray mend(const QByteArray& pdf, const QHash<QByteArray, TextOf>& fonts, qsizetype base)
{
    const std::optional<CrossReference> xref = readCrossReference(pdf, base);
    if (!xref || fonts.isEmpty())
        return pdf;

    // Each font dictionary names its font and its map: << ... /BaseFont /Name ... /ToUnicode n 0 R
    // ... >>. Fonts are few, so the dictionaries are found by their maps.
    QList<Edit> edits;
    for (qsizetype at = pdf.indexOf("/ToUnicode"); at >= 0;
         at = pdf.indexOf("/ToUnicode", at + 1)) {
        // The nearest "<<" before the reference must precede the nearest /BaseFont, so the name
        // belongs to the same dictionary opening.
        const qsizetype dictionary = pdf.lastIndexOf("<<", at);
        const qsizetype baseFont = pdf.lastIndexOf("/BaseFont", at);
        if (dictionary < 0 || baseFont < dictionary)
            continue;
        const QList<QByteArray> name =
            pdf.mid(baseFont + 9, at - baseFont - 9).simplified().split(' ');
        // The reference "n 0 R" is read from up to 32 bytes after the key.
        const QList<QByteArray> reference = pdf.mid(at + 10, 32).simplified().split(' ');
        if (name.isEmpty() || !name.first().startsWith('/') || reference.size() < 3 ||
            !reference[2].startsWith('R'))
            continue;
        // The name is looked up without its leading slash.
        const auto mending = fonts.constFind(name.first().mid(1));
        bool ok = false;
        const int number = reference[0].toInt(&ok);
        if (mending == fonts.constEnd() || !ok || !xref->offsets.contains(number) ||
            xref->offsets.value(number) < base)
            continue;
        edits << mendObject(pdf, xref->offsets.value(number) - base, number, *mending);
    }
    if (edits.isEmpty())
        return pdf;
    // Sorting by position lets the splice below copy the file in a single pass.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

    // Everything after an edit moves by the edits before it; what lies before base does not
    // move. The cross-reference table comes after every object and is written again with the
    // moved offsets.
    const auto moved = [&edits, base](qsizetype position) {
        qsizetype shift = 0;
        for (const Edit& edit : edits) {
            // Edit positions are relative to the bytes and offsets are absolute, hence base +
            // edit.end. For example, an edit that turns 10 bytes into 14 adds 4 to every offset
            // after it.
            if (base + edit.end > position)
                break;
            shift += edit.bytes.size() - (edit.end - edit.begin);
        }
        return position + shift;
    };
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype at = 0;
    for (const Edit& edit : edits) {
        // Overlapping edits, such as two references to one object, or an edit reaching the table
        // return the input unchanged.
        if (edit.begin < at || edit.end > xref->position)
            return pdf;
        out += QByteArrayView(pdf).sliced(at, edit.begin - at);
        out += edit.bytes;
        at = edit.end;
    }
    out += QByteArrayView(pdf).sliced(at, xref->position - at);
    // The new table's absolute position is base plus everything written so far.
    const qsizetype newPosition = base + out.size();
    out += crossReferenceText(*xref, moved);
    // The trailer and the startxref keyword are copied as they are, then the new number, then the
    // rest of the file.
    out += QByteArrayView(pdf).sliced(xref->trailer, xref->startxrefNumber - xref->trailer);
    out += QByteArray::number(newPosition);
    out += QByteArrayView(pdf).sliced(xref->startxrefNumberEnd);
    return out;
}

} // namespace PdfToUnicode
