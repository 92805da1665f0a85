#pragma once

#include <QWidget>

class QProgressBar;

// The progress window (frmProgressBar) that the search shows while it colours a range of the
// ledger list. The search sets the bar's Min, Max and Value; every load starts the bar at 0.
class ProgressWindow final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    // Form_Load, then show the window (not modal).
    void load();

    QProgressBar* ProBar() const { return m_ProBar; }

private:
    void Form_Load();

    QProgressBar* m_ProBar = nullptr;
};
