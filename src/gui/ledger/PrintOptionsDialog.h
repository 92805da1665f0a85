#pragma once

#include "gui/ledger/PrintDialogs.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The options before the print preview: 並び順 (登録順 or 委嘱者別), whether deleted records
// are printed, 元号 (令和に換算 or 平成のまま), the box of the form for an assistant
// accountant's own commission, and the office data the header is printed from, which the user
// may change. It names the file to be printed. プレビュー accepts it, キャンセル rejects it.
class PrintOptionsDialog final : public QDialog {
    Q_OBJECT

public:
    explicit PrintOptionsDialog(const PrintRequest& request, QWidget* parent = nullptr);

    // The options as the controls stand.
    LedgerPrint::Options options() const;

private:
    void cmd_Office_Click();
    void showOffice(const PrintOfficeText& office);

    std::function<std::optional<PrintOfficeText>(QWidget*)> m_chooseOffice;
    QLabel* Label1 = nullptr; // the file
    QRadioButton* opt_Registration = nullptr;
    QRadioButton* opt_ByClient = nullptr;
    QCheckBox* chk_WithDeleted = nullptr;
    QRadioButton* opt_Reiwa = nullptr;
    QRadioButton* opt_Heisei = nullptr;
    QCheckBox* chk_OwnCommission = nullptr;
    QLabel* Label2 = nullptr; // the office file
    QLabel* Label3 = nullptr; // what the header takes from it
    QPushButton* cmd_Office = nullptr;
    QPushButton* cmd_Preview = nullptr;
    QPushButton* cmd_Cancel = nullptr;
};
