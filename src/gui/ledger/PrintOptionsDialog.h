#pragma once

#include "gui/ledger/PrintDialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The options before the print preview: 並び順 (登録順 or 委嘱者別), whether deleted records
// are printed, and 元号 (令和に換算 or 平成のまま). It names the file to be printed and where
// the header comes from. プレビュー accepts it, キャンセル rejects it.
class PrintOptionsDialog final : public QDialog {
    Q_OBJECT

public:
    explicit PrintOptionsDialog(const PrintRequest& request, QWidget* parent = nullptr);

    // The options as the controls stand.
    LedgerPrint::Options options() const;

private:
    QLabel* Label1 = nullptr; // the file
    QRadioButton* opt_Registration = nullptr;
    QRadioButton* opt_ByClient = nullptr;
    QCheckBox* chk_WithDeleted = nullptr;
    QRadioButton* opt_Reiwa = nullptr;
    QRadioButton* opt_Heisei = nullptr;
    QLabel* Label2 = nullptr; // the header's source
    QPushButton* cmd_Preview = nullptr;
    QPushButton* cmd_Cancel = nullptr;
};
