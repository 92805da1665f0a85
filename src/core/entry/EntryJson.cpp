/*
 * Turns one line of JSON into an Entry that the entry panel could hold. read parses the line,
 * refuses any key outside Keys, and then reads each field through a Reader, which converts each
 * value by its type and keeps only the first problem it meets. The pairing rules of the options
 * run last, so a type problem in any field is reported ahead of them. fieldName maps a problem's
 * field back to the same JSON name that read expects.
 */
#include "core/entry/EntryJson.h"

#include "core/store/LedgerRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// A number as a box would hold its text: whole numbers without a point, others as written.
QString numberText(double value)
{
    // Whole numbers below 1e15 are written without a point (3.0 gives "3"); other values keep 17
    // significant digits so that no precision is lost.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 17);
}

// Holds a reference to the parsed object, so it must not outlive it; problem holds the first
// failure and stays empty while all is well.
struct Reader final {
    const QJsonObject& object;
    QString problem;

    bool has(const QString& key) const { return object.contains(key); }

    QString text(const QString& key)
    {
        // An absent key and a null value both give an empty box; a string loses its padding
        // spaces, and any other type is a problem.
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return QString();
        if (!value.isString()) {
            fail(u"「%1」の値は文字列で書いてください。"_s.arg(key));
            return QString();
        }
        return LedgerRecord::unpadded(value.toString());
    }

    // A number box: a number, or a string that the box would hold.
    QString number(const QString& key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return QString();
        if (value.isDouble())
            return numberText(value.toDouble());
        // A string is kept exactly as given, with nothing removed, so the later number checks
        // judge it as it was typed.
        if (value.isString())
            return value.toString();
        fail(u"「%1」の値は数で書いてください。"_s.arg(key));
        return QString();
    }

    qint16 state(const QJsonValue& value, const QString& key)
    {
        if (value.isUndefined() || value.isNull())
            return 0;
        if (value.isBool())
            return value.toBool() ? 1 : 0;
        // Only whole numbers within ±32767 pass: -32768 fails the fabs test, and 2.5 or a string
        // is a problem.
        if (value.isDouble() && value.toDouble() == std::floor(value.toDouble()) &&
            std::fabs(value.toDouble()) <= 32767)
            return qint16(value.toDouble());
        fail(u"「%1」の値は 0、1 か -1 で書いてください。"_s.arg(key));
        return 0;
    }

    bool selected(const QString& key) { return state(object.value(key), key) != 0; }

    // An absent or null array gives all zeros; an array of the wrong length is a single problem
    // for the key and also leaves all zeros.
    template <std::size_t N> std::array<qint16, N> states(const QString& key)
    {
        std::array<qint16, N> states{};
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return states;
        if (!value.isArray() || value.toArray().size() != qsizetype(N)) {
            fail(u"「%1」の値は%2つの値の配列で書いてください。"_s.arg(key).arg(N));
            return states;
        }
        for (std::size_t i = 0; i < N; ++i)
            states[i] = state(value.toArray().at(qsizetype(i)), key);
        return states;
    }

    // Keeps the first message only, so faults found in later fields cannot hide the earliest one.
    void fail(const QString& message)
    {
        if (problem.isEmpty())
            problem = message;
    }
};

// These are the only keys read accepts. Deleted stands for the form's Delete box, and the two
// client options carry an Is prefix.
const QStringList Keys{
    u"TurnNum"_s,       u"Deleted"_s,         u"Devision"_s,  u"EntrustAddr"_s, u"EntrustName"_s,
    u"IsCorporation"_s, u"IsIndividual"_s,    u"WorkYear"_s,  u"WorkMonth"_s,   u"WorkYearUnit"_s,
    u"WorkContents"_s,  u"WorkDisposal"_s,    u"DoneYear"_s,  u"DoneMonth"_s,   u"DoneDay"_s,
    u"AppendLetter"_s,  u"NonAppendLetter"_s, u"ProxyYear"_s, u"ProxyMonth"_s,  u"ProxyDay"_s,
    u"Charge"_s,        u"ChargeName"_s,      u"Remarks"_s,
};

} // namespace

namespace EntryJson {

std::variant<Entry, QString> read(QByteArrayView line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        // Qt's offset is the byte at which it gave up, counted from 1.
        return u"JSONとして読めません（%1バイト目: %2）。"_s.arg(error.offset)
            .arg(error.errorString());
    if (!document.isObject())
        return u"レコードは一行に一つのJSONのオブジェクト（{ … }）で書いてください。"_s;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // An unknown key refuses the whole line before any field is read, so a misspelt name is
        // not taken for a field left out.
        if (!Keys.contains(it.key()))
            return u"「%1」はレコードの項目の名前ではありません。"_s.arg(it.key());
    }

