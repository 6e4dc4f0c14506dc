/*
 * Paints the screening grid's cells and keeps their drawn looks for reuse. lookOf decides a cell's
 * highlight, shading, text and whether it is a field cell; prepareCell turns that into a styled
 * option, a cache variant and a draw function; paint either draws in place or goes through the
 * cell cache. For views that draw their own pass, beginPass records everything a look rests on,
 * and drops the kept looks when that record changes. keptLook then keys each cell on a few cheap
 * values and returns a stored pixmap, or null for cells paint() must draw, until endPass closes
 * the pass.
 */
#include "client/screening/tessavargriddelegate.h"

#include "client/screening/tessavarwatchlist.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/cellcache.h"
#include "platform/ui/tickdelegate.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QPainter>

#include <atomic>

namespace {

// A single counter shared by every delegate, so no two calls anywhere return the same number; the
// first call returns 1.
quint64 newGeneration()
{
    static std::atomic<quint64> generations{0};
    return ++generations;
}

} // namespace

// The generation is taken at once, so even the first pass's looks carry a number unique to this
// delegate.
TessavarGridDelegate::TessavarGridDelegate(const Layout &layout, std::function<int()> currentRow,
                                           std::function<QString()> namads, QObject *parent)
    : QStyledItemDelegate(parent), m_layout(layout), m_currentRow(std::move(currentRow)), m_namads(std::move(namads)),
      m_tick(new qui::TickDelegate(this, qdata::DataSetModel::RawValueRole)), m_cells(std::make_unique<qui::CellCache>()),
      m_keptGeneration(newGeneration())
{
}

void TessavarGridDelegate::setCellCacheEnabled(bool enabled)
{
    m_cells->setEnabled(enabled);
}

bool TessavarGridDelegate::cellCacheEnabled() const
{
    return m_cells->isEnabled();
}

int TessavarGridDelegate::cachedCells() const
{
    return m_cells->count();
}

quint64 TessavarGridDelegate::cellsDrawn() const
{
    return m_cells->drawn();
}

TessavarGridDelegate::~TessavarGridDelegate() = default;

QColor TessavarGridDelegate::skyBlue()
{
    return QColor(0xa6, 0xca, 0xf0); // clSkyBlue
}

TessavarGridDelegate::CellLook TessavarGridDelegate::lookOf(const QStyleOptionViewItem &option,
                                                            const QModelIndex &index) const
{
    CellLook look;
    // Without a callback the current row is -1, so only the option's selection or focus can
    // highlight.
    const int current = m_currentRow ? m_currentRow() : -1;
    look.highlighted = index.row() == current || (option.state & (QStyle::State_Selected | QStyle::State_HasFocus));
    look.shaded = m_layout.shadedColumns.contains(index.column());
    if (index.column() == m_layout.rowNumberColumn) {
        look.fieldCell = false;
        look.text = QString::number(index.data(qdata::DataSetModel::RecNoRole).toInt());
    } else if (index.column() == m_layout.watchColumn) {
        look.fieldCell = false;
        // The symbol comes from the namad column of the same row as its raw value; the watch
        // column shows "!" only when the callback exists and isWatched accepts it.
        const QString namad = index.sibling(index.row(), m_layout.namadColumn).data(qdata::DataSetModel::RawValueRole).toString();
        if (m_namads && tessavar::isWatched(m_namads(), namad))
            look.text = QStringLiteral("!");
    } else if (const auto *model = qobject_cast<const qdata::DataSetModel *>(index.model());
               model && model->fieldIndex(index.column()) < 0) {
        look.fieldCell = false; // a column without a field draws nothing of its own
    }
    return look;
}

// The option a cell is drawn from, its variant for the cell cache and how it
// is drawn; `direct` when it must be drawn in place (the strokes of its mark
// would leave a kept pixmap).
struct TessavarGridDelegate::Prepared
{
    QStyleOptionViewItem option;
    int variant = 0;
    bool direct = false;
    qui::CellCache::Draw draw;
};

