#pragma once
#include <QtCore/qglobal.h>

#if defined(PKG_XFORMS_LIBRARY)
#define PKG_XFORMS_EXPORT Q_DECL_EXPORT
#else
#define PKG_XFORMS_EXPORT Q_DECL_IMPORT
#endif
