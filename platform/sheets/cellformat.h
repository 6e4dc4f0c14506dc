#pragma once

#include "platform/sheets/color.h"

#include <QString>

#include <optional>

namespace qsheets {

struct Font
{
    QString name = QStringLiteral("Arial");
    double size = 10;                  // points
    std::optional<Rgb> color;          // empty: the automatic (window text) colour
    bool bold = false;

    friend bool operator==(const Font &, const Font &) = default;
};

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Center, Top };

// Thin lines in the automatic colour on the sides that are set.
struct Borders
{
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;

    static constexpr Borders allThin() { return {true, true, true, true}; }
    constexpr bool any() const { return left || right || top || bottom; }

    friend bool operator==(const Borders &, const Borders &) = default;
};

// How a cell looks. A value type: a workbook keeps each distinct format once and
// cells refer to it by its id.
struct CellFormat
{
    Font font;
    std::optional<Rgb> fill;           // solid fill; empty: no fill
    Borders borders;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;

    friend bool operator==(const CellFormat &, const CellFormat &) = default;
};

} // namespace qsheets
