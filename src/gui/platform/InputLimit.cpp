#include "gui/platform/InputLimit.h"

#include "core/store/Cp932.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/MultiLineBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <algorithm>

namespace InputLimit {

namespace {

bool fits(const QString& text, int bytes)
{
    return Cp932::byteLength(text) <= bytes;
}

// The refusal comes once the box has taken the change back: a message box shown while Qt is
// still inside the change would show the refused text behind it.
void refuseLater(QWidget* box, const Refuse& refuse, const QString& message)
{
    QMetaObject::invokeMethod(
        box,
        [box = QPointer<QWidget>(box), refuse, message] {
            if (box)
                refuse(box, message);
        },
        Qt::QueuedConnection);
}

class ByteValidator final : public QValidator {
public:
    ByteValidator(int bytes, QObject* parent) : QValidator(parent), m_bytes(bytes) {}

    State validate(QString& input, int& /*pos*/) const override
    {
        return fits(input, m_bytes) ? Acceptable : Invalid;
    }

private:
    int m_bytes;
};

// A one-line box or the edit field of a combo box. Qt's validator stops every change that does
// not fit, whatever made it; keys and input-method commits are looked at before it, so that
// typing beeps where a paste is refused with a message. A combo box hands its keys to its edit
// field directly, so both are watched.
class LineLimit final : public QObject {
public:
    LineLimit(QLineEdit* box, QWidget* shownAs, const Field& field, Dialogs& dialogs, Refuse refuse)
        : QObject(box), m_box(box), m_shownAs(shownAs), m_field(field), m_dialogs(dialogs),
          m_refuse(std::move(refuse))
    {
        box->setValidator(new ByteValidator(field.bytes, box));
        box->installEventFilter(this);
        if (shownAs != box)
            shownAs->installEventFilter(this);
        connect(box, &QLineEdit::inputRejected, this, &LineLimit::rejected);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isTyped(*key) && !fitsAfter(key->text(), 0, 0)) {
                key->accept();
                m_dialogs.beep();
                return true;
            }
        } else if (event->type() == QEvent::InputMethod) {
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (!input->commitString().isEmpty() &&
                !fitsAfter(input->commitString(), input->replacementStart(),
                           input->replacementLength())) {
                // The composition still ends: the box takes the event without its commit.
                QInputMethodEvent withoutCommit(input->preeditString(), input->attributes());
                QCoreApplication::sendEvent(watched, &withoutCommit);
                m_dialogs.beep();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool fitsAfter(const QString& inserted, int replacementStart, int replacementLength) const
    {
        const bool selected = m_box->hasSelectedText();
        const qsizetype start = selected ? m_box->selectionStart() : m_box->cursorPosition();
        const qsizetype end = selected ? m_box->selectionEnd() : start;
        return fits(afterInsertion(m_box->text(), start, end, inserted, replacementStart,
                                   replacementLength),
                    m_field.bytes);
    }

    // Qt reports a refused change before it takes it back. A text the window sets itself is
    // reported too, but kept: setting a text leaves the box unmodified, a user's change never.
    void rejected()
    {
        if (m_box->isModified())
            refuseLater(m_shownAs, m_refuse, m_field.pasteRefusal);
    }

    QLineEdit* m_box;
    QWidget* m_shownAs;
    Field m_field;
    Dialogs& m_dialogs;
    Refuse m_refuse;
};

} // namespace

void apply(QWidget* box, const Field& field, Dialogs& dialogs, Refuse refuse)
{
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        new LineLimit(line, line, field, dialogs, std::move(refuse));
    } else if (auto* list = qobject_cast<QComboBox*>(box); list && list->lineEdit()) {
        new LineLimit(list->lineEdit(), list, field, dialogs, std::move(refuse));
    } else if (auto* lines = qobject_cast<MultiLineBox*>(box)) {
        const int bytes = field.bytes;
        lines->setAccepts([bytes](const QString& text) { return fits(text, bytes); });
        QObject::connect(lines, &MultiLineBox::typingRefused, lines,
                         [&dialogs] { dialogs.beep(); });
        QObject::connect(lines, &MultiLineBox::pasteRefused, lines,
                         [lines, refuse = std::move(refuse), message = field.pasteRefusal] {
                             refuseLater(lines, refuse, message);
                         });
    } else {
        qWarning("InputLimit: %s is no text box that can be limited",
                 qPrintable(box->objectName()));
    }
}

bool isTyped(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    return (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
           Qt::NoModifier;
}

QString afterInsertion(QString text, qsizetype selectionStart, qsizetype selectionEnd,
                       const QString& inserted, int replacementStart, int replacementLength)
{
    text.remove(selectionStart, selectionEnd - selectionStart);
    const qsizetype at = std::clamp<qsizetype>(selectionStart + replacementStart, 0, text.size());
    text.replace(at, std::max(replacementLength, 0), inserted);
    return text;
}

} // namespace InputLimit
