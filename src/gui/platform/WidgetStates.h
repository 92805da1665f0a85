#pragma once

#include <QPushButton>

#include <optional>
#include <span>
#include <vector>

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

// A state that holds only while something runs: the rows are applied when it is made, and
// when it ends every button they name gets back what they changed.
template <typename Ui> class Held final {
public:
    Held(const Ui& ui, std::span<const Row<Ui>> rows) : m_ui(ui)
    {
        for (const Row<Ui>& row : rows) {
            const QPushButton* button = ui.*row.button;
            m_before.push_back(
                {row.button, row.enabled ? std::optional<bool>(button->isEnabled()) : std::nullopt,
                 row.visible ? std::optional<bool>(!button->isHidden()) : std::nullopt});
        }
        apply(ui, rows);
    }
    ~Held() { apply(m_ui, std::span<const Row<Ui>>(m_before)); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    const Ui& m_ui;
    std::vector<Row<Ui>> m_before;
};

} // namespace WidgetStates
