#pragma once

#include "core/base/Result.h"
#include "core/store/WholeFile.h"

#include <QByteArrayView>
#include <QString>

// Where an answer of miltona-ledger goes: standard output, or a file replaced as a whole. Every
// write says whether it worked, with the system's reason, so that a full disk or a closed
// output ends the tool with a message and a non-zero exit code instead of a cut-short answer
// taken for a whole one. Answers are written piece by piece, so a command can hand over its
// answer as it goes.
class ToolOutput {
public:
    ToolOutput() = default;
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;
    virtual ~ToolOutput() = default;

    virtual Status write(QByteArrayView bytes) = 0;
    // After the last write: a file takes its place only here.
    virtual Status finish() = 0;
};

// The process's standard output, written with the system's own calls.
class StandardOutput final : public ToolOutput {
public:
    Status write(QByteArrayView bytes) override;
    Status finish() override { return Status::success(); }
};

// A file that replaces the one at its path only once every byte is on disk.
class FileOutput final : public ToolOutput {
public:
    explicit FileOutput(const QString& path) : m_writer(path) {}
    Status open() { return m_writer.open(); }
    Status write(QByteArrayView bytes) override { return m_writer.write(bytes); }
    Status finish() override { return m_writer.commit(); }

private:
    WholeFile::Writer m_writer;
};
