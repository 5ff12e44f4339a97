#include "RptScan.h"

#include "SysClasses.h"
#include "SysDump.h"
#include "SysEnv.h"
#include "SysFiles.h"
#include "SysServ.h"
#include "XDoc.h"
#include "XMLUtils.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Ages read back from the cache keep milliseconds; anything closer counts as the same age.
bool sameAge(TDateTime a, TDateTime b)
{
    return std::fabs(a.Value - b.Value) < 0.5 / 86400000.0;
}

bool fileAge(const QString& fileName, TDateTime& age)
{
    const QFileInfo fi(fileName);
    if (!fi.exists() || !fi.isFile())
        return false;
    const QDateTime modified = fi.lastModified();
    if (!modified.isValid())
        return false;
    age = TDateTime::FromQDateTime(modified);
    return true;
}

IPtr<IXDoc> newDoc()
{
    IPtr<IXDoc> doc = make_intf<TXDocIntf, IXDoc>();
    doc->get_Root()->set_Name(QStringLiteral("data"));
    return doc;
}

// The document of a file, or nil when it is missing or broken.
IPtr<IXDoc> loadDoc(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return nullptr;
    try {
        IPtr<IXDoc> doc;
        GetXDocIntf(fileName, doc);
        return doc;
    } catch (const Exception&) {
        return nullptr;
    }
}

// Walks a folder and its sub-folders: the files of a folder by name, then its sub-folders by name.
template <class F>
void walkFiles(const QString& dir, F&& visit)
{
    const QDir d(dir);
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        visit(fi.absoluteFilePath());
    for (const QFileInfo& fi : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        walkFiles(fi.absoluteFilePath(), visit);
}

}  // namespace

TfxRptFilesBase::TfxRptFilesBase(const QString& rptDir, const QString& cacheFile, const QString& listFile)
    : list_(make_intf<TfxRptList, IfxRptList>(rptDir, true)), cacheFile_(cacheFile), listFile_(listFile)
{
    LoadCache();
}

TfxRptFilesBase::~TfxRptFilesBase()
{
    try {
        SaveCache();
    } catch (...) {
    }
}

void TfxRptFilesBase::LoadCache()
{
    IPtr<IXDoc> doc = loadDoc(cacheFile_);
    if (!doc)
        return;
    try {
        IPtr<IXItem> root = doc->get_Root();
        for (int i = 0; i < root->get_Count(); ++i) {
            IPtr<IXItem> item = root->get_Items(i);
            if (item->get_Name() != QStringLiteral("file"))
                continue;
            const QString name = VarToStr(item->get_Attr(QStringLiteral("name")));
            if (name.isEmpty())
                continue;
            TfxRptFileInfo info;
            info.Title = VarToStr(item->get_Attr(QStringLiteral("title")));
            info.Comments = VarToStr(item->get_Attr(QStringLiteral("comments")));
            info.Keys = VarToStr(item->get_Attr(QStringLiteral("key")));
            info.Age = XML2DT(item->get_Attr(QStringLiteral("age")));
            const int index = list_->Add(name);
            info.FileName = list_->get_FileName(index);
            infos_.insert(info.FileName, info);
        }
    } catch (const Exception&) {
        // A broken cache only costs the descriptions being read again.
        list_->Clear();
        infos_.clear();
    }
}

void TfxRptFilesBase::SaveCache()
{
    if (cacheFile_.isEmpty())
        return;
    try {
        IPtr<IXDoc> doc = newDoc();
        IPtr<IXItem> root = doc->get_Root();
        list_->SaveToXML(root.get());
        for (int i = 0; i < root->get_Count(); ++i) {
            IPtr<IXItem> item = root->get_Items(i);
            const TfxRptFileInfo info = infos_.value(list_->get_FileName(i));
            item->set_Attr(QStringLiteral("title"), info.Title);
            item->set_Attr(QStringLiteral("comments"), info.Comments);
            item->set_Attr(QStringLiteral("key"), info.Keys);
            item->set_Attr(QStringLiteral("age"), DT2XML(info.Age));
        }
        CreatePath(QFileInfo(cacheFile_).absolutePath());
        doc->SaveToFile(cacheFile_, true);
    } catch (const Exception&) {
    }
}

bool TfxRptFilesBase::Remove(const QString& fileName)
{
    infos_.remove(fileName);
    return list_->Remove(fileName);
}

void TfxRptFilesBase::Clear()
{
    infos_.clear();
    list_->Clear();
}

bool TfxRptFilesBase::GetFileInfo(const QString& fileName, TfxRptFileInfo& info)
{
    TDateTime age;
    if (!fileAge(fileName, age))
        return false;
    auto found = infos_.find(fileName);
    if (found != infos_.end() && sameAge(found->Age, age)) {
        info = *found;
        return true;
    }
    TfxRptFileInfo fresh;
    fresh.FileName = fileName;
    ++describeCount_;
    if (!Describe(fileName, fresh))
        return false;
    fresh.Age = age;
    list_->Add(fileName);
    infos_.insert(fileName, fresh);
    info = fresh;
    return true;
}

