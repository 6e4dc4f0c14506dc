#include "client/core/limitedmemo.h"

#include <QTextCursor>
#include <QTextDocument>

TLimitedMemo::TLimitedMemo(int maxLength, QWidget *parent) : QPlainTextEdit(parent), m_maxLength(maxLength)
{
    connect(this, &QPlainTextEdit::textChanged, this, &TLimitedMemo::cutExcess);
}

int TLimitedMemo::length() const
{
    return int(toPlainText().size());
}

void TLimitedMemo::cutExcess()
{
    if (m_cutting)
        return;
    const QString text = toPlainText();
    const int excess = int(text.size()) - m_maxLength;
    if (excess > 0) {
        // The insertion is what lies between the parts that the text before
        // and after the change share at its start and at its end; its end is
        // cut, so the rest of the text stays as it was.
        const qsizetype shorter = std::min(text.size(), m_previous.size());
        qsizetype prefix = 0;
        while (prefix < shorter && text.at(prefix) == m_previous.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix
               && text.at(text.size() - 1 - suffix) == m_previous.at(m_previous.size() - 1 - suffix))
            ++suffix;
        const qsizetype end = text.size() - suffix;
        qsizetype start = std::max(prefix, end - excess);
        if (end - start < excess) // the text was too long before the change
            start = std::max<qsizetype>(0, end - excess);
        // Never split a character that takes two code units.
        if (start > 0 && start < text.size() && text.at(start).isLowSurrogate())
            --start;
        m_cutting = true;
        QTextCursor cut(document());
        cut.setPosition(int(start));
        cut.setPosition(int(end), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        setTextCursor(cut);
        m_cutting = false;
    }
    m_previous = toPlainText();
    Q_EMIT lengthChanged(length());
}
