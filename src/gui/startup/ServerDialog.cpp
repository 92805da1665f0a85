/*
 * Lets the user type, test and save the PostgreSQL connection string that later runs of the
 * program read at startup. load fills the box from the settings and shows the dialog; both buttons
 * first pass the text through checked, which trims it and rejects a string that cannot be parsed.
 * 接続テスト connects with a store of its own and reports the outcome, while OK writes the text to the
 * settings and closes. An empty box counts as valid input meaning the data folder, so OK accepts
 * it but the test refuses it.
 */
#include "gui/startup/ServerDialog.h"

#include "core/server/ConnectionString.h"
#include "core/server/ServerLedgerStore.h"
#include "core/startup/LedgerLocation.h"
#include "gui/platform/Controls.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/MessageTitles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

using namespace FormBuilder;
using namespace Qt::Literals::StringLiterals;

// settings and dialogs are held by reference, so both must outlive the dialog.
ServerDialog::ServerDialog(QSettings& settings, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_dialogs(dialogs)
{
    setName(this, u"frmServer"_s);
    setWindowTitle(u"接続先"_s);
    setFixedSize(twipsSize(8400, 2400));
    setFont(formFont(font(), 9));

    Label1 = label(this, u"Label1"_s, twips(120, 120, 8100, 300),
                   u"接続先（PostgreSQL の接続文字列）"_s);
    txt_Server = FormBuilder::create<QLineEdit>(this, u"txt_Server"_s, twips(120, 480, 8100, 330));
    Label2 = label(this, u"Label2"_s, twips(120, 900, 8100, 600),
                   u"空欄のときはデータフォルダーのファイルを使います。"
                   u"パスワードは書かないで下さい。次の起動から使われます。"_s);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmd_Test = button(this, u"cmd_Test"_s, twips(120, 1680, 1500, 500), u"接続テスト"_s);
    cmd_OK = button(this, u"cmd_OK"_s, twips(5220, 1680, 1500, 500), u"OK"_s);
    cmd_Cancel = button(this, u"cmd_Cancel"_s, twips(6720, 1680, 1500, 500), u"キャンセル"_s);

    Controls::setWindowBackground(this, FormColors::Window);
    Controls::setBackground({Label1, Label2}, FormColors::Window);
    Controls::setBackground(txt_Server, FormColors::Entry);
    Controls::setBackground({cmd_Test, cmd_OK}, FormColors::Command);
    Controls::setBackground(cmd_Cancel, FormColors::Close);
    FormBuilder::setTabOrder({txt_Server, cmd_Test, cmd_OK, cmd_Cancel});

    connect(cmd_Test, &QPushButton::clicked, this, &ServerDialog::cmd_Test_Click);
    connect(cmd_OK, &QPushButton::clicked, this, &ServerDialog::cmd_OK_Click);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ServerDialog::load()
{
    // Every load reads the saved value again, so text typed before an earlier キャンセル is dropped.
    txt_Server->setText(LedgerLocation::savedServer(m_settings));
    // Window-modal: only the parent window is blocked, and show returns at once instead of waiting
    // the way exec would.
    setWindowModality(Qt::WindowModal);
    show();
    raise();
    activateWindow();
    txt_Server->setFocus();
}

// conninfo is set to the trimmed text even when false is returned; false comes only after the
// parse reason has been shown and the box focused.
bool ServerDialog::checked(QString& conninfo)
{
    conninfo = txt_Server->text().trimmed();
    if (conninfo.isEmpty())
        return true;
    const auto parsed = ConnectionString::parse(conninfo);
    if (parsed.ok())
        return true;
    m_dialogs.beep();
    m_dialogs.messageBox(this, parsed.reason(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning,
                         MessageTitles::InputError);
    txt_Server->setFocus();
    return false;
}

void ServerDialog::cmd_Test_Click()
{
    QString conninfo;
    if (!checked(conninfo))
        return;
    // An empty box passes checked, but there is nothing to connect to, so the test asks for input.
    if (conninfo.isEmpty()) {
        m_dialogs.beep();
        m_dialogs.messageBox(this, u"接続先を入力して下さい。"_s, Dialogs::Buttons::Ok,
                             Dialogs::Icon::Warning, MessageTitles::InputError);
        txt_Server->setFocus();
        return;
    }
    // A separate store built just for this test; the store the running program uses is not
    // involved.
    const ServerLedgerStore store(conninfo);
    if (const Status connected = store.connect(); !connected.ok()) {
        m_dialogs.beep();
        m_dialogs.messageBox(this, connected.reason(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning,
                             MessageTitles::OperationError);
        return;
    }
    m_dialogs.messageBox(this, u"接続できました。"_s, Dialogs::Buttons::Ok, Dialogs::Icon::None,
                         MessageTitles::Confirm);
}

void ServerDialog::cmd_OK_Click()
{
    QString conninfo;
    if (!checked(conninfo))
        return;
    // An empty conninfo is saved too, which returns later runs to the data folder; if saving
    // fails, the dialog stays open.
    if (const Status saved = LedgerLocation::saveServer(m_settings, conninfo); !saved.ok()) {
        m_dialogs.beep();
        m_dialogs.messageBox(this, saved.reason(), Dialogs::Buttons::Ok, Dialogs::Icon::Warning,
                             MessageTitles::OperationError);
        return;
    }
    m_dialogs.messageBox(this,
                         conninfo.isEmpty()
                             ? u"接続先を空欄にしました。次の起動からデータフォルダーの"
                               u"ファイルを使います。"_s
                             : u"接続先を保存しました。次の起動から使われます。"_s,
                         Dialogs::Buttons::Ok, Dialogs::Icon::None, MessageTitles::Confirm);
    accept();
}