void TessavarGridDelegate::prepareCell(const QStyleOptionViewItem &given, const QModelIndex &index,
                                       Prepared *cell) const
{
    const CellLook look = lookOf(given, index);
    QStyleOptionViewItem &opt = cell->option;
    opt = given;
    if (look.shaded)
        opt.backgroundBrush = opt.palette.button();
    if (look.highlighted) {
        opt.state |= QStyle::State_Selected;
        // Set in all three groups so the sky blue holds whether the window is active, inactive or
        // disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            opt.palette.setColor(group, QPalette::Highlight, skyBlue());
            opt.palette.setColor(group, QPalette::HighlightedText, Qt::black);
        }
        opt.font.setBold(true);
        // Recomputed because text layout reads the option's metrics, which would still describe
        // the regular font.
        opt.fontMetrics = QFontMetrics(opt.font);
    }

    if (look.fieldCell) {
        const qui::TickDelegate::Prepared prepared = m_tick->prepare(&opt, index);
        cell->draw = [prepared](QPainter *p, const QStyleOptionViewItem &o) {
            qui::TickDelegate::drawPrepared(p, o, prepared);
        };
        // A pixmap of the cell would cut the strokes.
        cell->direct = !qui::TickDelegate::markStaysInside(opt.rect, prepared);
        // Packs mark+1 into the low bits, strong into bit 3 and the metrics height from bit 4;
        // e.g. mark value 2, strong, height 16 gives 3 | 8 | 256 = 267.
        cell->variant = (1 + int(prepared.mark)) | int(prepared.strong) << 3 | prepared.metricsHeight << 4;
        return;
    }

    // The model fills the option first, but its text is then replaced by the look's text, so the
    // model's display value never shows here.
    initStyleOption(&opt, index);
    opt.text = look.text;
    // Empty text sets no HasDisplay flag, so a fieldless column draws only its background.
    if (!look.text.isEmpty())
        opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = Qt::AlignCenter;
    if (index.column() == m_layout.watchColumn) {
        // Dark red both normally and when highlighted, so the mark stays visible on sky blue.
        opt.palette.setColor(QPalette::Text, QColor(0xc0, 0x00, 0x00));
        opt.palette.setColor(QPalette::HighlightedText, QColor(0xc0, 0x00, 0x00));
        opt.font.setBold(true);
    }
    cell->variant = 0;
    cell->direct = false;
    cell->draw = [](QPainter *p, const QStyleOptionViewItem &o) {
        const QWidget *widget = o.widget;
        // Falls back to the application style when the option has no widget, as the base delegate
        // does.
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, widget);
    };
}

void TessavarGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Prepared cell;
    prepareCell(option, index, &cell);
    if (cell.direct) {
        cell.draw(painter, cell.option);
        return;
    }
    // Both options go to the cache: the one the view gave and the prepared one it draws from.
    m_cells->paint(painter, option, cell.option, cell.variant, cell.draw);
}

// ---------------------------------------------------------------- a view's pass

size_t qHash(const TessavarGridDelegate::KeptKey &k, size_t seed) noexcept
{
    // Combines the same seven fields that operator== compares, so equal keys always hash equal.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, k.column);
    seed = combine(seed, k.state);
    seed = combine(seed, k.width);
    seed = combine(seed, k.height);
    seed = combine(seed, k.content);
    seed = combine(seed, k.highlighted);
    return combine(seed, k.text);
}

bool TessavarGridDelegate::PassSetting::operator==(const PassSetting &o) const
{
    return model == o.model && style == o.style && widget == o.widget && enabled == o.enabled
           && state == o.state && features == o.features && direction == o.direction
           && displayAlignment == o.displayAlignment && decorationAlignment == o.decorationAlignment
           && decorationPosition == o.decorationPosition && decorationSize == o.decorationSize
           && elide == o.elide && showDecorationSelected == o.showDecorationSelected
           && viewItemPosition == o.viewItemPosition && background == o.background
           && paletteKey == o.paletteKey && font == o.font && metrics == o.metrics && locale == o.locale
           && viewportFill == o.viewportFill && viewportColour == o.viewportColour && dpr == o.dpr
           && renderHints == o.renderHints && painterFont == o.painterFont && columns == o.columns;
}

