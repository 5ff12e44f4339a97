#pragma once
// Named values and texts of the mail services.
#include <QString>

enum TMsgContentType : int { ctPlainText, ctHTML };

// A counterparty without an e-mail address, for the callers that send to one.
inline const QString SErrFaceNoEMail = QStringLiteral("У контрагента не определен адрес электронной почты");
