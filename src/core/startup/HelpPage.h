#pragma once

#include <QString>
#include <QStringList>

// Where the user manual (index.html) is found. The manual is installed with the program, so it
// is looked for next to it rather than at one fixed path: in the folder named by the environment
// variable MILTONA_HELP_DIR when that is set, then in "help" beside the program (the build
// tree), then in share/miltona/help of the installation the program runs from.
class HelpPage final {
public:
    static QString fileName() { return QStringLiteral("index.html"); }

    // Looks in the folders above for an executable in executableDir; helpDirVariable is the
    // value of MILTONA_HELP_DIR (empty when it is not set).
    static HelpPage locate(const QString& executableDir, const QString& helpDirVariable);
    // The same for the running program and its environment.
    static HelpPage locate();

    bool found() const { return !m_path.isEmpty(); }
    // The manual's index.html, or the empty text when no folder holds it.
    const QString& path() const { return m_path; }
    // The folders looked at, in the order they were tried.
    const QStringList& searchedFolders() const { return m_searched; }

    // The short note the help window shows instead of a manual that was not found. Its title,
    // and so the window's caption, says that the manual is missing.
    QString missingNote() const;

private:
    QString m_path;
    QStringList m_searched;
};
