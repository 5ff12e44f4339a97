#include "ColsDlg.h"

#include "AppServ.h"
#include "CommonDlgs_p.h"
#include "Exceptions.h"
#include "LcLib.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

void AssignColumn(TColumn* target, const TColumn* source)
{
    target->SetFieldName(source->FieldName());
    const TColumnValues values = source->AssignedValues();
    if (values.Contains(cvWidth))
        target->SetWidth(source->Width());
    if (values.Contains(cvColor))
        target->SetColor(source->Color());
    if (values.Contains(cvAlignment))
        target->SetAlignment(source->Alignment());
    if (values.Contains(cvReadOnly))
        target->SetReadOnly(source->ReadOnly());
    if (values.Contains(cvTitleCaption))
        target->Title()->SetCaption(source->Title()->Caption());
    if (values.Contains(cvTitleAlignment))
        target->Title()->SetAlignment(source->Title()->Alignment());
    target->SetButtonStyle(source->ButtonStyle());
    target->SetPickList(source->PickList());
    target->SetDropDownRows(source->DropDownRows());
    target->SetVisible(source->Visible());
}

TfmColumnsDlg::TfmColumnsDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmColumnsDlg"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(_("Управление просмотром"));
    Title()->SetVisible(true);
    Title()->SetCaption(_("Настройка колонок"));
    Title()->Measure();
    const int top = Title()->Height();
    const int bottom = 255 + top;
    lstData = NewCtrl<QListWidget>(this, QStringLiteral("lstData"), QRect(8, top + 8, 262, bottom - top - 52));
    lstData->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    btnUp = NewButton(this, QStringLiteral("btnUp"), QStringLiteral("▲"), QRect(278, top + 8, 30, 25));
    btnDown = NewButton(this, QStringLiteral("btnDown"), QStringLiteral("▼"), QRect(278, top + 38, 30, 25));
    btnDefault = NewButton(this, QStringLiteral("btnDefault"), _("По умолчанию"), QRect(278, top + 76, 90, 25));
    btnOk = NewButton(this, QStringLiteral("btnOk"), QStringLiteral("OK"), QRect(113, bottom - 34, 80, 25));
    btnOk->SetDefault(true);
    btnOk->setFocusPolicy(Qt::TabFocus);  // a click leaves a caption being edited open, for OK to end it
    btnCancel = NewButton(this, QStringLiteral("btnCancel"), _("Отмена"), QRect(199, bottom - 34, 80, 25), mrCancel);
    btnCancel->Cancel = true;
    btnApply = NewButton(this, QStringLiteral("btnApply"), _("Применить"), QRect(285, bottom - 34, 80, 25));
    work_ = new TDBGrid(this);
    work_->setVisible(false);
    work_->Columns()->SetState(csCustomized);
    btnUp->OnClick = [this](QObject*) { moveItem(-1); };
    btnDown->OnClick = [this](QObject*) { moveItem(+1); };
    btnDefault->OnClick = [this](QObject*) { btnDefaultClick(); };
    btnApply->OnClick = [this](QObject*) { Apply(); };
    btnOk->OnClick = [this](QObject*) { btnOkClick(); };
    connect(lstData, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { lstDataChanged(item); });
    connect(lstData, &QListWidget::currentRowChanged, this, [this](int) { setUpDown(); });
    SetClientWidth(373);
    SetClientHeight(bottom);
    InitForm();
    SetActiveControl(lstData);
}

void TfmColumnsDlg::Setup(TCustomDBGrid* grid)
{
    grid_ = grid;
    TDataSource* source = grid ? grid->DataSource() : nullptr;
    dataSet_ = source ? source->DataSet() : nullptr;
    if (!dataSet_)
        throw Exception(_("Нет данных для настройки"));
    btnApply->setEnabled(false);
    FillList();
}

TColumn* TfmColumnsDlg::WorkColumn(int row) const
{
    TDBGridColumns* cols = work_->Columns();
    return row >= 0 && row < cols->Count() ? cols->Items(row) : nullptr;
}

bool TfmColumnsDlg::event(QEvent* e)
{
    // Each activation shows the grid as it is now (another window may have changed it meanwhile).
    if (e->type() == QEvent::WindowActivate && grid_ && !building_ && !btnApply->isEnabled())
        FillList();
    return TfxForm::event(e);
}

