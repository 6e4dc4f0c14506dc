#pragma once

#include "client/core/supporttexts.h"
#include "common/servermethods1client.h"
#include "platform/ui/messagebox.h"

// Runs a write whose values the user typed. The server-method client refuses
// a value that holds "^" (it would split the "^"-joined list) before anything
// is sent; that refusal is shown to the user in an error box and false comes
// back, with the typed text left in its box. Every other failure goes on.
template <class Write>
bool writeTypedValues(Write &&write)
{
    try {
        write();
        return true;
    } catch (const EServerMethodError &e) {
        if (e.kind() != EServerMethodError::Kind::Refused)
            throw;
        qui::showError(SupportTexts::CaretRefused + QStringLiteral("\r\n\r\n") + e.message());
        return false;
    }
}
