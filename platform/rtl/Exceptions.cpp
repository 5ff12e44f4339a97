#include "Exceptions.h"

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
Exception::~Exception() = default;

void Exception::SetMessage(const QString& message)
{
    message_ = message;
    utf8_ = message_.toUtf8();
}

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}
EAbort::~EAbort() = default;

EOSError::EOSError(int errorCode, QString message) : Exception(std::move(message)), errorCode_(errorCode) {}
EOSError::~EOSError() = default;

#define FX_DEFINE_EXCEPTION(Name) Name::~Name() = default;
FX_DEFINE_EXCEPTION(EConvertError)
FX_DEFINE_EXCEPTION(EListError)
FX_DEFINE_EXCEPTION(EVariantError)
FX_DEFINE_EXCEPTION(EVariantTypeCastError)
FX_DEFINE_EXCEPTION(EVariantOverflowError)
FX_DEFINE_EXCEPTION(EVariantBadIndexError)
FX_DEFINE_EXCEPTION(EIntOverflow)
FX_DEFINE_EXCEPTION(EZeroDivide)

void ListIndexError(qsizetype index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}
