#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLocale>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qui {
class CellCache;
class TickDelegate;
}

// Draws the cells of the screening grid:
// - the current row, and any selected or focused cell, bold on sky blue;
// - the tick cells through qui::TickDelegate (green check for the pass mark,
//   red cross for an empty or missing value, other values as text);
// - the row number (1-based position in the current order and filter) in the
//   row-number column, and "!" in the watch-list column for a symbol of the
//   watch list;
// - the "%" columns on the button-face colour.
// Each drawn look is kept (qui::CellCache) and copied when a cell shows it
// again, so a reload of the same market shapes no text anew.
class TessavarGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TessavarGridDelegate)

public:
    struct Layout
    {
        int rowNumberColumn = 0;
        int watchColumn = 1;
        int namadColumn = 2;
        QSet<int> shadedColumns;          // button-face background
    };

    // `currentRow` gives the dataset's current row (-1 when none); `namads`
    // the watch list's membership string.
    TessavarGridDelegate(const Layout &layout, std::function<int()> currentRow, std::function<QString()> namads,
                         QObject *parent = nullptr);
    ~TessavarGridDelegate() override;

    static QColor skyBlue();

    // What the cell shows and how, without painting: for tests and for paint().
    struct CellLook
    {
        bool highlighted = false;         // bold on sky blue
        bool shaded = false;              // button-face background
        QString text;                     // row number or "!" for the columns without a field
        bool fieldCell = true;            // drawn through the tick delegate
    };
    CellLook lookOf(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Off: every cell is drawn directly (for comparisons).
    void setCellCacheEnabled(bool enabled);
    bool cellCacheEnabled() const;
    int cachedCells() const;
    quint64 cellsDrawn() const; // cells drawn anew, not copied from the cache

    // A view's pass over its cells, for views that draw the cells themselves
    // (TessavarGridView). beginPass() takes the view's option (as
    // initViewItemOption gives it) and the painter; between it and endPass(),
    // keptLook() gives the drawing of a cell whose look was drawn before in
    // this setting straight from what it keys on (column, state, size,
    // current row, mark and text), the option and the cell cache's full key
    // made once per look instead of once per cell; the view copies it into
    // the cell, which it covers whole and opaquely (the view's background,
    // the row panel, then the cell). It stays valid until the next
    // beginPass(). It is null for a cell that paint() must draw in place (the
    // focused cell, a mark whose strokes leave the cell): the view then draws
    // the row panel and calls paint() as for any cell. beginPass() returns
    // false when the cell cache is off, the model is not a dataset's or the
    // cells' background is a pattern; the table view then draws every cell.
    // Any change of the setting (font, palette, style, model, columns, the
    // painter's device) starts afresh.
    bool beginPass(const QStyleOptionViewItem &base, const QPainter *painter, const QAbstractItemModel *model);
    const QPixmap *keptLook(const QPainter *painter, const QStyleOptionViewItem &given, const QModelIndex &index);
    void endPass();
    int keptLooks() const { return int(m_kept.size()); }
    // Moves whenever the kept looks go, to a number no delegate had before:
    // a look's address means another look then.
    quint64 keptGeneration() const { return m_keptGeneration; }

    struct KeptKey
    {
        int column = 0;
        int state = 0;
        int width = 0;
        int height = 0;
        int content = 0; // the mark, the row number or whether the symbol is watched
        bool highlighted = false;
        QString text;
        friend bool operator==(const KeptKey &a, const KeptKey &b)
        {
            return a.column == b.column && a.state == b.state && a.width == b.width && a.height == b.height
                   && a.content == b.content && a.highlighted == b.highlighted && a.text == b.text;
        }
    };

private:
    struct Prepared;
    void prepareCell(const QStyleOptionViewItem &given, const QModelIndex &index, Prepared *cell) const;

    enum class ColumnKind { Field, RowNumber, Watch, Empty };
    struct ColumnSetting
    {
        ColumnKind kind = ColumnKind::Field;
        int alignment = -1;
        friend bool operator==(const ColumnSetting &a, const ColumnSetting &b)
        {
            return a.kind == b.kind && a.alignment == b.alignment;
        }
    };
    // Everything a cell's look rests on besides its key.
    struct PassSetting
    {
        const void *model = nullptr;
        const void *style = nullptr;
        const void *widget = nullptr;
        bool enabled = false;
        int state = 0;
        int features = 0;
        int direction = 0;
        int displayAlignment = 0;
        int decorationAlignment = 0;
        int decorationPosition = 0;
        QSize decorationSize;
        int elide = 0;
        bool showDecorationSelected = false;
        int viewItemPosition = 0;
        quint64 background = 0;
        qint64 paletteKey = 0;
        QFont font;
        std::array<int, 8> metrics{};
        QLocale locale;
        bool viewportFill = false;
        quint64 viewportColour = 0;
        qreal dpr = 0;
        int renderHints = 0;
        QFont painterFont;
        std::vector<ColumnSetting> columns;
        bool operator==(const PassSetting &o) const;
    };
    // The looks kept for passes, whose pixmaps the cell cache may have let go.
    static constexpr qsizetype kMaxKept = 4096;
    static constexpr qint64 kMaxKeptBytes = qint64(16) << 20;
    void clearKept();

    Layout m_layout;
    std::function<int()> m_currentRow;
    std::function<QString()> m_namads;
    qui::TickDelegate *m_tick;
    std::unique_ptr<qui::CellCache> m_cells;

    // The looks by key (null: drawn in place), in storage where they stay
    // while others are added, so that a pass's looks can be taken before any
    // is drawn.
    QHash<KeptKey, const QPixmap *> m_kept;
    std::deque<QPixmap> m_keptLooks;
    qint64 m_keptBytes = 0;
    quint64 m_keptGeneration;
    PassSetting m_passSetting;
    std::optional<std::pair<QFontMetrics, std::array<int, 8>>> m_passMetrics;
    const QAbstractItemModel *m_passModel = nullptr;
    bool m_passReady = false;
    bool m_passWatch = false;
    int m_passCurrent = -1;
    QString m_passNamads;
};

size_t qHash(const TessavarGridDelegate::KeptKey &k, size_t seed = 0) noexcept;
