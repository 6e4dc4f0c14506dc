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
        QvlUnreadable,  // "Basket.qvl" would give the list but cannot be read: kept, the list starts empty, "Basket.ini" written
        Failed,         // "Basket.ini" could not be read or written; the older file is kept
    };
    Outcome outcome = Restored;
    QString message;    // the file's error for QvlUnreadable and Failed
    int rows = 0;
    bool importedQvl = false;
    bool iniUnreadable = false; // Failed because "Basket.ini" could not be read
};

// The watch list at start-up, from the data folder:
// 1. the lookup fields are defined on the table;
// 2. "Basket.ini" when it exists gives the list; otherwise "Basket.qvl", the
//    older file, when it exists; otherwise the list is empty;
// 3. `afterRead` runs (the caller's wait box closes there);
// 4. the table is opened in position order and "Basket.ini" written and read
//    back; only then is "Basket.qvl" deleted, and only when it could be read.
// An older file that cannot be read is never deleted or changed; a
// "Basket.ini" that cannot be read is not rewritten (Failed).
RestoreResult restore(qdata::DataSet &basket, qdata::DataSet *companies, qdata::DataSet *tessavar,
                      const QString &folder, const std::function<void()> &afterRead = {});

// The message shown when the older list file could not be read.
QString qvlUnreadableMessage(const QString &path);
// The message shown before the program ends because "Basket.ini" could not be
// read (it is left as it is).
QString iniUnreadableMessage(const QString &path);

} // namespace Basket
