#pragma once
// The panel, view and toc files of the desk tests, as members of the test's sysdata archive.
#include "EnvTestSupport.h"

inline const QByteArray kDeskTestPanels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<panels>"
    "<category id=\"sales\"><caption>Торговля</caption><order>20</order></category>"
    "<category id=\"_unk_\"><caption>Прочее</caption><order>99</order></category>"
    "<panel id=\"start\"><caption>Разделы</caption><system>true</system><visible>false</visible>"
    "<item id=\"s\"><caption>Список</caption><item section=\"__start__\"><caption>Все разделы</caption></item></item>"
    "</panel>"
    "<panel id=\"home\"><caption>Главная</caption><home>true</home><order>01</order>"
    "<item id=\"h1\"><caption>Начало</caption><item panel=\"sales\"/><item view=\"v.info\"/></item></panel>"
    "<panel id=\"sales\"><caption>Продажи</caption><category>sales</category><order>10</order>"
    "<item id=\"docs\"><caption>Документы</caption>"
    "<item view=\"v.orders\"><caption>Заказы покупателей</caption>"
    "<item action=\"act.print\"><caption>Печать заказа</caption><params><param name=\"copies\">2</param></params>"
    "</item></item>"
    "<item view=\"v.invoices\" default=\"true\"><caption>Счета</caption></item>"
    "</item>"
    "<item id=\"refs\"><caption>Справочники</caption><item view=\"v.clients\"><caption>Клиенты</caption></item>"
    "</item>"
    "<item id=\"hidden\"><caption>Скрытое</caption><item view=\"v.x\"><visible>false</visible></item></item>"
    "<item action=\"act.report\"><caption>Отчёт по заказам</caption></item>"
    "</panel>"
    "<panel id=\"beta\"><caption>Бета</caption><order>30</order>"
    "<item id=\"b\"><caption>Раздел Бета</caption><item view=\"v.beta\"><caption>Заказы поставщикам</caption>"
    "</item></item></panel>"
    "<panel id=\"alpha\"><caption>Альфа</caption><order>30</order>"
    "<item id=\"a\"><caption>Раздел Альфа</caption><item view=\"v.alpha\"><caption>Альфа-вид</caption></item>"
    "</item></panel>"
    "<panel id=\"plain\"><caption>Без порядка</caption>"
    "<item id=\"p\"><caption>Раздел</caption><item view=\"v.plain\"><caption>Простой</caption></item></item>"
    "</panel>"
    "<panel id=\"gone\"><caption>Пустая</caption><order>40</order>"
    "<item id=\"g\"><item view=\"v.hiddenview\"/></item></panel>"
    "<panel id=\"keys.off\"><caption>Ключи выключены</caption><order>50</order>"
    "<item id=\"k\"><item view=\"v.off\" flags=\"1\"><visible>false</visible></item>"
    "<item view=\"v.on1\"><caption>Обычный</caption></item></item></panel>"
    "<panel id=\"keys.on\"><caption>Ключи включены</caption><order>51</order>"
    "<item id=\"k2\"><item view=\"v.off2\" flags=\"1\"><visible>false</visible></item>"
    "<item view=\"v.on2\" flags=\"1\"><caption>Ключевой</caption></item></item></panel>"
    "</panels>";

inline const QByteArray kDeskTestViews =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<views>"
    "<view id=\"__jump__\"><caption>Переход</caption><instance type=\"class\" src=\"TfrJump\"/></view>"
    "<view id=\"v.info\"><caption>Сведения</caption><instance type=\"class\" src=\"TfrDeskProbe\"/></view>"
    "<view id=\"v.orders\"><instance type=\"class\" src=\"TfrDeskProbe\"/>"
    "<detail><pager><caption>Строки</caption><items><item id=\"order.lines\"><caption>Строки заказа</caption>"
    "<instance type=\"class\" src=\"TfrDeskProbe\"/></item></items></pager></detail></view>"
    "<view id=\"v.invoices\"><instance type=\"class\" src=\"TfrDeskProbe\"/>"
    "<detail><pager><caption>Оплаты</caption><items><item id=\"inv.pays\"><caption>Оплаты счёта</caption>"
    "<instance type=\"class\" src=\"TfrDeskProbe\"/></item></items></pager></detail></view>"
    "<view id=\"v.clients\"><instance type=\"class\" src=\"TfrDeskProbe\"/></view>"
    "<view id=\"v.beta\"><instance type=\"class\" src=\"TfrDeskProbe\"/></view>"
    "<view id=\"v.alpha\"><instance type=\"class\" src=\"TfrDeskProbe\"/></view>"
    "<view id=\"v.plain\"><instance type=\"dll\" module=\"fixture_desk_views\" proc=\"make_view\"/></view>"
    "<view id=\"v.hiddenview\"><visible>false</visible><instance type=\"class\" src=\"TfrDeskProbe\"/></view>"
    "<view id=\"v.on1\"><instance type=\"class\" src=\"TfrDeskProbe\"/></view>"
    "<view id=\"v.on2\"><instance type=\"class\" src=\"TfrDeskProbe\"/></view>"
    "</views>";

inline const QByteArray kDeskTestToc =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<toc><index><item idref=\"sales\"/><item idref=\"home\"/><item idref=\"nowhere\"/><item idref=\"alpha\"/>"
    "<item idref=\"beta\"/><item idref=\"plain\"/><item idref=\"gone\"/><item idref=\"keys.off\"/>"
    "<item idref=\"keys.on\"/></index></toc>";

inline Members DeskTestMembers()
{
    return {{"desk.pan.xml", kDeskTestPanels}, {"desk.views.xml", kDeskTestViews}, {"desk.toc.xml", kDeskTestToc}};
}
