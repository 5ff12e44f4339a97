#pragma once
// The key under which the suite keeps its settings in each root key of the registry; settings, devices and the
// programs' own keys are below it.
#include <QString>

inline const QString SRegistryRoot = QStringLiteral("\\Software\\Torvane Soft");
