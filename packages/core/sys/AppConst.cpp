#include "AppConst.h"

#include "LcLib.h"

namespace {
QString translateResString(const QString& text)
{
    return _(text);
}
}  // namespace

TResStringProc FLoadResStringProc = translateResString;

QString LoadResString(const QString& text)
{
    return FLoadResStringProc ? FLoadResStringProc(text) : text;
}

#define FX_APPCONST(Name, Text)                                                                                         \
    QString Name()                                                                                                      \
    {                                                                                                                   \
        static const QString text = QStringLiteral(Text);                                                               \
        return LoadResString(text);                                                                                     \
    }

FX_APPCONST(SAnyItem, "<любой>")
FX_APPCONST(SRecCount, "Позиций: ")
FX_APPCONST(STotQuant, "Кол-во: ")
FX_APPCONST(STotSum, "Сумма: ")
FX_APPCONST(STotal, "Итого: ")
FX_APPCONST(SSelectedItems, "выбранные элементы")
FX_APPCONST(SReqDelete, "Удалить?")
FX_APPCONST(SReqDeleteFmt, "%s\r\rУдалить?")
FX_APPCONST(SReqDeleteSelected, "Удалить выбранные элементы?")
FX_APPCONST(SReqDeact, "Аннулировать?")
FX_APPCONST(SReqDeactFmt, "%s\r\rАннулировать?")
FX_APPCONST(SReqMoveFmt, "Переместить %s\rв %s?")
FX_APPCONST(SReqNewValue, "Введите новое значение")
FX_APPCONST(SReqDataAbort, "Прервать обработку данных?")
FX_APPCONST(SUseCtrlNoAsk, "\r\rВы можете использовать \"Ctrl\" для того, чтобы окно с подтверждением не появлялось")
FX_APPCONST(SInvalidOperation, "\r\rОперация недопустима!")
FX_APPCONST(SErrInvalidValue, "Недопустимое значение")
FX_APPCONST(SErrInvalidQuant, "Недопустимое значение количества")
FX_APPCONST(SErrObjNotFoundByIDFmt, "Объект \"%s\" не найден по условию (ID=%d)")
FX_APPCONST(SErrSystemElement, "Данный элемент является системным")
FX_APPCONST(SMsgDataSuccess, "Обработка данных успешно завершена!")
FX_APPCONST(STxtCommit, "Обновление базы данных")
FX_APPCONST(STxtDataLoading, "Загрузка данных")
FX_APPCONST(STxtDataPrepare, "Подготовка данных")
FX_APPCONST(STxtDataProcess, "Обработка данных")
FX_APPCONST(STxtDataRequest, "Запрос данных")
FX_APPCONST(STxtDataSaving, "Сохранение данных")
