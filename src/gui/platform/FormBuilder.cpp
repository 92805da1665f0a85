#include "gui/platform/FormBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace FormBuilder {

namespace {

// A control whose caption is its text.
template <typename Control>
Control* captioned(QWidget* parent, const QString& name, const QRect& geometry,
                   const QString& caption)
{
    auto* control = create<Control>(parent, name, geometry);
    control->setText(caption);
    return control;
}

} // namespace

QRect twips(int left, int top, int width, int height)
{
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
            height / TwipsPerPixel};
}

QSize twipsSize(int width, int height)
{
    return {width / TwipsPerPixel, height / TwipsPerPixel};
}

QString indexedName(const QString& name, std::size_t index)
{
    return u"%1_%2"_s.arg(name).arg(index);
}

void setName(QWidget* widget, const QString& name)
{
    widget->setObjectName(name);
    widget->setAccessibleName(name);
}

QLabel* label(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption)
{
    return captioned<QLabel>(parent, name, geometry, caption);
}

QGroupBox* frame(QWidget* parent, const QString& name, const QRect& geometry,
                 const QString& caption)
{
    auto* control = create<QGroupBox>(parent, name, geometry);
    control->setTitle(caption);
    return control;
}

QPushButton* button(QWidget* parent, const QString& name, const QRect& geometry,
                    const QString& caption)
{
    auto* control = captioned<QPushButton>(parent, name, geometry, caption);
    control->setAutoDefault(false);
    return control;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QRect& geometry,
                    const QString& caption)
{
    return captioned<QCheckBox>(parent, name, geometry, caption);
}

QRadioButton* option(QWidget* parent, const QString& name, const QRect& geometry,
                     const QString& caption)
{
    return captioned<QRadioButton>(parent, name, geometry, caption);
}

QComboBox* comboBox(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* control = create<QComboBox>(parent, name, geometry);
    control->setEditable(true);
    control->setInsertPolicy(QComboBox::NoInsert);
    return control;
}

QPlainTextEdit* multiLine(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* control = create<QPlainTextEdit>(parent, name, geometry);
    // Tab moves on to the next field as in every other box of the panel.
    control->setTabChangesFocus(true);
    // The boxes are only two lines high: a margin or a scroll bar would hide the second. The
    // text still scrolls with the cursor.
    control->document()->setDocumentMargin(0);
    control->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return control;
}

QFont formFont(const QFont& base, int pointSize)
{
    QFont font = base;
    font.setFamilies({u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"Noto Sans CJK JP"_s,
                      u"Noto Sans JP"_s, u"IPAPGothic"_s});
    font.setPointSize(pointSize);
    return font;
}

void setTabOrder(const std::vector<QWidget*>& order)
{
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace FormBuilder
