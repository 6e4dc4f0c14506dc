#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Writes multi-row INSERT statements and hands them to a sink in chunks of about
// `chunkBytes`; each chunk holds whole statements.
class SqlWriter
{
public:
    using Sink = std::function<bool(const QByteArray &sql)>;

    explicit SqlWriter(Sink sink, int chunkBytes = 2 << 20);

    // Plain statements, written as they are (a ";\n" is appended).
    void statement(const QByteArray &sql);
    // Starts rows of `table` with the given column list ("a, b, c").
    void table(const char *table, const char *columns);
    void row();          // starts the next row of the current table
    void str(const QString &v);
    void str(const char *utf8);
    void str(const QByteArray &utf8) { str(utf8.constData()); }
    void strOrNull(const QString &v);  // NULL for a null QString
    void num(qint64 v);
    void num(double v, int decimals);
    // Numbers stored as text: quoted decimal digits.
    void numText(qint64 v);
    void numText(double v, int decimals);
    void null();
    void endTable();     // closes the current statement
    bool finish();       // flushes what is left; false when the sink refused

    bool failed() const { return m_failed; }
    qint64 rowsWritten() const { return m_rows; }

private:
    void sep();
    void closeStatement();
    void flushIfFull();

    Sink m_sink;
    int m_chunkBytes;
    QByteArray m_buf;
    QByteArray m_prefix;
    bool m_inStatement = false;
    bool m_inRow = false;
    bool m_firstValue = true;
    bool m_failed = false;
    qint64 m_rows = 0;
};
