#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The Arabic-script ANSI code page of Windows (windows-1256), in which the
// platform's INI functions write Persian text. Every byte has a character, so
// decoding never fails; a character outside the code page cannot be encoded.
namespace qui::cp1256 {

QString decode(QByteArrayView bytes);
// nullopt when some character of `text` has no byte in the code page.
std::optional<QByteArray> encode(QStringView text);

} // namespace qui::cp1256
