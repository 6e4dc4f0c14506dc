/*
 * Draws the header's sections through the base class, but when the cache is on and a section's
 * look can be keyed, draws it once into a pixmap filled with the viewport's background and copies
 * that pixmap on later paints. lookKey builds the key from the section's style option, text, font
 * key, font metrics, size, pixel ratio, render hints, style, background colour and palette bytes.
 * It returns an empty key, which means the section is drawn in place, for sections with an icon or
 * brushes of their own, for a viewport whose background is not an opaque solid colour, and for
 * palettes holding other than plain brushes. The palette bytes, metrics and recent font keys sit
 * in mutable members and are rebuilt only when their source changes.
 */
#include "client/screening/tessavarheader.h"

#include <QPainter>
#include <QVarLengthArray>
#include <QStyleOptionHeaderV2>

TessavarHeaderView::TessavarHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    setSectionsClickable(true);
    setHighlightSections(false);
    setTextElideMode(Qt::ElideNone);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(8);
}

void TessavarHeaderView::setSmallTitleSections(const QSet<int> &sections)
{
    m_small = sections;
    viewport()->update();
}

QFont TessavarHeaderView::titleFont(int logicalIndex) const
{
    QFont f = font();
    if (m_small.contains(logicalIndex)) {
        const qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
        // A 9 point font becomes 7.5 points. A font sized in pixels reports no point size and is
        // treated as 9, so it also becomes 7.5. Nothing drops below 6 points.
        f.setPointSizeF(qMax<qreal>(6.0, size - 1.5));
    }
    return f;
}

QSize TessavarHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Room for two lines of title.
    s.setHeight(qMax(s.height(), fontMetrics().height() * 2 + 10));
    return s;
}

void TessavarHeaderView::setSectionCacheEnabled(bool enabled)
{
    m_cacheEnabled = enabled;
}

namespace {

// Looks that are kept before the table starts again.
constexpr qsizetype kMaxSections = 512;

using KeyBytes = QVarLengthArray<char, 1024>;

template <typename T>
void put(QByteArray &key, const T &value)
{
    key.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

template <typename T>
void put(KeyBytes &key, const T &value)
{
    key.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof(value)));
}

bool putBrush(QByteArray &key, const QBrush &brush)
{
    // A gradient, texture or hatched brush cannot be keyed, so the whole palette is then left out
    // of the cache.
    if (brush.style() != Qt::NoBrush && brush.style() != Qt::SolidPattern)
        return false;
    // ORing in 1 keeps a solid, fully transparent black from writing the 0 that stands for no
    // brush.
    put(key, brush.style() == Qt::NoBrush ? quint64(0) : (brush.color().rgba64() | 1));
    return true;
}

} // namespace

