#pragma once
// Messages shared by the barcode screens of the modules and the barcode service.
#include <QString>

inline const QString SMsgBarCodeCorrect = QStringLiteral("Штрих код введен правильно!");
inline const QString SMsgBarCodeNotEAN13 = QStringLiteral("Штрих код \"%s\" не является EAN-13!");
inline const QString SMsgCorrectTo = QStringLiteral("\r\rИсправить на \"%s\"?");
inline const QString sFmtErrBigCount = QStringLiteral("Длина %s больше предельно допустимой в этой маске\r\rПродолжить?");
inline const QString sOfCounter = QStringLiteral("счетчика");
inline const QString sOfInfo = QStringLiteral("дополнительной информации");
inline const QString sErrPrefix_ID = QStringLiteral("Префикс с заданным ID не найден");