    Reader r{object, {}};
    Entry entry;
    EntryForm& f = entry.form;
    // A TurnNum given as null counts as left out, the same as an absent one.
    entry.numberGiven = r.has(u"TurnNum"_s) && !object.value(u"TurnNum"_s).isNull();
    f.TurnNum = r.number(u"TurnNum"_s);
    const QString deleted = r.number(u"Deleted"_s);
    // The number 0 and the string "0" both pass, but the string "0.0" does not, because a string
    // is compared as it stands.
    if (!deleted.isEmpty() && deleted != u"0"_s)
        r.fail(u"削除したレコード（Deleted が 0 でないもの）は登録できません。"_s);
    // The form always asks for a live record, whatever was given for Deleted.
    f.Delete = u"0"_s;
    f.Devision = r.states<3>(u"Devision"_s);
    f.Corporation = r.selected(u"IsCorporation"_s);
    f.Individual = r.selected(u"IsIndividual"_s);
    f.EntrustAddr = r.text(u"EntrustAddr"_s);
    f.EntrustName = r.text(u"EntrustName"_s);
    f.WorkYear = r.number(u"WorkYear"_s);
    f.WorkMonth = r.number(u"WorkMonth"_s);
    f.WorkYearUnit = r.text(u"WorkYearUnit"_s);
    f.WorkContents = r.text(u"WorkContents"_s);
    f.WorkDisposal = r.text(u"WorkDisposal"_s);
    f.DoneYear = r.number(u"DoneYear"_s);
    f.DoneMonth = r.number(u"DoneMonth"_s);
    f.DoneDay = r.number(u"DoneDay"_s);
    f.AppendLetter = r.selected(u"AppendLetter"_s);
    f.NonAppendLetter = r.selected(u"NonAppendLetter"_s);
    // No certificate date is none submitted: the zeros the panel fills in when the question on
    // leaving the processing day is answered No.
    const bool noCertificate =
        !r.has(u"ProxyYear"_s) && !r.has(u"ProxyMonth"_s) && !r.has(u"ProxyDay"_s);
    // has counts a key even when its value is null, so naming only one of the three leaves the
    // other two empty rather than zero, and the later checks report them.
    f.ProxyYear = noCertificate ? u"0"_s : r.number(u"ProxyYear"_s);
    f.ProxyMonth = noCertificate ? u"0"_s : r.number(u"ProxyMonth"_s);
    f.ProxyDay = noCertificate ? u"0"_s : r.number(u"ProxyDay"_s);
    const std::array<qint16, 2> charge = r.states<2>(u"Charge"_s);
    // Any non-zero state, -1 included, selects the option.
    f.Charge = {charge[0] != 0, charge[1] != 0};
    f.ChargeName = r.text(u"ChargeName"_s);
    f.Remarks = r.text(u"Remarks"_s);
    // The panel's options come in pairs of which one is selected at most, and 新規 selects
    // one of the client's two: a record the panel could not hold is not registered.
    if (f.Corporation == f.Individual)
        r.fail(u"「IsCorporation」（法人）と「IsIndividual」（個人）は、どちらか一方だけを選んで"
               u"ください。"_s);
    if (f.AppendLetter && f.NonAppendLetter)
        r.fail(u"「AppendLetter」と「NonAppendLetter」（添付書面の有無）は、どちらか一方だけを"
               u"選んでください。"_s);
    if (f.Charge[0] && f.Charge[1])
        r.fail(u"「Charge」の二つは、どちらか一方だけを選んでください。"_s);
    // A problem from any field read earlier wins over these pair problems, because fail keeps the
    // first.
    if (!r.problem.isEmpty())
        return r.problem;
    return entry;
}

QString fieldName(EntryField field)
{
    switch (field) {
    case EntryField::None:
        // None has no JSON name and falls through to the empty result.
        break;
    case EntryField::TurnNum:
        return u"TurnNum"_s;
    case EntryField::Delete:
        return u"Deleted"_s;
    case EntryField::EntrustAddr:
        return u"EntrustAddr"_s;
    case EntryField::EntrustName:
        return u"EntrustName"_s;
    case EntryField::WorkYear:
        return u"WorkYear"_s;
    case EntryField::WorkMonth:
        return u"WorkMonth"_s;
    case EntryField::WorkYearUnit:
        return u"WorkYearUnit"_s;
    case EntryField::WorkContents:
        return u"WorkContents"_s;
    case EntryField::WorkDisposal:
        return u"WorkDisposal"_s;
    case EntryField::DoneYear:
        return u"DoneYear"_s;
    case EntryField::DoneMonth:
        return u"DoneMonth"_s;
    case EntryField::DoneDay:
        return u"DoneDay"_s;
    case EntryField::ProxyYear:
        return u"ProxyYear"_s;
    case EntryField::ProxyMonth:
        return u"ProxyMonth"_s;
    case EntryField::ProxyDay:
        return u"ProxyDay"_s;
    case EntryField::ChargeName:
        return u"ChargeName"_s;
    case EntryField::Remarks:
        return u"Remarks"_s;
    }
    return QString();
}

} // namespace EntryJson
