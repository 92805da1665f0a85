// find: the records a clerk's conditions pick out of a ledger file, as records prints them or as
// the export writes the list, streamed a block of records at a time.
#include "cli/ToolCommands.h"
#include "cli/ToolConsole.h"
#include "cli/ToolOutput.h"
#include "core/maintenance/CsvExport.h"
#include "core/maintenance/LedgerJson.h"
#include "core/search/RecordMatcher.h"
#include "core/search/SearchConditions.h"
#include "core/search/TextFolding.h"
#include "core/store/Cp932Table.h"
#include "core/store/LedgerFile.h"
#include "core/store/LedgerReader.h"
#include "core/store/LedgerRecord.h"
#include "core/store/Undecodable.h"

#include <array>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The command's name, put at the head of every option failure so that a message reads
// 「find」のオプション「…」: ….
const QString Command = u"find"_s;
const QString ClientOption = u"--client"_s;
const QString AddressOption = u"--address"_s;
const QString DoneFromOption = u"--done-from"_s;
const QString DoneToOption = u"--done-to"_s;
const QString YearFromOption = u"--year-from"_s;
const QString YearToOption = u"--year-to"_s;
const QString ContentOption = u"--content"_s;
const QString DisposalOption = u"--disposal"_s;
const QString ChargeOption = u"--charge"_s;
const QString WithDeletedOption = u"--with-deleted"_s;
const QString FormatOption = u"--format"_s;

// One text option: the option string, the member of SearchConditions it fills (a pointer to
// member), and the SearchField that a problem about that member names. requestFrom fills
// conditions from this table, and optionOf maps a field back to its option through it, so each
// text option is listed once.
struct TextOption final {
    const QString& option;
    TextCondition SearchConditions::*condition;
    SearchField field;
};

// A function-local static is built on the first call, so the table holds references to the option
// strings above and is made once for the program.
const std::array<TextOption, 5>& textOptions()
{
    static const std::array<TextOption, 5> options{{
        {ClientOption, &SearchConditions::client, SearchField::Client},
        {AddressOption, &SearchConditions::address, SearchField::Address},
        {ContentOption, &SearchConditions::contents, SearchField::Contents},
        {DisposalOption, &SearchConditions::disposal, SearchField::Disposal},
        {ChargeOption, &SearchConditions::charge, SearchField::Charge},
    }};
    return options;
}

// The option a problem of SearchConditions is about, so that the failure names what was typed.
QString optionOf(SearchField field)
{
    // The four date and year fields have options of their own and are answered here. The five text
    // fields fall through to the table below, so their option names are taken from textOptions.
    switch (field) {
    case SearchField::DoneFrom:
        return DoneFromOption;
    case SearchField::DoneTo:
        return DoneToOption;
    case SearchField::YearFrom:
        return YearFromOption;
    case SearchField::YearTo:
        return YearToOption;
    case SearchField::Client:
    case SearchField::Address:
    case SearchField::Contents:
    case SearchField::Disposal:
    case SearchField::Charge:
        break;
    }
    for (const TextOption& text : textOptions()) {
        if (text.field == field)
            return text.option;
    }
    // Reached only for a field that is in neither the switch nor the table. The option name is
    // then empty.
    return QString();
}

QString optionFailure(const QString& option, const QString& why)
{
    // For example, option "--format" gives 「find」のオプション「--format」: followed by the reason.
    return u"「%1」のオプション「%2」: %3"_s.arg(Command, option, why);
}

// Json is the default in Request. Only --format csv changes it.
enum class Format { Json, Csv };

struct Request final {
    SearchConditions conditions;
    Format format = Format::Json;
};

