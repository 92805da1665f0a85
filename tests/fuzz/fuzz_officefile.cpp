// libFuzzer target: the reader of OfficeReg.csv on any bytes. It must never crash, read out of
// bounds or overflow, and a file it reads must come back the same after it is saved and read
// again (what the office window saves is what it loads).

#include "core/office/OfficeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Result<OfficeRecord> read = OfficeFile::parse(bytes);
    if (!read.ok())
        return 0;
    const Result<QByteArray> saved = OfficeFile::saveBytes(read.value());
    if (!saved.ok())
        return 0; // a text the file cannot hold (a double quote) is refused before saving
    const Result<OfficeRecord> again = OfficeFile::parse(saved.value());
    if (!again.ok() || !(again.value() == read.value()))
        std::abort();
    return 0;
}
