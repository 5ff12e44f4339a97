#pragma once
// Named values of the document services.
#include <QString>

enum TDocCopyAggregateType : int { agNone, agMax, agMin, agAvg };

// Kinds of overheads.
inline const QString SOverheadOwn = QStringLiteral("собственные затраты");
inline const QString SOverheadFace = QStringLiteral("затраты контрагента");
