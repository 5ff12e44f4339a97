#pragma once
#include <QtCore/qglobal.h>

#if defined(PKG_BUSINESS_LIBRARY)
#define PKG_BUSINESS_EXPORT Q_DECL_EXPORT
#else
#define PKG_BUSINESS_EXPORT Q_DECL_IMPORT
#endif
