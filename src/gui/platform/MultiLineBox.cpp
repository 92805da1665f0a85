#include "gui/platform/MultiLineBox.h"

#include "gui/platform/InputLimit.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent)
{
    // Tab moves on to the next field as in every other box of the panel.
    setTabChangesFocus(true);
    // The boxes are only two lines high: a margin or a scroll bar would hide the second line.
    // Long text wraps instead of running out of sight, also inside a word or a run of spaces.
    document()->setDocumentMargin(0);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every line wraps inside the box, yet Qt counts a few pixels of margin beyond the widest
    // line, and the text would shift sideways by them when the cursor reaches a line's end.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (maximum != 0)
            horizontalScrollBar()->setRange(0, 0);
    });
    // The scroll bar is hidden, but its range still tells whether lines lie out of sight.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &MultiLineBox::updateToolTip);
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineBox::updateToolTip);
}

void MultiLineBox::setAccepts(std::function<bool(const QString&)> accepts)
{
    m_accepts = std::move(accepts);
}

void MultiLineBox::fitLines(int lines)
{
    constexpr qreal Step = 0.5;
    constexpr qreal Smallest = 6;
    QFont shown = font();
    while (QFontMetrics(shown).lineSpacing() * lines > contentsRect().height() &&
           shown.pointSizeF() - Step >= Smallest)
        shown.setPointSizeF(shown.pointSizeF() - Step);
    setFont(shown);
}

bool MultiLineBox::acceptsInsertion(const QString& inserted, int replacementStart,
                                    int replacementLength) const
{
    if (!m_accepts)
        return true;
    // Document positions and the characters of the plain text correspond one to one: each
    // block separator is one line feed.
    const QTextCursor cursor = textCursor();
    QString text =
        InputLimit::afterInsertion(toPlainText(), cursor.selectionStart(), cursor.selectionEnd(),
                                   inserted, replacementStart, replacementLength);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return m_accepts(text);
}

void MultiLineBox::keyPressEvent(QKeyEvent* event)
{
    QString inserted;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        inserted = QStringLiteral("\n");
    else if (InputLimit::isTyped(*event))
        inserted = event->text();
    if (!inserted.isEmpty() && !acceptsInsertion(inserted)) {
        event->accept();
        emit typingRefused();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() ||
        acceptsInsertion(event->commitString(), event->replacementStart(),
                         event->replacementLength())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The composition still ends: the box takes the event without its commit.
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&withoutCommit);
    emit typingRefused();
}

void MultiLineBox::insertFromMimeData(const QMimeData* source)
{
    // Pasting, dropping and the middle button's paste all come through here; a plain text box
    // takes only the plain text.
    if (source != nullptr && source->hasText() && !acceptsInsertion(source->text())) {
        emit pasteRefused();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void MultiLineBox::updateToolTip()
{
    const bool hidesLines = verticalScrollBar()->maximum() > 0;
    setToolTip(hidesLines ? toPlainText() : QString());
}
