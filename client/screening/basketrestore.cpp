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

    QStringList list;
    bool iniExists = false;
    const FileResult read = readIni(folder, &list, &iniExists);
    const QString qvl = qvlPath(folder);
    const bool qvlExists = QFile::exists(qvl);
    bool qvlDone = qvlExists && iniExists; // an ini beside it wins; the older file is only removed
    if (!read.ok) {
        if (afterRead)
            afterRead();
        result.outcome = RestoreResult::Failed;
        result.message = read.message;
        return result;
    }
    if (!iniExists && qvlExists) {
        const QvlResult parsed = readQvl(qvl);
        bool usable = parsed.ok;
        if (usable)
            list = qvlSymbols(parsed.table, &usable);
        if (usable) {
            qvlDone = true;
            result.importedQvl = true;
        } else {
            list.clear();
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
    const FileResult written = writeIni(folder, symbols(basket));
    if (!written.ok) {
        result.outcome = RestoreResult::Failed;
        result.message = written.message;
        return result;
    }
    if (qvlDone)
        QFile::remove(qvl); // one that cannot be removed stays, without a message
    return result;
}

QString qvlUnreadableMessage(const QString &path)
{
    return QStringLiteral("فایل قدیمی Tessavar من خوانده نشد و دست نخورده در مسیر زیر باقی ماند؛ "
                          "Tessavar من خالی آغاز می شود:\r\n\r\n")
           + path;
}

} // namespace Basket