void TfmColumnsDlg::FillList()
{
    building_ = true;
    struct Row {
        QString caption;
        bool checked;
        TField* field;
        TColumn* source;  // the grid column the row came from, or none for an offered field
    };
    std::vector<Row> rows;
    TDBGridColumns* cols = grid_->Columns();
    int focused = -1;
    for (int i = 0; i < cols->Count(); ++i) {
        TColumn* c = cols->Items(i);
        rows.push_back({c->Title()->Caption(), c->Visible(), c->Field(), c});
        if (i == grid_->SelectedIndex())
            focused = i;
    }
    auto shown = [&](TField* f) {
        for (int i = 0; i < cols->Count(); ++i)
            if (cols->Items(i)->FieldName().compare(f->FieldName, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const TFields& fields = dataSet_->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TField* f = fields[i];
        if (!(f->Tag & 1) || shown(f))
            continue;
        // After the rows of the fields that come before this one in the data set.
        int pos = 0;
        for (int r = 0; r < int(rows.size()); ++r)
            if (rows[size_t(r)].field && fields.IndexOf(rows[size_t(r)].field) < i)
                pos = qMax(pos, r + 1);
        if (focused >= pos)
            ++focused;
        rows.insert(rows.begin() + pos, Row{f->DisplayName(), false, f, nullptr});
    }
    lstData->clear();
    TDBGridColumns* work = work_->Columns();
    work->BeginUpdate();
    work->Clear();
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(row.caption, lstData);
        item->setData(Qt::UserRole, row.caption);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(row.checked ? Qt::Checked : Qt::Unchecked);
        TColumn* column = work->Add();
        if (row.source)
            AssignColumn(column, row.source);
        else
            column->SetFieldName(row.field->FieldName);
        column->SetVisible(row.checked);
    }
    work->EndUpdate();
    if (lstData->count() > 0) {
        lstData->setCurrentRow(focused >= 0 ? focused : 0);
        lstData->scrollToItem(lstData->currentItem());
    }
    building_ = false;
    btnApply->setEnabled(false);
    setUpDown();
}

void TfmColumnsDlg::setUpDown()
{
    const int row = lstData->currentRow();
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row < lstData->count() - 1);
}

void TfmColumnsDlg::moveItem(int delta)
{
    const int row = lstData->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= lstData->count())
        return;
    building_ = true;
    QListWidgetItem* item = lstData->takeItem(row);
    lstData->insertItem(target, item);
    lstData->setCurrentItem(item);
    item->setSelected(true);
    work_->Columns()->Items(row)->SetIndex(target);
    building_ = false;
    lstData->scrollToItem(item);
    setUpDown();
    btnApply->setEnabled(true);
}

void TfmColumnsDlg::lstDataChanged(QListWidgetItem* item)
{
    if (building_)
        return;
    TColumn* column = WorkColumn(lstData->row(item));
    if (!column)
        return;
    const bool checked = item->checkState() == Qt::Checked;
    if (column->Visible() != checked) {
        column->SetVisible(checked);
        btnApply->setEnabled(true);
    }
    // The working grid has no data, so an edited text is told from the text the row was given, not from the title.
    if (item->text() != item->data(Qt::UserRole).toString()) {
        item->setData(Qt::UserRole, item->text());
        column->Title()->SetCaption(item->text());
        btnApply->setEnabled(true);
    }
}

void TfmColumnsDlg::btnDefaultClick()
{
    if (!ReqDlg(_("Все настройки просмотра будут установлены по умолчанию.") + QStringLiteral("\r\r") + _("Продолжить?"),
                true))
        return;
    building_ = true;
    TDBGridColumns* work = work_->Columns();
    work->BeginUpdate();
    work->Clear();
    lstData->clear();
    const TFields& fields = dataSet_->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TField* f = fields[i];
        if (!(f->Tag & 1))
            continue;
        TColumn* column = work->Add();
        column->SetFieldName(f->FieldName);
        column->SetVisible(f->Visible);
        auto* item = new QListWidgetItem(f->DisplayLabel(), lstData);
        item->setData(Qt::UserRole, item->text());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(f->Visible ? Qt::Checked : Qt::Unchecked);
    }
    work->EndUpdate();
    if (lstData->count() > 0)
        lstData->setCurrentRow(0);
    building_ = false;
    setUpDown();
    btnApply->setEnabled(true);
}

void TfmColumnsDlg::Apply()
{
    if (!grid_)
        return;
    grid_->setUpdatesEnabled(false);
    TDBGridColumns* cols = grid_->Columns();
    cols->BeginUpdate();
    try {
        cols->SetState(csCustomized);
        cols->Clear();
        TDBGridColumns* work = work_->Columns();
        for (int i = 0; i < work->Count(); ++i)
            AssignColumn(cols->Add(), work->Items(i));
        for (int i = cols->Count() - 1; i >= 0; --i)
            if (!cols->Items(i)->Visible() && cols->Items(i)->AssignedValues().IsEmpty())
                cols->Delete(i);
    } catch (...) {
        cols->EndUpdate();
        grid_->setUpdatesEnabled(true);
        grid_->update();
        throw;
    }
    cols->EndUpdate();
    grid_->setUpdatesEnabled(true);
    grid_->update();
    btnApply->setEnabled(false);
}

void TfmColumnsDlg::btnOkClick()
{
    // OK while a caption is being edited only ends the edit (the editor takes it as Enter).
    for (QLineEdit* editor : lstData->findChildren<QLineEdit*>())
        if (editor->isVisible()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor, &press);
            lstData->setFocus();
            return;
        }
    SetModalResult(mrOk);
}

void TfmColumnsDlg::DoClose(TCloseAction& action)
{
    if (ModalResult() == mrOk)
        Apply();
    TfxForm::DoClose(action);
}

void ExecColumnsDlg(TCustomDBGrid* grid)
{
    std::unique_ptr<TfmColumnsDlg> dlg(new TfmColumnsDlg(qApp));
    dlg->Setup(grid);
    dlg->ShowModal();
}
