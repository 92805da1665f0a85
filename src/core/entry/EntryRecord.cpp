/*
 * Converts an EntryForm into a LedgerRecord field by field. A Builder carries the first problem it
 * finds: once one is set, every later number or text call returns at once and leaves its target
 * untouched. For that reason the fields are visited in the order the panel shows them, so that the
 * box reported is the first one at fault. ReadEntry returns that problem, or the finished record
 * when none arose.
 */
#include "core/entry/EntryRecord.h"

#include "core/base/NumberText.h"
#include "core/entry/EntryTextLimit.h"
#include "core/entry/EntryValidation.h"
#include "core/store/Cp932.h"

namespace {

constexpr qint16 selection(bool selected)
{
    // An unselected option is stored as 0, a selected one as LedgerRecord::Selected.
    return selected ? LedgerRecord::Selected : 0;
}

// Converts the number boxes and refuses texts the ledger file cannot hold, in the order the
// fields are filled, so the first box at fault is the one reported.
class Builder final {
public:
    bool number(EntryField field, const QString& text, qint16& target)
    {
        if (m_problem)
            return false;
        // wholeNumberProblem gives nothing only when toWholeNumber succeeds, so the dereference
        // below always has a value.
        m_problem = wholeNumberProblem(field, text);
        if (m_problem)
            return false;
        target = *NumberText::toWholeNumber(text);
        return true;
    }

    void text(EntryField field, const QString& text, QString& target, int width)
    {
        if (m_problem)
            return;
        // Encodability is tested before length, so a text that is both unencodable and too long is
        // reported for its character.
        const QString bad = Cp932::firstUnencodable(text);
        if (!bad.isEmpty()) {
            m_problem = EntryProblem{
                field,
                QStringLiteral("文字%1は業務処理簿に保存できません。別の文字で入力して下さい。")
                    .arg(Cp932::describeCharacter(bad))};
            return;
        }
        // The field would cut the rest off; pad spaces beyond it lose nothing.
        const std::optional<EntryTextLimit> limit = EntryTextLimit::of(field);
        // Only the unpadded text is measured, so a text already padded out to the field's width
        // still fits.
        if (limit && !limit->fits(LedgerRecord::unpadded(text))) {
            m_problem = EntryProblem{field, limit->tooLongMessage()};
            return;
        }
        // A text is written only after it passes both tests; after a failure the record's field
        // keeps whatever it held before.
        target = LedgerRecord::fixedWidth(text, width);
    }

    const std::optional<EntryProblem>& problem() const { return m_problem; }

private:
    std::optional<EntryProblem> m_problem;
};

} // namespace

std::variant<LedgerRecord, EntryProblem> ReadEntry(const EntryForm& form)
{
    // Every field the panel does not set stays zero: an individual client's closing month.
    LedgerRecord record;
    Builder build;

    // The value is read into a 16-bit local because Builder::number takes a qint16; it is widened
    // on the next line.
    qint16 turnNum = 0;
    build.number(EntryField::TurnNum, form.TurnNum, turnNum);
    record.TurnNum = turnNum; // sign-extended to the 32 bits of the field
    build.number(EntryField::Delete, form.Delete, record.Deleted);
    // Check states are copied as they are.
    record.Devision = form.Devision;
    record.IsCorporation = selection(form.Corporation);
    record.IsIndividual = selection(form.Individual);
    build.text(EntryField::EntrustAddr, form.EntrustAddr, record.EntrustAddr,
               LedgerRecord::EntrustAddrWidth);
    build.text(EntryField::EntrustName, form.EntrustName, record.EntrustName,
               LedgerRecord::EntrustNameWidth);
    build.number(EntryField::WorkYear, form.WorkYear, record.WorkYear);
    // An individual's month box is never converted or checked, so whatever it holds is ignored and
    // WorkMonth stays zero.
    if (form.Corporation)
        build.number(EntryField::WorkMonth, form.WorkMonth, record.WorkMonth);
    build.text(EntryField::WorkYearUnit, form.WorkYearUnit, record.WorkYearUnit,
               LedgerRecord::WorkYearUnitWidth);
    build.text(EntryField::WorkContents, form.WorkContents, record.WorkContents,
               LedgerRecord::WorkContentsWidth);
    build.text(EntryField::WorkDisposal, form.WorkDisposal, record.WorkDisposal,
               LedgerRecord::WorkDisposalWidth);
    build.number(EntryField::DoneYear, form.DoneYear, record.DoneYear);
    build.number(EntryField::DoneMonth, form.DoneMonth, record.DoneMonth);
    build.number(EntryField::DoneDay, form.DoneDay, record.DoneDay);
    record.AppendLetter = selection(form.AppendLetter);
    record.NonAppendLetter = selection(form.NonAppendLetter);
    build.number(EntryField::ProxyYear, form.ProxyYear, record.ProxyYear);
    build.number(EntryField::ProxyMonth, form.ProxyMonth, record.ProxyMonth);
    build.number(EntryField::ProxyDay, form.ProxyDay, record.ProxyDay);
    record.Charge[0] = selection(form.Charge[0]);
    record.Charge[1] = selection(form.Charge[1]);
    build.text(EntryField::ChargeName, form.ChargeName, record.ChargeName,
               LedgerRecord::ChargeNameWidth);
    build.text(EntryField::Remarks, form.Remarks, record.Remarks, LedgerRecord::RemarksWidth);

    // Fields after the first problem were never set, so the partly built record is dropped.
    if (build.problem())
        return *build.problem();
    return record;
}
