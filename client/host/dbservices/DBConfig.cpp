#include "DBConfig.h"

#include "DBClasses.h"
#include "SQLParams.h"
#include "SysEnv.h"
#include "TreeTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString SAliasPrefix = QStringLiteral("Alias.");
const QString SBackupFolders = QStringLiteral("Backup.Folders");
const QString SDefines = QStringLiteral("SYS$DEFINES");
const QString SBadDefValue = QStringLiteral("Значение \"%1\" определения \"%2\" не приводится к типу \"%3\"");

QString keyOf(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

}  // namespace

// ---- TDBConfig

TDBConfig::TDBConfig(const QString& fileName, const QString& readFileName)
    : fileName_(fileName), readFileName_(readFileName)
{
    load();
}

void TDBConfig::load()
{
    sections_.clear();
    QFile f(fileName_);
    if (!f.exists() && !readFileName_.isEmpty())
        f.setFileName(readFileName_);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            sections_.push_back({t.mid(1, t.size() - 2), {}});
        } else if (!t.isEmpty() && !sections_.empty()) {
            sections_.back().Lines << line;
        }
    }
}

void TDBConfig::save()
{
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QString text;
    for (const TIniSection& s : sections_) {
        text += u'[' + s.Name + QStringLiteral("]\n");
        for (const QString& line : s.Lines)
            text += line + u'\n';
        text += u'\n';
    }
    QSaveFile f(fileName_);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        throw EOSError(int(f.error()), QStringLiteral("Ошибка записи файла \"%1\": %2").arg(fileName_, f.errorString()));
}

