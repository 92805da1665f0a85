#include "startup/PreviewWindow.h"

#include "startup/AppResources.h"

#include <QCloseEvent>
#include <QFont>
#include <QPainter>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window was drawn in twips; at the usual 96 dpi one pixel is 15 twips.
constexpr int TwipsPerPixel = 15;

QRect twips(int left, int top, int width, int height)
{
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
            height / TwipsPerPixel};
}

// ＭＳ Ｐゴシック is a Windows font; elsewhere a Japanese gothic of the same kind stands in.
QFont startButtonFont()
{
    QFont font;
    font.setFamilies({u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"Noto Sans CJK JP"_s, u"IPAPGothic"_s,
                      u"IPAGothic"_s, u"VL PGothic"_s, u"sans-serif"_s});
    font.setPointSize(18);
    font.setWeight(QFont::Normal);
    font.setItalic(true);
    return font;
}

} // namespace

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"frmPreview"_s);
    setAccessibleName(u"frmPreview"_s);
    setWindowTitle(u"ミルトナ"_s);
    setFixedSize(15240 / TwipsPerPixel, 11115 / TwipsPerPixel);

    m_picture = QPixmap(AppResources::introPicture());

    m_cmd_Start = new QPushButton(this);
    m_cmd_Start->setObjectName(u"cmd_Start"_s);
    m_cmd_Start->setAccessibleName(u"cmd_Start"_s);
    m_cmd_Start->setGeometry(twips(12795, 9415, 1500, 800));
    m_cmd_Start->setFont(startButtonFont());
    connect(m_cmd_Start, &QPushButton::clicked, this, &PreviewWindow::cmd_Start_Click);
}

void PreviewWindow::load()
{
    if (m_unloaded)
        return;
    Form_Load();
    show();
    raise();
    activateWindow();
}

void PreviewWindow::Form_Load()
{
    m_cmd_Start->setText(u"スタート"_s);
    m_cmd_Start->setFocus();
}

void PreviewWindow::cmd_Start_Click()
{
    close();
    if (m_unloaded)
        emit started();
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_unloaded)
        return;
    m_unloaded = true;
    emit unloaded();
    // The picture is not needed again: the window is never shown a second time.
    m_picture = QPixmap();
}

void PreviewWindow::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // Drawn from the top left at its own size; the window cuts its right and bottom edges.
    painter.drawPixmap(0, 0, m_picture);
}
