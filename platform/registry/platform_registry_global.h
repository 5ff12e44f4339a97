#pragma once
#include <QtCore/qglobal.h>

#if defined(PLATFORM_REGISTRY_LIBRARY)
#define REGISTRY_EXPORT Q_DECL_EXPORT
#else
#define REGISTRY_EXPORT Q_DECL_IMPORT
#endif
