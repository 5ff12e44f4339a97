#pragma once
#include <QtCore/qglobal.h>

#if defined(PLATFORM_RTL_LIBRARY)
#define RTL_EXPORT Q_DECL_EXPORT
#else
#define RTL_EXPORT Q_DECL_IMPORT
#endif
