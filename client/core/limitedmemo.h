#pragma once

#include <QPlainTextEdit>

// A plain-text box that holds at most `maxLength` characters, whether typed,
// pasted or dropped: the part of an insertion that does not fit is cut off,
// and the rest of the text stays as it was.
class TLimitedMemo final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TLimitedMemo(int maxLength, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(TLimitedMemo)

    int maxLength() const { return m_maxLength; }
    // The number of characters held.
    int length() const;

Q_SIGNALS:
    // After every change, with the number of characters held.
    void lengthChanged(int length);

private:
    void cutExcess();

    int m_maxLength;
    QString m_previous; // the text before the last change
    bool m_cutting = false;
};
