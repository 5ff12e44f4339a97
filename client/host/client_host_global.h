#pragma once
#include <QtCore/qglobal.h>

#define CLIENT_HOST_EXPORT Q_DECL_EXPORT
