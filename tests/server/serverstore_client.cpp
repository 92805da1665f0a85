// A clerk's program that dies in the middle of a write, for the server store's tests: it does
// one write on the ledger at argv[1] (register, amend or renew, argv[2]) and kills itself just
// before the write would be committed, after saying so on its output.

#include "ServerFixtures.h"
#include "core/server/ServerLedgerStore.h"
#include "core/store/LedgerRecord.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    ServerLedgerStore store(QString::fromUtf8(argv[1]),
                            ChangeAuthor{QStringLiteral("killed"), QStringLiteral("desk")});
    store.setBeforeCommit([] {
        std::fputs("committing\n", stdout);
        std::fflush(stdout);
        std::raise(SIGKILL);
    });
    const QByteArray operation = argv[2];
    ServerFixtures::Rec r;
    r.TurnNum = 9;
    r.EntrustName = "never written";
    const LedgerRecord record = LedgerRecord::fromBytes(ServerFixtures::record(r));
    bool done = false;
    if (operation == "register")
        done = store.registerRecord({record, store.markNow()}).ok();
    else if (operation == "amend")
        done = store.amendRecord(1, record, ReadMark()).ok();
    else if (operation == "renew")
        done = store.renew(QStringLiteral("never.dat")).ok();
    std::fputs(done ? "written\n" : "failed\n", stdout);
    return 1;
}
