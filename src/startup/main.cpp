#include "ledger/LedgerWindow.h"
#include "office/OfficeFile.h"
#include "platform/QtDialogs.h"
#include "store/DataFolder.h"

#include <QApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Miltona"));
    QApplication::setApplicationDisplayName(QStringLiteral("税理士業務処理簿"));

    const DataFolder folder = DataFolder::resolve(QApplication::arguments());
    SharedState state;
    QtDialogs dialogs;

    // The office data that the office window will confirm: for now it is taken straight from
    // the office file, as that window's load does.
    state.OfficeKind = true;
    if (QFile::exists(folder.officeFile())) {
        const Result<OfficeRecord> office = OfficeFile::load(folder.officeFile());
        if (office.ok()) {
            office.value().applyTo(state);
        } else {
            dialogs.beep();
            dialogs.messageBox(
                nullptr,
                QStringLiteral("事務所データを読み込めませんでした。\n%1").arg(office.reason()),
                Dialogs::Buttons::Ok, Dialogs::Icon::Warning, QStringLiteral("操作エラー"));
        }
    }

    LedgerWindow window(state, folder, dialogs);
    window.load();
    return QApplication::exec();
}
