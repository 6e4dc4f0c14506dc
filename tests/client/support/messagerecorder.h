#pragma once

#include "platform/ui/messagebox.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Takes every message box of the program through the hook of platform/ui: the
// boxes are recorded instead of shown, and answered (OK, or the queued or
// default answer of a yes/no box).
struct RecordedMessage
{
    qui::MessageKind kind;
    QString caption;
    QString text;
};

class MessageRecorder
{
public:
    using Handler = std::function<QMessageBox::StandardButton(const RecordedMessage &)>;

    MessageRecorder() = default;
    Q_DISABLE_COPY_MOVE(MessageRecorder)

    void install();
    void uninstall();

    QList<RecordedMessage> messages() const { return m_messages; }
    QStringList texts() const;
    int count() const { return int(m_messages.size()); }
    RecordedMessage at(int i) const { return m_messages.at(i); }
    // The last box; a default (empty) one when none came.
    RecordedMessage last() const;
    // Boxes whose text contains `part`.
    int countContaining(const QString &part) const;
    void clear();

    // Answers of the next yes/no boxes, in order; then the default.
    void queueYesNo(bool yes);
    void setDefaultYesNo(bool yes) { m_defaultYes = yes; }
    // Runs for every box after it is recorded (to look at the program while
    // the box is "up"); its answer replaces the usual one unless NoButton.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

private:
    QMessageBox::StandardButton answer(const RecordedMessage &message);

    QList<RecordedMessage> m_messages;
    QList<bool> m_yesNo;
    bool m_defaultYes = true;
    Handler m_handler;
};
