// Every state the commands put the ledger window's buttons in, one table each, read in one
// switch. A button without a row in a table keeps its state: 閉じる, the two 戻　る and 解　除
// keep theirs through registration, and the search and the views change only what they
// concern.
#include "gui/ledger/LedgerWindow.h"

#include "gui/platform/WidgetStates.h"

#include <QPushButton>

namespace {

using Row = WidgetStates::Row<LedgerWindowUi>;
using Ui = LedgerWindowUi;
constexpr bool On = true;
constexpr bool Off = false;

// The buttons as the load leaves them: the first of each pair that shares a place shown, the
// second hidden; 登録 and 検　索 wait for their commands.
constexpr Row LoadedState[]{
    {&Ui::cmd_Addnew, On, On},      {&Ui::cmd_Regist, Off, On},  {&Ui::cmd_Show, On, On},
    {&Ui::cmd_First, On, On},       {&Ui::cmd_Previous, On, On}, {&Ui::cmd_Next, On, On},
    {&Ui::cmd_Last, On, On},        {&Ui::cmd_Delete, On, On},   {&Ui::cmd_Amend, On, On},
    {&Ui::cmd_FindAppoint, On, On}, {&Ui::cmd_Cancel, Off, Off}, {&Ui::cmd_Find, Off, On},
    {&Ui::cmd_Open, On, On},        {&Ui::cmd_Return, Off, Off}, {&Ui::cmd_AllOpen, On, On},
    {&Ui::cmd_Back, Off, Off},      {&Ui::cmd_CSV, On, On},      {&Ui::cmd_Renew, On, On},
    {&Ui::cmd_Close, On, On},       {&Ui::cmd_Print, On},
};

// After 新規 only 登録 can be pressed; after 登録 only 表示, which recounts the data file and
// brings every command back. 印刷 follows the same rule.
constexpr Row NewEntryState[]{
    {&Ui::cmd_Addnew, Off}, {&Ui::cmd_Regist, On},       {&Ui::cmd_Show, Off},
    {&Ui::cmd_First, Off},  {&Ui::cmd_Previous, Off},    {&Ui::cmd_Next, Off},
    {&Ui::cmd_Last, Off},   {&Ui::cmd_Delete, Off},      {&Ui::cmd_Amend, Off},
    {&Ui::cmd_Renew, Off},  {&Ui::cmd_FindAppoint, Off}, {&Ui::cmd_CSV, Off},
    {&Ui::cmd_Find, Off},   {&Ui::cmd_Open, Off},        {&Ui::cmd_AllOpen, Off},
    {&Ui::cmd_Print, Off},
};
constexpr Row RegisteredState[]{
    {&Ui::cmd_Addnew, Off}, {&Ui::cmd_Regist, Off},      {&Ui::cmd_Show, On},
    {&Ui::cmd_First, Off},  {&Ui::cmd_Previous, Off},    {&Ui::cmd_Next, Off},
    {&Ui::cmd_Last, Off},   {&Ui::cmd_Delete, Off},      {&Ui::cmd_Amend, Off},
    {&Ui::cmd_Renew, Off},  {&Ui::cmd_FindAppoint, Off}, {&Ui::cmd_CSV, Off},
    {&Ui::cmd_Find, Off},   {&Ui::cmd_Open, Off},        {&Ui::cmd_AllOpen, Off},
    {&Ui::cmd_Print, Off},
};
constexpr Row ShownState[]{
    {&Ui::cmd_Addnew, On}, {&Ui::cmd_Regist, Off},     {&Ui::cmd_Show, On},
    {&Ui::cmd_First, On},  {&Ui::cmd_Previous, On},    {&Ui::cmd_Next, On},
    {&Ui::cmd_Last, On},   {&Ui::cmd_Delete, On},      {&Ui::cmd_Amend, On},
    {&Ui::cmd_Renew, On},  {&Ui::cmd_FindAppoint, On}, {&Ui::cmd_CSV, On},
    {&Ui::cmd_Find, On},   {&Ui::cmd_Open, On},        {&Ui::cmd_AllOpen, On},
    {&Ui::cmd_Print, On},
};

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
// The window's events run while a long range is marked, so no command may start meanwhile;
// every button gets its state back afterwards.
constexpr Row MarkingState[]{
    {&Ui::cmd_Addnew, Off},      {&Ui::cmd_Regist, Off},   {&Ui::cmd_Show, Off},
    {&Ui::cmd_First, Off},       {&Ui::cmd_Previous, Off}, {&Ui::cmd_Next, Off},
    {&Ui::cmd_Last, Off},        {&Ui::cmd_Delete, Off},   {&Ui::cmd_Amend, Off},
    {&Ui::cmd_FindAppoint, Off}, {&Ui::cmd_Cancel, Off},   {&Ui::cmd_Find, Off},
    {&Ui::cmd_Open, Off},        {&Ui::cmd_Return, Off},   {&Ui::cmd_AllOpen, Off},
    {&Ui::cmd_Back, Off},        {&Ui::cmd_CSV, Off},      {&Ui::cmd_Renew, Off},
    {&Ui::cmd_Close, Off},       {&Ui::cmd_Print, Off},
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

std::span<const Row> LedgerWindow::rowsOf(CommandState state)
{
    switch (state) {
    case CommandState::Loaded:
        return LoadedState;
    case CommandState::NewEntry:
        return NewEntryState;
    case CommandState::Registered:
        return RegisteredState;
    case CommandState::Shown:
        return ShownState;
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
    case CommandState::Marking:
        break;
    }
    return MarkingState;
}

void LedgerWindow::applyCommandState(CommandState state)
{
    WidgetStates::apply(m_ui, rowsOf(state));
}
