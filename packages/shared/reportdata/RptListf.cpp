#include "RptListf.h"

#include "AppServ.h"
#include "SysFiles.h"
#include "SysServ.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace {

enum NodeRole { roleFile = Qt::UserRole, roleFolder, roleKeys, roleComments };

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QIcon rptIcon(int index)
{
    QStyle* style = QApplication::style();
    switch (index) {
    case 2: return style->standardIcon(QStyle::SP_DirIcon);
    case 4:
    case 5:
    case 6: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    default: return style->standardIcon(QStyle::SP_FileIcon);
    }
}

void setNodeInfo(QTreeWidgetItem* node, const TfxRptFileInfo& info)
{
    node->setText(0, info.Title);
    node->setData(0, roleFile, info.FileName);
    node->setData(0, roleFolder, false);
    node->setData(0, roleKeys, info.Keys);
    node->setData(0, roleComments, info.Comments);
    node->setToolTip(0, info.FileName + QStringLiteral("\nkey: ") + info.Keys);
    node->setIcon(0, rptIcon(GetRptImageIndex(info)));
}

QString defaultOpenFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ') + u')');
    return QFileDialog::getOpenFileName(parent, caption, dir, filters.join(QStringLiteral(";;")));
}

}  // namespace

TRptOpenFileProc FRptOpenFileProc = defaultOpenFile;

TfxRptFileInfo RptNodeInfo(const QTreeWidgetItem* node)
{
    TfxRptFileInfo info;
    if (!node)
        return info;
    info.FileName = node->data(0, roleFile).toString();
    info.Title = node->data(0, roleFolder).toBool() ? QStringLiteral("\\") : node->text(0);
    info.Keys = node->data(0, roleKeys).toString();
    info.Comments = node->data(0, roleComments).toString();
    return info;
}

// ---- TfrRptList

TfrRptList::TfrRptList(QObject* AOwner) : TfrRptList(AOwner, false) {}

TfrRptList::TfrRptList(QObject* AOwner, bool dataAnalysis) : TFrame(AOwner), dataAnalysis_(dataAnalysis)
{
    if (dataAnalysis) {
        texts_ = {QStringLiteral("Шаблоны анализа данных..."),
                  QStringLiteral("Подключить шаблон анализа данных..."),
                  QStringLiteral("Отключить шаблон анализа данных"),
                  QStringLiteral("Свойства шаблона анализа данных..."),
                  QStringLiteral("Укажите файл шаблона в списке"),
                  QStringLiteral("Нажмите кнопку <%1> для выбора шаблонов"),
                  QStringLiteral("Файл шаблона \"%1\" уже есть в списке."),
                  QStringLiteral("Неподдерживаемый формат файла шаблона \"%1\"."),
                  QStringLiteral("Файл шаблона \"%1\" не сертифицирован для работы под кодом \"%2\".\r\rПодключить шаблон \"%3\"?"),
                  QStringLiteral("Шаблоны анализа данных (*.mds)|*.mds|Все файлы (*.*)|*.*")};
    } else {
        texts_ = {QStringLiteral("Бланки отчетов..."),
                  QStringLiteral("Подключить бланк отчета..."),
                  QStringLiteral("Отключить бланк отчета"),
                  QStringLiteral("Свойства файла отчета..."),
                  QStringLiteral("Укажите бланк отчета в списке"),
                  QStringLiteral("Нажмите кнопку <%1> для выбора бланков"),
                  QStringLiteral("Бланк отчета \"%1\" уже есть в списке."),
                  QStringLiteral("Неподдерживаемый формат бланка отчета \"%1\"."),
                  QStringLiteral("Бланк отчета \"%1\" не сертифицирован для работы под кодом \"%2\".\r\rПодключить бланк \"%3\"?"),
                  QStringLiteral("Бланки отчетов (*.fr3;*.rpt;*.doc;*.dot)|*.fr3;*.rpt;*.doc|FastReports бланк (*.fr3)|*.fr3|"
                                 "CrystalReports бланк (*.rpt)|*.rpt|Microsof Word бланк (*.doc)|*.doc|Все файлы (*.*)|*.*")};
    }
    build();
}

