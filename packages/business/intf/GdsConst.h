#pragma once
// Texts of the goods services.
#include <QString>

// The name of a new kit kind.
inline const QString SNewKitKindName = QStringLiteral("Новая комплектация");
