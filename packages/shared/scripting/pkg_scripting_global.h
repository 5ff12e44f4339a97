#pragma once
#include <QtCore/qglobal.h>

#if defined(PKG_SCRIPTING_LIBRARY)
#define PKG_SCRIPTING_EXPORT Q_DECL_EXPORT
#else
#define PKG_SCRIPTING_EXPORT Q_DECL_IMPORT
#endif
