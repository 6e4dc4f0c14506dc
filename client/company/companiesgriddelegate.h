#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Cells of the company browser's grids: the row of the list's current record in
// the selection colours, every other row in the window colours. With a mark
// test: the first column shows the row number and the second "!" for a company
// on the watch list.
class CompaniesGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompaniesGridDelegate)

public:
    // `isMarked` gets the row's symbol; empty: no row-number and mark columns.
    explicit CompaniesGridDelegate(std::function<bool(const QString &namad)> isMarked = {},
                                   QObject *parent = nullptr);

    // The text a cell of the row-number or mark column shows.
    QString markText(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int NamadColumn = 2;

private:
    std::function<bool(const QString &)> m_isMarked;
};
