#pragma once

#include <QPushButton>

#include <optional>
#include <span>

// The states of a window's command buttons as data: one row per button, whether it is enabled
// and whether it is shown; nothing in a column means "left as it was". A window keeps one table
// of rows per state it can be put in and applies it with one call, so each state is read in one
// place instead of being spread over the handlers.
namespace WidgetStates {

template <typename Ui> struct Row {
    QPushButton* Ui::*button;
    std::optional<bool> enabled;
    std::optional<bool> visible = std::nullopt;
};

// Applies the rows, in order, to the buttons of ui.
template <typename Ui> void apply(const Ui& ui, std::span<const Row<Ui>> rows)
{
    for (const Row<Ui>& row : rows) {
        QPushButton* button = ui.*row.button;
        if (row.enabled)
            button->setEnabled(*row.enabled);
        if (row.visible)
            button->setVisible(*row.visible);
    }
}

} // namespace WidgetStates
