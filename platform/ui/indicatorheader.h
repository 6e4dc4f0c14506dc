#pragma once

#include <QHeaderView>

namespace qui {

// The indicator column of a data grid: a narrow vertical header that does not
// number the rows; it marks the view's current row with a small triangle
// pointing into the row.
class IndicatorHeader final : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndicatorHeader)

public:
    static constexpr int Width = 12;

    explicit IndicatorHeader(QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

} // namespace qui