bool TfxRptFilesBase::ScanByKey(const QString& key, IPtr<IfxRptList>& list)
{
    IPtr<IfxRptList> result = make_intf<TfxRptList, IfxRptList>(get_RptDir());
    walkFiles(get_RptDir(), [&](const QString& fileName) {
        if (result->IndexOf(fileName) >= 0)
            return;
        TfxRptFileInfo info;
        if (GetFileInfo(fileName, info) && MatchKeys(key, info.Keys))
            result->Add(fileName);
    });
    list = result;
    return result->get_Count() > 0;
}

bool TfxRptFilesBase::LoadByKey(const QString& key, IPtr<IfxRptList>& list)
{
    list = nullptr;
    IPtr<IXDoc> doc = loadDoc(listFile_);
    if (!doc)
        return false;
    try {
        IPtr<IXItem> root = doc->get_Root();
        for (int i = 0; i < root->get_Count(); ++i) {
            IPtr<IXItem> item = root->get_Items(i);
            if (item->get_Name() != QStringLiteral("list") || VarToStr(item->get_Attr(QStringLiteral("key"))) != key)
                continue;
            IPtr<IfxRptList> result = make_intf<TfxRptList, IfxRptList>(get_RptDir());
            result->LoadFromXML(item.get());
            list = result;
            return true;
        }
    } catch (const Exception&) {
    }
    return false;
}

void TfxRptFilesBase::SaveByKey(const QString& key, IfxRptList* list)
{
    if (key.isEmpty())
        DIE(QStringLiteral("Не определен ключ отчетов"));
    IPtr<IXDoc> doc = loadDoc(listFile_);
    if (!doc)
        doc = newDoc();
    IPtr<IXItem> root = doc->get_Root();
    IPtr<IXItem> element;
    for (int i = 0; i < root->get_Count() && !element; ++i) {
        IPtr<IXItem> item = root->get_Items(i);
        if (item->get_Name() == QStringLiteral("list") && VarToStr(item->get_Attr(QStringLiteral("key"))) == key)
            element = item;
    }
    if (!element) {
        element = root->Add(QStringLiteral("list"));
        element->set_Attr(QStringLiteral("key"), key);
    }
    element->Clear();
    // The list is written relative to this catalogue's folder whatever folder it was made for.
    IPtr<IfxRptList> copy = make_intf<TfxRptList, IfxRptList>(get_RptDir());
    if (list)
        for (int i = 0; i < list->get_Count(); ++i)
            copy->Add(list->get_FileName(i));
    copy->SaveToXML(element.get());
    CreatePath(QFileInfo(listFile_).absolutePath());
    doc->SaveToFile(listFile_, true);
}

bool TfxRptFiles::Describe(const QString& fileName, TfxRptFileInfo& info)
{
    IPtr<IDump> description;
    IPtr<IfxRpt> rpt;
    try {
        if (!GetRptIntf(fileName, false, description, rpt))
            return false;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        // An engine that fails on a broken file leaves the file out of the catalogue.
        return false;
    }
    info.Title = description ? VarToStr(description->get_ByName(QStringLiteral("rpt.info_title"))) : QString();
    info.Comments = description ? VarToStr(Dump_DefValue(description.get(), QStringLiteral("rpt.info_comments"), QString()))
                                : QString();
    info.Keys = description ? VarToStr(description->get_ByName(QStringLiteral("rpt.info_key"))) : QString();
    return true;
}

bool TfxMdsFiles::Describe(const QString& fileName, TfxRptFileInfo& info)
{
    const QFileInfo fi(fileName);
    if (fi.suffix().compare(QStringLiteral("mds"), Qt::CaseInsensitive) != 0)
        return false;
    const QString base = fi.completeBaseName();
    const int semi = int(base.indexOf(u';'));
    info.Keys = semi < 0 ? base : base.left(semi);
    info.Title = semi < 0 ? QString() : base.mid(semi + 1);
    info.Comments.clear();
    return true;
}

QString RptInfosFileName()
{
    return TfxAppInfoPr::GetAppDataDir(true, false) + QStringLiteral("rpt.infos.xml");
}

QString RptListFileName()
{
    return TfxAppInfoPr::GetAppDataDir(false, false) + QStringLiteral("rpt.list.xml");
}

namespace {
IPtr<IfxRptFiles>& rptFilesVar()
{
    static IPtr<IfxRptFiles> files;
    return files;
}
IPtr<IfxRptFiles>& mdsFilesVar()
{
    static IPtr<IfxRptFiles> files;
    return files;
}
}  // namespace

IPtr<IfxRptFiles> RptFiles()
{
    auto& files = rptFilesVar();
    if (!files)
        files = make_intf<TfxRptFiles, IfxRptFiles>(GetRptDir(), RptInfosFileName(), RptListFileName());
    return files;
}

IPtr<IfxRptFiles> MdsFiles()
{
    auto& files = mdsFilesVar();
    if (!files)
        files = make_intf<TfxMdsFiles, IfxRptFiles>(GetRptDir(), RptInfosFileName(), RptListFileName());
    return files;
}

void ReleaseRptCatalogues()
{
    rptFilesVar() = nullptr;
    mdsFilesVar() = nullptr;
}
