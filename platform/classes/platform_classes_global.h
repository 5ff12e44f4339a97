#pragma once
#include <QtCore/qglobal.h>

#define CLASSES_EXPORT Q_DECL_EXPORT
