#pragma once
#include <QtCore/qglobal.h>

#if defined(CLIENT_HOST_LIBRARY)
#define CLIENT_HOST_EXPORT Q_DECL_EXPORT
#else
#define CLIENT_HOST_EXPORT Q_DECL_IMPORT
#endif
