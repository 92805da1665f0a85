#pragma once

#include "core/base/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// The arguments of one command of miltona-ledger, after its name: its paths in the order given
// and its options, anywhere among them. An argument that begins with "--" is an option; any
// other, "-" (standard output) included, is a path.
class ToolArguments final {
public:
    struct Option {
        QString name;      // "--office"
        QString valueName; // what must follow it, as a failure names it; empty for a switch
        // It takes every argument up to the next option, one at least: "--year a.dat b.dat".
        bool many = false;
    };

    // How a command's arguments go.
    struct Syntax {
        QString command;
        QString synopsis; // what follows the command, as the failure for wrong arguments shows
        qsizetype paths;  // how many paths the command takes
        QList<Option> options;
    };

    // The arguments, or the failure to report: an option the command does not take, one given
    // twice, one without its value, or not as many paths as the command takes. A command
    // without options answers an option with its synopsis.
    static Result<ToolArguments> read(const Syntax& syntax, const QStringList& arguments);

    // The failure for arguments that are not as syntax says, which shows how they go.
    static QString wrongArguments(const Syntax& syntax);

    const QStringList& paths() const { return m_paths; }
    const QString& path(qsizetype i) const { return m_paths.at(i); }
    bool has(const QString& option) const;
    // The value that followed the option; empty when it was not given.
    QString value(const QString& option) const;
    // The values of an option that takes many, in the order given.
    QStringList values(const QString& option) const;

private:
    QStringList m_paths;
    QList<std::pair<QString, QStringList>> m_options; // name and values, in the order given
};
