#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>

// The list texts of the records of a ledger file, made from the file's bytes when a row is read
// rather than all at once: the list of a full ledger decodes only the rows on screen, and keeps
// the file's bytes instead of half a million texts. Each text is exactly what
// ListTexts::rowTexts() gives for the record.
class ListRows final {
public:
    // Whole records, 296 bytes each; a short tail is ignored.
    explicit ListRows(QByteArray records);

    int count() const { return m_count; }
    // The text of column col of record index (from 0); empty outside the records or columns.
    QString text(int index, int col) const;
    QStringList rowTexts(int index) const;

    // Straight from the bytes of record index (from 0), which must be one of the records: its
    // deletion flag and its reference number, whole.
    qint16 deleted(int index) const;
    qint32 turnNum(int index) const;
    // The 296 bytes of record index; empty outside the records.
    QByteArrayView record(int index) const;
    // The whole records, as given.
    const QByteArray& bytes() const { return m_bytes; }

private:
    struct Decoded final {
        int index = -1;
        QStringList texts;
    };

    QByteArray m_bytes;
    int m_count = 0;
    // The rows decoded last, one slot per index modulo the size: a view asks for the same few
    // dozen rows over and over while it paints.
    mutable std::array<Decoded, 128> m_decoded;
};
