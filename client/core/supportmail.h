#pragma once

#include <QString>

// The support request's e-mail body: an HTML page template (a resource of the
// program) whose "$name" marks are filled with the request's values.
namespace SupportMail {

struct Values
{
    QString date;     // "$date": Persian date of the request
    QString name;     // "$name"
    QString tel;      // "$tel"
    QString email;    // "$email"
    QString code;     // "$code": the tracking code
    QString message;  // "$message"
    QString orderId;  // "$order_id": the user code
    QString site;     // "$site": the maker's web address in the footer
};

// The page template as the program carries it.
QString pageTemplate();

// `page` with every mark replaced (without regard to letter case) by its value,
// HTML-escaped, line breaks as <br>. The marks are found in one pass over the
// template, so a mark that a value holds ("$code" typed into the message)
// stays as typed.
QString fill(const QString &page, const Values &values);

} // namespace SupportMail
