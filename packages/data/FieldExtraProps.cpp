#include "FieldExtraProps.h"

#include <memory>

QString TfxFieldExtraProps::get_CalcParam(int index) const
{
    return index >= 0 && index < CalcParams.size() ? CalcParams[index] : QString();
}

void TfxFieldExtraProps::SetCalcParams(const QString& text)
{
    CalcParams = text.isEmpty() ? QStringList() : text.split(u';');
}

int TfxFieldExtraProps::DrawModeOf(const QString& text)
{
    static const QString modes[] = {QString(), u"CHK"_qs, u"EST"_qs};
    for (int i = 0; i < 3; ++i)
        if (text.compare(modes[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool GetExtraProps(const TField* field, TfxFieldExtraProps*& props)
{
    props = field ? static_cast<TfxFieldExtraProps*>(field->ExtraProps.get()) : nullptr;
    return props != nullptr;
}

TfxFieldExtraProps* get_ExtraProps(TField* field)
{
    TfxFieldExtraProps* props;
    if (!GetExtraProps(field, props)) {
        auto created = std::make_shared<TfxFieldExtraProps>(field);
        props = created.get();
        field->ExtraProps = std::move(created);
    }
    return props;
}
