// The button states that the search and the views of other files put the window in, one table
// per command; a button without a row keeps its state.
#include "gui/ledger/LedgerWindow.h"

namespace {

using Row = WidgetStates::Row<LedgerWindowUi>;
using Ui = LedgerWindowUi;
constexpr bool On = true;
constexpr bool Off = false;

// 検索指定, 検　索 and 解　除 (解　除 shares its place with 検索指定, so one of them is shown).
constexpr Row RangeAppointedState[]{
    {&Ui::cmd_FindAppoint, Off, Off},
    {&Ui::cmd_Cancel, Off, On},
    {&Ui::cmd_Find, On},
};
constexpr Row RangeMarkedState[]{
    {&Ui::cmd_FindAppoint, Off, Off},
    {&Ui::cmd_Find, Off},
    {&Ui::cmd_Cancel, On, On},
};
constexpr Row RangeReleasedState[]{
    {&Ui::cmd_Cancel, Off, Off},
    {&Ui::cmd_FindAppoint, On, On},
};

// A year file is only looked at: nothing that writes a record or closes the year, and 戻　る
// in the place of 読　込(一期間).
constexpr Row YearFileOpenedState[]{
    {&Ui::cmd_Addnew, Off},    {&Ui::cmd_Regist, Off},    {&Ui::cmd_Delete, Off},
    {&Ui::cmd_Amend, Off},     {&Ui::cmd_AllOpen, Off},   {&Ui::cmd_Renew, Off},
    {&Ui::cmd_Open, Off, Off}, {&Ui::cmd_Return, On, On},
};
// The history of all periods is looked at too: a record registered here would go to the data
// file unseen, and the year to close is not the one shown.
constexpr Row AllPeriodsOpenedState[]{
    {&Ui::cmd_Addnew, Off},       {&Ui::cmd_Regist, Off},  {&Ui::cmd_Renew, Off},
    {&Ui::cmd_AllOpen, Off, Off}, {&Ui::cmd_Back, On, On},
};
// Back on the data file, from either view: its commands, and neither 戻　る.
constexpr Row DataViewReturnedState[]{
    {&Ui::cmd_Addnew, On},     {&Ui::cmd_Regist, Off},  {&Ui::cmd_Delete, On},
    {&Ui::cmd_Amend, On},      {&Ui::cmd_Renew, On},    {&Ui::cmd_AllOpen, On, On},
    {&Ui::cmd_Back, Off, Off}, {&Ui::cmd_Open, On, On}, {&Ui::cmd_Return, Off, Off},
};

} // namespace

std::span<const Row> LedgerWindow::maintenanceRows(CommandState state)
{
    switch (state) {
    case CommandState::RangeAppointed:
        return RangeAppointedState;
    case CommandState::RangeMarked:
        return RangeMarkedState;
    case CommandState::RangeReleased:
        return RangeReleasedState;
    case CommandState::YearFileOpened:
        return YearFileOpenedState;
    case CommandState::AllPeriodsOpened:
        return AllPeriodsOpenedState;
    case CommandState::DataViewReturned:
        return DataViewReturnedState;
    case CommandState::Loaded:
    case CommandState::NewEntry:
    case CommandState::Registered:
    case CommandState::Shown:
        break;
    }
    return {};
}
