#pragma once

#include "common/errors.h"

// Failures of the dataset layer. Every failure carries a code for callers that
// branch on it and a message for the program-wide handler.
namespace qdata {

enum class DataError {
    None,
    FieldNotFound,     // a name that names no field
    DuplicateField,    // a declared field whose name is already declared
    NotActive,         // the operation needs an open dataset
    AlreadyActive,     // the operation needs a closed dataset
    NoSource,          // open without a source and without declared fields
    SourceFailed,      // the source raised while fetching
    TypeMismatch,      // a result value that the declared field type cannot hold
    CalcFailed,        // the calculation event raised while the rows arrived
    FilterFailed,      // the filter event raised
    NotEditing,        // a field write outside edit, insert or calculation
    ReadOnly,          // a change to a read-only dataset or a read-only field
    RequiredField,     // a post that leaves a required field without a value
    InvalidIndex,      // an index on an unknown or unsortable field, or an unknown index name
    NoRecord,          // edit or delete on an empty dataset
    WrongState,        // a move or change inside the calculation or filter event
};

class DataSetError : public QuarvelError
{
public:
    DataSetError(DataError code, const QString &message) : QuarvelError(message), m_code(code) {}
    DataError code() const { return m_code; }

private:
    DataError m_code;
};

// What TryOpen returns instead of raising.
struct OpenStatus
{
    DataError code = DataError::None;
    QString message;
    bool ok() const { return code == DataError::None; }
    explicit operator bool() const { return ok(); }
};

} // namespace qdata
