/*
 * Turns a server error into one sentence for the user: describe() joins the caller's sentence of
 * what failed, the cause that cause() picks from the SQLSTATE, and the server's message flattened
 * onto one line by oneLine().
 */
#include "core/server/ServerReason.h"

using namespace Qt::Literals::StringLiterals;

namespace ServerReason {

QString cause(const QString& sqlState, bool connectionLost)
{
    // The lost-connection flag is tested first, so it wins over whatever code came with it, and
    // the "08" prefix takes a whole class of codes at once.
    if (connectionLost || sqlState.startsWith(u"08"_s) || sqlState == u"57P01"_s ||
        sqlState == u"57P02"_s || sqlState == u"57P03"_s)
        return u"サーバーとの接続が切れました。サーバーが止まったか、ネットワークが切れた"
               u"可能性があります。"_s;
    if (sqlState == u"42501"_s)
        return u"この操作をする権限がありません。"_s;
    if (sqlState == u"28P01"_s || sqlState == u"28000"_s)
        return u"サーバーが利用者を認めませんでした。"_s;
    if (sqlState == u"3D000"_s)
        return u"指定したデータベースがありません。"_s;
    if (sqlState == u"40001"_s || sqlState == u"40P01"_s)
        return u"他の端末の書き込みと重なりました。"_s;
    if (sqlState == u"55P03"_s)
        return u"他の端末の書き込みが終わるのを待ちきれませんでした。"_s;
    if (sqlState == u"25P03"_s)
        return u"書き込みの途中で長く止まっていたため、サーバーが取り消しました。"_s;
    if (sqlState == u"53100"_s)
        return u"サーバーのディスクがいっぱいです。"_s;
    if (sqlState == u"53300"_s)
        return u"サーバーへの接続が多すぎます。"_s;
    if (sqlState == u"57014"_s)
        return u"処理が取り消されました。"_s;
    return {};
}

QString oneLine(QString message)
{
    message = message.trimmed();
    message.replace(u"\r\n"_s, u" "_s);
    message.replace(u'\n', u' ');
    message.replace(u'\r', u' ');
    message.replace(u'\t', u' ');
    return message.simplified();
}

QString describe(const QString& doing, const QString& sqlState, const QString& message,
                 bool connectionLost)
{
    // An unknown code adds nothing and a blank message adds no bracket, so an unknown code with no
    // message gives back doing alone.
    QString sentence = doing + cause(sqlState, connectionLost);
    const QString said = oneLine(message);
    if (!said.isEmpty())
        sentence += u"（サーバーの応答: %1）"_s.arg(said);
    return sentence;
}

} // namespace ServerReason
