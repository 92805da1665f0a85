#include "gui/platform/Controls.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Where a control remembers the background it was given, so that background() gives back
// exactly the colour set rather than what the style made of it.
const char* const BackgroundProperty = "miltonaBackground";

QString rgb(const QColor& color)
{
    return u"rgb(%1, %2, %3)"_s.arg(color.red()).arg(color.green()).arg(color.blue());
}

// A button with only a background in its style sheet keeps the style's own bevel on some
// styles and hides the colour; a full box model makes the colour show everywhere. Pressed,
// focused and disabled buttons still need to look so.
QString buttonSheet(const QString& selector, const QColor& color)
{
    return uR"(%1 { background-color: %2; border: 1px solid rgb(96, 96, 96); border-radius: 3px; padding: 1px; }
%1:pressed { background-color: %3; }
%1:focus { border: 2px solid rgb(40, 80, 150); }
%1:disabled { color: rgb(128, 128, 128); border-color: rgb(150, 150, 150); })"_s.arg(
        selector, rgb(color), rgb(color.darker(120)));
}

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Ignored, the wheel goes on to the parent as if the control were not there.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace Controls {

void ignoreWheelUnlessFocused(QWidget* control)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new WheelGuard(control));
}

void setOption(QRadioButton* option, bool selected)
{
    if (option->isChecked() == selected)
        return;
    if (selected) {
        option->setChecked(true);
        return;
    }
    // An exclusive option refuses to be cleared while exclusivity holds.
    const bool exclusive = option->autoExclusive();
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
}

void setComboText(QComboBox* combo, const QString& text)
{
    if (combo->lineEdit()) {
        combo->lineEdit()->setText(text);
        // Stored texts end in pad spaces; show their beginning, not the spaces.
        combo->lineEdit()->setCursorPosition(0);
        return;
    }
    combo->setCurrentText(text);
}

void fillCombo(QComboBox* combo, const QStringList& items, const QString& text)
{
    // Items first, then the text: filling an empty editable list would otherwise put its first
    // item into the text.
    combo->clear();
    combo->addItems(items);
    setComboText(combo, text);
}

QStringList numberItems(int last)
{
    QStringList items;
    for (int i = 1; i <= last; ++i)
        items << QString::number(i);
    return items;
}

QString multiLineText(const QPlainTextEdit* box)
{
    QString text = box->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void setLineText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

void setMultiLineText(QPlainTextEdit* box, const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box->setPlainText(shown);
}

void setBackground(QWidget* control, const QColor& color)
{
    const QString name = control->objectName();
    // Scope each rule to this control alone, so that children (a frame's controls, a combo
    // box's popup list) keep their own colours.
    const QString selector = name.isEmpty() ? QString() : u"#"_s + name;
    QString sheet;
    if (qobject_cast<QPushButton*>(control) != nullptr) {
        sheet = buttonSheet(name.isEmpty() ? u"QPushButton"_s : u"QPushButton"_s + selector, color);
    } else if (qobject_cast<QGroupBox*>(control) != nullptr) {
        // The caption sits on the frame's border line, so the controls placed near the frame's
        // top are clear of the border.
        sheet =
            uR"(QGroupBox%1 { background-color: %2; border: 1px solid rgb(120, 130, 145); border-radius: 2px; margin-top: 7px; }
QGroupBox%1::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px; padding: 0px 2px; })"_s
                .arg(selector, rgb(color));
    } else if (qobject_cast<QComboBox*>(control) != nullptr) {
        // The edit field of an editable combo box is a line edit of its own.
        sheet = u"QComboBox%1, QComboBox%1 QLineEdit { background-color: %2; }"_s.arg(selector,
                                                                                      rgb(color));
    } else {
        sheet = u"%1 { background-color: %2; }"_s.arg(
            name.isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : selector,
            rgb(color));
    }
    control->setProperty(BackgroundProperty, color);
    control->setStyleSheet(sheet);
}

void setBackground(std::initializer_list<QWidget*> controls, const QColor& color)
{
    for (QWidget* control : controls)
        setBackground(control, color);
}

QColor background(const QWidget* control)
{
    const QVariant stored = control->property(BackgroundProperty);
    if (stored.isValid())
        return stored.value<QColor>();
    return control->palette().color(control->backgroundRole());
}

void setWindowBackground(QWidget* window, const QColor& color)
{
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, color);
    window->setPalette(windowPalette);
    window->setAutoFillBackground(true);
}

} // namespace Controls
