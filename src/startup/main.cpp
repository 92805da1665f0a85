#include "store/DataFolder.h"
#include "store/LedgerFile.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Miltona"));
    const DataFolder folder = DataFolder::resolve(QApplication::arguments());

    // Until the windows of the ledger exist, show where the data lives and how many records
    // the ledger holds, without creating anything.
    QString records = QStringLiteral("（未作成）");
    const Result<qint32> count = LedgerFile(folder.dataFile()).count(LedgerFile::WhenMissing::Fail);
    if (count.ok())
        records = QStringLiteral("%1件").arg(count.value());

    QWidget window;
    window.setWindowTitle(QStringLiteral("税理士業務処理簿"));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("税理士業務処理簿 Miltona\n\nデータフォルダー: %1\n"
                                            "業務処理簿の登録件数: %2")
                                 .arg(folder.path(), records),
                             &window);
    label->setObjectName(QStringLiteral("lbl_Status"));
    label->setAccessibleName(QStringLiteral("lbl_Status"));
    layout->addWidget(label);
    window.resize(480, 200);
    window.show();
    return QApplication::exec();
}
