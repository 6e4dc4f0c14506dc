#include "client/screening/basketrestore.h"

#include "client/screening/basketfile.h"
#include "client/screening/basketlist.h"
#include "client/screening/basketqvl.h"

#include "platform/data/dataset.h"

#include <QFile>

namespace Basket {

RestoreResult restore(qdata::DataSet &basket, qdata::DataSet *companies, qdata::DataSet *tessavar,
                      const QString &folder, const std::function<void()> &afterRead)
{
    RestoreResult result;
    defineLookupFields(basket, companies, tessavar);

    // "Basket.ini" is read once; the write at the end keeps the rest of it
    // from this read.
    const IniSnapshot ini(folder);
    const FileResult read = ini.status();
    const bool iniExists = ini.exists();
    QStringList list = ini.symbols();
    if (!read.ok) {
        if (afterRead)
            afterRead();
        result.outcome = RestoreResult::Failed;
        result.message = read.message;
        result.iniUnreadable = true;
        return result;
    }

    // The older file goes only once it has been read: beside "Basket.ini",
    // which gives the list, or after its own rows became the list. One that
    // cannot be read stays as it is, at this start and every later one; it is
    // reported when it would have given the list (no "Basket.ini" yet).
    const QString qvl = qvlPath(folder);
    bool removeQvl = false;
    if (QFile::exists(qvl)) {
        const QvlResult parsed = readQvl(qvl);
        bool usable = parsed.ok;
        const QStringList older = usable ? qvlSymbols(parsed.table, &usable) : QStringList();
        if (usable) {
            removeQvl = true;
            if (!iniExists) {
                list = older;
                result.importedQvl = true;
            }
        } else if (!iniExists) {
            result.outcome = RestoreResult::QvlUnreadable;
            result.message = parsed.ok ? QStringLiteral("no namad field") : parsed.message;
        }
    }

    loadSymbols(basket, list);
    result.rows = basket.RecordCount();
    if (afterRead)
        afterRead();

    basket.SetIndexFieldNames(PositionIndex);
    basket.Open();
    removeEmptyRows(basket, false);
    const FileResult written = writeIni(ini, symbols(basket));
    if (!written.ok) {
        result.outcome = RestoreResult::Failed;
        result.message = written.message;
        return result;
    }
    if (removeQvl)
        QFile::remove(qvl); // one that cannot be removed stays, without a message
    return result;
}

QString qvlUnreadableMessage(const QString &path)
{
    return QStringLiteral("فایل قدیمی Tessavar من خوانده نشد و دست نخورده در مسیر زیر باقی ماند؛ "
                          "Tessavar من خالی آغاز می شود:\r\n\r\n")
           + path;
}

QString iniUnreadableMessage(const QString &path)
{
    return QStringLiteral("فایل Tessavar من خوانده نشد و دست نخورده در مسیر زیر باقی ماند؛ "
                          "نرم افزار بسته می شود:\r\n\r\n")
           + path;
}

} // namespace Basket