bool TessavarGridDelegate::beginPass(const QStyleOptionViewItem &base, const QPainter *painter,
                                     const QAbstractItemModel *viewModel)
{
    // Closed first, so that any early false return leaves keptLook giving null.
    m_passReady = false;
    m_passModel = viewModel;
    const auto *model = qobject_cast<const qdata::DataSetModel *>(viewModel);
    if (!m_cells->isEnabled() || !model || !painter)
        return false;

    PassSetting s;
    s.model = model;
    s.widget = base.widget;
    s.style = base.widget ? base.widget->style() : nullptr;
    s.enabled = base.widget && base.widget->isEnabled();
    s.state = int(base.state);
    s.features = int(base.features);
    s.direction = int(base.direction);
    s.displayAlignment = int(base.displayAlignment);
    s.decorationAlignment = int(base.decorationAlignment);
    s.decorationPosition = int(base.decorationPosition);
    s.decorationSize = base.decorationSize;
    s.elide = int(base.textElideMode);
    s.showDecorationSelected = base.showDecorationSelected;
    s.viewItemPosition = int(base.viewItemPosition);
    // 0 means no brush; OR-ing 1 keeps a solid brush whose colour reads as 0 distinct from no
    // brush.
    s.background = base.backgroundBrush.style() == Qt::NoBrush ? 0 : (base.backgroundBrush.color().rgba64() | 1);
    // Pattern and gradient brushes are not captured by one colour, so such passes are not cached.
    if (base.backgroundBrush.style() != Qt::NoBrush && base.backgroundBrush.style() != Qt::SolidPattern)
        return false;
    s.paletteKey = base.palette.cacheKey();
    s.font = base.font;
    // The metrics read again only for other metrics (a kept copy holds its font).
    const QFontMetrics &fm = base.fontMetrics;
    // The eight values are read again only when the metrics differ from the last ones seen.
    if (!m_passMetrics || !(m_passMetrics->first == fm))
        m_passMetrics.emplace(fm, std::array<int, 8>{fm.ascent(), fm.descent(), fm.height(), fm.leading(),
                                                     fm.lineSpacing(), fm.averageCharWidth(), fm.maxWidth(),
                                                     fm.xHeight()});
    s.metrics = m_passMetrics->second;
    s.locale = base.locale;
    // Only a scroll area has a viewport; for other widgets both fields keep their defaults.
    if (const auto *view = qobject_cast<const QAbstractScrollArea *>(base.widget)) {
        const QWidget *viewport = view->viewport();
        s.viewportFill = viewport->autoFillBackground();
        s.viewportColour = viewport->palette().brush(viewport->backgroundRole()).color().rgba64();
    }
    // A painter without a device counts as ratio 1.0.
    s.dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    s.renderHints = int(painter->renderHints());
    s.painterFont = painter->font();
    // What each column draws, and the alignment its field's cells get.
    for (int column = 0; column < model->columnCount(); ++column) {
        ColumnKind kind = ColumnKind::Field;
        if (column == m_layout.rowNumberColumn)
            kind = ColumnKind::RowNumber;
        else if (column == m_layout.watchColumn)
            kind = ColumnKind::Watch;
        else if (model->fieldIndex(column) < 0)
            kind = ColumnKind::Empty;
        // Alignment is sampled from row 0 only; with no rows or no alignment it is recorded as -1.
        const QVariant alignment = model->rowCount() > 0
                                       ? model->data(model->index(0, column), Qt::TextAlignmentRole)
                                       : QVariant();
        s.columns.push_back({kind, alignment.isValid() ? alignment.toInt() : -1});
    }

    // Any difference from the previous pass's setting invalidates every kept look.
    if (!(s == m_passSetting)) {
        clearKept();
        m_passSetting = std::move(s);
    }
    // Even in an unchanged setting, more than 4096 looks or 16 MiB (16,777,216 bytes) of pixmaps
    // starts afresh.
    if (m_kept.size() > kMaxKept || m_keptBytes > kMaxKeptBytes)
        clearKept();
    // Read once per pass, so keptLook calls no callbacks per cell; changes during the pass are not
    // seen until the next beginPass.
    m_passCurrent = m_currentRow ? m_currentRow() : -1;
    m_passWatch = bool(m_namads);
    m_passNamads = m_passWatch ? m_namads() : QString();
    m_passReady = true;
    return true;
}

