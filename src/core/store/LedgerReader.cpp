#include "core/store/LedgerReader.h"

#include "core/store/LedgerFile.h"
#include "core/store/LedgerRecord.h"

LedgerReader::LedgerReader(QString path) : m_path(std::move(path)) {}

Status LedgerReader::open()
{
    if (Status opened = m_file.open(m_path, SystemFile::Mode::Read); !opened.ok())
        return opened;
    // Whatever is read whole is read in blocks only as far: a file far past the most records a
    // ledger holds (a sparse file of gigabytes) is not a ledger to be turned into text.
    if (m_file.size() > LedgerFile::ReadLimit) {
        m_file.close();
        return Status::failure(SystemFile::tooLarge(m_path, m_file.size(), LedgerFile::ReadLimit));
    }
    m_count = LedgerFile::countFromLength(m_file.size());
    m_end = std::min(qint64(m_count) * LedgerRecord::Size, m_file.size());
    m_read = 0;
    return Status::success();
}

Result<QByteArray> LedgerReader::next()
{
    const qint64 wanted = std::min(qint64(BlockRecords) * LedgerRecord::Size, m_end - m_read);
    if (wanted <= 0)
        return Result<QByteArray>::success(QByteArray());
    Result<QByteArray> block = m_file.read(m_read, wanted);
    if (!block.ok())
        return block;
    if (block.value().size() != wanted)
        return Result<QByteArray>::failure(
            QStringLiteral("ファイル「%1」は読み込んでいる間に短くなりました。")
                .arg(SystemFile::shown(m_path)));
    m_read += wanted;
    return block;
}
