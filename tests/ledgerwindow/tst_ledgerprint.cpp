#include "support/LedgerFixture.h"

#include "core/office/OfficeFile.h"
#include "gui/ledger/PrintOptionsDialog.h"
#include "gui/ledger/QtPrintDialogs.h"
#include "gui/platform/FormBuilder.h"
#include "support/SampleOffice.h"

#include <QAction>
#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

// The print windows for the tests: the real options dialog, shown without waiting, in which
// the script clicks as a user would; the preview only keeps the document it was given and,
// when asked to, presses its PDFに保存.
class ScriptedPrintDialogs final : public PrintDialogs {
public:
    std::optional<LedgerPrint::Options> askOptions(QWidget* parent,
                                                   const PrintRequest& request) override
    {
        requests << request;
        PrintOptionsDialog dialog(request, parent);
        dialog.show();
        if (onOptions)
            onOptions(dialog);
        else
            click(dialog, u"cmd_Preview"_s);
        if (dialog.isVisible() || dialog.result() != QDialog::Accepted)
            return std::nullopt;
        return dialog.options();
    }

    void preview(QWidget*, const LedgerPrint::Document& document,
                 const std::function<void()>& savePdf) override
    {
        previews << document;
        for (int i = 0; i < savesInPreview; ++i)
            savePdf();
    }

    static void click(QDialog& dialog, const QString& name)
    {
        QWidget* control = dialog.findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    }

    std::function<void(QDialog&)> onOptions;
    int savesInPreview = 0;
    QList<PrintRequest> requests;
    QList<LedgerPrint::Document> previews;
};

// Three clients' records in the data file, the second deleted, the third done in Reiwa.
void writeLedger(LedgerFixture& f)
{
    QList<LedgerRecord> records{LedgerFixture::record(101, u"かもめ商店"_s),
                                LedgerFixture::record(102, u"あおい商事"_s, 1),
                                LedgerFixture::record(103, u"あおい商事"_s)};
    records[2].DoneYear = 31;
    records[2].DoneMonth = 5;
    records[2].DoneDay = 1;
    LedgerFixture::writeRecords(f.folder.dataFile(), records);
}

QList<qint32> printedNumbers(const LedgerPrint::Document& document)
{
    QList<qint32> numbers;
    for (const LedgerPrint::Page& page : document.pages) {
        for (const LedgerPrint::Row& row : page.rows) {
            if (row.kind == LedgerPrint::Row::Kind::Record)
                numbers << row.recordNumber;
        }
    }
    return numbers;
}

QString headerText(const LedgerPrint::Document& document)
{
    QString text;
    for (const LedgerPrint::HeaderLine& line : document.header.lines) {
        for (const LedgerPrint::Segment& segment : line)
            text += segment.blank > 0 ? u"＿"_s : segment.text;
        text += u'\n';
    }
    return text;
}

QPushButton* printButton(const LedgerFixture& f)
{
    return f.window->findChild<QPushButton*>(u"cmd_Print"_s);
}

// A ledger window on the three records (or on an empty ledger), its print windows scripted.
struct PrintFixture final {
    explicit PrintFixture(bool withRecords = true)
    {
        if (withRecords)
            writeLedger(f);
        f.open();
        f.window->setPrintDialogs(print);
        f.dialogs.clearRecord();
    }

    void clickPrint() { f.click(printButton(f)); }

    LedgerFixture f;
    ScriptedPrintDialogs print;
};

} // namespace

class TestLedgerPrint final : public QObject {
    Q_OBJECT

private slots:
    void printButtonTakesTheFreePlace();
    void printsTheShownFileWithTheChosenOptions();
    void optionsAreRememberedWhileTheWindowLives();
    void cancelledOptionsShowNoPreview();
    void ctrlPOpensPrint();
    void withoutOfficeDataTheHeaderIsBlank();
    void emptyLedgerIsRefused();
    void savesPdfFromThePreview();
    void pdfNeverReplacesALedgerFile();
    void qtPreviewShowsEveryPageAndSavesPdf();
};

