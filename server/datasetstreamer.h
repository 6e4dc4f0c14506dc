#pragma once

#include "platform/mysql/row.h"
#include "platform/remote/datasetjsonwriter.h"

#include <string>
#include <vector>

// Copies a MariaDB result into the JSON of a dataset as it is fetched, row by row,
// without building a document. Cells that arrive as the server's text go out
// as that text (escaped where JSON needs it) when it is what the typed value
// would give written out.
class DatasetStreamer final : public qmysql::RowVisitor
{
public:
    explicit DatasetStreamer(std::string &out) : m_writer(out) {}

    bool columns(const QList<qdata::ColumnInfo> &columns) override;
    void expect(qint64 rows, qint64 textBytes) override;
    bool row(const qmysql::Row &row) override;
    // Ends the dataset; call once after a successful fetch.
    void finish();
    int rowCount() const { return m_writer.rowCount(); }

private:
    // How a column's cells are written: texts escaped, plain integers and
    // DECIMALs as their text (or, in a prepared fetch, their value), the rest
    // from their typed value.
    enum class Form : unsigned char { Typed, Text, Integer, Decimal };

    void setForms(const qmysql::Row &row);
    void textRow(const qmysql::Row &row);
    void preparedRow(const qmysql::Row &row);
    static char *putDecimal(char *o, std::string_view literal, const qmysql::Row &row, int i);
    static char *putTyped(char *o, const qmysql::Row &row, int i);

    qremote::DatasetJsonWriter m_writer;
    int m_columns = 0;
    bool m_begun = false;
    std::vector<Form> m_forms; // set at the first row
};
