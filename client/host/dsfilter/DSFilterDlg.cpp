#include "DSFilterDlg.h"

#include "DBFilter.h"
#include "Grids.h"
#include "LcLib.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
constexpr int ButtonsHeight = 37;
constexpr int DataBorder = 4;

template <class T>
T* newCtrl(QWidget* form, const QString& name, QWidget* parent)
{
    auto* c = new T(form);
    c->setParent(parent);
    SetComponentName(c, name);
    return c;
}
}  // namespace

TfmDSFilterDlg::TfmDSFilterDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmDSFilterDlg"));
    SetPosition(poScreenCenter);
    SetCaption(_("Настройка фильтра данных"));
    panData = newCtrl<TfxPanel>(this, QStringLiteral("panData"), this);
    panData->SetBorderWidth(DataBorder);
    grdData = newCtrl<TStringGrid>(this, QStringLiteral("grdData"), panData);
    grdData->SetColCount(2);
    grdData->SetRowCount(2);
    grdData->SetFixedCols(0);
    grdData->SetFixedRows(1);
    TGridOptions options = grdData->Options();
    options.Include(goEditing);
    options.Include(goAlwaysShowEditor);
    options.Include(goColSizing);
    grdData->SetOptions(options);
    panButtons = newCtrl<TfxPanel>(this, QStringLiteral("panButtons"), this);
    btnClearAll = newCtrl<TButton>(this, QStringLiteral("btnClearAll"), panButtons);
    btnClearAll->setText(_("Очистить"));
    btnClearAll->setToolTip(_("Очистить фильтр"));
    btnClearAll->OnClick = [this](QObject*) {
        for (int r = grdData->FixedRows(); r < grdData->RowCount(); ++r)
            grdData->SetCells(1, r, QString());
        grdData->update();
    };
    chkActive = newCtrl<TfxCheckBox>(this, QStringLiteral("chkActive"), panButtons);
    chkActive->SetCaption(_("&Включить"));
    chkActive->SetChecked(true);
    btnOk = newCtrl<TButton>(this, QStringLiteral("btnOk"), panButtons);
    btnOk->setText(QStringLiteral("OK"));
    btnOk->SetDefault(true);
    btnOk->ModalResult = mrOk;
    btnCancel = newCtrl<TButton>(this, QStringLiteral("btnCancel"), panButtons);
    btnCancel->setText(_("Отмена"));
    btnCancel->Cancel = true;
    btnCancel->ModalResult = mrCancel;
    // Enter confirms and Escape cancels from anywhere, the cell editor included; the key goes no further.
    KeyPreview = true;
    OnKeyDown = [this](QObject*, int& key, TShiftState shift) {
        if (shift != TShiftState{})
            return;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            SetModalResult(mrOk);
        } else if (key == Qt::Key_Escape) {
            key = 0;
            SetModalResult(mrCancel);
        }
    };
    SetClientWidth(460);
    SetClientHeight(260);
    InitForm();
    placeControls();
}

void TfmDSFilterDlg::placeControls()
{
    const int w = ClientWidth();
    const int h = height();
    panButtons->setGeometry(0, h - ButtonsHeight, w, ButtonsHeight);
    panData->setGeometry(0, 0, w, h - ButtonsHeight);
    grdData->setGeometry(DataBorder, DataBorder, w - 2 * DataBorder, h - ButtonsHeight - 2 * DataBorder);
    btnClearAll->setGeometry(6, 6, 80, 25);
    chkActive->setGeometry(96, 9, 110, 19);
    btnCancel->setGeometry(w - 86, 6, 80, 25);
    btnOk->setGeometry(w - 172, 6, 80, 25);
    const int client = grdData->viewport()->width();
    grdData->SetColWidths(0, client * 2 / 5);
    // The rest, less the grid lines, so that no horizontal scroll bar appears.
    grdData->SetColWidths(1, client - client * 2 / 5 - 6);
    grdData->SetLeftCol(0);
}

void TfmDSFilterDlg::resizeEvent(QResizeEvent* e)
{
    TfxForm::resizeEvent(e);
    placeControls();
}

void TfmDSFilterDlg::Fill(TDataSet* dataSet, const QStringList& conditions)
{
    grdData->SetDefaultRowHeight(QFontMetrics(grdData->font()).height() + 4);
    grdData->SetCells(0, 0, _("Колонка"));
    grdData->SetCells(1, 0, _("Условия"));
    fields_.clear();
    const TFields& fields = dataSet->Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (fields[i]->Tag & 4)
            fields_.emplace_back(fields[i]);
    grdData->SetRowCount(1 + qMax<int>(1, int(fields_.size())));
    for (int i = 0; i < int(fields_.size()); ++i) {
        TField* f = fields_[size_t(i)];
        grdData->SetCells(0, i + 1, f->DisplayLabel());
        // The condition of the field's line (the name compared as the filter does, ignoring case).
        QString condition;
        for (const QString& line : conditions) {
            const int eq = line.indexOf(u'=');
            if (eq > 0 && line.left(eq).trimmed().compare(f->FieldName, Qt::CaseInsensitive) == 0) {
                condition = line.mid(eq + 1);
                break;
            }
        }
        grdData->SetCells(1, i + 1, condition);
    }
    if (fields_.empty()) {
        grdData->SetCells(0, 1, QString());
        grdData->SetCells(1, 1, QString());
        grdData->setEnabled(false);
        grdData->SetColor(clBtnFace);
    } else {
        grdData->SetCol(1);
        grdData->SetRow(1);
    }
}

TField* TfmDSFilterDlg::RowField(int row) const
{
    return row >= 1 && row <= int(fields_.size()) ? fields_[size_t(row - 1)].data() : nullptr;
}

QStringList TfmDSFilterDlg::Conditions() const
{
    QStringList lines;
    for (int r = 1; r <= int(fields_.size()); ++r) {
        TField* f = RowField(r);
        const QString condition = grdData->Cells(1, r);
        if (f && !condition.trimmed().isEmpty())
            lines << f->FieldName + u'=' + condition;
    }
    return lines;
}

void TfmDSFilterDlg::DoShow()
{
    TfxForm::DoShow();
    // Up to eleven rows show; more scroll.
    const int rows = fields_.empty() ? 2 : grdData->RowCount();
    const int frame = grdData->height() - grdData->viewport()->height();
    SetClientHeight(frame + qMin(rows, MaxVisibleRows) * (grdData->DefaultRowHeight() + 1) + 2 * DataBorder +
                    ButtonsHeight);
    placeControls();
    if (grdData->isEnabled())
        grdData->setFocus();
}

bool ExecDSFilterDlg(TDataSet* dataSet, QStringList& conditions, bool& active)
{
    std::unique_ptr<TfmDSFilterDlg> dlg(new TfmDSFilterDlg(qApp));
    dlg->Fill(dataSet, conditions);
    if (dlg->ShowModal() != mrOk)
        return false;
    // The grid's editor writes through on every key; what it shows is what the cells hold.
    conditions = dlg->Conditions();
    active = dlg->chkActive->Checked();
    return true;
}

namespace {
// The data package's filter action opens this dialog once the host is loaded.
const bool installed = [] {
    DSFilterExecProc = ExecDSFilterDlg;
    return true;
}();
}  // namespace
