/*
 * Shows the company browser modally again after each accepted choice and its hub. Once the browser
 * closes without a choice, the lists are marked for reloading.
 */
#include "client/company/companiesloop.h"

#include "client/company/companiesfrm.h"
#include "client/company/propfrm.h"
#include "client/core/forms.h"
#include "platform/ui/modal.h"

void companyBrowserLoop()
{
    if (!companiesFrm)
        return;
    while (qui::showModal(companiesFrm) == QDialog::Accepted) {
        qui::showModal(propFrm);
        companiesFrm->needOpenTables = false;
    }
    companiesFrm->needOpenTables = true;
}
