/*
 * Tests the ledger window's print command with scripted print windows. ScriptedPrintDialogs shows
 * the real options dialog without waiting, clicks in it as a user would, and keeps each request
 * and each previewed document instead of showing a preview. PrintFixture writes three records (the
 * second deleted, the third done in Reiwa), opens the window, installs those print windows and
 * clears what opening recorded. The tests then read the record numbers and header text of the
 * document. They cover remembered and cancelled options, Ctrl+P, which office data fills the
 * header, saving a PDF from the preview, and the Qt preview's paging and printing of a page range.
 */
#include "support/FileBytes.h"
#include "support/LedgerFixture.h"

#include "core/maintenance/OfficeCopy.h"
#include "core/office/OfficeFile.h"
#include "gui/ledger/PrintOptionsDialog.h"
#include "gui/ledger/PrintPreviewDialog.h"
#include "gui/ledger/QtPrintDialogs.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FormBuilder.h"
#include "support/SampleOffice.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// The print windows for the tests: the real options dialog, shown without waiting, in which
// the script clicks as a user would; the preview only keeps the document it was given and,
// when asked to, presses its PDFに保存.
class ScriptedPrintDialogs final : public PrintDialogs {
public:
    // Each request is kept before the dialog opens, so a cancelled print is still counted; without
    // onOptions the dialog is sent straight to プレビュー.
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
        // Options come back only when a script button closed the dialog as accepted; a dialog left
        // open or rejected gives nullopt, and the window then shows no preview.
        if (dialog.isVisible() || dialog.result() != QDialog::Accepted)
            return std::nullopt;
        return dialog.options();
    }

    // savePdf runs the window's own save path, which asks the fixture's file dialogs; calling it
    // savesInPreview times lets a test script several saves from one preview.
    void preview(QWidget*, const LedgerPrint::Book& book,
                 const std::function<void()>& savePdf) override
    {
        previews << book.document();
        for (int i = 0; i < savesInPreview; ++i)
            savePdf();
    }

    // The texts the options dialog shows of the office data.
    static QString officeTexts(QDialog& dialog)
    {
        // Label2 holds the source of the office data and Label3 its note; tests match the start of
        // one and the end of the other.
        return dialog.findChild<QLabel*>(u"Label2"_s)->text() + u'\n' +
               dialog.findChild<QLabel*>(u"Label3"_s)->text();
    }

    static void click(QDialog& dialog, const QString& name)
    {
        QWidget* control = dialog.findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        // A point 8 pixels in from the left, at half height, lies inside any of the scripted
        // controls, buttons, radio buttons and check boxes alike.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    }

    // Set per test before clickPrint; clearing it returns to a plain プレビュー click.
    std::function<void(QDialog&)> onOptions;
    int savesInPreview = 0;
    QList<PrintRequest> requests;
    QList<LedgerPrint::Document> previews;
};

// Three clients' records in the data file, the second deleted, the third done in Reiwa.
void writeLedger(LedgerFixture& f)
{
    // Reference numbers 101 to 103, while printed rows carry list positions 1 to 3, so
    // printedNumbers({1, 3}) means the deleted record 2 was left out.
    QList<LedgerRecord> records{LedgerFixture::record(101, u"かもめ商店"_s),
                                LedgerFixture::record(102, u"あおい商事"_s, 1),
                                LedgerFixture::record(103, u"あおい商事"_s)};
    // Year 31, month 5, day 1 is 平成31年5月1日, printed as 令和元年5月1日 under the default era style and
    // kept as 平成 with KeepHeisei.
    records[2].DoneYear = 31;
    records[2].DoneMonth = 5;
    records[2].DoneDay = 1;
    LedgerFixture::writeRecords(f.folder.dataFile(), records);
}

// Only rows of kind Record are collected, page after page, so other rows on a page do not shift
// the numbers.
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
    // Records are written before open() so the window loads them; clearRecord after install leaves
    // only what printing records.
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
    void qtPreviewLaysOutPagesAsShownAndSavesPdf();
    void renewalLeavesTheYearItsOfficeData();
    void officeDataByView_data();
    void officeDataByView();
    void anotherOfficeFileCanBeChosen();
};

