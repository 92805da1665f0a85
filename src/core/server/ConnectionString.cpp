#include "core/server/ConnectionString.h"

#include <libpq-fe.h>

#include <QStringList>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A value as libpq reads it between single quotes: a backslash and a quote are escaped.
QString quoted(QString value)
{
    value.replace(u'\\', u"\\\\"_s);
    value.replace(u'\'', u"\\'"_s);
    return u'\'' + value + u'\'';
}

struct OptionsFree final {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

} // namespace

namespace ConnectionString {

Result<Options> parse(const QString& conninfo)
{
    char* error = nullptr;
    const QByteArray bytes = conninfo.toUtf8();
    if (bytes.contains('\0'))
        return Result<Options>::failure(
            u"接続先にNUL文字が含まれています。接続文字列を確かめてください。"_s);
    const std::unique_ptr<PQconninfoOption, OptionsFree> parsed(
        PQconninfoParse(bytes.constData(), &error));
    if (!parsed) {
        QString cause = error != nullptr ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        if (cause.isEmpty())
            cause = u"メモリーが足りません"_s;
        return Result<Options>::failure(
            u"接続先「%1」を接続文字列として読めません（%2）。"_s.arg(conninfo, cause));
    }

    Options options;
    QStringList rest;
    for (const PQconninfoOption* option = parsed.get(); option->keyword != nullptr; ++option) {
        if (option->val == nullptr)
            continue;
        const QString keyword = QString::fromUtf8(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        if (keyword == u"password"_s)
            return Result<Options>::failure(
                u"接続先にパスワードを書かないでください。Miltona はパスワードを保存しません。"
                u"パスワードはパスワードファイル（~/.pgpass）かサービスファイルに書くか、"
                u"パスワードの要らない認証（ピア認証、証明書）をお使いください。"_s);
        if (keyword == u"host"_s) {
            options.host = value;
        } else if (keyword == u"dbname"_s) {
            options.database = value;
        } else if (keyword == u"user"_s) {
            options.user = value;
        } else {
            if (value.contains(u';'))
                return Result<Options>::failure(
                    u"接続先の「%1」の値にセミコロン（;）は使えません。"_s.arg(keyword));
            rest << keyword + u'=' + quoted(value);
        }
    }
    // A space first: not every version of the driver puts one between its pairs and these.
    if (!rest.isEmpty())
        options.connectOptions = u' ' + rest.join(u' ');
    return Result<Options>::success(std::move(options));
}

} // namespace ConnectionString
