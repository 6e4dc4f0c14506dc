#pragma once

#include <QCache>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStyleOptionViewItem>

#include <array>
#include <functional>
#include <vector>

class QPainter;

namespace qui {

// Drawn item-view cells kept as pixmaps: a cell whose look was drawn once is
// copied afterwards instead of being laid out, shaped and stroked again.
//
// The key holds everything that decides the look: the text, what the delegate
// draws besides the option (`variant`, e.g. a mark), the cell's size and the
// device's pixel ratio, state, features, alignment, direction and elide mode,
// the font and its metrics, the background brush, every palette colour, and
// the view's own background under the cell. So a value, font, palette or
// column width that changes gives a new key and the cell is drawn afresh; the
// old pixmaps leave as the cache fills, least recently used first.
//
// The pixmap holds the cell as the view would show it: the view's background,
// the row panel the view draws under every cell, then the delegate's drawing,
// which the style clips to the cell. Cells that cannot be copied exactly are
// drawn directly: the focused cell (its frame is antialiased along curves),
// icons, check indicators, brushes other than plain colours, and views whose
// viewport does not fill its own opaque background.
class CellCache final
{
public:
    using Draw = std::function<void(QPainter *, const QStyleOptionViewItem &)>;

    explicit CellCache(qsizetype maxBytes = qsizetype(32) << 20);
    ~CellCache();
    Q_DISABLE_COPY_MOVE(CellCache)

    // `given` is the option the view passed to the delegate (it draws the row
    // panel under the cell); `prepared` the option the cell is drawn from;
    // `draw` paints the cell from `prepared` (with its rect moved as needed).
    void paint(QPainter *painter, const QStyleOptionViewItem &given, const QStyleOptionViewItem &prepared,
               int variant, const Draw &draw);
    // The pixmap paint() would copy into the cell (drawn and kept now if it
    // was not kept yet), without painting; null when the cell is drawn
    // directly (the cache off, or a cell that cannot be copied exactly).
    QPixmap pixmapFor(const QPainter *painter, const QStyleOptionViewItem &given,
                      const QStyleOptionViewItem &prepared, int variant, const Draw &draw);

    // Off: every cell is drawn directly; what was kept stays for when it is on again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void clear();
    int count() const { return int(m_pixmaps.count()); }
    // Cells drawn anew since the cache was made (kept or not).
    quint64 drawn() const { return m_drawn; }

private:
    struct Key
    {
        QString text;
        int variant = 0;
        QSize size;
        qreal dpr = 1;
        int state = 0;
        int givenState = 0;
        int features = 0;              // with the view item's position and whether the view is enabled
        int alignment = 0;
        int direction = 0;
        int elide = 0;
        int font = 0;
        int palette = 0;
        int givenPalette = 0;
        const void *style = nullptr;
        // The two background brushes and the viewport's colour.
        std::array<quint64, 3> colours{};

        friend bool operator==(const Key &a, const Key &b)
        {
            return a.variant == b.variant && a.size == b.size && a.dpr == b.dpr && a.state == b.state
                   && a.givenState == b.givenState && a.features == b.features && a.alignment == b.alignment && a.direction == b.direction
                   && a.elide == b.elide && a.font == b.font && a.palette == b.palette
                   && a.givenPalette == b.givenPalette && a.style == b.style && a.colours == b.colours
                   && a.text == b.text;
        }
        static size_t hashOf(const Key &k, size_t seed) noexcept;
        friend size_t qHash(const Key &k, size_t seed = 0) noexcept { return hashOf(k, seed); }
    };

    struct FontEntry
    {
        QFont font;
        QFontMetrics fm;
        std::array<int, 8> metrics;
    };
    using Colours = std::array<quint64, 3 * QPalette::NColorRoles>;
    struct PaletteEntry
    {
        qint64 cacheKey;
        Colours colours;
    };

    bool makeKey(const QPainter *painter, const QStyleOptionViewItem &given, const QStyleOptionViewItem &prepared,
                 int variant, Key *key, QColor *under);
    int fontId(const QStyleOptionViewItem &option);
    int paletteId(const QPalette &palette); // -1: a brush that is not a plain colour

    QCache<Key, QPixmap> m_pixmaps;
    std::vector<FontEntry> m_fonts;
    std::vector<PaletteEntry> m_palettes;
    quint64 m_epoch = 0; // moves with every clear()
    quint64 m_drawn = 0;
    bool m_enabled = true;
};

} // namespace qui
