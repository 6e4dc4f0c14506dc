#pragma once

#include <QDialog>

class QPdfDocument;
class QPdfView;
class TTitlePanel;
namespace qui {
class HotSpot;
}

// The PDF viewer of the help guides: a title panel over the guide's pages. It
// keeps the last guide loaded until another one is opened.
class TpdfViewerFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TpdfViewerFrm(QWidget *parent = nullptr);
    ~TpdfViewerFrm() override;
    Q_DISABLE_COPY_MOVE(TpdfViewerFrm)

    TTitlePanel *Panel1;
    qui::HotSpot *Label5;  // close
    QPdfView *WebBrowser1; // the guide's pages

    // Loads the local file `path` (not shown yet); false when it cannot be read
    // as a PDF. The previous guide stays until then.
    bool navigate(const QString &path);
    QString currentFile() const { return m_file; }
    QPdfDocument *document() const { return m_document; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPdfDocument *m_document;
    QString m_file;
};
