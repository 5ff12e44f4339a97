#pragma once
// The small rules the accounting modules share: amounts rounded to four decimals, debit and credit turned into a
// balance, the balance mode check of an account, accounting weeks, renumbering of ordered rows, lookups of typical
// operations and yearly plans, the default period of accounting reports, and the texts the modules show.
#include "DBIntf.h"
#include "DateTime.h"
#include "pkg_accounting_global.h"

class TDataSet;

// ---- texts
#define BX_TEXT(name, text) inline const QString name = QStringLiteral(text);
BX_TEXT(_SErrUpdate, "Операция на данным объектом запрещена.")
BX_TEXT(_SErrSystemAcnt, "Системный счет!")
BX_TEXT(_SErrAcntCode, "Дублирование кода счета.")
BX_TEXT(_SErrPlanName, "Дублирование названия плана счетов.")
BX_TEXT(_SErrAcntPlan, "Счет '%s' в плане счетов '%s' не существует.")
BX_TEXT(_SErrCodeChar, "Код счета не может содержать символ '%s'.")
BX_TEXT(_SErrGroupIsEmpty, "Не установлена группа.")
BX_TEXT(_SErrOffBalancedWithNotSupport, "Забалансовый счет может быть в прововодке только со вспомогательным.")
BX_TEXT(_SErrSupportWithNotOffBalanced, "Вспомогательный счет может быть в прововодке только с забалансовым.")
BX_TEXT(_SErrTransactionPlan, "План счетов дебета отличается от плана счетов кредита.")
BX_TEXT(_SErrDtIsEmpty, "Не указана дата.")
BX_TEXT(_SErrTimeIsEmpty, "Не указано время")
BX_TEXT(_SErrBalanceViolation, "План счетов \"%s\".\rНарушен баланс.\r\rПродолжить?")
BX_TEXT(_SErrActiveViolation, "План счетов \"%s\".\rУ активного счета \"%s\" кредитовый остаток превышает дебетовый.\r\rПродолжить?")
BX_TEXT(_SErrPassiveViolation, "План счетов \"%s\".\rУ пассивного счета \"%s\" дебетовый остаток превышает кредитовый.\r\rПродолжить?")
BX_TEXT(_SErrRmnSumsDT, "На заданую дату остатки уже существуют.")
BX_TEXT(_SErrRmnSumsFirst, "Начальные остатки уже заведены.")
BX_TEXT(_SErrRmnSumsFirstDT, "Дата начальных остатков превышает дату нового периода.")
BX_TEXT(_SErrRmnSums_RecDT, "Дата начальных остатков больше даты хозяйственной операции.")
BX_TEXT(_SErrDocNoRec, "По документу нет хозяйственной операции.")
BX_TEXT(_SErrDocRec, "По документу уже есть хозяйственная операция.")
BX_TEXT(_SErrRecMode, "По данному документу нельзя сформировать хозяйственную операцию.")
BX_TEXT(_SErrRecSelf, "Первичные документы от разных торгующих организаций.")
BX_TEXT(_SErrUnknownPrefix, "Неизвестный префикс \"%s\".")
BX_TEXT(_SErrFieldNotFound, "Поле '%s' не найдено.")
BX_TEXT(_SErrVType, "Неизвестные тип аналитики: \"%s\"")
BX_TEXT(_SMsgRmnDt, "Дата начальных остатков превышает дату первой хозяйственной операции.\r\rБудет установлена дата \"%s\".")
BX_TEXT(_SReqAcntsEqual, "Счет дебета совпадает со счетом кредита.\r\rПродолжить?")
BX_TEXT(_SReqCopyGroups, "Скопировать подгруппы %s\rгруппы \"%s\"\rв группу \"%s\"?")
BX_TEXT(_SReqCopySubAcnts, "Копировать субсчета?")
BX_TEXT(_SReqDeleteRmnSums, "\"%s\".\r\rУдалить?")
BX_TEXT(_SReqDeleteTOper, "Типовая операция \"%s\".\r\rУдалить?")
BX_TEXT(_SReqDeleteTOpersGroup, "Группа типовых операций \"%s\" будет удалена с подгруппами и типовыми операциями.\r\rУдалить?")
BX_TEXT(_SReqDeleteTTransaction, "Типовая проводка \"%s\".\r\rУдалить")
BX_TEXT(_SReqDeleteTTransactionsGroup, "Группа типовых проводок \"%s\" будет удалена с подгруппами и типовыми проводками.\r\rУдалить?")
BX_TEXT(_SReqModifyRecalcRmnSums, "После правки начальных остатков будет запущена процедура пересчета всех остатков!\r\rПродолжить?")
BX_TEXT(_SReqRecInputAbort, "Прервать оформление хозяйственной операции?")
BX_TEXT(_SReqTOperInputAbort, "Прервать оформление типовой операции?")
BX_TEXT(_SLabTTransactionsGroup, "Группа типовых проводок")
BX_TEXT(_SLabTOperGroup, "Группа типовых операций")
BX_TEXT(_SLabRmnSums, "Остатки на начало нового периода")
BX_TEXT(_SLabFirstRmnSums, "Начальные остатки")
BX_TEXT(_SLabOn, "Включить")
BX_TEXT(_SLabOff, "Выключить")
BX_TEXT(_SLabSubCredit, "Кр. по субсч.")
BX_TEXT(_SLabSubDebit, "Деб. по субсч.")
BX_TEXT(_SLabCredit, "Кр. без субсч.")
BX_TEXT(_SLabDebit, "Деб. без субсч.")
BX_TEXT(_SLabTotCredit, "Кр.")
BX_TEXT(_SLabTotDebit, "Деб.")
BX_TEXT(_SLabDisbalance, "Дисбаланс")
BX_TEXT(_SLabAcnt, "Счет")
BX_TEXT(_SLabAdd, "Добавить")
BX_TEXT(_SLabInsert, "Создать...")
BX_TEXT(_SLabCopy, "Копирование...")
BX_TEXT(_SLabCopyItems, "Копировать проводки")
BX_TEXT(_STypeDebit, "Деб")
BX_TEXT(_STypeCredit, "Кр")
BX_TEXT(_SModeRmnLo, "Ост. на начало")
BX_TEXT(_SModeRoll, "Оборот")
BX_TEXT(_SModeRmnHi, "Ост. на конец")
BX_TEXT(_SKindAcnt, "Счет")
BX_TEXT(_SKindTProc, "Типовой процесс")
BX_TEXT(_SKindPeriodConst, "Периодическая константа")
#undef BX_TEXT

