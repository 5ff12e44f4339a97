#include "FxXMLData.h"

#include "XData.h"

TfxXMLData::TfxXMLData(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

void TfxXMLData::SetXML(const QStringList& lines)
{
    lines_ = lines;
    root_ = nullptr;
}

void TfxXMLData::SetText(const QString& text)
{
    SetXML(text.split(QLatin1Char('\n')));
}

IPtr<IXItem> TfxXMLData::get_Root()
{
    if (!root_) {
        IPtr<IXItem> item;
        GetXItemIntf(item);
        item->set_XML(lines_.join(QStringLiteral("\r\n")));
        root_ = item;
    }
    return root_;
}
