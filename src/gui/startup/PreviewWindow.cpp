#include "gui/startup/PreviewWindow.h"

#include "gui/platform/FormBuilder.h"
#include "gui/startup/AppResources.h"

#include <QCloseEvent>
#include <QFont>
#include <QPainter>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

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
    FormBuilder::setName(this, u"frmPreview"_s);
    setWindowTitle(u"ミルトナ"_s);
    setFixedSize(FormBuilder::twipsSize(15240, 11115));

    m_picture = QPixmap(AppResources::introPicture());

    m_cmd_Start = FormBuilder::create<QPushButton>(this, u"cmd_Start"_s,
                                                   FormBuilder::twips(12795, 9415, 1500, 800));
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