void TfrRptList::build()
{
    setObjectName(dataAnalysis_ ? QStringLiteral("frMdsList") : QStringLiteral("frRptList"));
    alList = new TActionList(this);
    auto makeAction = [this](const QString& name, const QString& caption) {
        auto* a = new TAction(this);
        a->setObjectName(name);
        a->setText(caption);
        a->SetCategory(QStringLiteral("list"));
        a->SetActionList(alList);
        return a;
    };
    actBlanks = makeAction(QStringLiteral("actBlanks"), texts_.Blanks);
    actAttach = makeAction(QStringLiteral("actAttach"), texts_.Attach);
    actUnattach = makeAction(QStringLiteral("actUnattach"), texts_.Unattach);
    actProperties = makeAction(QStringLiteral("actProperties"), texts_.Properties);
    actDesign = makeAction(QStringLiteral("actDesign"), QStringLiteral("Открыть в режиме дизайна... "));
    actBlanks->OnExecute = [this](QObject*) { doBlanks(); };
    actAttach->OnExecute = [this](QObject*) { doAttach(); };
    actUnattach->OnExecute = [this](QObject*) { doUnattach(); };
    actProperties->OnExecute = [this](QObject*) { doProperties(); };
    actDesign->OnExecute = [](QObject*) { ErrDlg(QStringLiteral("abstract"), mtInformation); };
    if (dataAnalysis_)
        actDesign->setVisible(false);

    mnuData = new TPopupMenu(this);
    mnuData->setObjectName(QStringLiteral("mnuData"));
    auto addItem = [this](TAction* action) {
        auto* item = new TMenuItem(this);
        if (action)
            item->SetAction(action);
        else
            item->SetCaption(QStringLiteral("-"));
        mnuData->Items()->Add(item);
    };
    addItem(actBlanks);
    addItem(nullptr);
    addItem(actAttach);
    addItem(actUnattach);
    addItem(nullptr);
    addItem(actProperties);
    if (!dataAnalysis_) {
        addItem(nullptr);
        addItem(actDesign);
    }

    btnBlanks = new TButton(this);
    btnBlanks->setObjectName(QStringLiteral("btnBlanks"));
    btnBlanks->SetAction(actBlanks);
    panMsg = new TfxMsgPanel(this);
    panMsg->setObjectName(QStringLiteral("panMsg"));
    panMsg->SetImageID(iidInformation);
    panMsg->setVisible(false);
    panMsg->setMinimumHeight(40);
    trvData = new QTreeWidget(this);
    trvData->setObjectName(QStringLiteral("trvData"));
    trvData->setHeaderHidden(true);
    trvData->setRootIsDecorated(false);
    trvData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trvData, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QPoint global = trvData->viewport()->mapToGlobal(at);
        mnuData->Popup(global.x(), global.y());
    });
    connect(trvData, &QTreeWidget::currentItemChanged, this, [this] { DoUpdateActions(); });

    auto* top = new QHBoxLayout;
    top->addWidget(btnBlanks);
    top->addStretch();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(top);
    box->addWidget(panMsg);
    box->addWidget(trvData, 1);
    UpdateLayout();
}

void TfrRptList::InitByKey(const QString& key)
{
    key_ = key;
    {
        WaitCursor wait;
        IPtr<IfxRptList> list;
        if (!Files()->LoadByKey(key, list)) {
            Files()->ScanByKey(key, list);
            needPost_ = true;
        }
        LoadList(list.get());
    }
    UpdateLayout();
}

