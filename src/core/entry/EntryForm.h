#pragma once

#include <QString>

#include <array>

// What the entry panel holds, as plain values: the texts of its boxes (multi-line texts with
// CR LF line breaks, as they are stored) and the states of its check boxes and options. The
// window copies its controls into one of these, so the checks and the record building need no
// window.
struct EntryForm final {
    QString TurnNum;
    QString Delete;
    std::array<qint16, 3> Devision{}; // check states: 0 not ticked, 1 ticked, 2 greyed
    bool Corporation = false;
    bool Individual = false;
    QString EntrustAddr;
    QString EntrustName;
    QString WorkYear;     // txt_Date(0)
    QString WorkMonth;    // cmb_Date(1)
    QString WorkYearUnit; // cmb_Date(0)
    QString WorkContents;
    QString WorkDisposal;
    QString DoneYear;  // txt_Date(1)
    QString DoneMonth; // cmb_Date(2)
    QString DoneDay;   // cmb_Date(4)
    bool AppendLetter = false;
    bool NonAppendLetter = false;
    QString ProxyYear;  // txt_Date(2)
    QString ProxyMonth; // cmb_Date(3)
    QString ProxyDay;   // cmb_Date(5)
    std::array<bool, 2> Charge{};
    QString ChargeName;
    QString Remarks;
};
