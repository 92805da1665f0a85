// Searches a full ledger (LedgerGenerator::fullLedger: 32,766 records) with the conditions a
// clerk gives 絞込, each beside the decode floor of the same file in the same run: reading the
// file and decoding every text field of every record once with the store's converter, as
// bench_ledgerwindow measures it. A search goes through the ledger store as the window's does
// (FileLedgerStore::find: the view opened and counted, the file read a block at a time). Each
// step runs five times; the median counts. Lines starting with "BENCH" are for
// scripts/bench.sh: BENCH <name> <value>.
#include "BenchTiming.h"
#include "LedgerGenerator.h"
#include "core/store/Cp932.h"
#include "core/store/DataFolder.h"
#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace BenchTiming;

namespace {

qsizetype decodeAll(const QString& path)
{
    const QByteArray bytes = LedgerFile(path).readAll().value();
    qsizetype characters = 0;
    for (qsizetype at = 0; at + LedgerRecord::Size <= bytes.size(); at += LedgerRecord::Size) {
        for (const LedgerField& field : LedgerFields) {
            if (field.kind == LedgerField::Kind::Text)
                characters +=
                    Cp932::decode(QByteArrayView(bytes).sliced(at + field.offset, field.size))
                        .text.size();
        }
    }
    return characters;
}

struct Search final {
    const char* name;
    SearchConditions conditions;
};

std::vector<Search> searches()
{
    std::vector<Search> all;
    SearchConditions c;
    // One client, typed with a space the ledger does not hold.
    c.client.text = u"高橋 健太"_s;
    all.push_back({"search_client_ms", c});
    // One client in hiragana, held in half-width katakana with voiced marks.
    c.client.text = u"かぶしきがいしゃ　さくら"_s;
    all.push_back({"search_client_kana_ms", c});
    c = SearchConditions();
    c.client.text = u"山田"_s;
    c.doneFrom = StoredDate{30, 4, 1};
    c.doneTo = StoredDate{30, 6, 30};
    all.push_back({"search_client_period_ms", c});
    // The address: the longest text field, and the one whose texts repeat least.
    c = SearchConditions();
    c.address.text = u"丸の内５丁目"_s;
    all.push_back({"search_address_ms", c});
    c = SearchConditions();
    c.contents.text = u"申告"_s;
    c.disposal.text = u"書類"_s;
    c.charge.text = u"山田 太郎"_s;
    c.includeDeleted = true;
    all.push_back({"search_three_texts_ms", c});
    c = SearchConditions();
    c.address.blank = true;
    c.client.blank = true;
    all.push_back({"search_blank_ms", c});
    return all;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const FileLedgerStore store{DataFolder(dir.path())};
    const QString path = dir.filePath(u"Vandrel01.dat"_s);
    {
        const QByteArray ledger = LedgerGenerator::fullLedger();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ledger) != ledger.size())
            return 1;
    }

    qsizetype decoded = 0;
    report("decode_floor_ms", medianMs([&] { decoded = decodeAll(path); }));
    if (decoded == 0)
        return 1;

    double slowest = 0;
    for (const Search& search : searches()) {
        qsizetype found = 0;
        const double ms = medianMs([&] {
            const StoreResult<QList<qint32>> result =
                store.find(LedgerView::current(), search.conditions);
            found = result.ok() ? result.value().size() : -1;
        });
        report(search.name, ms);
        std::printf("BENCH %s_found %lld\n", search.name, static_cast<long long>(found));
        if (found < 0)
            return 1;
        slowest = std::max(slowest, ms);
    }
    report("search_slowest_ms", slowest);
    return 0;
}
