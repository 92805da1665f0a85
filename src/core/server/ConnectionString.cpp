/*
 * Reads a connection string with libpq's own parser and returns the options it sets as
 * keyword-to-value pairs. It refuses any text that sets a password. The parsed option array is
 * released by OptionsFree on every return path.
 */
#include "core/server/ConnectionString.h"

#include <libpq-fe.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Deleter that lets a unique_ptr own the option array PQconninfoParse returns, so it is freed even
// on the early password return.
struct OptionsFree final {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

} // namespace

namespace ConnectionString {

Result<QMap<QString, QString>> parse(const QString& conninfo)
{
    using Parsed = Result<QMap<QString, QString>>;
    char* error = nullptr;
    const QByteArray bytes = conninfo.toUtf8();
    // libpq reads a C string, so an embedded NUL would quietly cut off everything after it;
    // refusing it here means the parse sees the whole text.
    if (bytes.contains('\0'))
        return Parsed::failure(
            u"接続先にNUL文字が含まれています。接続文字列を確かめてください。"_s);
    const std::unique_ptr<PQconninfoOption, OptionsFree> parsed(
        PQconninfoParse(bytes.constData(), &error));
    // A null result with no message is libpq's out-of-memory case; with a message, libpq explains
    // the syntax error.
    if (!parsed) {
        QString cause = error != nullptr ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        if (cause.isEmpty())
            cause = u"メモリーが足りません"_s;
        return Parsed::failure(
            u"接続先「%1」を接続文字列として読めません（%2）。"_s.arg(conninfo, cause));
    }

    QMap<QString, QString> options;
    // The array ends at the entry whose keyword is null; an entry with a null val is an option the
    // text did not set.
    for (const PQconninfoOption* option = parsed.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr)
            continue;
        const QString keyword = QString::fromUtf8(option->keyword);
        // Refused wherever it appears, whether in key=value or URI form, since both reach this
        // loop as the same keyword.
        if (keyword == u"password"_s)
            return Parsed::failure(
                u"接続先にパスワードを書かないでください。Miltona はパスワードを保存しません。"
                u"パスワードはパスワードファイル（~/.pgpass）かサービスファイルに書くか、"
                u"パスワードの要らない認証（ピア認証、証明書）をお使いください。"_s);
        options.insert(keyword, QString::fromUtf8(option->val));
    }
    return Parsed::success(std::move(options));
}

} // namespace ConnectionString
