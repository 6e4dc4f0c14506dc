#pragma once

#include <QDialog>

class QCheckBox;

// The two-date comparison of the screening table (form variable
// `quarvelHistoryFrm`), created once at start-up. While it is showing, the
// screening dataset's filter takes its rule from this window: with `CheckBox5`
// (total-sales growth) checked, rows whose adjustment cannot pass are left out.
class TquarvelHistoryFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TquarvelHistoryFrm(QWidget *parent = nullptr);
    ~TquarvelHistoryFrm() override;
    Q_DISABLE_COPY_MOVE(TquarvelHistoryFrm)

    QCheckBox *CheckBox5; // total-sales growth; checked at creation
};
