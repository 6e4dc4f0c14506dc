#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPixmap>
#include <QSet>

#include <array>
#include <optional>

// The screening grid's title row: titles centred and wrapped onto two lines,
// and the titles of the tick columns in a smaller font.
//
// Each drawn section is kept as a pixmap and copied while its look stays the
// same: the key holds everything the style draws a section from (its title,
// size, state, position, sort indicator, alignment, font, palette, direction,
// style, the pixel ratio and what lies under it), so a reload repaints the
// titles without laying out their wrapped text again.
class TessavarHeaderView final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TessavarHeaderView)

public:
    explicit TessavarHeaderView(QWidget *parent = nullptr);

    void setSmallTitleSections(const QSet<int> &sections);
    bool hasSmallTitle(int logicalIndex) const { return m_small.contains(logicalIndex); }
    // The title font of a section: the header's font, smaller for tick columns.
    QFont titleFont(int logicalIndex) const;

    QSize sizeHint() const override;

    // Off: every section is drawn directly (for comparisons).
    void setSectionCacheEnabled(bool enabled);
    bool sectionCacheEnabled() const { return m_cacheEnabled; }
    quint64 sectionsDrawn() const { return m_drawn; } // drawn anew, not copied

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    // The key of a section's look; empty when it cannot be kept.
    QByteArray lookKey(const QPainter *painter, const QRect &rect, int logicalIndex, QColor *under) const;

    QSet<int> m_small;
    bool m_cacheEnabled = true;
    mutable QHash<QByteArray, QPixmap> m_sections;
    mutable quint64 m_drawn = 0;
    // Parts of the key made once and kept while their source stays the same.
    struct PaletteBytes
    {
        bool valid = false;
        bool plain = true;
        qint64 cacheKey = 0;
        QByteArray bytes;
    };
    struct FontKey
    {
        QFont font;
        QString key;
    };
    // The title fonts seen last (the header's and the tick columns' smaller one).
    static constexpr std::size_t kFontKeys = 4;
    mutable std::array<FontKey, kFontKeys> m_fontKeys;
    mutable std::size_t m_fontKeyCount = 0;
    mutable std::size_t m_nextFontKey = 0;
    const QString &fontKeyOf(const QFont &font) const;
    struct Metrics
    {
        QFontMetrics metrics{QFont()};
        std::array<int, 6> values{};
    };
    mutable std::optional<Metrics> m_metrics;
    mutable PaletteBytes m_paletteBytes;
};
