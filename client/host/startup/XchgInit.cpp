#include "XchgInit.h"

#include "DBClasses.h"
#include "Exceptions.h"

namespace {

struct TKindRow {
    int Kind;
    const char* Table;
    const char* Caption;
    bool Listed;
    bool Flag2;
    int Major;
    int Minor;
};

// Order matters: positions are part of the contract, and a kind that stands twice is found at its first row.
const TKindRow Kinds[] = {
    {2, "PriceLists", "Прайс-листы", true, true, 4, 29},
    {47, "Units", "Единицы измерений", true, false, 4, 89},
    {5, "Goods", "Товары", true, true, 4, 29},
    {45, "Banks", "Банки", true, true, 4, 83},
    {41, "Persons", "Личные карточки", true, false, 4, 62},
    {13, "Cars", "Автосредства", true, true, 4, 97},
    {7, "Faces", "Организации", true, true, 4, 29},
    {14, "Departs", "Структура подразделений", true, true, 4, 97},
    {9, "Stocks", "Склады", true, true, 4, 29},
    {23, "Stock_XQnts", "Информация о количестве на складах", true, false, 4, 99},
    {20, "Docs", "Документы", true, true, 4, 29},
    {24, "Dscnt$Acnts", "Накопительные счета", true, true, 4, 44},
    {106, "Cards", "Группы карт", false, false, 4, 158},
    {26, "Cards", "Карты", true, false, 4, 44},
    {27, "Dscnt$RulesGroups", "Дисконтные схемы", true, true, 4, 44},
    {38, "CashPLULists", "Списки загрузки", true, false, 4, 59},
    {36, "CashDesk$Setup", "Настройки рабочих мест кассиров", true, false, 4, 59},
    {35, "CashDesks", "Рабочие места кассиров", true, false, 4, 59},
    {33, "CashCheqs", "Кассовые чеки", true, false, 4, 59},
    {100, "Access", "Система доступа", true, false, 4, 29},
    {102, "Sys$Defines", "Настройки системы", true, false, 4, 53},
    {42, "Sys$Jobs", "Системные задачи", true, false, 4, 62},
    {1, "CurrencyReference", "Валюта", false, true, 4, 29},
    {3, "GoodsGroups", "Признаки товаров", false, false, 4, 29},
    {4, "GoodsGroups", "Группы товаров", false, true, 4, 29},
    {105, "Good$AltNames", "Альтернативные имена товаров", false, false, 4, 157},
    {6, "GoodsSeries", "Серии товара", false, true, 4, 29},
    {12, "Good$KitKinds", "Наборы комплектации товара", false, false, 4, 29},
    {40, "Jobs", "Должности", false, false, 4, 62},
    {8, "BankInfo", "Банковские реквизиты", false, true, 4, 29},
    {46, "BankAccounts", "Банковские реквизиты", false, true, 4, 83},
    {10, "Props", "Аналитические признаки", false, false, 4, 29},
    {17, "DocRssItems", "Товары в акте переоценки", false, false, 4, 29},
    {18, "DocInvItems", "Товары в инвентаризации", false, false, 4, 29},
    {19, "DocItems", "Товары по документам", false, false, 4, 29},
    {50, "BxUnits", "Единицы измерения счетов", false, false, 4, 44},
    {51, "BxAcnts", "Бухгалтерия: планы счетов", true, false, 4, 98},
    {52, "BxTOpers", "Бухгалтерия: типовые операции", true, true, 4, 98},
    {53, "BxTOperItems", "Бухгалтерия: типовые проводки", false, false, 4, 98},
    {25, "Dscnt$AcntRegistry", "Реестр операций по накопительному счёту", false, false, 4, 44},
    {28, "Dscnt$Rules", "Дисконтные правила", false, false, 4, 44},
    {29, "Dscnt$Conditions", "Условия дисконтных правил", false, false, 4, 44},
    {30, "Dscnt$ConditionValues", "Допустимые значения условий", false, false, 4, 44},
    {39, "Managers", "Менеджеры", false, false, 4, 59},
    {31, "Address$Links", "Адреса", false, false, 4, 41},
    {32, "Communication$Links", "Средства связи", false, false, 4, 41},
    {37, "CashSales", "Кассовые смены", false, false, 4, 59},
    {11, "", "Значение аналитического признака", false, false, 4, 29},
    {22, "DocSumJoins", "Оплаты документа", false, false, 4, 29},
    {21, "AFS", "СФ по документу", false, false, 4, 29},
    {101, "AccessGroups", "Группы системы доступа", false, false, 4, 29},
    {101, "Sys$JobTasks", "Системные задания", false, false, 4, 62},
    {101, "Sys$JobTaskParams", "Параметры системных заданий", false, false, 4, 62},
    {48, "Units_caps", "Весо-габаритные характеристики единиц измерений", false, false, 4, 89},
    {54, "Packs", "Упаковки товара", false, false, 4, 102},
    {55, "Card$Opers", "Операции с картами", false, true, 4, 109},
};

struct TTableRow {
    int Kind;
    const char* Code;
    const char* Caption;
};

const TTableRow Tables[] = {
    {10, "PROPERTIES", "Аналитические признаки"},
    {1, "CURRENCIES", "Справочник валюты"},
    {2, "PRICELISTS", "Прайс-листы"},
    {39, "MANAGERS", "Менеждеры"},
    {40, "JOBS", "Должности"},
    {45, "BANKS", "Банки"},
    {41, "PERSONS", "Личные карточки"},
    {13, "CARS", "Автосредства"},
    {7, "FACES", "Организации"},
    {48, "SYSUNITSCAPS", "Весо-габаритные характеристики"},
    {47, "SYSUNITS", "Единицы измерения"},
    {4, "GOODGROUPS", "Группы товаров"},
    {5, "GOODS", "Товары"},
    {105, "GOOD_ALT_NAMES", "Алтернативные имена товаров"},
    {6, "GOODSERIES", "Серии товаров"},
    {9, "STOCKS", "Склады"},
    {23, "STOCKS_XQNTS", "Информация о количестве на складах"},
    {14, "DEPARTS", "Структура подразделений"},
    {50, "BXUNITS", "Единицы измерения счетов"},
    {51, "BXACNTS", "Бухгалтерия:планы счетов"},
    {52, "BXTOPERS", "Бухгалтерия:типовые операции"},
    {20, "DOCUMENTS", "Документы"},
    {100, "ACCSYS", "Система доступа"},
    {106, "CARDSGROUPS", "Группы карт"},
    {26, "CARDS", "Карты"},
    {24, "ACNTS", "Накопительные счета"},
    {27, "DSCNTRULESGROUPS", "Дисконтные схемы"},
    {102, "SYSDEFINES", "Настройки системы"},
    {38, "PLULISTS", "Списки загрузки"},
    {36, "ECRSETUPS", "Настройки рабочих мест кассиров"},
    {35, "ECRS", "Рабочие места кассиров"},
    {37, "CASHSALES", "Кассовые смены"},
    {33, "CASHCHEQUES", "Кассовые чеки"},
    {42, "SYSJOBS", "Системные задачи"},
};

constexpr int KindCount = int(std::size(Kinds));
constexpr int TableCount = int(std::size(Tables));
const QString SNoStdSend = QStringLiteral("$NO_STD_SEND_MACRO$");

const TKindRow* findKind(int kind)
{
    for (const TKindRow& row : Kinds)
        if (row.Kind == kind)
            return &row;
    return nullptr;
}

[[noreturn]] void badIndex(int index, int count)
{
    throw EListError(QStringLiteral("Индекс списка вне допустимого диапазона (%1, всего %2)").arg(index).arg(count));
}

}  // namespace

