#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Draws the meetings grid: the two icon columns show the notice-document and
// the web-page picture in every row, 2 pixels right of and below the cell's
// top-left corner; the other cells are drawn as usual.
class MajmaGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MajmaGridDelegate)

public:
    MajmaGridDelegate(int documentColumn, int pageColumn, QObject *parent = nullptr);

    void setPictures(const QPixmap &document, const QPixmap &page);

    // The pictures, drawn once: a page with a folded corner, and a globe.
    static QPixmap documentPicture();
    static QPixmap pagePicture();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_documentColumn;
    int m_pageColumn;
    QPixmap m_document;
    QPixmap m_page;
};
