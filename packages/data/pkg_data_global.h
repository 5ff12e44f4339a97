#pragma once
#include <QtCore/qglobal.h>

#if defined(PKG_DATA_LIBRARY)
#define PKG_DATA_EXPORT Q_DECL_EXPORT
#else
#define PKG_DATA_EXPORT Q_DECL_IMPORT
#endif