int TExchangeSysData::GetKindCount()
{
    return KindCount;
}

int TExchangeSysData::GetKind(int index)
{
    if (index < 0 || index >= KindCount)
        badIndex(index, KindCount);
    return Kinds[index].Kind;
}

void TExchangeSysData::GetKindTable(int kind, QString& text)
{
    const TKindRow* row = findKind(kind);
    text = row ? QString::fromUtf8(row->Table) : QString();
}

void TExchangeSysData::GetKindCaption(int kind, QString& text)
{
    const TKindRow* row = findKind(kind);
    text = row ? QString::fromUtf8(row->Caption) : QString();
}

bool TExchangeSysData::IsKindListed(int kind)
{
    const TKindRow* row = findKind(kind);
    return row && row->Listed;
}

bool TExchangeSysData::GetKindFlag2(int kind)
{
    const TKindRow* row = findKind(kind);
    return row && row->Flag2;
}

bool TExchangeSysData::GetKindVersion(int kind, int& major, int& minor)
{
    const TKindRow* row = findKind(kind);
    if (!row)
        return false;
    major = row->Major;
    minor = row->Minor;
    return true;
}

void TExchangeSysData::GetEngineFileName(QString& text)
{
    text = QStringLiteral("exchange_engine.dll");
}

int TExchangeSysData::GetTableCount()
{
    return TableCount;
}