QByteArray TessavarHeaderView::lookKey(const QPainter *painter, const QRect &rect, int logicalIndex,
                                       QColor *under) const
{
    // What the base class draws the section from.
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    const QBrush button = opt.palette.brush(QPalette::Button);
    const QBrush window = opt.palette.brush(QPalette::Window);
    initStyleOptionForIndex(&opt, logicalIndex);
    // A section with a brush of its own is drawn with its brush origin moved: drawn in place.
    if (!opt.icon.isNull() || opt.palette.brush(QPalette::Button) != button
        || opt.palette.brush(QPalette::Window) != window)
        return {};
    const QWidget *port = viewport();
    const QBrush back = port->palette().brush(port->backgroundRole());
    // The pixmap is filled with this colour before the section is drawn into it, so the colour
    // must cover exactly like the widget's own fill.
    if (!port->autoFillBackground() || back.style() != Qt::SolidPattern || back.color().alpha() != 255)
        return {};
    *under = back.color();

    // The palette's part of the key, made once per palette: a palette with
    // the same cache key holds the same brushes.
    const qint64 paletteKey = opt.palette.cacheKey();
    if (!m_paletteBytes.valid || m_paletteBytes.cacheKey != paletteKey) {
        m_paletteBytes.valid = true;
        m_paletteBytes.cacheKey = paletteKey;
        m_paletteBytes.plain = true;
        m_paletteBytes.bytes.clear();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // The loop stops at the first brush that is not plain. That false result is kept for
            // this palette's cache key, so later calls return at once.
            for (int role = 0; role < QPalette::NColorRoles && m_paletteBytes.plain; ++role)
                m_paletteBytes.plain = putBrush(m_paletteBytes.bytes, opt.palette.brush(group, QPalette::ColorRole(role)));
        }
    }
    if (!m_paletteBytes.plain)
        return {};
    // The font's key, made again only for another font, and the metrics,
    // read again only for other metrics.
    const QString &font = fontKeyOf(painter->font());
    const QFontMetrics &fm = opt.fontMetrics;
    if (!m_metrics || !(m_metrics->metrics == fm)) {
        m_metrics.emplace();
        m_metrics->metrics = fm;
        m_metrics->values = {fm.ascent(), fm.descent(), fm.height(), fm.leading(), fm.averageCharWidth(), fm.maxWidth()};
    }

    KeyBytes key;
    const QString text = opt.text;
    // Each string's length goes before its UTF-16 bytes, so moving characters between the text and
    // the font key cannot give the same key.
    put(key, qsizetype(text.size()));
    key.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    put(key, qsizetype(font.size()));
    key.append(reinterpret_cast<const char *>(font.utf16()), font.size() * 2);
    for (int m : m_metrics->values)
        put(key, m);
    put(key, rect.size());
    put(key, painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    put(key, int(painter->renderHints()));
    put(key, int(opt.state));
    put(key, int(opt.position));
    put(key, int(opt.selectedPosition));
    put(key, int(opt.sortIndicator));
    put(key, int(opt.textAlignment));
    put(key, int(opt.iconAlignment));
    put(key, int(opt.orientation));
    put(key, int(opt.direction));
    put(key, int(opt.section));
    put(key, int(opt.textElideMode));
    put(key, bool(opt.isSectionDragTarget));
    put(key, style());
    put(key, under->rgba64());
    key.append(m_paletteBytes.bytes.constData(), m_paletteBytes.bytes.size());
    return QByteArray(key.constData(), key.size());
}

const QString &TessavarHeaderView::fontKeyOf(const QFont &font) const
{
    for (std::size_t i = 0; i < m_fontKeyCount; ++i) {
        if (m_fontKeys[i].font == font)
            return m_fontKeys[i].key;
    }
    // The first four fonts fill the slots in turn; after that they are overwritten in rotation, so
    // the fifth font goes to slot 0 and the sixth to slot 1.
    FontKey &slot = m_fontKeys[m_fontKeyCount < kFontKeys ? m_fontKeyCount++ : m_nextFontKey++ % kFontKeys];
    slot.font = font;
    slot.key = font.key();
    return slot.key;
}

void TessavarHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    // The base class keeps the painter's font unless the model gives one.
    painter->setFont(titleFont(logicalIndex));
    QColor under;
    // A disabled cache, an invalid rectangle or a section that cannot be keyed all leave the key
    // empty, and the section is drawn directly.
    const QByteArray key = m_cacheEnabled && rect.isValid() ? lookKey(painter, rect, logicalIndex, &under) : QByteArray();
    if (key.isEmpty()) {
        ++m_drawn;
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        return;
    }
    auto it = m_sections.constFind(key);
    if (it == m_sections.constEnd()) {
        ++m_drawn;
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // For example, an 80×40 section at a pixel ratio of 1.5 gets a 120×60 pixmap.
        QPixmap pm((QSizeF(rect.size()) * dpr).toSize());
        pm.setDevicePixelRatio(dpr);
        pm.fill(under);
        {
            QPainter p(&pm);
            // The painter's state is copied so the section looks the same as when drawn on the
            // header's painter; it is drawn at the pixmap's origin.
            p.setRenderHints(painter->renderHints());
            p.setFont(painter->font());
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            QHeaderView::paintSection(&p, QRect(QPoint(0, 0), rect.size()), logicalIndex);
        }
        // At 512 looks the whole table is emptied before the new look is added.
        if (m_sections.size() >= kMaxSections)
            m_sections.clear();
        it = m_sections.insert(key, pm);
    }
    painter->drawPixmap(rect.topLeft(), *it);
    painter->restore();
}
