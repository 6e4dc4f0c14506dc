#pragma once

#include <QHeaderView>
#include <QSet>

// The screening grid's title row: titles centred and wrapped onto two lines,
// and the titles of the tick columns in a smaller font.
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

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QSet<int> m_small;
};
