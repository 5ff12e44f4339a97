#pragma once
// Small helpers shared by the test binaries.
#include "Exceptions.h"

#include <QString>
#include <functional>

// The message of the Exception that f raises, or "<no exception>": lets a test compare the system's exact text.
inline QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}
