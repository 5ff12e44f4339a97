#pragma once
#include <QtCore/qglobal.h>

#if defined(PLATFORM_DBCTRLS_LIBRARY)
#define DBCTRLS_EXPORT Q_DECL_EXPORT
#else
#define DBCTRLS_EXPORT Q_DECL_IMPORT
#endif
