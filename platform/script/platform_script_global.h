#pragma once
#include <QtCore/qglobal.h>

#if defined(PLATFORM_SCRIPT_LIBRARY)
#define SCRIPT_EXPORT Q_DECL_EXPORT
#else
#define SCRIPT_EXPORT Q_DECL_IMPORT
#endif
