#pragma once

#include <QString>

class Dialogs;
class QWidget;

// A window's file dialog control (`cmnDlog`): one object per window serves all its open and
// save dialogs, and whatever was set on it stays set for the next use while the window lives.
// FileName goes into the dialog as the initial name and comes back as the chosen path, exactly
// as chosen: no extension is added.
class FileDialogComponent final {
public:
    enum class Outcome { Accepted, Cancelled };

    // The error number a cancelled dialog reports when CancelError is set.
    static constexpr int CancelErrorNumber = 32755;

    // Neither the dialogs nor the parent are owned; both must outlive the component (the window
    // that owns the component is normally the parent).
    FileDialogComponent(Dialogs& dialogs, QWidget* parent);

    void setCancelError(bool on) { m_cancelError = on; }
    bool cancelError() const { return m_cancelError; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }
    const QString& dialogTitle() const { return m_dialogTitle; }
    // "description|pattern", e.g. "csvﾃﾞｰﾀ(*.csv)|*.csv".
    void setFilter(const QString& filter) { m_filter = filter; }
    const QString& filter() const { return m_filter; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& fileName() const { return m_fileName; }

    // Show the dialog modally. Accepted: fileName() is the chosen path. Cancelled: fileName()
    // keeps what it was, and errorNumber() tells whether the cancel counts as the error that
    // CancelError asks for. Either way a cancel is a returned outcome, never an exception.
    Outcome ShowOpen();
    Outcome ShowSave();

    // CancelErrorNumber after a cancel while CancelError was set, otherwise 0 (also after an
    // accepted dialog).
    int errorNumber() const { return m_errorNumber; }

private:
    enum class Mode { Open, Save };
    Outcome show(Mode mode);

    Dialogs& m_dialogs;
    QWidget* m_parent;
    bool m_cancelError = false;
    QString m_dialogTitle;
    QString m_filter;
    QString m_fileName;
    int m_errorNumber = 0;
};
