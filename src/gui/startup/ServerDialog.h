#pragma once

#include <QDialog>

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

// 接続先: the connection string of the office ledger on a PostgreSQL server, kept in the
// program's settings for the next start. The text is read by libpq before it is tried or kept,
// and one holding a password is refused: the program never keeps a password. An empty text
// keeps the ledger in the data folder. Nothing but the connection string is saved.
class ServerDialog final : public QDialog {
    Q_OBJECT

public:
    // settings: where the connection string is kept; not owned, outlives the dialog.
    ServerDialog(QSettings& settings, Dialogs& dialogs, QWidget* parent = nullptr);

    // Shows the saved connection string, window-modal without waiting.
    void load();

    QLineEdit* txt_Server = nullptr;
    QPushButton* cmd_Test = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;

private:
    void cmd_Test_Click();
    void cmd_OK_Click();
    // The typed text when libpq reads it and it holds no password; otherwise the user has been
    // told why and nothing comes back.
    bool checked(QString& conninfo);

    QSettings& m_settings;
    Dialogs& m_dialogs;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
};
