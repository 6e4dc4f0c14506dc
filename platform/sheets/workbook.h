#pragma once

#include "platform/sheets/cellformat.h"
#include "platform/sheets/sheet.h"

#include <QList>
#include <QString>

#include <deque>

namespace qsheets {

// A workbook to be written by save(): its sheets and the formats their cells use.
class Workbook
{
public:
    Workbook();

    // The returned sheet stays valid as long as the workbook does.
    Sheet &addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    Sheet &sheet(int index) { return m_sheets.at(size_t(index)); }
    const Sheet &sheet(int index) const { return m_sheets.at(size_t(index)); }

    // Returns the id of the format, adding it when the workbook has no equal one.
    FormatId addFormat(const CellFormat &format);
    int formatCount() const { return int(m_formats.size()); }
    bool hasFormat(FormatId id) const { return id >= 0 && id < m_formats.size(); }
    const CellFormat &format(FormatId id) const { return m_formats.at(id); }

private:
    std::deque<Sheet> m_sheets;
    QList<CellFormat> m_formats;
};

} // namespace qsheets
