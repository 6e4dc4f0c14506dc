#pragma once

#include <QString>
#include <stdexcept>

// Errors that the helpers raise to their callers. The message is UTF-8 so that
// the program-wide handler can show it unchanged.
class QuarvelError : public std::runtime_error
{
public:
    explicit QuarvelError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A text that does not hold the number or date it should.
class EConvertError : public QuarvelError
{
public:
    using QuarvelError::QuarvelError;
};

// A floating-point division by zero.
class EZeroDivide : public QuarvelError
{
public:
    using QuarvelError::QuarvelError;
};
