#pragma once

#include <QStyledItemDelegate>

class QPainterPath;

namespace qui {

// Draws the screening marks: a cell whose raw value is a single no-break space
// (U+00A0) gets a green check mark, an empty or null cell a red cross, and any
// other value ("ندارد", "*", a number) its text. The raw value is read from
// `rawRole` (the display text when that role has no value). A background brush
// set in the option by the caller is painted under every kind of cell.
class TickDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TickDelegate)

public:
    enum class Mark { Check, Cross, Text };

    static constexpr int DefaultRawRole = Qt::UserRole + 1;

    explicit TickDelegate(QObject *parent = nullptr, int rawRole = Qt::DisplayRole);

    void setRawRole(int role);
    int rawRole() const;

    static Mark markFor(const QVariant &raw);
    // The mark of a cell: markFor() of its raw value (its display text when
    // the raw role has no value).
    Mark markOf(const QModelIndex &index) const;

    // The two shapes, fitted into `box`.
    static QPainterPath checkPath(const QRectF &box);
    static QPainterPath crossPath(const QRectF &box);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // paint() in two steps, for callers that keep drawn cells: the option a
    // cell is drawn from (the model's roles applied; a check or cross cell has
    // no text of its own) and its mark, then the drawing from that option
    // alone. `given` is the option passed in: its font metrics and state size
    // the strokes.
    struct Prepared
    {
        Mark mark = Mark::Text;
        int metricsHeight = 0;
        bool strong = false;
    };
    Prepared prepare(QStyleOptionViewItem *option, const QModelIndex &index) const;
    static void drawPrepared(QPainter *painter, const QStyleOptionViewItem &option, const Prepared &prepared);
    // Whether the check or cross, strokes included, lies within the cell.
    static bool markStaysInside(const QRect &cell, const Prepared &prepared);

protected:
    // Keeps a background brush that the caller put into the option (a shaded
    // column) unless the model gives one of its own.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    static QRectF markBox(const QRectF &cell, const Prepared &prepared, qreal *penWidth);

    int m_rawRole;
};

} // namespace qui
