#pragma once
// Texts of bank details.
#include <QString>

inline const QString SBankPfxAccount = QStringLiteral("р/с ");
inline const QString SBankPfxCorrAccount = QStringLiteral("к/с ");
inline const QString SBankPfxCode = QStringLiteral("код/БИК ");
inline const QString SBankPfxCity = QStringLiteral("г.");
// Shown by the callers of BankInfo_Used.
inline const QString SBankInfoUsed = QStringLiteral("Реквизиты используются в документах.");
