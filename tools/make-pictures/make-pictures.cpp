// Draws Miltona's own pictures: the title picture of the intro window (1024 x 768 JPEG) and the
// application icon (256 x 256 PNG). Run through scripts/make-intro-picture.sh; the results are
// committed under resources/, so building the program never needs this tool.
//
// Usage: make-pictures OUTPUT_FOLDER

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor Ink(0x27, 0x32, 0x4a);       // deep indigo of the title
const QColor Slate(0x4a, 0x5a, 0x72);     // secondary text
const QColor WindowBlue(163, 177, 192);   // the background of the program's windows
const QColor Paper(0xf6, 0xf3, 0xec);     // the ledger page
const QColor Rule(0xd9, 0xd4, 0xc8);      // ruled lines on the page
const QColor Vermilion(0xb5, 0x43, 0x2f); // the seal

QFont font(const QString& family, qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setFamilies({family, u"Noto Sans CJK JP"_s, u"IPAGothic"_s, u"sans-serif"_s});
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Draws text centred on x with extra space between the characters, as a title is set in print.
void drawSpaced(QPainter& p, const QString& text, qreal centreX, qreal baseline, qreal spacing)
{
    const QFontMetricsF metrics(p.font());
    qreal width = 0;
    for (const QChar c : text)
        width += metrics.horizontalAdvance(c);
    width += spacing * qreal(text.size() - 1);
    qreal x = centreX - width / 2;
    for (const QChar c : text) {
        p.drawText(QPointF(x, baseline), QString(c));
        x += metrics.horizontalAdvance(c) + spacing;
    }
}

// A square seal with one character, slightly rough at the edge like a stamp.
void drawSeal(QPainter& p, const QRectF& box, const QString& character, qreal fontSize)
{
    p.save();
    QPainterPath outline;
    outline.addRoundedRect(box, box.width() * 0.08, box.width() * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(Vermilion);
    p.drawPath(outline);
    p.setPen(QPen(Paper, box.width() * 0.04));
    p.setBrush(Qt::NoBrush);
    const qreal inset = box.width() * 0.1;
    p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), box.width() * 0.05,
                      box.width() * 0.05);
    p.setPen(Paper);
    p.setFont(font(u"Noto Serif CJK JP"_s, fontSize, QFont::Bold));
    p.drawText(box, Qt::AlignCenter, character);
    p.restore();
}

QImage introPicture()
{
    QImage image(1024, 768, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 1024, 768);
    sky.setColorAt(0.0, QColor(0xe6, 0xea, 0xef));
    sky.setColorAt(0.55, QColor(0xc4, 0xce, 0xd8));
    sky.setColorAt(1.0, WindowBlue);
    p.fillRect(image.rect(), sky);

    // Soft light behind the title.
    QRadialGradient glow(QPointF(470, 300), 520);
    glow.setColorAt(0.0, QColor(255, 255, 255, 120));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // The ledger page: the window shows 1016 x 741 pixels of the picture, so everything that
    // matters stays well inside that and clear of the start button at the lower right.
    const QRectF page(96, 88, 760, 520);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(page.translated(6, 8), 6, 6);
    p.setBrush(Paper);
    p.drawRoundedRect(page, 6, 6);

    // Ruled lines and a margin line, as in a bound ledger.
    p.setPen(QPen(Rule, 1.2));
    for (qreal y = page.top() + 300; y < page.bottom() - 24; y += 34)
        p.drawLine(QPointF(page.left() + 40, y), QPointF(page.right() - 40, y));
    p.setPen(QPen(QColor(0xd8, 0xa8, 0x9c), 1.2));
    p.drawLine(QPointF(page.left() + 172, page.top() + 300),
               QPointF(page.left() + 172, page.bottom() - 30));

    // A band along the spine.
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.drawRect(QRectF(page.left(), page.top(), 22, page.height()));

    p.setPen(Ink);
    p.setFont(font(u"Noto Serif CJK JP"_s, 112, QFont::Bold));
    drawSpaced(p, u"ミルトナ"_s, page.center().x() + 11, page.top() + 168, 18);

    p.setPen(Slate);
    p.setFont(font(u"Noto Serif CJK JP"_s, 38));
    drawSpaced(p, u"税理士業務処理簿"_s, page.center().x() + 11, page.top() + 236, 14);

    p.setFont(font(u"Noto Sans CJK JP"_s, 20));
    drawSpaced(p, u"（法第４１条及び第４８条の１６）"_s, page.center().x() + 11, page.top() + 278,
               1);

    p.setPen(QColor(0x8a, 0x93, 0xa3));
    p.setFont(font(u"Noto Sans CJK JP"_s, 22));
    const qreal lineTop = page.top() + 300;
    const QStringList lines{u"委嘱者"_s, u"業務処理"_s, u"担当税理士"_s, u"摘要"_s};
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(page.left() + 48, lineTop + 26 + 34 * qreal(i)), lines[i]);

    drawSeal(p, QRectF(page.right() - 150, page.bottom() - 146, 96, 96), u"簿"_s, 56);

    // The name in Latin letters below the page.
    p.setPen(Ink);
    p.setFont(font(u"Noto Sans CJK JP"_s, 30));
    drawSpaced(p, u"MILTONA"_s, page.center().x() + 11, page.bottom() + 64, 12);

    p.end();
    return image;
}

QImage icon()
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF tile(8, 8, 240, 240);
    QLinearGradient blue(tile.topLeft(), tile.bottomRight());
    blue.setColorAt(0.0, QColor(0x5b, 0x6d, 0x88));
    blue.setColorAt(1.0, Ink);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(tile, 44, 44);

    const QRectF page(52, 40, 152, 176);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(page.translated(4, 6), 8, 8);
    p.setBrush(Paper);
    p.drawRoundedRect(page, 8, 8);
    p.setBrush(WindowBlue);
    p.drawRect(QRectF(page.left(), page.top(), 14, page.height()));

    p.setPen(QPen(QColor(0xb8, 0xb2, 0xa4), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const qreal y = page.top() + 36 + 26 * i;
        const qreal right = i == 4 ? page.left() + 82 : page.right() - 20;
        p.drawLine(QPointF(page.left() + 32, y), QPointF(right, y));
    }

    drawSeal(p, QRectF(128, 140, 72, 72), u"簿"_s, 44);
    p.end();
    return image;
}

bool save(const QImage& image, const QString& path, const char* format, int quality)
{
    if (image.save(path, format, quality))
        return true;
    QTextStream(stderr) << "Cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "Usage: make-pictures OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir out(arguments[1]);
    if (!out.exists()) {
        QTextStream(stderr) << "No folder " << arguments[1] << '\n';
        return 2;
    }
    const bool ok = save(introPicture(), out.filePath(u"intro.jpg"_s), "JPG", 88) &&
                    save(icon(), out.filePath(u"miltona.png"_s), "PNG", -1);
    return ok ? 0 : 1;
}