void TestLedgerPrint::printButtonTakesTheFreePlace()
{
    LedgerFixture f;
    f.open();
    QPushButton* print = printButton(f);
    QVERIFY(print != nullptr);
    QCOMPARE(print->text(), u"印刷"_s);
    QCOMPARE(print->accessibleName(), u"cmd_Print"_s);
    QCOMPARE(print->geometry(), FormBuilder::twips(2370, 3720, 625, 625));
    QVERIFY(print->isVisible() && print->isEnabled());
    // It covers nothing of the form.
    for (QWidget* control : f.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != print && control->isVisible())
            QVERIFY2(!control->geometry().intersects(print->geometry()),
                     qPrintable(control->objectName()));
    }
}

void TestLedgerPrint::printsTheShownFileWithTheChosenOptions()
{
    PrintFixture p;
    QVERIFY(OfficeFile::save(p.f.folder.officeFile(), SampleOffice::corporation()).ok());
    p.print.onOptions = [](QDialog& dialog) {
        ScriptedPrintDialogs::click(dialog, u"opt_ByClient"_s);
        ScriptedPrintDialogs::click(dialog, u"chk_WithDeleted"_s);
        ScriptedPrintDialogs::click(dialog, u"cmd_Preview"_s);
    };

    p.clickPrint();

    QCOMPARE(p.print.requests.size(), 1);
    const PrintRequest& request = p.print.requests.first();
    QCOMPARE(request.options, LedgerPrint::Options{});
    QCOMPARE(request.file, u"印刷する記録：現在の期間（一期間）の業務処理簿"_s);
    QCOMPARE(request.note, u"作成期間と作成者は事務所データから印刷します。"_s);

    QCOMPARE(p.print.previews.size(), 1);
    const LedgerPrint::Document& document = p.print.previews.first();
    QCOMPARE(document.options.order, LedgerPrint::Order::ByClient);
    QVERIFY(document.options.withDeleted);
    QCOMPARE(document.options.era, Era::Style::ToReiwa);
    // あおい商事 first, with its deleted record; then かもめ商店.
    QCOMPARE(printedNumbers(document), (QList<qint32>{2, 3, 1}));
    const QString header = headerText(document);
    QVERIFY2(header.contains(u"作成期間　自　平成31年4月1日　至　令和2年3月31日"_s),
             qPrintable(header));
    QVERIFY(header.contains(u"鈴木一郎（令和元年5月1日退職）"_s));
    QCOMPARE(document.pages.first().rows[2].cells[8], QStringList{u"令和元年5月1日"_s});
    QVERIFY(p.f.dialogs.interactions().isEmpty());
}

void TestLedgerPrint::optionsAreRememberedWhileTheWindowLives()
{
    PrintFixture p;
    p.print.onOptions = [](QDialog& dialog) {
        ScriptedPrintDialogs::click(dialog, u"opt_Heisei"_s);
        ScriptedPrintDialogs::click(dialog, u"cmd_Preview"_s);
    };
    p.clickPrint();
    p.print.onOptions = {};
    p.clickPrint();

    QCOMPARE(p.print.requests.size(), 2);
    QCOMPARE(p.print.requests[1].options.era, Era::Style::KeepHeisei);
    QCOMPARE(p.print.previews[1].options.era, Era::Style::KeepHeisei);
    QCOMPARE(p.print.previews[1].pages.first().rows[1].cells[8], QStringList{u"平成31年5月1日"_s});
}

void TestLedgerPrint::cancelledOptionsShowNoPreview()
{
    PrintFixture p;
    p.print.onOptions = [](QDialog& dialog) {
        ScriptedPrintDialogs::click(dialog, u"opt_ByClient"_s);
        ScriptedPrintDialogs::click(dialog, u"cmd_Cancel"_s);
    };
    p.clickPrint();
    QCOMPARE(p.print.requests.size(), 1);
    QVERIFY(p.print.previews.isEmpty());
    QVERIFY(p.f.dialogs.interactions().isEmpty());

    // A cancelled choice is not remembered.
    p.print.onOptions = {};
    p.clickPrint();
    QCOMPARE(p.print.requests[1].options.order, LedgerPrint::Order::Registration);
}

