#pragma once
// The exception hierarchy of the whole suite. Every failure is an Exception carrying a message for the user; the
// subclasses let callers tell kinds apart where the system's behaviour depends on it.
#include "platform_rtl_global.h"

#include <QByteArray>
#include <QString>
#include <exception>

class RTL_EXPORT Exception : public std::exception {
public:
    explicit Exception(QString message);
    ~Exception() override;

    const QString& Message() const { return message_; }
    void SetMessage(const QString& message);
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

#define FX_DECLARE_EXCEPTION(Name, Base)                                                                                \
    class RTL_EXPORT Name : public Base {                                                                               \
    public:                                                                                                             \
        using Base::Base;                                                                                               \
        ~Name() override;                                                                                               \
    };

// The silent abort: ends the current operation without a message; the window loop ignores it.
class RTL_EXPORT EAbort : public Exception {
public:
    EAbort();
    ~EAbort() override;
};

FX_DECLARE_EXCEPTION(EConvertError, Exception)
FX_DECLARE_EXCEPTION(EListError, Exception)  // a position outside a list
FX_DECLARE_EXCEPTION(EVariantError, Exception)
FX_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
FX_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
FX_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
FX_DECLARE_EXCEPTION(EIntOverflow, Exception)
FX_DECLARE_EXCEPTION(EZeroDivide, Exception)

class RTL_EXPORT EOSError : public Exception {
public:
    EOSError(int errorCode, QString message);
    ~EOSError() override;
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// The list-index error text shared by every list of the system.
[[noreturn]] RTL_EXPORT void ListIndexError(qsizetype index);