void TestLedgerPrint::printButtonTakesTheFreePlace()
{
    LedgerFixture f;
    f.open();
    QPushButton* print = printButton(f);
    QVERIFY(print != nullptr);
    QCOMPARE(print->text(), u"印刷"_s);
    QCOMPARE(print->accessibleName(), u"cmd_Print"_s);
    // The place is given in twips, as the form lays out its other controls.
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
    // Corporate office data is saved so the header gets its period and staff instead of blanks.
    QVERIFY(OfficeFile::save(p.f.folder.officeFile(), SampleOffice::corporation()).ok());
    p.print.onOptions = [](QDialog& dialog) {
        ScriptedPrintDialogs::click(dialog, u"opt_ByClient"_s);
        ScriptedPrintDialogs::click(dialog, u"chk_WithDeleted"_s);
        ScriptedPrintDialogs::click(dialog, u"cmd_Preview"_s);
    };

    p.clickPrint();

    QCOMPARE(p.print.requests.size(), 1);
    const PrintRequest& request = p.print.requests.first();
    // The first print in a window starts from default options; the clicks below change only what
    // the document gets.
    QCOMPARE(request.options, LedgerPrint::Options{});
    QCOMPARE(request.file, u"印刷する記録：現在の期間（一期間）の業務処理簿"_s);
    QCOMPARE(request.office.note, u"作成期間と作成者は事務所データから印刷します。"_s);

    QCOMPARE(p.print.previews.size(), 1);
    const LedgerPrint::Document& document = p.print.previews.first();
    // ByClient and 削除分も印刷 come from the clicks, while the era style stays at its default ToReiwa.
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
    // Neither a message box nor a file dialog was used.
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
    // The second print opens with the first print's era choice, and the same Heisei date is then
    // printed as 平成31年5月1日.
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
    // Cancel closes the dialog as rejected, so askOptions returns nullopt and no preview or
    // message follows.
    QVERIFY(p.print.previews.isEmpty());
    QVERIFY(p.f.dialogs.interactions().isEmpty());

    // A cancelled choice is not remembered.
    p.print.onOptions = {};
    p.clickPrint();
    // The order goes back to Registration, as ByClient was chosen only in the cancelled dialog.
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
    // No office file was saved, so the note announces blanks and the period is printed as ＿
    // fields.
    p.clickPrint();
    QCOMPARE(p.print.requests.first().office.note,
             u"事務所データを読めないため、作成期間と作成者は手書き用の空欄になります。"_s);
    const QString header = headerText(p.print.previews.first());
    QVERIFY2(header.startsWith(u"作成期間　自　＿年＿月＿日"_s), qPrintable(header));
    // Without 削除分も印刷, only records 1 and 3 are printed.
    QCOMPARE(printedNumbers(p.print.previews.first()), (QList<qint32>{1, 3}));
}

void TestLedgerPrint::emptyLedgerIsRefused()
{
    PrintFixture p(false);
    p.clickPrint();
    // An empty ledger is refused before the options dialog opens, with the same message as the
    // other record commands.
    QVERIFY(p.print.requests.isEmpty());
    QCOMPARE(p.f.dialogs.lastMessageBox().text, u"１件も登録されていません。"_s);
    QCOMPARE(p.f.dialogs.lastMessageBox().title, u"操作エラー"_s);
}

void TestLedgerPrint::savesPdfFromThePreview()
{
    PrintFixture p;
    // Two saves in one preview: the first takes the chosen path, the second meets a cancelled file
    // dialog.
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
    // The chosen file begins with the PDF signature, so the first save wrote a PDF.
    QVERIFY(bytesOf(path).startsWith("%PDF-"));
}

void TestLedgerPrint::pdfNeverReplacesALedgerFile()
{
    PrintFixture p;
    p.print.savesInPreview = 1;
    const QByteArray before = p.f.dataBytes();
    // The data file itself is offered as the PDF target.
    p.f.dialogs.queueFileChosen(p.f.folder.dataFile());

    p.clickPrint();

    // The save is refused with one message naming the data file, and its bytes stay as they were.
    QCOMPARE(p.f.dataBytes(), before);
    QCOMPARE(p.f.dialogs.messageBoxes().size(), 1);
    QCOMPARE(p.f.dialogs.lastMessageBox().text,
             u"「%1」はミルトナのデータファイル（Vandrel01.dat）です。PDFファイルには別の名前を"
             u"指定して下さい。"_s.arg(QDir::toNativeSeparators(p.f.folder.dataFile())));
}