void TessavarGridDelegate::clearKept()
{
    // Every pointer keptLook has returned becomes invalid here; the new generation tells views
    // that an old address now means nothing.
    m_kept.clear();
    m_keptLooks.clear();
    m_keptBytes = 0;
    m_keptGeneration = newGeneration();
}

void TessavarGridDelegate::endPass()
{
    // Only closes the pass; the kept looks stay for the next one.
    m_passReady = false;
}

const QPixmap *TessavarGridDelegate::keptLook(const QPainter *painter, const QStyleOptionViewItem &given,
                                              const QModelIndex &index)
{
    // A focused cell is always drawn in place, and a cell of another model than the pass's is not
    // served.
    if (!m_passReady || index.model() != m_passModel || (given.state & QStyle::State_HasFocus))
        return nullptr;
    const int column = index.column();
    // Columns past those recorded at beginPass get null, so paint() draws them.
    if (column < 0 || column >= int(m_passSetting.columns.size()))
        return nullptr;
    KeptKey key;
    key.column = column;
    key.state = int(given.state);
    key.width = given.rect.width();
    key.height = given.rect.height();
    // Mirrors lookOf's highlight, but with the current row taken at beginPass; focus was already
    // excluded.
    key.highlighted = index.row() == m_passCurrent || (given.state & QStyle::State_Selected);
    switch (m_passSetting.columns[column].kind) {
    case ColumnKind::RowNumber:
        key.content = index.data(qdata::DataSetModel::RecNoRole).toInt();
        break;
    case ColumnKind::Watch: {
        const QString namad =
            index.sibling(index.row(), m_layout.namadColumn).data(qdata::DataSetModel::RawValueRole).toString();
        key.content = m_passWatch && tessavar::isWatched(m_passNamads, namad) ? 1 : 0;
        break;
    }
    case ColumnKind::Empty:
        break;
    case ColumnKind::Field: {
        const qui::TickDelegate::Mark mark = m_tick->markOf(index);
        key.content = int(mark);
        // Only a text mark adds the display text to the key, so cells with the same check or cross
        // share one look.
        if (mark == qui::TickDelegate::Mark::Text)
            key.text = index.data(Qt::DisplayRole).toString();
        break;
    }
    }

    auto found = m_kept.constFind(key);
    if (found == m_kept.cend()) {
        Prepared cell;
        // A key seen for the first time is prepared and drawn once; later cells with the same key
        // reuse the result.
        prepareCell(given, index, &cell);
        QPixmap pm = cell.direct ? QPixmap() : m_cells->pixmapFor(painter, given, cell.option, cell.variant, cell.draw);
        const QPixmap *look = nullptr; // drawn in place by paint()
        if (!pm.isNull()) {
            // Counted at four bytes per pixel: a 100×20 pixmap adds 8,000.
            m_keptBytes += qint64(pm.width()) * pm.height() * 4;
            // A deque's push_back leaves earlier elements in place, so pointers returned before
            // stay valid while looks are added.
            m_keptLooks.push_back(std::move(pm));
            look = &m_keptLooks.back();
        }
        // A null look is stored too, so later cells with this key return null without being
        // prepared again.
        found = m_kept.insert(key, look);
    }
    return *found;
}
