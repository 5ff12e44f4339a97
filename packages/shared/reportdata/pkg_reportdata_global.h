#pragma once
#include <QtCore/qglobal.h>

#if defined(PKG_REPORTDATA_LIBRARY)
#define PKG_REPORTDATA_EXPORT Q_DECL_EXPORT
#else
#define PKG_REPORTDATA_EXPORT Q_DECL_IMPORT
#endif
