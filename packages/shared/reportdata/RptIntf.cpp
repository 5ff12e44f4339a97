#include "RptIntf.h"

#include "AppIntf.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysEnv.h"
#include "SysFiles.h"
#include "SysServ.h"

#include <QFileInfo>

#include <vector>

namespace {

const QString kRptDirMacro = QStringLiteral("%rptdir%");

class TfxRptEngines final : public Implements<TInterfacedObject, IfxRptEngines> {
public:
    const TfxRptEngineInfo* get_Info(int index) override
    {
        if (index < 0 || index >= int(engines_.size()))
            BUG(QStringLiteral("TfxRptEngines: index %1 out of range").arg(index));
        return engines_[size_t(index)].get();
    }
    int get_Count() override { return int(engines_.size()); }
    void Register(const QString& name, const QString& extensions, TfxRptCreateProc createProc) override
    {
        engines_.push_back(std::make_unique<TfxRptEngineInfo>(TfxRptEngineInfo{name, extensions, std::move(createProc)}));
    }

private:
    // Records stay where they are, so handed-out pointers survive later registrations.
    std::vector<std::unique_ptr<TfxRptEngineInfo>> engines_;
};

bool startsWithFolder(const QString& name, const QString& folder)
{
    return !folder.isEmpty() && name.startsWith(folder, Qt::CaseInsensitive)
           && (name.size() == folder.size() || name.at(folder.size()) == u'/');
}

}  // namespace

IPtr<IfxRptEngines> RptEngines = make_intf<TfxRptEngines, IfxRptEngines>();

// ---- TfxRptList

TfxRptList::TfxRptList(const QString& rptDir, bool sorted) : rptDir_(DelPathDelim(rptDir)), sorted_(sorted) {}

TfxRptList::~TfxRptList() = default;

QString TfxRptList::get_FileName(int index)
{
    if (index < 0 || index >= names_.size())
        BUG(QStringLiteral("TfxRptList: index %1 out of range").arg(index));
    return names_.at(index);
}

int TfxRptList::IndexOf(const QString& fileName)
{
    if (!members_.contains(fileName))
        return -1;
    if (sorted_) {
        auto at = std::lower_bound(names_.begin(), names_.end(), fileName);
        return at != names_.end() && *at == fileName ? int(at - names_.begin()) : -1;
    }
    return int(names_.indexOf(fileName));
}

int TfxRptList::InsertName(const QString& fileName)
{
    members_.insert(fileName);
    if (!sorted_) {
        names_.append(fileName);
        return int(names_.size()) - 1;
    }
    auto at = std::lower_bound(names_.begin(), names_.end(), fileName);
    const int index = int(at - names_.begin());
    names_.insert(index, fileName);
    return index;
}

void TfxRptList::DeleteAt(int index)
{
    members_.remove(names_.at(index));
    names_.removeAt(index);
}

int TfxRptList::Add(const QString& fileName)
{
    QString name = fileName;
    if (name.startsWith(kRptDirMacro, Qt::CaseInsensitive))
        name = rptDir_ + name.mid(kRptDirMacro.size());
    const int found = IndexOf(name);
    return found >= 0 ? found : InsertName(name);
}

bool TfxRptList::Remove(const QString& fileName)
{
    const int index = IndexOf(fileName);
    if (index < 0)
        return false;
    DeleteAt(index);
    return true;
}

void TfxRptList::LoadFromXML(IXItem* element)
{
    if (!element)
        return;
    for (int i = 0; i < element->get_Count(); ++i) {
        IPtr<IXItem> child = element->get_Items(i);
        const QString name = VarToStr(child->get_Attr(QStringLiteral("name")));
        if (name.isEmpty())
            continue;
        const int index = Add(name);
        DoLoadItem(index, get_FileName(index), child.get());
    }
}

