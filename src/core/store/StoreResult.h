#pragma once

#include <QString>

#include <optional>
#include <utility>

// Why the ledger store refused or failed an operation. The kind says what a caller may do about
// it: only the kinds that carry a question can be lifted by the user (a cut-off record moved
// aside, a missing history made anew, a full history set aside, a reference number agreed to);
// every other kind is told as it stands. Nothing was written when a write reports a failure.
struct StoreFailure final {
    enum class Kind {
        Io,                  // a file (or the server) could not be read or written now
        NotALedger,          // what is there is not a ledger file: not a regular file, too long
        CutOff,              // a ledger file ends in a record cut off by a crash
        ChangedUnderneath,   // the ledger is no longer what the window read
        HistoryMissing,      // the history of all periods is gone beside the period's records
        HistoryFull,         // the history of all periods holds the most records a file can
        DataFull,            // the current period holds the most records a file can
        NumberQuestion,      // the typed reference number is in use or jumps over the proposal
        DeletedNotAmendable, // the record to amend is deleted
        NotDeleted,          // the record to restore is not deleted
        NoSuchRecord,        // the record number lies outside the ledger
        NotStorable,         // the record holds what its fields cannot keep
        OwnFile,             // a file named for a copy is one of the ledger's own files
        ChangesDamaged,      // the change history ends in bytes an entry cannot follow
    };

    Kind kind = Kind::Io;
    QString reason;   // the Japanese sentence, with the file and the system's cause
    QString question; // for the kinds the user can lift: what to ask; empty for the others
    QString subject;  // what the question is about (the cut-off file), for the remedy

    static StoreFailure of(Kind kind, QString reason) { return {kind, std::move(reason), {}, {}}; }
};

// The outcome of an operation of the ledger store: its value, or the failure. Either way it
// can carry what the store repaired before it began (a write a crash interrupted, finished or
// taken back), a sentence the user is told first.
template <typename T> class [[nodiscard]] StoreResult final {
public:
    static StoreResult success(T value, QString repaired = QString())
    {
        return StoreResult(std::move(value), StoreFailure(), std::move(repaired));
    }
    static StoreResult failure(StoreFailure failure, QString repaired = QString())
    {
        return StoreResult(std::nullopt, std::move(failure), std::move(repaired));
    }
    static StoreResult failure(StoreFailure::Kind kind, QString reason)
    {
        return failure(StoreFailure::of(kind, std::move(reason)));
    }

    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const StoreFailure& failure() const { return m_failure; }
    StoreFailure::Kind kind() const { return m_failure.kind; }
    const QString& repaired() const { return m_repaired; }
    // What a caller that asks nothing shows: the repair's sentence, then the failure's.
    QString reason() const
    {
        if (ok())
            return QString();
        return m_repaired.isEmpty() ? m_failure.reason
                                    : m_repaired + QLatin1Char('\n') + m_failure.reason;
    }

private:
    StoreResult(std::optional<T> value, StoreFailure failure, QString repaired)
        : m_value(std::move(value)), m_failure(std::move(failure)), m_repaired(std::move(repaired))
    {
        if (!m_value && m_failure.reason.isEmpty())
            m_failure.reason = QStringLiteral("原因不明のエラーが発生しました。");
    }
    std::optional<T> m_value;
    StoreFailure m_failure;
    QString m_repaired;
};
