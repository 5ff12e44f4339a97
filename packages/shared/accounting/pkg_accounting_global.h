#pragma once
#include <QtCore/qglobal.h>

#if defined(PKG_ACCOUNTING_LIBRARY)
#define PKG_ACCOUNTING_EXPORT Q_DECL_EXPORT
#else
#define PKG_ACCOUNTING_EXPORT Q_DECL_IMPORT
#endif