void TfxRptList::SaveToXML(IXItem* element)
{
    for (int i = 0; i < names_.size(); ++i) {
        QString name = names_.at(i);
        if (startsWithFolder(name, rptDir_))
            name = kRptDirMacro + name.mid(rptDir_.size());
        IPtr<IXItem> child;
        for (int j = 0; j < element->get_Count() && !child; ++j) {
            IPtr<IXItem> item = element->get_Items(j);
            if (item->get_Name() == QStringLiteral("file") && VarToStr(item->get_Attr(QStringLiteral("name"))) == name)
                child = item;
        }
        if (!child) {
            child = element->Add(QStringLiteral("file"));
            child->set_Attr(QStringLiteral("name"), name);
        }
        DoSaveItem(i, names_.at(i), child.get());
    }
}

void TfxRptList::Clear()
{
    while (!names_.isEmpty()) {
        const int last = int(names_.size()) - 1;
        DoClearItem(last, names_.at(last));
        DeleteAt(last);
    }
}

// ---- routines

QString GetRptDir()
{
    static const QString dir = [] {
        QString value;
        if (FGetEnvIntf)
            value = Env()->GetStrDef(QStringLiteral("rpt_dir"), QString());
        if (value.isEmpty())
            value = GetEnv(QStringLiteral("rpt_dir")).trimmed();
        if (value.isEmpty())
            value = TfxAppInfoPr::ExePath() + QStringLiteral("RPT");
        return AddPathDelim(QFileInfo(value).absoluteFilePath());
    }();
    return dir;
}

void GetRptEngines(QStringList& names, QList<const TfxRptEngineInfo*>& infos)
{
    for (int i = 0; i < RptEngines->get_Count(); ++i) {
        const TfxRptEngineInfo* info = RptEngines->get_Info(i);
        names.append(info->Name);
        infos.append(info);
    }
}

bool GetRptIntf(const QString& fileName, bool mustExist, IPtr<IDump>& info, IPtr<IfxRpt>& rpt)
{
    rpt = nullptr;
    info = nullptr;
    const QString ext = QFileInfo(fileName).suffix();
    if (!ext.isEmpty()) {
        for (int i = 0; i < RptEngines->get_Count(); ++i) {
            const TfxRptEngineInfo* engine = RptEngines->get_Info(i);
            const QStringList exts = engine->Extensions.split(u';', Qt::SkipEmptyParts);
            bool serves = false;
            for (const QString& e : exts)
                serves = serves || e.trimmed().compare(ext, Qt::CaseInsensitive) == 0;
            if (!serves || !engine->CreateProc)
                continue;
            IPtr<IfxRpt> candidate = engine->CreateProc(fileName);
            if (!candidate)
                continue;
            IPtr<IDump> description;
            if (candidate->Describe(description)) {
                rpt = candidate;
                info = description;
                return true;
            }
        }
    }
    if (mustExist)
        DIE(QStringLiteral("Неподдерживаемый формат бланка отчета:\r%1").arg(fileName));
    return false;
}

void GetRptIntf(const QString& fileName, IPtr<IfxRpt>& rpt)
{
    IPtr<IDump> info;
    GetRptIntf(fileName, true, info, rpt);
}

IPtr<IfxRptList> GetRptListIntf()
{
    return make_intf<TfxRptList, IfxRptList>(GetRptDir());
}

bool MatchKeys(const QString& keys, const QString& rptKeys)
{
    const QStringList own = rptKeys.split(u';', Qt::SkipEmptyParts);
    for (const QString& key : keys.split(u';', Qt::SkipEmptyParts)) {
        const QString wanted = key.trimmed();
        if (wanted.isEmpty())
            continue;
        for (const QString& k : own)
            if (k.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

int GetRptImageIndex(const TfxRptFileInfo& info)
{
    const QString ext = QFileInfo(info.FileName).suffix().toLower();
    if (ext == QStringLiteral("fr3"))
        return 4;
    if (ext == QStringLiteral("rpt"))
        return 5;
    if (ext == QStringLiteral("doc"))
        return 6;
    return 0;
}
