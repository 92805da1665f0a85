/*
 * Creates each form control under its form name, with its twips geometry converted to pixels, and
 * gives every control of a kind the same behaviour: buttons are never defaults, combo boxes stay
 * editable without inserting or completing, and multi-line boxes fit two lines. Every creator goes
 * through create, so a control's object name and accessible name are always the name passed in.
 * The remaining helpers convert twips, name the members of control arrays, and give the forms
 * their font and tab order.
 */
#include "gui/platform/FormBuilder.h"

#include "gui/platform/Controls.h"
#include "gui/platform/MultiLineBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace FormBuilder {

namespace {

// A control whose caption is its text.
template <typename Control>
Control* captioned(QWidget* parent, const QString& name, const QRect& geometry,
                   const QString& caption)
{
    // create names and places the control first, so the caption is set on a control that is
    // already complete.
    auto* control = create<Control>(parent, name, geometry);
    control->setText(caption);
    return control;
}

} // namespace

QRect twips(int left, int top, int width, int height)
{
    // Each value is divided by 15 on its own, with integer division: twips(100, 100, 1000, 290)
    // gives (6, 6, 66, 19).
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
            height / TwipsPerPixel};
}

QSize twipsSize(int width, int height)
{
    return {width / TwipsPerPixel, height / TwipsPerPixel};
}

QString indexedName(const QString& name, std::size_t index)
{
    // indexedName("txt_Date", 1) gives "txt_Date_1".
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
    // autoDefault is on by default for buttons inside a QDialog, and such a button becomes Enter's
    // target when it takes the focus; turning it off prevents that.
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
    // NoInsert keeps Enter from adding the typed text to the list, so the text lives only in the
    // edit field.
    control->setInsertPolicy(QComboBox::NoInsert);
    // Qt completes a typed text inline with the first item that begins with it ("法人税" and
    // Tab would leave "法人税申告"), input-method commits too. The typed text is the value; the
    // list still offers the items.
    control->setCompleter(nullptr);
    Controls::ignoreWheelUnlessFocused(control);
    return control;
}

QPlainTextEdit* multiLine(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* control = create<MultiLineBox>(parent, name, geometry);
    // The boxes are two lines high, and both lines show whole.
    control->fitLines(2);
    return control;
}

QFont formFont(const QFont& base, int pointSize)
{
    QFont font = base;
    // The families are tried in this order, so the first one that is installed is used.
    font.setFamilies({u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"Noto Sans CJK JP"_s,
                      u"Noto Sans JP"_s, u"IPAPGothic"_s});
    font.setPointSize(pointSize);
    return font;
}

void setTabOrder(const std::vector<QWidget*>& order)
{
    // Each control is linked to the next one in the list; starting at 1 means an empty or
    // one-element list sets nothing.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace FormBuilder
