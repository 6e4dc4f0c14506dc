/*
 * Records every box passed to the platform message hook and returns its answer. A yes/no box takes
 * the next queued answer, else the default, and an optional handler may replace the result.
 */
#include "messagerecorder.h"

void MessageRecorder::install()
{
    // The hook captures this recorder, so uninstall() must run before the recorder is destroyed.
    qui::setMessageHook([this](qui::MessageKind kind, const QString &caption, const QString &text) {
        return answer(RecordedMessage{kind, caption, text});
    });
}

void MessageRecorder::uninstall()
{
    qui::setMessageHook({});
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const RecordedMessage &m : m_messages)
        out.append(m.text);
    return out;
}

RecordedMessage MessageRecorder::last() const
{
    return m_messages.isEmpty() ? RecordedMessage{qui::MessageKind::Plain, {}, {}} : m_messages.last();
}

int MessageRecorder::countContaining(const QString &part) const
{
    int n = 0;
    for (const RecordedMessage &m : m_messages)
        n += m.text.contains(part) ? 1 : 0;
    return n;
}

void MessageRecorder::clear()
{
    // The default yes/no answer is kept; only the messages, the queue and the handler are reset.
    m_messages.clear();
    m_yesNo.clear();
    m_handler = {};
}

void MessageRecorder::queueYesNo(bool yes)
{
    m_yesNo.append(yes);
}

QMessageBox::StandardButton MessageRecorder::answer(const RecordedMessage &message)
{
    // The box is recorded before the handler runs, so the handler already sees it in messages().
    m_messages.append(message);
    QMessageBox::StandardButton result = QMessageBox::Ok;
    if (message.kind == qui::MessageKind::YesNo) {
        // A queued answer is used up even when the handler then overrides it. After
        // queueYesNo(false), the first yes/no box gets No and the second gets the default.
        const bool yes = m_yesNo.isEmpty() ? m_defaultYes : m_yesNo.takeFirst();
        result = yes ? QMessageBox::Yes : QMessageBox::No;
    }
    if (m_handler) {
        const QMessageBox::StandardButton custom = m_handler(message);
        if (custom != QMessageBox::NoButton)
            result = custom;
    }
    return result;
}
