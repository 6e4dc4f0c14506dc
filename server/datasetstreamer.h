#pragma once

#include "platform/mysql/row.h"
#include "platform/remote/datasetjsonwriter.h"

#include <string>

// Copies a MariaDB result into the JSON of a dataset as it is fetched, row by row,
// without building a document.
class DatasetStreamer final : public qmysql::RowVisitor
{
public:
    explicit DatasetStreamer(std::string &out) : m_out(out), m_writer(out) {}

    bool columns(const QList<qdata::ColumnInfo> &columns) override;
    void expect(qint64 rows, qint64 textBytes) override;
    bool row(const qmysql::Row &row) override;
    // Ends the dataset; call once after a successful fetch.
    void finish();
    int rowCount() const { return m_writer.rowCount(); }

private:
    std::string &m_out;
    qremote::DatasetJsonWriter m_writer;
    int m_columns = 0;
    bool m_begun = false;
};
