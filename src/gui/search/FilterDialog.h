#pragma once

#include "core/search/SearchForm.h"
#include "gui/platform/Reporter.h"

#include <QDialog>

#include <array>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 絞込: the conditions the ledger list is sifted by. Each box is a condition when something is
// in it; 空欄 beside a box looks for records with nothing in that field. 絞込 checks what is
// typed (a wrong box is marked, told and focused) and hands the conditions to the window, which
// closes the dialog once it has sifted the list; キャンセル closes it and changes nothing. The
// window keeps one for as long as it is loaded, so what was typed is there the next time.
class FilterDialog final : public QDialog {
    Q_OBJECT

public:
    FilterDialog(Dialogs& dialogs, QWidget* parent);

    // The lists of 内容, 処理 and 担当税理士, as the entry panel has them.
    void setLists(const QStringList& contents, const QStringList& disposal,
                  const QStringList& charges);

    // The controls as plain values.
    SearchForm form() const;
    void setForm(const SearchForm& form);

    // The conditions found nothing: the user is told, and the dialog stays for other ones.
    void tellNothingFound();

signals:
    // 絞込 was pressed with conditions that can be searched for.
    void searchRequested(const SearchConditions& conditions);

private:
    void cmd_FilterApply_Click();
    void cmd_FilterClear_Click();
    QWidget* boxOf(SearchField field) const;
    // A box is put aside while 空欄 is ticked beside it.
    void pairWithBlank(QCheckBox* blank, QWidget* box);

    Reporter m_report;
    QLabel* lbl_FilterIntro = nullptr;
    QLineEdit* txt_FilterClient = nullptr;
    QCheckBox* chk_FilterClientBlank = nullptr;
    QLineEdit* txt_FilterAddress = nullptr;
    QCheckBox* chk_FilterAddressBlank = nullptr;
    QLineEdit* txt_FilterDoneFrom = nullptr;
    QLineEdit* txt_FilterDoneTo = nullptr;
    QLineEdit* txt_FilterYearFrom = nullptr;
    QLineEdit* txt_FilterYearTo = nullptr;
    QComboBox* cmb_FilterContents = nullptr;
    QCheckBox* chk_FilterContentsBlank = nullptr;
    QComboBox* cmb_FilterDisposal = nullptr;
    QCheckBox* chk_FilterDisposalBlank = nullptr;
    QComboBox* cmb_FilterCharge = nullptr;
    QCheckBox* chk_FilterChargeBlank = nullptr;
    std::array<QCheckBox*, 3> chk_FilterDevision{};
    QRadioButton* opt_FilterAnyKind = nullptr;
    QRadioButton* opt_FilterCorporation = nullptr;
    QRadioButton* opt_FilterIndividual = nullptr;
    QRadioButton* opt_FilterAnyAttachment = nullptr;
    QRadioButton* opt_FilterAttached = nullptr;
    QRadioButton* opt_FilterNotAttached = nullptr;
    QCheckBox* chk_FilterWithDeleted = nullptr;
    QPushButton* cmd_FilterClear = nullptr;
    QPushButton* cmd_FilterApply = nullptr;
    QPushButton* cmd_FilterClose = nullptr;
};
