#pragma once
#include <QtCore/qglobal.h>

#define REGISTRY_EXPORT Q_DECL_EXPORT
