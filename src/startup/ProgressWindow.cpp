#include "startup/ProgressWindow.h"

#include <QPalette>
#include <QProgressBar>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int TwipsPerPixel = 15;

QRect twips(int left, int top, int width, int height)
{
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
            height / TwipsPerPixel};
}

const QColor WindowColor(163, 177, 192);

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"frmProgressBar"_s);
    setAccessibleName(u"frmProgressBar"_s);
    setFixedSize(4380 / TwipsPerPixel, 1095 / TwipsPerPixel);

    m_ProBar = new QProgressBar(this);
    m_ProBar->setObjectName(u"ProBar"_s);
    m_ProBar->setAccessibleName(u"ProBar"_s);
    m_ProBar->setGeometry(twips(600, 360, 3000, 250));
    // The bar is 17 pixels high: a percentage would not fit beside it.
    m_ProBar->setTextVisible(false);
}

void ProgressWindow::load()
{
    Form_Load();
    show();
    raise();
}

void ProgressWindow::Form_Load()
{
    // The dots are the half-width middle dot U+FF65.
    setWindowTitle(u"読込中･･･"_s);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, WindowColor);
    setPalette(windowPalette);
    setAutoFillBackground(true);
    // A fresh bar, as a newly loaded window has one: Min 0, Max 100, Value 0.
    m_ProBar->setRange(0, 100);
    m_ProBar->setValue(0);
}