TIniSection* TDBConfig::find(const QString& name)
{
    for (TIniSection& s : sections_)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

TIniSection& TDBConfig::ensure(const QString& name)
{
    if (TIniSection* s = find(name))
        return *s;
    sections_.push_back({name, {}});
    return sections_.back();
}

void TDBConfig::erase(const QString& name)
{
    std::erase_if(sections_, [&](const TIniSection& s) { return s.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

QString TDBConfig::readKey(const TIniSection& section, const QString& key)
{
    for (const QString& line : section.Lines)
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(u'=') + 1);
    return {};
}

void TDBConfig::writeKey(TIniSection& section, const QString& key, const QString& value)
{
    for (QString& line : section.Lines)
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0) {
            line = key + u'=' + value;
            return;
        }
    section.Lines << key + u'=' + value;
}

QString TDBConfig::get_Name()
{
    return QFileInfo(fileName_).completeBaseName();
}

QString TDBConfig::GetAliases()
{
    QStringList names;
    for (const TIniSection& s : sections_)
        if (s.Name.startsWith(SAliasPrefix, Qt::CaseInsensitive))
            names << s.Name.mid(SAliasPrefix.size());
    return names.join(u'\r');
}

bool TDBConfig::GetAlias(const QString& name, IPtr<IDump>& params)
{
    params = make_intf<TfxDump, IDump>();
    const TIniSection* s = find(SAliasPrefix + name);
    const TIniSection empty;
    const TIniSection& section = s ? *s : empty;
    params->set_ByName(QStringLiteral("NAME"), name);
    for (const QString& key : {QStringLiteral("HOST"), QStringLiteral("DATABASE"), QStringLiteral("PROTOCOL")})
        params->set_ByName(key, readKey(section, key));
    return !params->get_ByName(QStringLiteral("DATABASE")).ToString().isEmpty();
}

void TDBConfig::SetAlias(const QString& name, IDump* params)
{
    load();
    TIniSection& s = ensure(SAliasPrefix + name);
    for (const QString& key : {QStringLiteral("HOST"), QStringLiteral("DATABASE"), QStringLiteral("PROTOCOL")}) {
        const int i = params->IndexOf(key);
        writeKey(s, key, i < 0 ? QString() : params->get_Value(i).ToString());
    }
    save();
}

void TDBConfig::DeleteAlias(const QString& name)
{
    load();
    erase(SAliasPrefix + name);
    save();
}

QStringList TDBConfig::GetBackupFolders()
{
    QStringList folders;
    if (const TIniSection* s = find(SBackupFolders))
        for (const QString& line : s->Lines)
            folders << line.mid(line.indexOf(u'=') + 1).trimmed();
    return folders;
}

void TDBConfig::SetBackupFolders(const QStringList& folders)
{
    load();
    erase(SBackupFolders);
    TIniSection& s = ensure(SBackupFolders);
    for (int i = 0; i < folders.size(); ++i)
        s.Lines << QString::number(i) + u'=' + folders[i];
    save();
}

QString DBConfigFileName(const QString& programFile, bool programDirWritable, const QString& configDir)
{
    if (programDirWritable)
        return programFile;
    return QDir(configDir).filePath(QFileInfo(programFile).fileName());
}

// ---- TDBDefs

IPtr<IDump> TDBDefs::get_Values()
{
    if (!values_) {
        IPtr<IDump> values = make_intf<TfxDump, IDump>();
        IPtr<IQuery> q = db_->OpenQuery(GenSelectSQL(SDefines, QStringLiteral("*")), true);
        for (; !q->Eof(); q->Next())
            values->set_ByName(q->GetValues(QStringLiteral("CODE")).ToString(), TfxDataProp::GetValue(q.get()));
        values_ = values;
    }
    return values_;
}

bool TDBDefs::GetValue(const QString& key, Variant& value)
{
    IPtr<IDump> values = get_Values();
    const int i = values->IndexOf(key);
    value = i < 0 ? Variant() : values->get_Value(i);
    return i >= 0;
}

namespace {
// The value in the type its letter stands for; Empty and Null stay as they are.
Variant convertForLetter(const QString& key, QChar letter, const Variant& value)
{
    if (value.IsEmptyOrNull())
        return value;
    try {
        switch (letter.unicode()) {
        case u'I':
        case u'F':
            return Variant(value.VarType() == varDouble ? int(value.ToDouble()) : value.ToInt());
        case u'N':
            return Variant(value.ToDouble());
        case u'D':
            return Variant(value.ToDateTime());
        case u'B':
            return value.VarType() == varBoolean ? value : Variant(value.ToDouble() > 0);
        case u'E':
        case u'S':
            return Variant(value.ToString());
        default:
            break;
        }
    } catch (const Exception&) {
    }
    throw EConvertError(SBadDefValue.arg(value.ToString(), key, letter));
}
}  // namespace

void TDBDefs::SetValue(const QString& key, const QString& typeLetter, const Variant& value)
{
    const QChar letter = typeLetter.isEmpty() ? QChar(u'?') : typeLetter.at(0).toUpper();
    QString column;
    const Variant converted = TfxDataProp::FldValue(letter, convertForLetter(key, letter, value), column);
    IPtr<IDump> row;
    const bool exists = RunSelectSQL(db_, SDefines, column, PutAsKey(QStringLiteral("CODE"), key), row);
    if (exists && VarSameValue(row->get_Value(0), converted))
        return;
    RunUpdateSQL(db_, exists ? ukModify : ukInsert, SDefines,
                 PutParam(column, converted, PutParam(QStringLiteral("VTYPE"), QString(letter),
                                                      PutAsKey(QStringLiteral("CODE"), key))));
    if (values_)
        values_->set_ByName(key, TfxDataProp::GetValue(letter, column == QLatin1String("vs") ? converted : Variant(Null),
                                                       column == QLatin1String("vn") ? converted : Variant(Null),
                                                       column == QLatin1String("vd") ? converted : Variant(Null),
                                                       column == QLatin1String("v_id") ? converted : Variant(Null)));
}

void DBConfig_Startup()
{
    DBSession()->SetConfigProc([]() -> IPtr<IDBConfig> {
        const QString beside = TfxAppInfoPr::GetProductFileName(QStringLiteral("ini"));
        const bool writable = QFileInfo(QFileInfo(beside).absolutePath()).isWritable();
        const QString name = DBConfigFileName(beside, writable,
                                              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        return make_intf<TDBConfig, IDBConfig>(name, beside);
    });
    DBSession()->RegisterIntf(IDBDefs::IID, [](IDataBase* db) -> IPtr<IUnknown> {
        return IPtr<IUnknown>(make_intf<TDBDefs, IDBDefs>(db));
    }, 0, 1);
}
