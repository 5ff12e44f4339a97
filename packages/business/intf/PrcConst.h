#pragma once
// Captions and messages of price calculation.
#include <QString>

// Special prices, and the same over all price lists.
inline const QString SSpecPriceIncome = QStringLiteral("ЦППРВ");
inline const QString SSpecPriceLast = QStringLiteral("ЦППСЛ");
inline const QString SSpecPriceAvg = QStringLiteral("ЦПСРД");
inline const QString SSpecPriceAccount = QStringLiteral("ЦПСЧТ");
inline const QString SSpecPriceSupplier = QStringLiteral("ЦППОС");
inline const QString SSpecPriceMainSupplier = QStringLiteral("ЦПОСН_ПОС");
inline const QString SSpecPriceAvgIncome = QStringLiteral("ЦПСРВ");
inline const QString SSpecPriceMax = QStringLiteral("ЦПМКС");
inline const QString SSpecPriceMin = QStringLiteral("ЦПМИН");
inline const QString SSpecPriceIncomeAll = QStringLiteral("ЦППРВ_ВСЕ");
inline const QString SSpecPriceLastAll = QStringLiteral("ЦППСЛ_ВСЕ");
inline const QString SSpecPriceAvgAll = QStringLiteral("ЦПСРД_ВСЕ");
inline const QString SSpecPriceAvgIncomeAll = QStringLiteral("ЦПСРВ_ВСЕ");
inline const QString SSpecPriceMaxAll = QStringLiteral("ЦПМКС_ВСЕ");
inline const QString SSpecPriceMinAll = QStringLiteral("ЦПМИН_ВСЕ");

// Parameter captions.
inline const QString SParamPriceList = QStringLiteral("PL");
inline const QString SParamPriceListFmt = QStringLiteral("(PL=%d)");
inline const QString SParamSupplier = QStringLiteral("ПОС");
inline const QString SParamSupplierFmt = QStringLiteral("(ПОС=%d)");

inline const QString SPriceCalcStatus = QStringLiteral("Расчет цен...");
inline const QString SPriceListIDNotFound =
    QStringLiteral("Прайс-лист с кодом \"ID = %d\" не найден. Возможно удален другим пользователем.");
inline const QString SPriceListCodeNotFound =
    QStringLiteral("Прайс-лист с кодом \"%s\" не найден. Возможно удален другим пользователем.");
inline const QString SPriceListLoop = QStringLiteral("Зацикливание при вычислении цен прайс-листа \"%s\"");
inline const QString SSpecPriceUnknownParams = QStringLiteral("Неизвестные параметры расчета спец. цены \"%s\"");
inline const QString SBadParamValue = QStringLiteral("Неверное значение параметра %s - \"%s\"");
