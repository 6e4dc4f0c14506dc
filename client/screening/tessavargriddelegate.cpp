#include "client/screening/tessavargriddelegate.h"

#include "client/screening/tessavarwatchlist.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/cellcache.h"
#include "platform/ui/tickdelegate.h"

#include <QApplication>
#include <QPainter>

TessavarGridDelegate::TessavarGridDelegate(const Layout &layout, std::function<int()> currentRow,
                                           std::function<QString()> namads, QObject *parent)
    : QStyledItemDelegate(parent), m_layout(layout), m_currentRow(std::move(currentRow)), m_namads(std::move(namads)),
      m_tick(new qui::TickDelegate(this, qdata::DataSetModel::RawValueRole)), m_cells(std::make_unique<qui::CellCache>())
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
    const int current = m_currentRow ? m_currentRow() : -1;
    look.highlighted = index.row() == current || (option.state & (QStyle::State_Selected | QStyle::State_HasFocus));
    look.shaded = m_layout.shadedColumns.contains(index.column());
    if (index.column() == m_layout.rowNumberColumn) {
        look.fieldCell = false;
        look.text = QString::number(index.data(qdata::DataSetModel::RecNoRole).toInt());
    } else if (index.column() == m_layout.watchColumn) {
        look.fieldCell = false;
        const QString namad = index.sibling(index.row(), m_layout.namadColumn).data(qdata::DataSetModel::RawValueRole).toString();
        if (m_namads && tessavar::isWatched(m_namads(), namad))
            look.text = QStringLiteral("!");
    } else if (const auto *model = qobject_cast<const qdata::DataSetModel *>(index.model());
               model && model->fieldIndex(index.column()) < 0) {
        look.fieldCell = false; // a column without a field draws nothing of its own
    }
    return look;
}

void TessavarGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CellLook look = lookOf(option, index);
    QStyleOptionViewItem opt = option;
    if (look.shaded)
        opt.backgroundBrush = opt.palette.button();
    if (look.highlighted) {
        opt.state |= QStyle::State_Selected;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            opt.palette.setColor(group, QPalette::Highlight, skyBlue());
            opt.palette.setColor(group, QPalette::HighlightedText, Qt::black);
        }
        opt.font.setBold(true);
        opt.fontMetrics = QFontMetrics(opt.font);
    }

    if (look.fieldCell) {
        const qui::TickDelegate::Prepared prepared = m_tick->prepare(&opt, index);
        const auto draw = [&prepared](QPainter *p, const QStyleOptionViewItem &o) {
            qui::TickDelegate::drawPrepared(p, o, prepared);
        };
        if (!qui::TickDelegate::markStaysInside(opt.rect, prepared)) {
            draw(painter, opt); // a pixmap of the cell would cut the strokes
            return;
        }
        const int variant = (1 + int(prepared.mark)) | int(prepared.strong) << 3 | prepared.metricsHeight << 4;
        m_cells->paint(painter, option, opt, variant, draw);
        return;
    }

    initStyleOption(&opt, index);
    opt.text = look.text;
    if (!look.text.isEmpty())
        opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = Qt::AlignCenter;
    if (index.column() == m_layout.watchColumn) {
        opt.palette.setColor(QPalette::Text, QColor(0xc0, 0x00, 0x00));
        opt.palette.setColor(QPalette::HighlightedText, QColor(0xc0, 0x00, 0x00));
        opt.font.setBold(true);
    }
    m_cells->paint(painter, option, opt, 0, [](QPainter *p, const QStyleOptionViewItem &o) {
        const QWidget *widget = o.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, widget);
    });
}