void TestLedgerPrint::qtPreviewLaysOutPagesAsShownAndSavesPdf()
{
    QList<LedgerRecord> records;
    // One hundred records make three pages in the book.
    for (int i = 0; i < 100; ++i)
        records << LedgerFixture::record(101 + i, u"株式会社ミルトナ"_s);
    const LedgerPrint::Book book(LedgerPrint::Records::of(records), SampleOffice::corporation(),
                                 {});
    QCOMPARE(book.pageCount(), 3);
    int saves = 0;
    ScriptedDialogs dialogs;
    QtPrintDialogs qt(dialogs);
    // The callback only counts calls, so act_SavePdf can be checked without a file dialog.
    const auto dialog = qt.createPreview(nullptr, book, [&saves] { ++saves; });
    // The preview's printer is set to A4 landscape and opens on page 1 of 3.
    QCOMPARE(dialog->printer().pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(dialog->printer().pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(dialog->pageCount(), 3);
    QCOMPARE(dialog->currentPage(), 1);
    auto* page = dialog->findChild<QSpinBox*>(u"spn_Page"_s);
    QVERIFY(page != nullptr);
    QCOMPARE(page->text(), u"1 / 3"_s);

    // Only what is in view is drawn: the first page at once, the last when it is shown.
    QSet<int> painted;
    // pagePainted reports each page as it is drawn; the QTRY checks give the event loop time to
    // paint.
    connect(dialog.get(), &PrintPreviewDialog::pagePainted, [&painted](int n) { painted << n; });
    dialog->resize(1000, 500);
    dialog->show();
    QTRY_VERIFY(painted.contains(1));
    QVERIFY(!painted.contains(3));
    // The toolbar actions and the spin box move the same current page: last gives 3, previous
    // gives 2, and setValue(1) gives 1.
    dialog->findChild<QAction*>(u"act_LastPage"_s)->trigger();
    QCOMPARE(dialog->currentPage(), 3);
    QTRY_VERIFY(painted.contains(3));
    QCOMPARE(page->text(), u"3 / 3"_s);
    dialog->findChild<QAction*>(u"act_PreviousPage"_s)->trigger();
    QCOMPARE(dialog->currentPage(), 2);
    page->setValue(1);
    QCOMPARE(dialog->currentPage(), 1);

    auto* save = dialog->findChild<QAction*>(u"act_SavePdf"_s);
    QVERIFY(save != nullptr);
    QCOMPARE(save->text(), u"PDFに保存"_s);
    save->trigger();
    QCOMPARE(saves, 1);

    // 印刷 prints the pages of the range chosen, laid out as they are printed.
    QTemporaryDir dir;
    const QString printed = dir.filePath(u"printed.pdf"_s);
    dialog->printer().setOutputFormat(QPrinter::PdfFormat);
    dialog->printer().setOutputFileName(printed);
    // Pages 2 to 3 are printed to a PDF file, and pdfinfo must then report two pages; the test
    // depends on pdfinfo being installed.
    dialog->printer().setPrintRange(QPrinter::PageRange);
    dialog->printer().setFromTo(2, 3);
    QVERIFY(dialog->printPages());
    QProcess info;
    info.start(u"pdfinfo"_s, {printed});
    QVERIFY(info.waitForFinished(60000));
    QVERIFY2(QString::fromUtf8(info.readAllStandardOutput())
                 .contains(QRegularExpression(u"Pages:\\s+2\\n"_s)),
             "two pages printed");
    QVERIFY(dialogs.interactions().isEmpty());
}

void TestLedgerPrint::renewalLeavesTheYearItsOfficeData()
{
    // A closed year, then a new period whose staff changed: the closed year prints the staff
    // and the period it had.
    PrintFixture p;
    // The office data in force when the year is closed; its bytes are compared with the copy made
    // at renewal.
    QVERIFY(OfficeFile::save(p.f.folder.officeFile(), SampleOffice::corporation()).ok());
    const QByteArray closingOffice = bytesOf(p.f.folder.officeFile());
    const QString year = p.f.dir.filePath(u"処理簿_平成31年度.dat"_s);
    // The answers and the file come in the order renewal asks for them: confirmation, year file
    // name, closing question.
    p.f.dialogs.queueAnswer(DialogAnswer::Yes); // confirmation
    p.f.dialogs.queueFileChosen(year);
    p.f.dialogs.queueAnswer(DialogAnswer::Yes); // closing question
    p.f.click(p.f.ui().cmd_Renew);
    // Renewal moves the data file away, and the office data is copied beside the year file under
    // its name plus _事務所.csv.
    QVERIFY(!QFile::exists(p.f.folder.dataFile()));
    const QString copy = p.f.dir.filePath(u"処理簿_平成31年度_事務所.csv"_s);
    QCOMPARE(bytesOf(copy), closingOffice);
    // No message but the usual ones: the closing question.
    QCOMPARE(p.f.dialogs.messageBoxes().size(), 2);
    QVERIFY(!p.f.dialogs.hasFailures());

    // The next period's office data, with a new period and new staff, replaces the current one.
    OfficeRecord next = SampleOffice::corporation();
    next.period = Period{32, 33, 4, 3, 1, 31};
    next.AccountantName = {};
    next.RetireText = {};
    next.AccountantName[0] = u"新井三郎"_s;
    next.AccountantName[8] = u"北川四郎"_s;
    QVERIFY(OfficeFile::save(p.f.folder.officeFile(), next).ok());

    // The year file is reopened in the reloaded window; printing must take the office data from
    // the copy beside it.
    p.f.window->load();
    p.f.dialogs.clearRecord();
    p.f.dialogs.queueFileChosen(year);
    p.f.click(p.f.ui().cmd_Open);
    QString shown;
    p.print.onOptions = [&shown](QDialog& dialog) {
        shown = ScriptedPrintDialogs::officeTexts(dialog);
        ScriptedPrintDialogs::click(dialog, u"cmd_Preview"_s);
    };
    p.clickPrint();

    QCOMPARE(p.print.requests.size(), 1);
    QVERIFY2(shown.startsWith(u"事務所データ："_s + QDir::toNativeSeparators(copy)),
             qPrintable(shown));
    QVERIFY(shown.contains(u"年度ファイルの横に保存した事務所データの写し"_s));
    QCOMPARE(p.print.previews.size(), 1);
    const QString header = headerText(p.print.previews.first());
    QVERIFY2(header.contains(u"作成期間　自　平成31年4月1日　至　令和2年3月31日"_s),
             qPrintable(header));
    // The header shows the closed year's period and staff, and none of the names written for the
    // new period.
    QVERIFY(header.contains(u"代表社員　山田一郎"_s));
    QVERIFY(header.contains(u"所属税理士名　佐藤花子"_s));
    QVERIFY(!header.contains(u"新井三郎"_s) && !header.contains(u"北川四郎"_s));
    QCOMPARE(printedNumbers(p.print.previews.first()), (QList<qint32>{1, 3}));
    QVERIFY(p.f.dialogs.messageBoxes().isEmpty());
}

void TestLedgerPrint::officeDataByView_data()
{
    // The view decides where the office data comes from: data is the current period, year a year
    // file opened with 開く, and all the whole history.
    QTest::addColumn<QString>("view"); // data, year, year with copy, all
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("period");

    const QString noPeriod = u"作成期間　自　＿年＿月＿日　至　＿年＿月＿日"_s;
    QTest::newRow("current period")
        << u"data"_s << u"作成期間と作成者は事務所データから印刷します。"_s
        << u"作成期間　自　平成31年4月1日　至　令和2年3月31日"_s;
    QTest::newRow("year file without its copy")
        << u"year"_s
        << u"現在の事務所データで印刷します\n年度ファイルの横に事務所データの写しがありません。\n"
           u"作成者は事務所データから印刷します。作成期間は手書き用の空欄になります。"_s
        << noPeriod;
    QTest::newRow("all periods")
        << u"all"_s << u"作成者は事務所データから印刷します。作成期間は手書き用の空欄になります。"_s
        << noPeriod;
}

void TestLedgerPrint::officeDataByView()
{
    QFETCH(QString, view);
    QFETCH(QString, note);
    QFETCH(QString, period);

    PrintFixture p;
    QVERIFY(OfficeFile::save(p.f.folder.officeFile(), SampleOffice::corporation()).ok());
    // The history gets one record so 全期間 has something to print.
    LedgerFixture::writeRecords(p.f.folder.backupFile(),
                                {LedgerFixture::record(101, u"かもめ商店"_s)});
    if (view == u"year"_s) {
        // A year file is copied from the data file with no office data copy beside it, so the
        // current office data is used with a blank period.
        const QString year = p.f.dir.filePath(u"H30.dat"_s);
        QVERIFY(QFile::copy(p.f.folder.dataFile(), year));
        p.f.dialogs.queueFileChosen(year);
        p.f.click(p.f.ui().cmd_Open);
    } else if (view == u"all"_s) {
        p.f.click(p.f.ui().cmd_AllOpen);
    }
    p.clickPrint();

    QCOMPARE(p.print.requests.size(), 1);
    // Each of these views takes its office data from the current office file; only the note and
    // the period differ.
    QCOMPARE(p.print.requests.first().office.source,
             u"事務所データ："_s + QDir::toNativeSeparators(p.f.folder.officeFile()));
    QCOMPARE(p.print.requests.first().office.note, note);
    QVERIFY(headerText(p.print.previews.first()).startsWith(period));
    QVERIFY(headerText(p.print.previews.first()).contains(u"代表社員　山田一郎"_s));
}

// 事務所 is clicked three times in the options dialog: first a file that is no office data, then a
// cancel, then a valid year-end copy.
void TestLedgerPrint::anotherOfficeFileCanBeChosen()
{
    PrintFixture p;
    QVERIFY(OfficeFile::save(p.f.folder.officeFile(), SampleOffice::corporation()).ok());
    // An individual practice with an assistant, saved as a year-end copy elsewhere.
    OfficeRecord individual = SampleOffice::corporation();
    individual.OfficeKind = false;
    individual.OfficeName = u"山田税理士事務所"_s;
    individual.AccountantName = {};
    individual.RetireText = {};
    individual.AccountantName[0] = u"山田一郎"_s;
    individual.AccountantName[4] = u"佐藤花子"_s;
    const QString other = p.f.dir.filePath(u"事務所_平成30年度.csv"_s);
    // The period strings give 平成30年4月1日 to 平成31年3月31日 in the header.
    QVERIFY(OfficeFile::saveYearEndCopy(other, {u"30"_s, u"31"_s, u"4"_s, u"3"_s, u"1"_s, u"31"_s},
                                        individual)
                .ok());
    const QString broken = p.f.dir.filePath(u"broken.csv"_s);
    // A one-line file, which the office data reader refuses.
    QVERIFY(writeBytes(broken, "15\r\n"));

    QStringList shown;
    p.f.dialogs.queueFileChosen(broken);
    p.f.dialogs.queueFileCancelled();
    p.f.dialogs.queueFileChosen(other);
    p.print.onOptions = [&shown](QDialog& dialog) {
        for (int i = 0; i < 3; ++i) {
            ScriptedPrintDialogs::click(dialog, u"cmd_Office"_s);
            shown << ScriptedPrintDialogs::officeTexts(dialog);
        }
        ScriptedPrintDialogs::click(dialog, u"cmd_Preview"_s);
    };
    p.clickPrint();

    // A file that is no office file is refused with its reason; a cancel changes nothing.
    const QList<DialogInteraction> files = p.f.dialogs.fileDialogs();
    QCOMPARE(files.size(), 3);
    QCOMPARE(files[0].kind, DialogInteraction::Kind::OpenFile);
    QCOMPARE(files[0].title, u"事務所データの選択"_s);
    QCOMPARE(files[0].filter, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s);
    QCOMPARE(p.f.dialogs.messageBoxes().size(), 1);
    QVERIFY(p.f.dialogs.messageBoxes().first().text.contains(u"broken.csv"_s));
    const QString current = u"事務所データ："_s + QDir::toNativeSeparators(p.f.folder.officeFile());
    // After the refusal and after the cancel, the dialog still shows the current office file.
    QVERIFY(shown[0].startsWith(current));
    QVERIFY(shown[1].startsWith(current));
    QVERIFY(shown[2].startsWith(u"事務所データ："_s + QDir::toNativeSeparators(other)));
    QVERIFY(shown[2].endsWith(u"作成期間と作成者は選んだ事務所データから印刷します。"_s));

    // Printed with it: the individual practice's captions, 開業 for its accountant.
    const LedgerPrint::Document& document = p.print.previews.first();
    const QString header = headerText(document);
    QVERIFY2(header.contains(u"作成期間　自　平成30年4月1日　至　平成31年3月31日"_s),
             qPrintable(header));
    QVERIFY(header.contains(u"税理士名又は税理士法人名　山田一郎"_s));
    QVERIFY(header.contains(u"所属税理士名　佐藤花子"_s));
    // The individual practice's charge column prints 開業 for its accountant.
    QCOMPARE(document.pages.first().rows.first().cells[11], QStringList{u"開業"_s});
}

QTEST_MAIN(TestLedgerPrint)
#include "tst_ledgerprint.moc"
