#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <cstddef>
#include <vector>

class QCheckBox;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Builds the windows' controls as their forms were drawn: positions and sizes in twips, and
// every control under the name the form gave it, as object name and accessible name alike, so
// that the code, the tests and assistive tools all find it by that name.
namespace FormBuilder {

// The forms were drawn in twips; at the usual 96 dpi one pixel is 15 twips. Truncating keeps
// neighbouring controls from overlapping by a rounded-up pixel.
inline constexpr int TwipsPerPixel = 15;
QRect twips(int left, int top, int width, int height);
QSize twipsSize(int width, int height);

// name_index, as the forms' control arrays are named (txt_Date_1).
QString indexedName(const QString& name, std::size_t index);

// A window's or control's object name and, the same, its accessible name.
void setName(QWidget* widget, const QString& name);

template <typename Control>
Control* create(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* control = new Control(parent);
    setName(control, name);
    control->setGeometry(geometry);
    return control;
}

QLabel* label(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption);
QGroupBox* frame(QWidget* parent, const QString& name, const QRect& geometry,
                 const QString& caption);
// Enter in a text box must not press a button behind the user's back, so no button is ever
// pressed by Enter as a default.
QPushButton* button(QWidget* parent, const QString& name, const QRect& geometry,
                    const QString& caption);
QCheckBox* checkBox(QWidget* parent, const QString& name, const QRect& geometry,
                    const QString& caption);
// Option buttons of one frame exclude each other because they share the frame as parent.
QRadioButton* option(QWidget* parent, const QString& name, const QRect& geometry,
                     const QString& caption);
// An editable list. The windows fill the lists themselves; what the user types is a value of
// its own, exactly as typed, and must never become an item. The wheel changes it only while it
// has the focus.
QComboBox* comboBox(QWidget* parent, const QString& name, const QRect& geometry);
// A multi-line box of a form's entry panel (a MultiLineBox): Tab leaves it, its text wraps
// inside its width, no scroll bar covers a line and its first two lines show whole.
QPlainTextEdit* multiLine(QWidget* parent, const QString& name, const QRect& geometry);

// The forms' font, ＭＳ Ｐゴシック, with the Japanese fonts that stand in for it elsewhere.
QFont formFont(const QFont& base, int pointSize);

// Tab goes through the controls in this order.
void setTabOrder(const std::vector<QWidget*>& order);

} // namespace FormBuilder
