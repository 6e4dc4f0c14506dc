#pragma once

#include <QLabel>

namespace qui {

// A hot spot: an invisible, captionless label over a drawn area of a picture
// window, with a hand cursor and a hint, that reports clicks. A hot spot marked
// unavailable shows the no-entry cursor and its reason as the hint; one that
// tests its cursor then ignores clicks.
class HotSpot final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HotSpot)

public:
    explicit HotSpot(QWidget *parent = nullptr);

    void setHint(const QString &hint);
    QString hint() const;

    void setUnavailable(const QString &hint);
    void setAvailable(const QString &hint);
    bool isUnavailable() const;

    // Only hot spots that test their cursor ignore clicks while unavailable.
    void setTestsCursor(bool tests);
    bool testsCursor() const;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_testsCursor = false;
    bool m_pressed = false;
};

} // namespace qui