void TestLedgerPrint::ctrlPOpensPrint()
{
    PrintFixture p;
    // Wherever the focus is, as in the list.
    p.f.ui().MSFGrid->setFocus();
    QVERIFY(QApplication::focusWidget() != nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    // A button pressed by its shortcut shows itself pressed for a moment first.
    QTRY_COMPARE(p.print.requests.size(), 1);
    QCOMPARE(p.print.previews.size(), 1);
}

void TestLedgerPrint::withoutOfficeDataTheHeaderIsBlank()
{
    PrintFixture p;
    p.clickPrint();
    QCOMPARE(p.print.requests.first().note,
             u"事務所データを読めないため、作成期間と作成者は手書き用の空欄になります。"_s);
    const QString header = headerText(p.print.previews.first());
    QVERIFY2(header.startsWith(u"作成期間　自　＿年＿月＿日"_s), qPrintable(header));
    QCOMPARE(printedNumbers(p.print.previews.first()), (QList<qint32>{1, 3}));
}

void TestLedgerPrint::emptyLedgerIsRefused()
{
    PrintFixture p(false);
    p.clickPrint();
    QVERIFY(p.print.requests.isEmpty());
    QCOMPARE(p.f.dialogs.lastMessageBox().text, u"１件も登録されていません。"_s);
    QCOMPARE(p.f.dialogs.lastMessageBox().title, u"操作エラー"_s);
}

void TestLedgerPrint::savesPdfFromThePreview()
{
    PrintFixture p;
    p.print.savesInPreview = 2;
    const QString path = p.f.dir.filePath(u"処理簿.pdf"_s);
    p.f.dialogs.queueFileChosen(path);
    p.f.dialogs.queueFileCancelled();

    p.clickPrint();

    const QList<DialogInteraction> files = p.f.dialogs.fileDialogs();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files[0].kind, DialogInteraction::Kind::SaveFile);
    QCOMPARE(files[0].title, u"PDFに保存"_s);
    QCOMPARE(files[0].filter, u"PDFﾌｧｲﾙ(*.pdf)|*.pdf"_s);
    // Proposed: the period's year, in the documents folder.
    const QString proposed = u"税理士業務処理簿_平成15年度.pdf"_s;
    QCOMPARE(files[0].fileName,
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                 .filePath(proposed));
    // The next save starts in the folder of the last one, with the name proposed afresh;
    // cancelling it writes nothing.
    QCOMPARE(files[1].fileName, QDir(p.f.dir.path()).filePath(proposed));
    QVERIFY(p.f.dialogs.messageBoxes().isEmpty());
    QVERIFY(LedgerFixture::bytesOf(path).startsWith("%PDF-"));
}

void TestLedgerPrint::pdfNeverReplacesALedgerFile()
{
    PrintFixture p;
    p.print.savesInPreview = 1;
    const QByteArray before = p.f.dataBytes();
    p.f.dialogs.queueFileChosen(p.f.folder.dataFile());

    p.clickPrint();

    QCOMPARE(p.f.dataBytes(), before);
    QCOMPARE(p.f.dialogs.messageBoxes().size(), 1);
    QCOMPARE(p.f.dialogs.lastMessageBox().text,
             u"「%1」はミルトナのデータファイル（Vandrel01.dat）です。PDFファイルには別の名前を"
             u"指定して下さい。"_s.arg(QDir::toNativeSeparators(p.f.folder.dataFile())));
}

void TestLedgerPrint::qtPreviewShowsEveryPageAndSavesPdf()
{
    QList<LedgerRecord> records;
    for (int i = 0; i < 100; ++i)
        records << LedgerFixture::record(101 + i, u"株式会社ミルトナ"_s);
    const LedgerPrint::Document document =
        LedgerPrint::layOut(records, SampleOffice::corporation(), {});
    int saves = 0;
    QPrinter printer(QPrinter::HighResolution);
    const auto dialog =
        QtPrintDialogs::createPreview(printer, nullptr, document, [&saves] { ++saves; });
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);

    auto* pages = dialog->findChild<QPrintPreviewWidget*>();
    QVERIFY(pages != nullptr);
    pages->updatePreview();
    QCOMPARE(pages->pageCount(), document.pages.size());
    QCOMPARE(pages->currentPage(), 1);

    auto* save = dialog->findChild<QAction*>(u"act_SavePdf"_s);
    QVERIFY(save != nullptr);
    QCOMPARE(save->text(), u"PDFに保存"_s);
    save->trigger();
    QCOMPARE(saves, 1);
}

QTEST_MAIN(TestLedgerPrint)
#include "tst_ledgerprint.moc"
