#include "SortDlg.h"

#include "CommonDlgs_p.h"
#include "LcLib.h"
#include <QRegularExpression>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QStyle>
#include <QToolButton>

namespace {
constexpr int FieldRole = Qt::UserRole + 1;  // on an entry: the row of its field in lstFields

QToolButton* actionButton(QWidget* parent, const QString& name, QAction* action, const QRect& r)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setGeometry(r);
    return b;
}
}  // namespace

TSortList::TSortList(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

QString TSortList::MimeType()
{
    return QStringLiteral("application/x-fx-sort-list");
}

QStringList TSortList::mimeTypes() const
{
    return {MimeType()};
}

QMimeData* TSortList::mimeData(const QList<QListWidgetItem*>&) const
{
    auto* data = new QMimeData;
    data->setData(MimeType(), objectName().toUtf8());
    return data;
}

void TSortList::dragEnterEvent(QDragEnterEvent* e)
{
    const QString source = QString::fromUtf8(e->mimeData()->data(MimeType()));
    if (!source.isEmpty() && OnAccept && OnAccept(source))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TSortList::dragMoveEvent(QDragMoveEvent* e)
{
    const QString source = QString::fromUtf8(e->mimeData()->data(MimeType()));
    if (!source.isEmpty() && OnAccept && OnAccept(source))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TSortList::dropEvent(QDropEvent* e)
{

    const QString source = QString::fromUtf8(e->mimeData()->data(MimeType()));
    if (source.isEmpty() || !OnAccept || !OnAccept(source) || !OnDrop) {
        e->ignore();
        return;
    }
    // The frame moves the entries itself; the list must not remove the dragged one as well.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    OnDrop(e, source);
}

TfrSort::TfrSort(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frSort"));
    labFields = new TLabel(this);
    labFields->setObjectName(QStringLiteral("labFields"));
    labFields->setText(_("Поля"));
    labFields->setGeometry(8, 4, 200, 16);
    labSort = new TLabel(this);
    labSort->setObjectName(QStringLiteral("labSort"));
    labSort->setText(_("Выбор"));
    labSort->setGeometry(270, 4, 200, 16);
    lstFields = new TSortList(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setGeometry(8, 22, 220, 265);
    lstSort = new TSortList(this);
    lstSort->setObjectName(QStringLiteral("lstSort"));
    lstSort->setGeometry(270, 22, 220, 265);
    auto make = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    actRt = make(QStringLiteral("actRt"), QStringLiteral(">"), QKeySequence(Qt::CTRL | Qt::Key_Right));
    actLt = make(QStringLiteral("actLt"), QStringLiteral("<"), QKeySequence(Qt::CTRL | Qt::Key_Left));
    actUp = make(QStringLiteral("actUp"), QStringLiteral("Up"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown = make(QStringLiteral("actDown"), QStringLiteral("Dn"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    actSortAsc = make(QStringLiteral("actSortAsc"), QStringLiteral("А..Я"), QKeySequence(Qt::Key_Space));
    actSortAsc->setToolTip(_("по возрастанию/убыванию"));
    actClearAll = make(QStringLiteral("actClearAll"), QStringLiteral("C"), QKeySequence());
    actionButton(this, QStringLiteral("btnRt"), actRt, QRect(234, 40, 30, 24));
    actionButton(this, QStringLiteral("btnLt"), actLt, QRect(234, 68, 30, 24));
    actionButton(this, QStringLiteral("btnUp"), actUp, QRect(234, 110, 30, 24));
    actionButton(this, QStringLiteral("btnDown"), actDown, QRect(234, 138, 30, 24));
    actionButton(this, QStringLiteral("btnSortAsc"), actSortAsc, QRect(234, 180, 30, 24));
    actionButton(this, QStringLiteral("btnClearAll"), actClearAll, QRect(234, 222, 30, 24));
    connect(actRt, &QAction::triggered, this, [this] { AddField(); });
    connect(actLt, &QAction::triggered, this, [this] { RemoveEntry(); });
    connect(actUp, &QAction::triggered, this, [this] { MoveEntry(-1); });
    connect(actDown, &QAction::triggered, this, [this] { MoveEntry(+1); });
    connect(actSortAsc, &QAction::triggered, this, [this] { ToggleAsc(); });
    connect(actClearAll, &QAction::triggered, this, [this] { ClearAll(); });
    connect(lstFields, &QListWidget::itemDoubleClicked, this, [this] { AddField(); });
    connect(lstSort, &QListWidget::itemDoubleClicked, this, [this] { RemoveEntry(); });
    connect(lstFields, &QListWidget::currentItemChanged, this, [this] { SetActions(); });
    connect(lstSort, &QListWidget::currentItemChanged, this, [this] { SetActions(); });
    // The sort list takes drags from both lists, the field list only from the sort list.
    lstSort->OnAccept = [](const QString&) { return true; };
    lstFields->OnAccept = [](const QString& source) { return source == QLatin1String("lstSort"); };
    lstSort->OnDrop = [this](QDropEvent* e, const QString& source) { Drop(lstSort, source, e->position().toPoint()); };
    lstFields->OnDrop = [this](QDropEvent* e, const QString& source) {
        Drop(lstFields, source, e->position().toPoint());
    };
    resize(498, 295);
}

void TfrSort::Drop(QListWidget* target, const QString& source, const QPoint& pos)
{
    if (target == lstFields) {
        RemoveEntry();
        return;
    }
    QListWidgetItem* under = lstSort->itemAt(pos);
    if (source == QLatin1String("lstFields")) {
        QListWidgetItem* field = lstFields->currentItem();
        if (!field || field->isHidden())
            return;
        int row = lstSort->count();
        if (under) {
            const QRect r = lstSort->visualItemRect(under);
            row = lstSort->row(under) + (pos.y() > r.center().y() ? 1 : 0);
        }
        const int fieldRow = lstFields->row(field);
        QListWidgetItem* entry = appendEntry(field, row);
        QListWidgetItem* next = nullptr;
        for (int i = fieldRow + 1; i < lstFields->count() && !next; ++i)
            if (!lstFields->item(i)->isHidden())
                next = lstFields->item(i);
        for (int i = fieldRow - 1; i >= 0 && !next; --i)
            if (!lstFields->item(i)->isHidden())
                next = lstFields->item(i);
        lstFields->setCurrentItem(next);
        lstSort->setCurrentItem(entry);
        SetActions();
        return;
    }
    // Within the sort list: to the place of the entry under the point.
    const int from = lstSort->currentRow();
    if (from < 0)
        return;
    const int to = under ? lstSort->row(under) : lstSort->count() - 1;
    MoveEntry(to - from);
}

QListWidgetItem* TfrSort::fieldOf(const QListWidgetItem* entry) const
{
    return entry ? lstFields->item(entry->data(FieldRole).toInt()) : nullptr;
}

void TfrSort::paintEntry(QListWidgetItem* entry)
{
    const TSortField& f = fields_[size_t(entry->data(FieldRole).toInt())];
    entry->setIcon(style()->standardIcon(f.Ascending ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    entry->setToolTip(f.Ascending ? _("по возрастанию") : _("по убыванию"));
}

QListWidgetItem* TfrSort::appendEntry(QListWidgetItem* field, int row)
{
    const int index = lstFields->row(field);
    auto* entry = new QListWidgetItem(fields_[size_t(index)].Caption);
    entry->setData(FieldRole, index);
    lstSort->insertItem(row, entry);
    paintEntry(entry);
    field->setHidden(true);
    return entry;
}

void TfrSort::Load(const std::vector<TSortField>& fields, const std::vector<std::pair<QString, bool>>& order)
{
    fields_ = fields;
    lstFields->clear();
    lstSort->clear();
    for (const TSortField& f : fields_)
        new QListWidgetItem(f.Caption, lstFields);
    for (const auto& [name, desc] : order) {
        for (size_t i = 0; i < fields_.size(); ++i) {
            QListWidgetItem* field = lstFields->item(int(i));
            if (fields_[i].Name.compare(name, Qt::CaseInsensitive) != 0 || field->isHidden())
                continue;
            fields_[i].Ascending = !desc;
            appendEntry(field, lstSort->count());
            break;
        }
    }
    for (QListWidget* list : {lstFields, lstSort})
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden()) {
                list->setCurrentRow(i);
                break;
            }
    SetActions();
}

std::vector<TSortField> TfrSort::SortEntries() const
{
    std::vector<TSortField> result;
    for (int i = 0; i < lstSort->count(); ++i)
        result.push_back(fields_[size_t(lstSort->item(i)->data(FieldRole).toInt())]);
    return result;
}

void TfrSort::SetActions()
{
    QListWidgetItem* field = lstFields->currentItem();
    const int entry = lstSort->currentRow();
    actRt->setEnabled(field && !field->isHidden());
    actLt->setEnabled(entry >= 0);
    actUp->setEnabled(entry > 0);
    actDown->setEnabled(entry >= 0 && entry < lstSort->count() - 1);
    actSortAsc->setEnabled(entry >= 0);
    actClearAll->setEnabled(lstSort->count() > 0);
}

void TfrSort::AddField()
{
    QListWidgetItem* field = lstFields->currentItem();
    if (!field || field->isHidden())
        return;
    const int row = lstFields->row(field);
    QListWidgetItem* entry = appendEntry(field, lstSort->count());
    // The focus goes to the next visible field, else the previous one.
    QListWidgetItem* next = nullptr;
    for (int i = row + 1; i < lstFields->count() && !next; ++i)
        if (!lstFields->item(i)->isHidden())
            next = lstFields->item(i);
    for (int i = row - 1; i >= 0 && !next; --i)
        if (!lstFields->item(i)->isHidden())
            next = lstFields->item(i);
    lstFields->setCurrentItem(next);
    lstSort->setCurrentItem(entry);
    SetActions();
}

void TfrSort::RemoveEntry()
{
    QListWidgetItem* entry = lstSort->currentItem();
    if (!entry)
        return;
    QListWidgetItem* field = fieldOf(entry);
    field->setHidden(false);
    lstFields->setCurrentItem(field);
    delete lstSort->takeItem(lstSort->row(entry));
    SetActions();
}

void TfrSort::MoveEntry(int delta)
{
    const int row = lstSort->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= lstSort->count())
        return;
    QListWidgetItem* entry = lstSort->takeItem(row);
    lstSort->insertItem(target, entry);
    lstSort->setCurrentItem(entry);
    lstSort->scrollToItem(entry);
    SetActions();
}

void TfrSort::ToggleAsc()
{
    QListWidgetItem* entry = lstSort->currentItem();
    if (!entry)
        return;
    TSortField& f = fields_[size_t(entry->data(FieldRole).toInt())];
    f.Ascending = !f.Ascending;
    paintEntry(entry);
}

void TfrSort::ClearAll()
{
    for (int i = 0; i < lstSort->count(); ++i)
        fieldOf(lstSort->item(i))->setHidden(false);
    lstSort->clear();
    SetActions();
}

// ---- the dialog -----------------------------------------------------------------------------------------------------

TfmSortDlg::TfmSortDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmSortDlg"));
    SetPosition(poScreenCenter);
    SetCaption(_("Сортировка"));
    Title()->SetVisible(true);
    Title()->SetCaption(_("Настройка сортировки"));
    Title()->Measure();
    const int top = Title()->Height();
    frSort = new TfrSort(this);
    frSort->setGeometry(32, top + 4, 498, 295);
    btnOk = NewButton(this, QStringLiteral("btnOk"), QStringLiteral("OK"), QRect(388, top + 330 - 34, 80, 25), mrOk);
    btnOk->SetDefault(true);
    btnCancel = NewButton(this, QStringLiteral("btnCancel"), _("Отмена"), QRect(474, top + 330 - 34, 80, 25), mrCancel);
    btnCancel->Cancel = true;
    SetClientWidth(562);
    SetClientHeight(top + 330);
    InitForm();
    SetActiveControl(frSort->lstFields);
}

void TfmSortDlg::Setup(TSortSQL* sort)
{
    sort_ = sort;
    std::vector<TSortField> fields;
    if (TDataSet* ds = sort->DataSet()) {
        const TFields& list = ds->Fields();
        for (int i = 0; i < list.Count(); ++i)
            if (list[i]->Tag & 2)
                fields.push_back({list[i]->FieldName, list[i]->DisplayLabel(), true});
    }
    std::vector<std::pair<QString, bool>> order;
    const QStringList parts = sort->OrderFld().split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (QString part : parts) {
        const bool desc = DelDesc(part);
        if (!part.isEmpty())
            order.emplace_back(part, desc);
    }
    frSort->Load(fields, order);
}

QString TfmSortDlg::OrderText() const
{
    QString text;
    for (const TSortField& f : frSort->SortEntries()) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += f.Name;
        if (!f.Ascending)
            text += QStringLiteral(" desc");
    }
    return text;
}

void TfmSortDlg::DoClose(TCloseAction& action)
{
    if (ModalResult() == mrOk && sort_)
        sort_->Sort(OrderText());
    TfxForm::DoClose(action);
}

bool ExecSortDlg(TSortSQL* sort)
{
    std::unique_ptr<TfmSortDlg> dlg(new TfmSortDlg(nullptr));
    dlg->Setup(sort);
    return dlg->ShowModal() == mrOk;
}