// The conditions as the options give them. A text whose search key is empty ("", spaces) asks
// for the field to be blank (空欄): given on the command line, it cannot mean "no condition",
// which leaving the option out already says.
Result<Request> requestFrom(const ToolArguments& arguments)
{
    Request request;
    SearchConditions& c = request.conditions;
    for (const TextOption& text : textOptions()) {
        if (!arguments.has(text.option))
            continue;
        // The pointer to member picks the field of c that this option fills, such as c.client for
        // --client.
        TextCondition& condition = c.*text.condition;
        condition.text = arguments.value(text.option);
        // For example, --client "  " folds to an empty key. The condition then becomes blank, and
        // its text is cleared so that only the blank flag is left.
        condition.blank = TextFolding::searchKey(condition.text).isEmpty();
        if (condition.blank)
            condition.text.clear();
    }
    // Returns the failure text, or nullopt when the option is absent or parses. The parsed date
    // goes into the condition. When parsing fails, the condition is left empty and the failure is
    // returned.
    const auto date = [&arguments](const QString& option,
                                   std::optional<StoredDate>& into) -> std::optional<QString> {
        if (!arguments.has(option))
            return std::nullopt;
        const QString value = arguments.value(option);
        into = StoredDate::parse(value);
        if (!into)
            return optionFailure(option, u"日付「%1」は平成の年.月.日（例 30.4.1）で指定してくだ"
                                         u"さい。"_s.arg(value));
        return std::nullopt;
    };
    const auto year = [&arguments](const QString& option,
                                   std::optional<qint16>& into) -> std::optional<QString> {
        if (!arguments.has(option))
            return std::nullopt;
        const QString value = arguments.value(option);
        bool ok = false;
        // NFKC first, so a full-width "３０" reads as 30. The range check keeps the number within
        // qint16, so "40000" is refused even though it is a number.
        const int number = TextFolding::nfkc(value).trimmed().toInt(&ok);
        if (!ok || number < -32768 || number > 32767)
            return optionFailure(option, u"「%1」は数ではありません。業務処理年分を平成の年の数"
                                         u"（例 30）で指定してください。"_s.arg(value));
        into = qint16(number);
        return std::nullopt;
    };
    // Building the braced list runs all four lambdas left to right, and each one fills its
    // condition. The first refusal in the order done-from, done-to, year-from, year-to is the one
    // reported.
    for (const std::optional<QString>& refused :
         {date(DoneFromOption, c.doneFrom), date(DoneToOption, c.doneTo),
          year(YearFromOption, c.yearFrom), year(YearToOption, c.yearTo)}) {
        if (refused)
            return Result<Request>::failure(*refused);
    }
    // The option is named with what was typed after it, so that a clerk sees which date or
    // year the message is about.
    if (const std::optional<SearchProblem> problem = c.problem()) {
        // The option and its value become one name in the message, such as "--done-from 30.4.1".
        const QString option = optionOf(problem->field);
        return Result<Request>::failure(
            optionFailure(option + u' ' + arguments.value(option), problem->message));
    }
    // The same flag chooses the CSV variant in findRecords, so the deleted records and the
    // deletion column come and go together.
    c.includeDeleted = arguments.has(WithDeletedOption);

    // Without the option the request stays Json. Any other text than exactly "json" or "csv" is
    // refused, and the comparison is case-sensitive.
    if (arguments.has(FormatOption)) {
        const QString format = arguments.value(FormatOption);
        if (format == u"csv"_s)
            request.format = Format::Csv;
        else if (format != u"json"_s)
            return Result<Request>::failure(optionFailure(
                FormatOption,
                u"「%1」は使えません。json か csv を指定してください。"_s.arg(format)));
    }
    return Result<Request>::success(std::move(request));
}

