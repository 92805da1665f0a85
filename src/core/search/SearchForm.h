#pragma once

#include "core/search/SearchConditions.h"

#include <QString>

#include <array>
#include <variant>

// What the 絞込 dialog holds, as plain values: the texts as typed, the ticks and the choices.
// Dates are written 年.月.日 in stored Heisei numbers (30.4.1; full-width digits and "/" too),
// years as the stored Heisei number, as the entry panel takes them. An empty box is no
// condition, and neither is a text beside a ticked 空欄: the box is put aside, keeping its text.
struct SearchForm final {
    QString client;
    bool clientBlank = false;
    QString address;
    bool addressBlank = false;
    QString doneFrom;
    QString doneTo;
    QString yearFrom;
    QString yearTo;
    QString contents;
    bool contentsBlank = false;
    QString disposal;
    bool disposalBlank = false;
    QString charge;
    bool chargeBlank = false;
    std::array<bool, 3> devision{};
    SearchConditions::ClientKind clientKind = SearchConditions::ClientKind::Any;
    SearchConditions::Attachment attachment = SearchConditions::Attachment::Any;
    bool includeDeleted = false;

    bool operator==(const SearchForm&) const = default;

    // The conditions, or the first box that cannot be searched for and why: a date not written
    // 年.月.日, a year that is no whole number, then whatever else SearchConditions::problem()
    // finds.
    std::variant<SearchConditions, SearchProblem> conditions() const;
};
