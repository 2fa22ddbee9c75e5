#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "board/image_element.h"
#include "engine/board_model.h"

namespace tollvane {

// The board's elements that a press reaches, each with its widget. An element's model is the
// board model's (`BoardModel::Of`), its place the board's geometry (`PlaceOf`).
class ElementTable {
  public:
    struct Row {
        BoardElement element;
        ImageElement* widget;
    };

    void Add(BoardElement element, ImageElement* widget) { rows_.push_back({element, widget}); }
    const std::vector<Row>& Rows() const { return rows_; }

    ImageElement* WidgetOf(BoardElement element) const {
        const auto at = std::find_if(rows_.begin(), rows_.end(),
                                     [&](const Row& row) { return row.element == element; });
        return at != rows_.end() ? at->widget : nullptr;
    }

    std::optional<BoardElement> ElementOf(const QWidget* widget) const {
        const auto at = std::find_if(rows_.begin(), rows_.end(),
                                     [&](const Row& row) { return row.widget == widget; });
        return at != rows_.end() ? std::optional(at->element) : std::nullopt;
    }

  private:
    std::vector<Row> rows_;
};

}  // namespace tollvane