// ---- amounts and balances
PKG_ACCOUNTING_EXPORT double rndbx(double value);
// Keep: both copied; otherwise the rounded difference on the larger side and 0 on the other.
PKG_ACCOUNTING_EXPORT void GetBalanceValues(bool keep, double debit, double credit, double& outDebit, double& outCredit);
PKG_ACCOUNTING_EXPORT void GetParentDiffValues(bool keep, double d1, double d2, double c1, double c2, double& diffD,
                                               double& diffC);
// Mode 1 active, -1 passive, 0 active-passive: whether the balance contradicts it.
PKG_ACCOUNTING_EXPORT bool LoadModeViolation(int mode, double debit, double credit);
PKG_ACCOUNTING_EXPORT bool LoadModeViolation(int mode, double debit, double credit, int& violatedMode);
PKG_ACCOUNTING_EXPORT QString ValueTypeToStr(int side);
PKG_ACCOUNTING_EXPORT QString BpAnalisisItemAcntModeToStr(int mode);
PKG_ACCOUNTING_EXPORT QString BpAnalisisItemAcntKindToStr(int kind);

// ---- lookups
PKG_ACCOUNTING_EXPORT QString TOper_GetName(IDataBase* db, int id);
// -1 when there is no row (or, with mustExist, the data layer's not-found error).
PKG_ACCOUNTING_EXPORT int TOper_GetTypeRef(IDataBase* db, int id, bool mustExist);
PKG_ACCOUNTING_EXPORT bool BpYearPlan_Exist(IDataBase* db, int tprocID, int year);
PKG_ACCOUNTING_EXPORT void GridRpt_GetDefaultPeriod(IDataBase* db, int selfID, TDateTime& from, TDateTime& to);

// ---- accounting weeks (weeks start on Monday; week 1 holds the year's first Monday unless 1 January is Mon-Wed)
PKG_ACCOUNTING_EXPORT int FirstWeekMonday(int year);
PKG_ACCOUNTING_EXPORT TDateTime FirstWeekMondayDT(int year);
PKG_ACCOUNTING_EXPORT TDateTime LastWeekMondayDT(int year);
PKG_ACCOUNTING_EXPORT int YearNumOf(TDateTime dt);
PKG_ACCOUNTING_EXPORT int WeekNumOf(TDateTime dt);
PKG_ACCOUNTING_EXPORT void YearWeekNum(TDateTime dt, int& year, int& week);
PKG_ACCOUNTING_EXPORT TDateTime YearWeekNumToDate(int year, int week);

// ---- rows ordered by the integer field "NN"
PKG_ACCOUNTING_EXPORT void DS_DoMoveNN(TDataSet* dataSet, bool up);
PKG_ACCOUNTING_EXPORT void DS_DeleteNN(TDataSet* dataSet);
