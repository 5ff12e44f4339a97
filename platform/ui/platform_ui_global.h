#pragma once
#include <QtCore/qglobal.h>

#if defined(PLATFORM_UI_LIBRARY)
#define UI_EXPORT Q_DECL_EXPORT
#else
#define UI_EXPORT Q_DECL_IMPORT
#endif
