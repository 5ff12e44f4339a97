#include "XFixData.h"

#include "Forms.h"
#include "SysClasses.h"
#include "SysEnv.h"
#include "SysServ.h"
#include "XData.h"
#include "XFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<TXFixData> fixData;

bool isElement(const TXItem* item, const char* name)
{
    return item->NameIs(QString::fromLatin1(name));
}

bool matches(TXItem* element, IDump* session)
{
    return XMatchParams(element->get_Intf().get(), session, true, 1);
}
}  // namespace

TXFixData::TXFixData() : patches_(make_intf<TXDocIntf, IXDoc>())
{
    IPtr<IDump> session = GetDumpIntf();
    LoadAppVars(session.get());
    const QDir folder(XFiles_ProgramDir());
    const QStringList names =
        folder.entryList({QStringLiteral("*.fix.xml")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        IPtr<IXDoc> profile = make_intf<TXDocIntf, IXDoc>();
        TXItem* root = static_cast<TXDocIntf*>(profile.get())->RootItem();
        LoadXData(root, path, XFileEncoding(path), false);
        process(root, session.get());
    }
    TXItem* collected = static_cast<TXDocIntf*>(patches_.get())->RootItem();
    const int n = collected->get_Count();
    for (int i = 0; i < n; ++i) {
        TXItem* file = collected->get_Items(i);
        index_.emplace_back(VarToStr(file->get_Attr(QStringLiteral("id"))).toCaseFolded(), file);
    }
    std::stable_sort(index_.begin(), index_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

TXFixData::~TXFixData() = default;

void TXFixData::process(TXItem* element, IDump* session)
{
    if (!matches(element, session))
        return;
    int i = 0;
    while (i < element->get_Count()) {
        TXItem* child = element->get_Items(i);
        if (isElement(child, "profile")) {
            process(child, session);
        } else if (isElement(child, "file") && matches(child, session)) {
            if (GetXFixMode(child, u'x') == u'a') {
                writeFile(child);
            } else {
                element->RemoveItem(child);
                static_cast<TXDocIntf*>(patches_.get())->RootItem()->AddItem(child);
                continue;  // the next child has moved into this position
            }
        }
        ++i;
    }
}

void TXFixData::writeFile(TXItem* file)
{
    const QString id = VarToStr(file->get_Attr(QStringLiteral("id")));
    if (id.isEmpty())
        BUG(QStringLiteral("Профиль системных данных: элемент file без атрибута id"));
    try {
        // the name of a file without folder: nothing a profile says may write outside the run's folder
        if (QFileInfo(id).fileName() != id || id == QLatin1String(".") || id == QLatin1String("..")
            || id.contains(u'\\'))
            DIE(QStringLiteral("Недопустимое имя файла профиля \"%s\""), {id});
        TXItem* content = file->get_Count() > 0 ? file->get_Items(0) : nullptr;
        if (!content)
            DIE(QStringLiteral("Профиль системных данных: файл \"%s\" без содержимого"), {id});
        const QString folder = XFiles_FixDir();
        CreatePath(folder);
        SaveXData(content, true, folder + u'/' + id);
    } catch (const Exception& e) {
        HandleException(e);
    }
}

void TXFixData::ApplyPatches(TXItem* root, const QString& fileName) const
{
    const QString key = QFileInfo(fileName).fileName().toCaseFolded();
    auto range = std::equal_range(index_.begin(), index_.end(), std::pair<QString, TXItem*>(key, nullptr),
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = range.first; it != range.second; ++it)
        XFix(root, it->second);
}

TXFixData* XFixData()
{
    if (!fixData)
        fixData = std::make_unique<TXFixData>();
    return fixData.get();
}

void XFixData_Free()
{
    fixData.reset();
}

void XFixData_ApplyProc(TXItem* item, const QString& fileName)
{
    XFixData()->ApplyPatches(item, fileName);
}

void XFixData_DeadProc(TXItem*, const QString& fileName)
{
    BUG(QStringLiteral("Профили системных данных уже освобождены (%s)"), {fileName});
}
