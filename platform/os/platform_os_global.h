#pragma once
#include <QtCore/qglobal.h>

#if defined(PLATFORM_OS_LIBRARY)
#define OS_EXPORT Q_DECL_EXPORT
#else
#define OS_EXPORT Q_DECL_IMPORT
#endif
