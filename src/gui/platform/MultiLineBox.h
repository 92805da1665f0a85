#pragma once

#include <QPlainTextEdit>

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

// The multi-line text box of the forms (txt_Entrust(0), txt_RemarksColumn): a few lines high,
// Tab leaves it, the text wraps inside its width (anywhere, as Japanese text does) and no
// scroll bar covers a line. When the text needs more lines than the box shows, the whole text
// is its tooltip. A box can be held to what its field keeps (setAccepts): input that would make
// the text unacceptable is not taken, and the box says whether it was typed or pasted.
class MultiLineBox final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MultiLineBox(QWidget* parent = nullptr);

    // accepts gets the whole text as it would be, line breaks as CR LF.
    void setAccepts(std::function<bool(const QString&)> accepts);

    // Makes the font small enough for this many whole lines to show in the box as it stands:
    // a line cut off at the bottom makes the box scroll it out of sight while it is typed.
    void fitLines(int lines);

signals:
    // A key or an input method's commit was not taken.
    void typingRefused();
    // A paste or a drop was not taken.
    void pasteRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Whether the text with the selection (widened by the input method's replacement range)
    // replaced by inserted is accepted.
    bool acceptsInsertion(const QString& inserted, int replacementStart = 0,
                          int replacementLength = 0) const;
    void updateToolTip();

    std::function<bool(const QString&)> m_accepts;
};
