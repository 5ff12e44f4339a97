#include "LcUtils.h"

#include "AppIntf.h"
#include "Format.h"
#include "Forms.h"
#include "SysNumText.h"
#include "XData.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Replaces the keypad's "," or "." by the locale's separator: the key event is sent again with the right text.
class TDecimalKeyFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const QString separator(FormatSettings.DecimalSeparator);
        if (!(k->modifiers() & Qt::KeypadModifier) || (k->text() != u"," && k->text() != u".") ||
            k->text() == separator)
            return false;
        const Qt::Key key = separator == u"," ? Qt::Key_Comma : Qt::Key_Period;
        QKeyEvent replaced(QEvent::KeyPress, key, k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                           k->nativeModifiers(), separator, k->isAutoRepeat(), ushort(k->count()));
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }
};

TDecimalKeyFilter*& decimalFilter()
{
    static TDecimalKeyFilter* filter = nullptr;
    return filter;
}

// The root items of the catalogues: the "locale" elements, whether a file's root is one or holds them.
void collectLocales(IXItem* item, QList<IPtr<IXItem>>& found)
{
    if (item->get_Name().compare(QLatin1String("locale"), Qt::CaseInsensitive) == 0) {
        found << IPtr<IXItem>(item);
        return;
    }
    for (int i = 0; i < item->get_Count(); ++i) {
        IPtr<IXItem> child = item->get_Items(i);
        if (child->get_Name().compare(QLatin1String("locale"), Qt::CaseInsensitive) == 0)
            found << child;
    }
}

void takeAttr(IXItem* item, const char* name, QString& field)
{
    Variant value;
    if (GetXAttr(item, QString::fromLatin1(name), value))
        field = VarToStr(value);
}

}  // namespace

void InstallDecimalHook()
{
    if (decimalFilter() || !Env()->GetBool(QStringLiteral("decimal_hook"), true))
        return;
    decimalFilter() = new TDecimalKeyFilter;
    qApp->installEventFilter(decimalFilter());
}

void RemoveDecimalHook()
{
    delete decimalFilter();
    decimalFilter() = nullptr;
}

bool DecimalHookInstalled()
{
    return decimalFilter() != nullptr;
}

void LoadNumToText()
{
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("sys.locales.xml"), lib);
    if (!lib)
        return;
    for (int f = 0; f < lib->get_Count(); ++f) {
        QList<IPtr<IXItem>> locales;
        collectLocales(lib->get_Items(f).get(), locales);
        for (const IPtr<IXItem>& locale : locales) {
            IPtr<IXItem> numToText = GetXItem(locale.get(), QStringLiteral("numtotext"));
            if (!numToText)
                continue;
            const QString lang = VarToStr(XAttr(locale.get(), QStringLiteral("lang"), Variant(QString())));
            TfxNumToTextRec rec;
            if (!TfxNumToTextPr::GetNumRec(lang, rec, false))
                rec = TfxNumToTextRec{};
            rec.Lang = lang;
            takeAttr(numToText.get(), "NP", rec.Plus);
            takeAttr(numToText.get(), "NM", rec.Minus);
            takeAttr(numToText.get(), "NZ", rec.Zero);
            takeAttr(numToText.get(), "N1", rec.Ones);
            takeAttr(numToText.get(), "N10", rec.Tens);
            takeAttr(numToText.get(), "N11", rec.Teens);
            takeAttr(numToText.get(), "N100", rec.Hundreds);
            takeAttr(numToText.get(), "NB", rec.Groups);
            takeAttr(numToText.get(), "D10", rec.TensJoiner);
            TfxNumToTextPr::AddNumRec(rec);
            for (int i = 0; i < numToText->get_Count(); ++i) {
                IPtr<IXItem> crc = numToText->get_Items(i);
                if (crc->get_Name().compare(QLatin1String("crc"), Qt::CaseInsensitive) != 0)
                    continue;
                const QString code = VarToStr(XAttr(crc.get(), QStringLiteral("code"), Variant(QString())));
                TfxCrcToTextRec crcRec;
                if (!TfxNumToTextPr::GetCrcRec(lang, code, crcRec, false))
                    crcRec = TfxCrcToTextRec{};
                crcRec.Code = code;
                takeAttr(crc.get(), "intname", crcRec.MainUnit);
                takeAttr(crc.get(), "frcname", crcRec.FracUnit);
                TfxNumToTextPr::AddCrcRec(lang, crcRec);
            }
        }
    }
}

void LoadCurrencyNames(IDataBase* db)
{
    try {
        IPtr<IQuery> q = db->OpenQuery(QStringLiteral("select * from currencyreference"), true);
        for (; !q->Eof(); q->Next()) {
            const QString code = VarToStr(q->GetValues(QStringLiteral("TXTCODE"))).trimmed();
            const QString intName = VarToStr(q->GetValues(QStringLiteral("SYMBINTNAME"))).trimmed();
            if (code.isEmpty() || intName.isEmpty())
                continue;
            TfxNumToTextPr::AddCrcRec(
                QStringLiteral("ru"),
                TfxCrcToTextRec{code, intName, VarToStr(q->GetValues(QStringLiteral("SYMBFRCNAME"))).trimmed()});
        }
    } catch (const std::exception& e) {
        HandleException(e);
    }
}