void TfrRptList::InitByFileName(const QString& fileName)
{
    trvData->clear();
    QTreeWidgetItem* node = AddItem(fileName);
    if (!node)
        DIE(QStringLiteral("Бланк отчета \"%1\" не найден.").arg(fileName));
    trvData->setCurrentItem(node);
    actBlanks->setVisible(false);
    btnBlanks->setVisible(false);
    UpdateLayout();
}

void TfrRptList::Post()
{
    if (needPost_ && !key_.isEmpty()) {
        Files()->SaveByKey(key_, GetList().get());
        needPost_ = false;
    }
}

bool TfrRptList::IsEmpty() const
{
    return trvData->topLevelItemCount() == 0;
}

bool TfrRptList::GetFocusedRpt(bool must, TfxRptFileInfo& info) const
{
    QTreeWidgetItem* node = trvData->currentItem();
    if (!node) {
        if (must)
            DIE(texts_.NoFocused);
        return false;
    }
    info = RptNodeInfo(node);
    return true;
}

QTreeWidgetItem* TfrRptList::AddItem(const QString& fileName)
{
    TfxRptFileInfo info;
    if (!Files()->GetFileInfo(fileName, info))
        return nullptr;
    info.FileName = fileName;
    auto* node = new QTreeWidgetItem(trvData);
    setNodeInfo(node, info);
    return node;
}

QTreeWidgetItem* TfrRptList::FindItem(const QString& fileName) const
{
    for (int i = 0; i < trvData->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = trvData->topLevelItem(i);
        if (node->data(0, roleFile).toString().compare(fileName, Qt::CaseInsensitive) == 0)
            return node;
    }
    return nullptr;
}

void TfrRptList::LoadList(IfxRptList* list)
{
    trvData->clear();
    if (list)
        for (int i = 0; i < list->get_Count(); ++i)
            AddItem(list->get_FileName(i));
    if (trvData->topLevelItemCount() > 0)
        trvData->setCurrentItem(trvData->topLevelItem(0));
    listChanged();
}

IPtr<IfxRptList> TfrRptList::GetList() const
{
    IPtr<IfxRptList> list = make_intf<TfxRptList, IfxRptList>(Files()->get_RptDir());
    for (int i = 0; i < trvData->topLevelItemCount(); ++i)
        list->Add(trvData->topLevelItem(i)->data(0, roleFile).toString());
    return list;
}

void TfrRptList::UpdateLayout()
{
    QString text;
    if (!key_.isEmpty() && IsEmpty()) {
        text = texts_.EmptyList.arg(QString(actBlanks->text()).remove(u'&'));
        panMsg->SetImageID(iidWarning);
    }
    panMsg->SetCaption(text);
    panMsg->setVisible(!text.isEmpty());
    DoUpdateActions();
    if (OnListUpdate)
        OnListUpdate();
}

void TfrRptList::DoUpdateActions()
{
    const bool focused = trvData->currentItem() != nullptr;
    actAttach->setVisible(!key_.isEmpty());
    actUnattach->setVisible(!key_.isEmpty());
    actUnattach->setEnabled(focused);
    actProperties->setEnabled(focused);
    actDesign->setEnabled(focused);
}

void TfrRptList::SetNeedPost(bool value)
{
    needPost_ = value;
    if (value)
        UpdateLayout();
}

void TfrRptList::listChanged()
{
    DoUpdateActions();
}

void TfrRptList::doAttach()
{
    if (lastDir_.isEmpty())
        lastDir_ = Files()->get_RptDir();
    const QString chosen = FRptOpenFileProc(this, QStringLiteral("Подключение бланка отчета"), lastDir_, texts_.OpenFilter);
    if (chosen.isEmpty())
        return;
    const QString fileName = QFileInfo(chosen).absoluteFilePath();
    lastDir_ = QFileInfo(fileName).absolutePath();
    if (QTreeWidgetItem* found = FindItem(fileName)) {
        trvData->setCurrentItem(found);
        DIE(texts_.Duplicate.arg(fileName));
    }
    TfxRptFileInfo info;
    if (!Files()->GetFileInfo(fileName, info))
        DIE(texts_.Unsupported.arg(fileName));
    if (!MatchKeys(key_, info.Keys) && !ReqDlg(texts_.NotCertified.arg(fileName, key_, info.Title), true))
        return;
    info.FileName = fileName;
    auto* node = new QTreeWidgetItem(trvData);
    setNodeInfo(node, info);
    trvData->setCurrentItem(node);
    SetNeedPost(true);
}

