#pragma once

#include <QPixmap>
#include <QWidget>

class QPushButton;

// The intro window (frmPreview): the title picture with the start button, the first window of
// a run. However it goes away, by its button or its close box, it reports unloaded(); the
// application then opens the office window and the help window. It is not shown again.
class PreviewWindow final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    // Form_Load, then show the window. Does nothing once the window has been unloaded.
    void load();

    QPushButton* cmd_Start() const { return m_cmd_Start; }
    const QPixmap& picture() const { return m_picture; }
    bool isUnloaded() const { return m_unloaded; }

signals:
    // The window has gone away, whatever closed it. Emitted once.
    void unloaded();
    // The start button closed the window; follows unloaded().
    void started();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
    void cmd_Start_Click();

    QPushButton* m_cmd_Start = nullptr;
    QPixmap m_picture;
    bool m_unloaded = false;
};
