#pragma once

#include <QString>

#include <functional>

namespace qdata {
class DataSet;
}

namespace Basket {

struct RestoreResult
{
    enum Outcome {
        Restored,       // the list is loaded and "Basket.ini" written
        QvlUnreadable,  // "Basket.qvl" could not be read: kept, the list starts empty, "Basket.ini" written
        Failed,         // "Basket.ini" could not be read or written; the older file is kept
    };
    Outcome outcome = Restored;
    QString message;    // the file's error for QvlUnreadable and Failed
    int rows = 0;
    bool importedQvl = false;
};

// The watch list at start-up, from the data folder:
// 1. the lookup fields are defined on the table;
// 2. "Basket.ini" when it exists gives the list; otherwise "Basket.qvl", the
//    older file, when it exists; otherwise the list is empty;
// 3. `afterRead` runs (the caller's wait box closes there);
// 4. the table is opened in position order and "Basket.ini" written and read
//    back; only then is "Basket.qvl" deleted.
// An older file that cannot be read is left where it is.
RestoreResult restore(qdata::DataSet &basket, qdata::DataSet *companies, qdata::DataSet *tessavar,
                      const QString &folder, const std::function<void()> &afterRead = {});

// The message shown when the older list file could not be read.
QString qvlUnreadableMessage(const QString &path);

} // namespace Basket
