#pragma once
#include <QtCore/qglobal.h>

#define UI_EXPORT Q_DECL_EXPORT
