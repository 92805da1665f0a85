#pragma once

// Ledger files for the server tests, built byte by byte: the records as the file format lays
// them out, the office file as its 22 lines. Texts are code page 932 bytes written out here.

#include "support/RecordBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QTest>

#include <optional>

namespace ServerFixtures {

using RecordBytes::hx;
using RecordBytes::put16;
using RecordBytes::putText;

// 東京都, 千代田区, 法人税申告, 月期, 株式会社ミルトナ in code page 932.
inline const QByteArray Tokyo = hx("938c8b9e9373");
inline const QByteArray Chiyoda = hx("90e791e393638be6");
inline const QByteArray CorporateTax = hx("9640906c90c5905c8d90");
inline const QByteArray Monthly = hx("8c8e8afa");
inline const QByteArray Milton = hx("8a948eae89ef8ed0837e838b83678369");

struct Rec final {
    qint32 TurnNum = 1;
    qint16 Deleted = 0;
    QByteArray EntrustAddr = Tokyo;
    QByteArray EntrustName = "ABC Trading";
    QByteArray WorkContents = CorporateTax;
    QByteArray Remarks = "none";
    qint16 DoneYear = 30;
    qint16 DoneMonth = 4;
    qint16 DoneDay = 15;
};

// A corporate client's record: offsets and widths of the 296-byte layout.
inline QByteArray record(const Rec& r)
{
    QByteArray b(296, '\0');
    const auto bits = static_cast<quint32>(r.TurnNum);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    put16(b, 4, r.Deleted);
    put16(b, 6, 1);
    putText(b, 12, 50, r.EntrustAddr);
    putText(b, 62, 30, r.EntrustName);
    put16(b, 92, -1);
    put16(b, 96, 30);
    put16(b, 98, 3);
    putText(b, 100, 6, Monthly);
    putText(b, 106, 30, r.WorkContents);
    putText(b, 136, 30, "filed");
    put16(b, 166, r.DoneYear);
    put16(b, 168, r.DoneMonth);
    put16(b, 170, r.DoneDay);
    put16(b, 172, -1);
    put16(b, 182, -1);
    putText(b, 186, 30, "Sato");
    putText(b, 216, 80, r.Remarks);
    return b;
}

// Records numbered first, first + 1, ...; the names tell them apart.
inline QByteArray records(qint32 first, int count, const QByteArray& tag)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        Rec r;
        r.TurnNum = first + i;
        r.EntrustName = tag + ' ' + QByteArray::number(first + i);
        bytes += record(r);
    }
    return bytes;
}

// The same records with record n's deletion flag set.
inline QByteArray withDeleted(QByteArray file, int n)
{
    put16(file, (n - 1) * 296 + 4, 1);
    return file;
}

// OfficeReg.csv of a corporation, period 平成30年4月1日 to 平成31年3月31日.
inline QByteArray officeFile(const QByteArray& address = Tokyo)
{
    QByteArray names = "\"Sato Ichiro\",\"Suzuki Hanako\"";
    for (int i = 2; i < 12; ++i)
        names += ",\"\"";
    QByteArray bytes = "30\r\n31\r\n4\r\n3\r\n1\r\n31\r\n#TRUE#\r\n\"" + address + "\"\r\n\"" +
                       Milton + "\"\r\n" + names + "\r\n";
    for (int i = 0; i < 12; ++i)
        bytes += i == 1 ? QByteArray("\"H30.12.31\"\r\n") : QByteArray("\"\"\r\n");
    return bytes;
}

// An office's files: the data folder's by their names, and year files (in a folder of their
// own) with the office data beside them.
struct OfficeFiles final {
    std::optional<QByteArray> data;
    std::optional<QByteArray> history;
    std::optional<QByteArray> office;
    struct Year final {
        QString name;
        QByteArray bytes;
        std::optional<QByteArray> officeCopy;
    };
    QList<Year> years;

    // Every file by the name it has in a data folder once exported with its year files.
    QMap<QString, QByteArray> byName() const
    {
        QMap<QString, QByteArray> files;
        if (data)
            files.insert(QStringLiteral("Vandrel01.dat"), *data);
        if (history)
            files.insert(QStringLiteral("Vandrel_Bup.dat"), *history);
        if (office)
            files.insert(QStringLiteral("OfficeReg.csv"), *office);
        for (const Year& year : years) {
            files.insert(year.name, year.bytes);
            if (year.officeCopy) {
                QString copy = year.name;
                if (copy.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive))
                    copy.chop(4);
                files.insert(copy + QStringLiteral("_事務所.csv"), *year.officeCopy);
            }
        }
        return files;
    }
};

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lays the files out: the data folder's three in folder, the year files in yearFolder. Returns
// the year files' paths in the order given.
inline QStringList layOut(const OfficeFiles& files, const QString& folder,
                          const QString& yearFolder)
{
    QStringList yearPaths;
    QDir().mkpath(folder);
    QDir().mkpath(yearFolder);
    if (files.data)
        writeFile(QDir(folder).filePath(QStringLiteral("Vandrel01.dat")), *files.data);
    if (files.history)
        writeFile(QDir(folder).filePath(QStringLiteral("Vandrel_Bup.dat")), *files.history);
    if (files.office)
        writeFile(QDir(folder).filePath(QStringLiteral("OfficeReg.csv")), *files.office);
    const QMap<QString, QByteArray> all = files.byName();
    for (const OfficeFiles::Year& year : files.years) {
        const QString path = QDir(yearFolder).filePath(year.name);
        writeFile(path, year.bytes);
        yearPaths << path;
    }
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().endsWith(QStringLiteral("_事務所.csv")))
            writeFile(QDir(yearFolder).filePath(it.key()), it.value());
    }
    return yearPaths;
}

// Every file of folder by name (the lock a run leaves behind is none of them).
inline QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

} // namespace ServerFixtures