int TExchangeSysData::GetTableKind(int index)
{
    if (index < 0 || index >= TableCount)
        badIndex(index, TableCount);
    return Tables[index].Kind;
}

void TExchangeSysData::GetTableCode(int index, QString& text)
{
    if (index < 0 || index >= TableCount)
        badIndex(index, TableCount);
    text = QString::fromUtf8(Tables[index].Code);
}

void TExchangeSysData::GetTableCaption(int index, QString& text)
{
    if (index < 0 || index >= TableCount)
        badIndex(index, TableCount);
    text = QString::fromUtf8(Tables[index].Caption);
}

void TExchangeSysData::SetDefaultFilters(IExchangeSetup* setup)
{
    if (!setup)
        return;
    setup->AddSendKind(20, 0);
    setup->SetDeletions(QString(), 0);
    // These kinds travel as one object with identity 1.
    const QString oneRow = QStringLiteral("select distinct cast(1 as integer) as id from sys$database");
    for (const int kind : {100, 102, 23})
        setup->SetSelectSQL(kind, 0, oneRow);
    setup->SetCondition(9, 0, QStringLiteral("stocks.type_id > 0"));
    setup->SetFields(20, 0,
                     QStringLiteral("docs.id, c.class_id, docs.dociden, docs.face_id, docs.self_id,docs.rcpstock_id, "
                                    "docs.outstock_id, docs.bxflag, docs.dsp"));
    setup->SetTables(20, 0, QStringLiteral("docs, docclasses c"));
    setup->SetCondition(20, 0, QStringLiteral("c.id=docs.dociden and c.class_id not in (501,511,910)"));
    setup->SetOrder(20, 0, QStringLiteral("DTTMx, DTx, DT"));
    const struct {
        int kind;
        QString condition;
    } conditions[] = {
        {45, SNoStdSend},
        {51, QStringLiteral("Type_id > -1")},
        {52, QStringLiteral("id >= 100")},
        {25, QStringLiteral("acnt_id=:id")},
        {27, SNoStdSend},
        {36, QStringLiteral("Type_ID=0") + SNoStdSend},
        {35, SNoStdSend},
        {42, QStringLiteral("Type_ID=2")},
    };
    for (const auto& c : conditions)
        setup->SetCondition(c.kind, 0, c.condition);
}

void XchgInit_Startup()
{
    DBSession()->RegisterIntf(IExchangeSysData::IID, [](IDataBase*) -> IPtr<IUnknown> {
        return IPtr<IUnknown>(make_intf<TExchangeSysData, IExchangeSysData>());
    }, 0, 2);
}
