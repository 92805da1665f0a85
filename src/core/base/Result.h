#pragma once

#include <QString>

#include <optional>
#include <utility>

// The design has no exceptions: every file step reports whether it worked, and on failure a
// Japanese sentence the window can put into a message box as it stands.
class [[nodiscard]] Status final {
public:
    static Status success() { return Status(QString()); }
    static Status failure(QString reason) { return Status(std::move(reason)); }

    bool ok() const { return m_reason.isNull(); }
    const QString& reason() const { return m_reason; }

private:
    explicit Status(QString reason) : m_reason(std::move(reason)) {}
    QString m_reason;
};

template <typename T> class [[nodiscard]] Result final {
public:
    static Result success(T value) { return Result(std::move(value), QString()); }
    static Result failure(QString reason) { return Result(std::nullopt, std::move(reason)); }
    // Lets a function that returns Result<T> pass on the failure of a step that returned Status.
    static Result failure(const Status& status) { return failure(status.reason()); }

    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const QString& reason() const { return m_reason; }
    Status status() const { return ok() ? Status::success() : Status::failure(m_reason); }

private:
    Result(std::optional<T> value, QString reason)
        : m_value(std::move(value)), m_reason(std::move(reason))
    {
        if (!m_value && m_reason.isEmpty())
            m_reason = QStringLiteral("原因不明のエラーが発生しました。");
    }
    std::optional<T> m_value;
    QString m_reason;
};
