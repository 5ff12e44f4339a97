#include "MsgConst.h"

FX_DEFINE_RESSTRING(_SMsgDataProcessFinish, "Обработка данных завершена.")
FX_DEFINE_RESSTRING(_SErrIsSystemRec, "Это системная запись. Операция невозможна.")
FX_DEFINE_RESSTRING(_SErrIsSystemObj, "Это системный объект. Операция невозможна.")
FX_DEFINE_RESSTRING(_SErrDataLogicViolation, "Нарушена логическая целостность данных.")
FX_DEFINE_RESSTRING(_SErrSelQuantGtAccQnt, "Выбранное кол-во (%g) превышает доступное кол-во (%g)")
FX_DEFINE_RESSTRING(_SErrSelQuantLtZero, "Выбранное кол-во (%g) меньше 0")
FX_DEFINE_RESSTRING(_SErrQuantLtHndQnt, "Кол-во (%g) меньше обработанного кол-ва (%g)")
FX_DEFINE_RESSTRING(_SErrQuantMustGrZero, "Кол-во должно быть больше 0")
FX_DEFINE_RESSTRING(_SErrQuantMustGrEqZero, "Кол-во должно быть больше или равно 0")
FX_DEFINE_RESSTRING(_SNotImplemented, "В процессе разработки...")
FX_DEFINE_RESSTRING(_SReqProcessCancel, "Прервать обработку?")
