#pragma once

#include "core/print/PdfToUnicode.h"

#include <QByteArray>
#include <QFont>
#include <QSet>

// The fonts of the printed ledger. The layout counts widths in half-width cells, so the font
// must be monospaced on that grid: Noto Sans Mono CJK JP (Debian's fonts-noto-cjk), else
// ＭＳ ゴシック as Windows has it, else the system's monospaced font.
namespace PrintFonts {

QFont body(double pointSize);
QFont title(double pointSize);

// The font's PostScript name, as a PDF names the embedded font (/BaseFont).
QByteArray postscriptName(const QFont& font);

// For a character a PDF's ToUnicode map names for a glyph of font, the drawn character that
// has the same glyph (null when it is the one drawn or none was).
PdfToUnicode::TextOf drawnText(const QFont& font, const QSet<char32_t>& drawn);

} // namespace PrintFonts