void TfrRptList::doUnattach()
{
    QTreeWidgetItem* node = trvData->currentItem();
    if (!node)
        return;
    delete node;
    SetNeedPost(true);
}

void TfrRptList::doProperties()
{
    TfxRptFileInfo info;
    if (!GetFocusedRpt(true, info))
        return;
    const QFileInfo fi(info.FileName);
    ErrDlg(QStringLiteral("%1\r\r%2\r%3 байт\r%4")
               .arg(info.Title, info.FileName, QString::number(fi.size()),
                    QLocale().toString(fi.lastModified(), QStringLiteral("dd.MM.yyyy hh:mm:ss"))),
           mtInformation);
}

void TfrRptList::doBlanks()
{
    IPtr<IfxRptList> list = GetList();
    if (!ShowRptBlanksDlg(window(), key_, list.get(), Files().get()))
        return;
    LoadList(list.get());
    SetNeedPost(true);
}

TfrMdsList::TfrMdsList(QObject* AOwner) : TfrRptList(AOwner, true)
{
}

// ---- TfmRptBlanks

namespace {

// Files before folders; files by title in the first column and by full name in the others; folders by path.
class TBlankNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const bool folder = data(0, roleFolder).toBool();
        const bool otherFolder = other.data(0, roleFolder).toBool();
        if (folder != otherFolder)
            return otherFolder;
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (folder || column != 0)
            return data(0, roleFile).toString().compare(other.data(0, roleFile).toString(), Qt::CaseInsensitive) < 0;
        return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

TfmRptBlanks::TfmRptBlanks(QObject* AOwner) : TForm(AOwner)
{
    setObjectName(QStringLiteral("fmRptBlanks"));
    SetCaption(QStringLiteral("Настройка списка бланков отчетов"));
    lblInfo = new QLabel(this);
    trvData = new QTreeWidget(this);
    trvData->setObjectName(QStringLiteral("trvData"));
    trvData->setColumnCount(2);
    trvData->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Файл")});
    // Sorting is the dialog's own (files before folders); turning the view's off also makes the header unclickable.
    trvData->setSortingEnabled(false);
    trvData->header()->setSectionsClickable(true);
    connect(trvData->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    memComments = new QPlainTextEdit(this);
    memComments->setReadOnly(true);
    memComments->setMaximumHeight(60);
    connect(trvData, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!node)
            memComments->clear();
        else
            memComments->setPlainText(node->data(0, node->data(0, roleFolder).toBool() ? roleFile : roleComments).toString());
    });
    btnOk = new TButton(this);
    btnOk->setText(QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnCancel = new TButton(this);
    btnCancel->setText(QStringLiteral("Отмена"));
    connect(btnOk, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(lblInfo);
    box->addWidget(trvData, 1);
    box->addWidget(memComments);
    box->addLayout(buttons);
    resize(560, 420);
    trvData->header()->resizeSection(0, 340);
}

QTreeWidgetItem* TfmRptBlanks::folderNode(const QString& folder)
{
    for (int i = 0; i < trvData->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = trvData->topLevelItem(i);
        if (node->data(0, roleFile).toString() == folder)
            return node;
    }
    auto* node = new TBlankNode(trvData);
    node->setText(0, folder);
    node->setData(0, roleFile, folder);
    node->setData(0, roleFolder, true);
    node->setIcon(0, rptIcon(2));
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    node->setCheckState(0, Qt::Unchecked);
    QFont bold = node->font(0);
    bold.setBold(true);
    node->setFont(0, bold);
    node->setFont(1, bold);
    return node;
}

void TfmRptBlanks::addFile(const TfxRptFileInfo& info, bool checked)
{
    QTreeWidgetItem* parent = folderNode(QFileInfo(info.FileName).absolutePath());
    auto* node = new TBlankNode(parent);
    node->setText(0, info.Title);
    node->setText(1, QFileInfo(info.FileName).fileName());
    node->setData(0, roleFile, info.FileName);
    node->setData(0, roleFolder, false);
    node->setData(0, roleKeys, info.Keys);
    node->setData(0, roleComments, info.Comments);
    node->setIcon(0, rptIcon(GetRptImageIndex(info)));
    node->setFlags((node->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfmRptBlanks::Init(const QString& key, IfxRptList* list, IfxRptFiles* files)
{
    WaitCursor wait;
    lblInfo->setText(QStringLiteral("код: %1").arg(key.toUpper()));
    rptDir_ = DelPathDelim(files->get_RptDir());
    int count = 0;
    if (list)
        for (int i = 0; i < list->get_Count(); ++i) {
            TfxRptFileInfo info;
            const QString name = list->get_FileName(i);
            if (files->GetFileInfo(name, info)) {
                info.FileName = name;
                addFile(info, true);
                ++count;
            }
        }
    IPtr<IfxRptList> found;
    files->ScanByKey(key, found);
    for (int i = 0; found && i < found->get_Count(); ++i) {
        const QString name = found->get_FileName(i);
        if (list && list->IndexOf(name) >= 0)
            continue;
        TfxRptFileInfo info;
        if (files->GetFileInfo(name, info)) {
            info.FileName = name;
            addFile(info, false);
            ++count;
        }
    }
    if (count == 0)
        DIE(QStringLiteral("Бланки отчетов с кодом %1 не подключены или не найдены").arg(key));
    for (int i = 0; i < trvData->topLevelItemCount(); ++i) {
        QTreeWidgetItem* folder = trvData->topLevelItem(i);
        const QString path = folder->data(0, roleFile).toString();
        if (path == rptDir_ || folder->checkState(0) != Qt::Unchecked)
            folder->setExpanded(true);
    }
    sortColumn_ = 0;
    sortOrder_ = Qt::AscendingOrder;
    trvData->sortItems(0, Qt::AscendingOrder);
    trvData->header()->setSortIndicatorShown(true);
    trvData->header()->setSortIndicator(0, Qt::AscendingOrder);
    trvData->setCurrentItem(trvData->topLevelItem(0));
}

void TfmRptBlanks::SortBy(int column)
{
    if (column == sortColumn_)
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else {
        sortColumn_ = column;
        sortOrder_ = Qt::AscendingOrder;
    }
    trvData->sortItems(sortColumn_, sortOrder_);
    trvData->header()->setSortIndicator(sortColumn_, sortOrder_);
}

void TfmRptBlanks::Apply(IfxRptList* list)
{
    for (int i = 0; i < trvData->topLevelItemCount(); ++i) {
        QTreeWidgetItem* folder = trvData->topLevelItem(i);
        for (int j = 0; j < folder->childCount(); ++j) {
            QTreeWidgetItem* node = folder->child(j);
            const QString name = node->data(0, roleFile).toString();
            if (node->checkState(0) == Qt::Checked)
                list->Add(name);
            else
                list->Remove(name);
        }
    }
}

bool ShowRptBlanksDlg(QWidget* owner, const QString& key, IfxRptList* list, IfxRptFiles* files)
{
    TfmRptBlanks dlg(owner);
    dlg.Init(key, list, files);
    if (owner)
        dlg.move(owner->geometry().center() - dlg.rect().center());
    if (dlg.ShowModal() != mrOk)
        return false;
    dlg.Apply(list);
    return true;
}
