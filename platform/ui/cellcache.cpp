#include "platform/ui/cellcache.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <optional>

namespace qui {

namespace {

// Fonts and palettes seen before their tables start again (with an empty cache).
constexpr std::size_t kMaxFonts = 64;
constexpr std::size_t kMaxPalettes = 64;

bool plainBrush(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
}

quint64 brushKey(const QBrush &brush)
{
    // NoBrush and a transparent colour draw alike but are kept apart: the
    // style may test the brush's style.
    return brush.style() == Qt::NoBrush ? 0 : (brush.color().rgba64() | 1);
}

} // namespace

size_t CellCache::Key::hashOf(const Key &k, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, k.text);
    seed = combine(seed, k.variant);
    seed = combine(seed, k.size.width());
    seed = combine(seed, k.size.height());
    seed = combine(seed, k.state);
    seed = combine(seed, k.features);
    seed = combine(seed, k.alignment);
    seed = combine(seed, k.font);
    seed = combine(seed, k.colours[0]);
    seed = combine(seed, k.colours[1]);
    seed = combine(seed, k.colours[2]);
    return seed;
}

CellCache::CellCache(qsizetype maxBytes) : m_pixmaps(maxBytes) {}

CellCache::~CellCache() = default;

void CellCache::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void CellCache::clear()
{
    m_pixmaps.clear();
    m_fonts.clear();
    m_palettes.clear();
    ++m_epoch;
}

int CellCache::fontId(const QStyleOptionViewItem &option)
{
    // The metrics may come from another font than the option's (a caller that
    // makes the font bold and keeps the metrics): both count.
    const QFontMetrics &fm = option.fontMetrics;
    std::optional<std::array<int, 8>> metrics;
    const auto measured = [&] {
        if (!metrics)
            metrics = std::array<int, 8>{fm.ascent(),      fm.descent(),          fm.height(),   fm.leading(),
                                         fm.lineSpacing(), fm.averageCharWidth(), fm.maxWidth(), fm.xHeight()};
        return *metrics;
    };
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        FontEntry &e = m_fonts[i];
        if (e.font == option.font && (e.fm == fm || e.metrics == measured()))
            return int(i);
    }
    if (m_fonts.size() >= kMaxFonts)
        clear(); // the ids are about to mean other fonts
    m_fonts.push_back({option.font, fm, measured()});
    return int(m_fonts.size()) - 1;
}

int CellCache::paletteId(const QPalette &palette)
{
    // A palette with the same cache key has the same colours; a changed copy
    // gets a new key and is compared colour by colour.
    const qint64 cacheKey = palette.cacheKey();
    for (std::size_t i = 0; i < m_palettes.size(); ++i) {
        if (m_palettes[i].cacheKey == cacheKey)
            return int(i);
    }
    Colours colours;
    std::size_t n = 0;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &b = palette.brush(group, QPalette::ColorRole(role));
            if (!plainBrush(b))
                return -1;
            colours[n++] = brushKey(b);
        }
    }
    for (std::size_t i = 0; i < m_palettes.size(); ++i) {
        if (m_palettes[i].colours == colours)
            return int(i);
    }
    if (m_palettes.size() >= kMaxPalettes)
        clear(); // the ids are about to mean other palettes
    m_palettes.push_back({cacheKey, colours});
    return int(m_palettes.size()) - 1;
}

bool CellCache::makeKey(const QPainter *painter, const QStyleOptionViewItem &given,
                        const QStyleOptionViewItem &prepared, int variant, Key *key, QColor *under)
{
    if (!prepared.icon.isNull() || (prepared.features & (QStyleOptionViewItem::HasCheckIndicator
                                                         | QStyleOptionViewItem::HasDecoration)))
        return false;
    // The focus frame is stroked along curves, and their flattening depends on
    // where the cell lies: the focused cell is drawn in place.
    if ((prepared.state | given.state) & QStyle::State_HasFocus)
        return false;
    if (prepared.rect.isEmpty() || prepared.rect != given.rect || !plainBrush(prepared.backgroundBrush)
        || !plainBrush(given.backgroundBrush))
        return false;
    // What the view shows under the cell: its viewport's own opaque background.
    const auto *view = qobject_cast<const QAbstractScrollArea *>(prepared.widget);
    const QWidget *viewport = view ? view->viewport() : nullptr;
    if (!viewport || !viewport->autoFillBackground())
        return false;
    const QBrush back = viewport->palette().brush(viewport->backgroundRole());
    if (back.style() != Qt::SolidPattern || back.color().alpha() != 255)
        return false;
    *under = back.color();

    key->text = prepared.text;
    key->variant = variant;
    key->size = prepared.rect.size();
    key->dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    key->state = int(prepared.state);
    key->givenState = int(given.state);
    key->features = int(prepared.features) | int(given.features) << 8 | int(prepared.viewItemPosition) << 16
                    | int(prepared.showDecorationSelected) << 20 | int(prepared.widget->isEnabled()) << 21;
    key->alignment = int(prepared.displayAlignment);
    key->direction = int(prepared.direction);
    key->elide = int(prepared.textElideMode);

    key->style = prepared.widget->style();
    key->colours = {brushKey(prepared.backgroundBrush), brushKey(given.backgroundBrush), back.color().rgba64()};
    // The ids hold together only when no table started again on the way.
    for (;;) {
        const quint64 epoch = m_epoch;
        key->font = fontId(prepared);
        key->palette = paletteId(prepared.palette);
        key->givenPalette = paletteId(given.palette);
        if (key->palette < 0 || key->givenPalette < 0)
            return false;
        if (epoch == m_epoch)
            break;
    }
    return true;
}

void CellCache::paint(QPainter *painter, const QStyleOptionViewItem &given, const QStyleOptionViewItem &prepared,
                      int variant, const Draw &draw)
{
    const QPixmap pm = pixmapFor(painter, given, prepared, variant, draw);
    if (pm.isNull()) {
        ++m_drawn;
        draw(painter, prepared);
        return;
    }
    painter->drawPixmap(prepared.rect.topLeft(), pm);
}

QPixmap CellCache::pixmapFor(const QPainter *painter, const QStyleOptionViewItem &given,
                             const QStyleOptionViewItem &prepared, int variant, const Draw &draw)
{
    Key key;
    QColor under;
    if (!m_enabled || !makeKey(painter, given, prepared, variant, &key, &under))
        return QPixmap();
    if (const QPixmap *pm = m_pixmaps.object(key))
        return *pm;

    ++m_drawn;
    auto *pm = new QPixmap((QSizeF(key.size) * key.dpr).toSize());
    pm->setDevicePixelRatio(key.dpr);
    pm->fill(under);
    {
        QPainter p(pm);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        QStyleOptionViewItem row = given;
        row.rect.moveTo(0, 0);
        // The row panel the view drew under the cell, then the cell.
        const QWidget *widget = prepared.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewRow, &row, &p, widget);
        QStyleOptionViewItem cell = prepared;
        cell.rect.moveTo(0, 0);
        draw(&p, cell);
    }
    const QPixmap copy = *pm;
    const qsizetype bytes = qsizetype(pm->width()) * pm->height() * 4;
    m_pixmaps.insert(key, pm, bytes);
    return copy;
}

} // namespace qui
