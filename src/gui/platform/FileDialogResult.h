#pragma once

#include <QString>

#include <utility>

// The outcome of one file dialog: the path exactly as chosen, or a cancel.
struct FileDialogResult final {
    bool accepted = false;
    QString path;

    static FileDialogResult chosen(QString chosenPath) { return {true, std::move(chosenPath)}; }
    static FileDialogResult cancelled() { return {}; }
};