// Returns the console's failure for bad options, an unreadable file or a failed write. It returns
// AnomaliesFound when no record matches, and Success otherwise.
int findRecords(ToolConsole& console, const ToolArguments& arguments)
{
    const Result<Request> request = requestFrom(arguments);
    if (!request.ok())
        return console.fail(request.reason());
    const SearchConditions& conditions = request.value().conditions;
    const bool json = request.value().format == Format::Json;

    LedgerReader reader(arguments.path(0));
    if (Status opened = reader.open(); !opened.ok())
        return console.fail(opened.reason());

    RecordMatcher matcher(conditions);
    // The CSV is the export's, variant and all: a found record's line is the bytes export
    // writes for it, the header row and the deletion column only with the deleted records.
    CsvExport::Lines lines(conditions.includeDeleted ? CsvExport::Variant::WithDeleted
                                                     : CsvExport::Variant::LiveOnly);
    // One table serves every record's JSON append while the file is streamed.
    Cp932Table table;
    QList<Undecodable::Place> places;
    QByteArray buffer;
    // Room for one output block and a quarter more, so the records appended on top of a nearly
    // full block seldom grow the buffer.
    buffer.reserve(ToolConsole::OutputBlock + ToolConsole::OutputBlock / 4);
    // JSON opens its array here. CSV starts with the variant's header, and a header failure ends
    // the command before a record is read.
    if (json) {
        buffer.append('[');
    } else {
        const Result<QByteArray> header = lines.header();
        if (!header.ok())
            return console.fail(header.reason());
        buffer.append(header.value());
    }
    // Counts the matches. The count chooses the JSON separator, the closing bracket and the exit
    // code.
    qint32 found = 0;
    Status streamed = ToolConsole::streamRecords(
        reader, console.out(), buffer, [&](QByteArrayView record, qint32 n) {
            // A record that does not match adds nothing and does not stop the stream.
            if (!matcher.matches(record))
                return Status::success();
            ++found;
            if (!json)
                return lines.append(record, n, buffer, places);
            // The first match follows '[' with only a newline, and later ones get ",\n". Two
            // matches read "[\n{…},\n{…}\n]".
            buffer.append(found == 1 ? "\n" : ",\n");
            // When appendRecord gives false, the record is decoded through LedgerRecord and
            // appended as the text LedgerJson::record makes.
            if (!LedgerJson::appendRecord(table, record, buffer))
                buffer.append(LedgerJson::record(LedgerRecord::fromBytes(record)).toUtf8());
            return Status::success();
        });
    // With no match the output is "[]\n", and with matches the array is closed on its own line.
    if (json)
        buffer.append(found > 0 ? "\n]\n" : "]\n");
    // The part of the buffer that streamRecords left unwritten goes out only if streaming
    // succeeded.
    if (streamed.ok())
        streamed = console.out().write(buffer);
    if (!streamed.ok())
        return console.fail(streamed.reason());

    // Notes come after all output. The exit code is still decided only by whether a record was
    // found.
    if (!places.isEmpty())
        console.note(Undecodable::exportWarning(places));
    // A record cut short by the end of the file is no record to search; the user learns it
    // was left out, in check's words.
    if (!LedgerFile::isWholeLength(reader.size()))
        console.note(cutOffLine(reader.size()));
    // No match is reported with the conditions spelled out. The exit code is 1, as the help says.
    if (found == 0) {
        console.note(u"条件に合うレコードはありません（%1）。"_s.arg(conditions.describe()));
        return ToolConsole::AnomaliesFound;
    }
    return ToolConsole::Success;
}

} // namespace

namespace ToolCommands {

ToolCommand find()
{
    // Placeholders shown after the options in the syntax. The same text is shared by every option
    // of a kind.
    const QString text = u"文字"_s;
    const QString date = u"年.月.日"_s;
    const QString year = u"年"_s;
    // Names the command's syntax: one path, the ledger file, followed by each option and the
    // placeholder for its value. A flag has an empty placeholder.
    return {{Command,
             u"ファイル [--client 文字] [--address 文字] [--done-from 年.月.日] "
             u"[--done-to 年.月.日] [--year-from 年] [--year-to 年] [--content 文字] "
             u"[--disposal 文字] [--charge 文字] [--with-deleted] [--format json|csv]"_s,
             1,
             {{ClientOption, text},
              {AddressOption, text},
              {DoneFromOption, date},
              {DoneToOption, date},
              {YearFromOption, year},
              {YearToOption, year},
              {ContentOption, text},
              {DisposalOption, text},
              {ChargeOption, text},
              {WithDeletedOption, {}},
              {FormatOption, u"json か csv"_s}}},
            u"  find ファイル [条件] [--with-deleted] [--format json|csv]\n"
            u"                          条件に合うレコードを records と同じJSONで、\n"
            u"                          --format csv では export と同じCSVで表示します。\n"
            u"                          条件: --client 委嘱者、--address 住所、--content 業務\n"
            u"                          処理内容、--disposal 業務処理、--charge 担当税理士\n"
            u"                          （一部でよく、全角・半角、空白、ひらがな・カタカナの\n"
            u"                          違いは問いません。\n"
            u"                          \"\" を指定すると空欄のもの）、--done-from/--done-to\n"
            u"                          業務処理日付（平成の年.月.日、例 30.4.1）、\n"
            u"                          --year-from/--year-to 業務処理年分（平成の年）。\n"
            u"                          範囲は両端を含みます。条件はすべて満たすものを探します。\n"
            u"                          --with-deleted を付けると削除したレコードも探します。\n"
            u"                          見つからないときの終了コードは1です。\n"_s,
            &findRecords};
}

} // namespace ToolCommands
