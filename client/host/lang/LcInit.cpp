#include "LcInit.h"

#include "AppConst.h"
#include "CodePages.h"
#include "ComponentModel.h"
#include "Exceptions.h"
#include "Format.h"
#include "LangDlg.h"
#include "LcUtils.h"
#include "SysEnv.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSet>
#include <QtEndian>

namespace {

QString& localeDir()
{
    static QString dir;
    return dir;
}

QString domainName(const QString& domain)
{
    return domain.isEmpty() ? QStringLiteral("default") : domain;
}

// Properties that hold names, SQL or data, never interface texts.
const QSet<QString>& untranslatedProps()
{
    static const QSet<QString> names{
        QStringLiteral("SQL"),           QStringLiteral("ListSQL"),       QStringLiteral("UpdateFields"),
        QStringLiteral("DefaultExpression"), QStringLiteral("FieldName"), QStringLiteral("DataField"),
        QStringLiteral("KeyField"),      QStringLiteral("KeyFields"),     QStringLiteral("ListField"),
        QStringLiteral("LookupKeyFields"), QStringLiteral("LookupResultField"), QStringLiteral("Origin"),
        QStringLiteral("ImeName"),       QStringLiteral("HelpKeyword"),   QStringLiteral("Name")};
    return names;
}

bool inheritsAny(const QMetaObject* meta, std::initializer_list<const char*> classNames)
{
    for (; meta; meta = meta->superClass())
        for (const char* name : classNames)
            if (qstrcmp(meta->className(), name) == 0)
                return true;
    return false;
}

bool translatable(const QObject* obj, const QString& prop)
{
    if (untranslatedProps().contains(prop))
        return false;
    const QMetaObject* meta = obj->metaObject();
    if (inheritsAny(meta, {"TFont", "TOleControl", "TfxTextData", "TfxXMLData", "TParam", "TDataSet"}))
        return false;
    if (prop == QLatin1String("Lines") && inheritsAny(meta, {"TfxSyntaxMemo"}))
        return false;
    if (prop == QLatin1String("Category") && inheritsAny(meta, {"TAction", "TContainedAction"}))
        return false;
    if (prop == QLatin1String("DataItem") && inheritsAny(meta, {"TfxEntityEdit"}))
        return false;
    return true;
}

QString translateResString(const QString& text)
{
    return _(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
void TMoCatalog::Load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(2, Format(QStringLiteral("Каталог перевода \"%s\" не открывается: %s"),
                                 {fileName, file.errorString()}));
    const QByteArray data = file.readAll();
    auto damaged = [&fileName]() -> Exception {
        return Exception(Format(QStringLiteral("Каталог перевода \"%s\" повреждён"), {fileName}));
    };
    if (data.size() < 28)
        throw damaged();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint32 magic = qFromLittleEndian<quint32>(bytes);
    bool big;
    if (magic == 0x950412deU)
        big = false;
    else if (magic == 0xde120495U)
        big = true;
    else
        throw damaged();
    auto word = [&](qsizetype pos) -> quint32 {
        return big ? qFromBigEndian<quint32>(bytes + pos) : qFromLittleEndian<quint32>(bytes + pos);
    };
    const quint64 count = word(8), originals = word(12), translations = word(16);
    const quint64 size = quint64(data.size());
    if (originals + count * 8 > size || translations + count * 8 > size)
        throw damaged();
    // A string of the table: its length and offset must lie in the file, followed by its NUL.
    auto text = [&](quint64 table, quint64 i) -> QString {
        const quint64 length = word(qsizetype(table + i * 8)), offset = word(qsizetype(table + i * 8 + 4));
        if (offset + length >= size || bytes[offset + length] != 0)
            throw damaged();
        return QString::fromUtf8(data.constData() + offset, qsizetype(length));
    };
    QHash<QString, QString> entries;
    entries.reserve(qsizetype(count));
    for (quint64 i = 0; i < count; ++i) {
        const QString key = text(originals, i);
        const QString value = text(translations, i);
        if (key.isEmpty())
            continue;  // the catalogue's header
        // Plural forms and contexts are kept under their first form.
        entries.insert(key.section(QChar(0), 0, 0).section(QChar(4), -1), value.section(QChar(0), 0, 0));
    }
    entries_ = std::move(entries);
}

bool TMoCatalog::Find(const QString& key, QString& value) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return false;
    value = *it;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
TfxLcLib::TfxLcLib() = default;

QString TfxLcLib::LocaleDir()
{
    return localeDir().isEmpty() ? TfxAppInfoPr::ExePath() + QStringLiteral("locale") : localeDir();
}

void TfxLcLib::SetLocaleDir(const QString& dir)
{
    localeDir() = dir;
}

QString TfxLcLib::Language() const
{
    QMutexLocker locker(&lock_);
    return code_;
}

void TfxLcLib::SetLanguage(const QString& code)
{
    SetLanguageEx(code);
}

int TfxLcLib::SetLanguageEx(const QString& code)
{
    QMutexLocker locker(&lock_);
    if (code.compare(code_, Qt::CaseInsensitive) == 0)
        return 1;
    // The default domain is read now, so that a damaged catalogue is reported when the language is chosen and the
    // previous language stays.
    QHash<QString, TMoCatalog> catalogs;
    if (!code.isEmpty()) {
        const QString file = LocaleDir() + u'/' + code.toLower() + QStringLiteral("/LC_MESSAGES/default.mo");
        if (QFile::exists(file))
            catalogs[QStringLiteral("default")].Load(file);
    }
    code_ = code.toLower();
    catalogs_ = std::move(catalogs);
    FLoadResStringProc = code_.isEmpty() ? nullptr : translateResString;
    return 0;
}

void TfxLcLib::GetLanguages(const QString& domain, QString& list)
{
    QStringList codes;
    const QDir dir(LocaleDir());
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFile::exists(dir.filePath(sub + QStringLiteral("/LC_MESSAGES/") + domainName(domain) + ".mo")))
            codes << sub;
    list = codes.join(u';');
}

const TMoCatalog* TfxLcLib::catalog(const QString& domain)
{
    const QString name = domainName(domain);
    auto it = catalogs_.find(name);
    if (it == catalogs_.end()) {
        TMoCatalog loaded;
        const QString file = LocaleDir() + u'/' + code_ + QStringLiteral("/LC_MESSAGES/") + name + ".mo";
        try {
            if (QFile::exists(file))
                loaded.Load(file);
        } catch (const Exception&) {
            // A damaged catalogue of another domain translates nothing.
        }
        it = catalogs_.insert(name, std::move(loaded));
    }
    return &*it;
}

void TfxLcLib::TranslateW(const QString& text, const QString& domain, QString& result)
{
    QMutexLocker locker(&lock_);
    result = text;
    if (code_.isEmpty() || text.isEmpty())
        return;
    QString suffix;
    const QString key = NormalizeText(text, true, suffix);
    QString value;
    if (catalog(domain)->Find(key, value) && value != key)
        result = value + suffix;
}

void TfxLcLib::TranslateA(const QByteArray& text, const QString& domain, QString& result)
{
    TranslateW(CodePage1251().Decode(text), domain, result);
}

void TfxLcLib::TranslateComponent(QObject* component, const QString& domain)
{
    if (!component || Language().isEmpty())
        return;
    QList<QObject*> pending{component};
    while (!pending.isEmpty()) {
        QObject* obj = pending.takeFirst();
        pending += Components(obj);
        const QMetaObject* meta = obj->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty prop = meta->property(i);
            const QString name = QString::fromLatin1(prop.name());
            if (name.isEmpty() || !name.at(0).isUpper() || prop.metaType().id() != QMetaType::QString ||
                !prop.isWritable() || !translatable(obj, name))
                continue;
            const QString text = prop.read(obj).toString();
            QString translated;
            TranslateW(text, domain, translated);
            if (translated != text)
                prop.write(obj, translated);
        }
    }
}

void LcInit_Startup()
{
    RegisterLcLib(make_intf<TfxLcLib, IfxLcLib>().get());
}

void LcInit_Shutdown()
{
    RegisterLcLib(nullptr);
    FLoadResStringProc = nullptr;
    RemoveDecimalHook();
}
