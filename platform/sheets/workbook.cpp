/*
 * Owns sheets in a deque, so references returned by addSheet survive later additions, and keeps
 * formats in a list where equal formats share one id.
 */
#include "platform/sheets/workbook.h"

namespace qsheets {

Workbook::Workbook() : m_formats{CellFormat{}} {}

Sheet &Workbook::addSheet(const QString &name)
{
    return m_sheets.emplace_back(name);
}

FormatId Workbook::addFormat(const CellFormat &format)
{
    const qsizetype found = m_formats.indexOf(format);
    if (found >= 0)
        return FormatId(found);
    m_formats.append(format);
    return FormatId(m_formats.size() - 1);
}

} // namespace qsheets
