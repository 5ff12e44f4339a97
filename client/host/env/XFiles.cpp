#include "XFiles.h"

#include "CabIntf.h"
#include "FileUtils.h"
#include "Format.h"
#include "SysEnv.h"
#include "SysFiles.h"
#include "SysServ.h"
#include "SysStr.h"
#include "XData.h"
#include "XFixData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString programDirOverride;
const QString kCabName = QStringLiteral("sysdata.cab");

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString baseName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

bool maskMatches(const QString& name, const QString& mask)
{
    return StrCompMask(name, mask, u'*', u'?');
}

QString folderKey(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}
}  // namespace

QString XFiles_ProgramDir()
{
    return programDirOverride.isEmpty() ? TfxAppInfoPr::ExePath() : AddPathDelim(programDirOverride);
}

void XFiles_SetProgramDir(const QString& folder)
{
    programDirOverride = folder;
}

QString XFiles_ExtractDir()
{
    return TfxAppInfoPr::GetAppTempDir() + QStringLiteral("/sysdata");
}

QString XFiles_FixDir()
{
    return TfxAppInfoPr::GetAppTempDir() + QStringLiteral("/fix");
}

QString XFileEncoding(const QString& fileName)
{
    QFile file(fileName);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(200);
    if (head.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (head.startsWith("<?xml")) {
        const qsizetype end = head.indexOf("?>");
        const QByteArray decl = head.left(end < 0 ? head.size() : end).toLower();
        if (decl.contains("encoding=\"utf-8\"") || decl.contains("encoding='utf-8'"))
            return QStringLiteral("UTF-8");
    }
    return QStringLiteral("Windows-1251");
}

// ---------------------------------------------------------------------------------------------------------------

TXFiles::TXFiles(const QString& mask)
{
    XFixData();
    const QString extractDir = XFiles_ExtractDir();
    CreatePath(extractDir);

    const qsizetype slash = std::max(mask.lastIndexOf(u'/'), mask.lastIndexOf(u'\\'));
    const QString namePart = mask.mid(slash + 1);
    const QString folderPart = slash < 0 ? QString() : mask.left(slash);

    const QString programDir = XFiles_ProgramDir();
    const QString cabFile = programDir + kCabName;
    if (!QFileInfo::exists(cabFile))
        throw EOSError(ENOENT, Format(QStringLiteral("Cannot open file \"%s\". %s"), {cabFile, qt_error_string(ENOENT)}));
    QStringList members;
    ListCabFiles(cabFile, namePart, members);
    for (const QString& member : members)
        files_.push_back({baseName(member), member, true});

    if (!folderPart.isEmpty())
        merge(folderPart, namePart, true);
    merge(XFiles_FixDir(), namePart, false);
    const QString cabDir = QFileInfo(cabFile).absolutePath();
    merge(cabDir, namePart, false);
    if (!sameName(folderKey(programDir), folderKey(cabDir)))
        merge(programDir, namePart, false);

    extractMembers(cabFile);
}

void TXFiles::merge(const QString& folder, const QString& namePart, bool recursive)
{
    if (!DirExists(folder))
        return;
    TStringList found;
    ScanDir(folder, namePart, 0, recursive, &found);
    for (int i = 0; i < found.Count(); ++i) {
        const QString path = QFileInfo(found[i]).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            continue;
        const QString name = baseName(path);
        auto it = std::find_if(files_.begin(), files_.end(), [&](const Entry& e) { return sameName(e.name, name); });
        if (it != files_.end())
            *it = {name, path, false};
        else
            files_.push_back({name, path, false});
    }
}

void TXFiles::extractMembers(const QString& cabFile)
{
    const QString extractDir = folderKey(XFiles_ExtractDir());
    IPtr<ICabDecompress> cab;
    for (Entry& e : files_) {
        if (!e.member)
            continue;
        const QString target = QDir::cleanPath(extractDir + u'/' + QString(e.path).replace(u'\\', u'/'));
        const bool inside = target.startsWith(extractDir + u'/');
        if (!inside || !QFileInfo::exists(target)) {
            if (!cab) {
                GetCabDecompressIntf(cabFile, cab);
                cab->SetDestFolder(extractDir);
            }
            cab->Extract(e.path, QString());
        }
        e.path = target;
        e.member = false;
    }
}

QString TXFiles::get_Files(int index)
{
    if (index < 0 || index >= int(files_.size()))
        ListIndexError(index);
    return files_[size_t(index)].path;
}

// ---------------------------------------------------------------------------------------------------------------

TXLib::TXLib(const QString& mask)
{
    GetXItemListIntf(docs_);
    if (!mask.isEmpty())
        LoadMask(mask);
}

TXLib::~TXLib()
{
    indexes_.clear();
    docs_->Clear();
}

int TXLib::get_Count()
{
    return docs_->get_Count();
}

IPtr<IXItem> TXLib::get_Items(int index)
{
    return docs_->get_Items(index);
}

QString TXLib::get_Names(int index)
{
    return baseName(get_FileNames(index));
}

QString TXLib::get_FileNames(int index)
{
    IPtr<IXDoc> doc = get_Items(index)->get_Doc();
    if (!doc)
        BUG(QStringLiteral("TXLib: элемент %d не принадлежит документу"), {index});
    return doc->get_FileName();
}

void TXLib::LoadMask(const QString& mask)
{
    const QString namePart = baseName(mask);
    for (const QString& known : masks_)
        if (maskMatches(namePart, known))
            return;
    masks_.append(namePart);
    IPtr<IXFiles> files = make_intf<TXFiles, IXFiles>(mask);
    const int n = files->get_Count();
    for (int i = 0; i < n; ++i) {
        const QString path = files->get_Files(i);
        IPtr<IXItem> existing;
        if (FindDoc(baseName(path), existing))
            continue;
        IPtr<IXDoc> doc;
        GetXDocIntf(path, XFileEncoding(path), doc);
        docs_->AddItem(doc->get_Root().get());
    }
}

bool TXLib::FindDoc(const QString& name, IPtr<IXItem>& root)
{
    const int n = get_Count();
    for (int i = 0; i < n; ++i)
        if (sameName(get_Names(i), name)) {
            root = get_Items(i);
            return true;
        }
    root = nullptr;
    return false;
}

int TXLib::IndexOfPrefix(const QString& prefix)
{
    const int n = get_Count();
    for (int i = 0; i < n; ++i)
        if (get_Names(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    return -1;
}

bool TXLib::SelectByMask(const QString& mask, const QString& pattern, IPtr<IXItemList>& list)
{
    LoadMask(mask);
    const QString namePart = baseName(mask);
    GetXItemListIntf(list);
    const int n = get_Count();
    for (int i = 0; i < n; ++i)
        if (maskMatches(get_Names(i), namePart))
            XMatchPatt(get_Items(i).get(), pattern, list.get());
    return list->get_Count() > 0;
}

bool TXLib::Select(const QString& pattern, IPtr<IXItemList>& list)
{
    GetXItemListIntf(list);
    const int n = get_Count();
    for (int i = 0; i < n; ++i)
        XMatchPatt(get_Items(i).get(), pattern, list.get());
    return list->get_Count() > 0;
}

bool TXLib::SelectIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index)
{
    IPtr<IXItemList> list;
    const bool found = Select(pattern, list);
    GetXItemIndexIntf(list.get(), keyName, index);
    return found;
}

bool TXLib::GetIndex(const QString& pattern, const QString& keyName, IPtr<IXItemIndex>& index)
{
    const QString key = (pattern + u':' + keyName).toCaseFolded();
    auto it = indexes_.constFind(key);
    if (it != indexes_.constEnd()) {
        index = it.value();
        return index->get_List()->get_Count() > 0;
    }
    const bool found = SelectIndex(pattern, keyName, index);
    indexes_.insert(key, index);
    return found;
}

// ---------------------------------------------------------------------------------------------------------------

void GetXLibIntfProc(const QString& mask, IPtr<IXLib>& lib)
{
    lib = make_intf<TXLib, IXLib>(mask);
}

bool GetXFilesIntfProc(const QString& mask, IPtr<IXFiles>& files)
{
    files = make_intf<TXFiles, IXFiles>(mask);
    return files->get_Count() > 0;
}
