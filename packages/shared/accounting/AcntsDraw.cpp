#include "AcntsDraw.h"

#include "AcntsServ.h"
#include "BxRecServ.h"
#include "BxUtils.h"
#include "DB.h"
#include "fxDraw.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <memory>

namespace {

std::unique_ptr<TImageList>& imageListVar()
{
    static std::unique_ptr<TImageList> list;
    return list;
}

QImage iconImage(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pictures: 0 account, 1 account with sub-accounts, 2 the same opened, 3 plan of accounts, 4-8 reserved, 9 the
// tree column's title.
void fill(TImageList* list)
{
    const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileIcon,          QStyle::SP_DirClosedIcon,     QStyle::SP_DirOpenIcon,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,     QStyle::SP_FileIcon,
        QStyle::SP_FileIcon,          QStyle::SP_FileIcon,          QStyle::SP_FileIcon,
        QStyle::SP_FileDialogListView};
    for (QStyle::StandardPixmap p : pictures)
        list->Add(iconImage(p));
}

TField* fieldOf(TDataSet* ds, const QString& name)
{
    return ds ? ds->FindField(name) : nullptr;
}

void drawCheck(TCanvas* canvas, const TRect& rect, bool checked)
{
    const int size = 13;
    const int x = rect.Left + (rect.Width() - size) / 2;
    const int y = rect.Top + (rect.Height() - size) / 2;
    canvas->Painter()->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::white);
    DrawCheck(canvas, TRect(x, y, x + size, y + size), checked, size);
}

}  // namespace

TCustomImageList* BxImageList()
{
    auto& list = imageListVar();
    if (!list) {
        list = std::make_unique<TImageList>();
        list->SetWidth(16);
        list->SetHeight(16);
        fill(list.get());
    }
    return list.get();
}

void Acnts_DrawDataCell_Icon(QObject* sender, TCanvas* canvas, const TRect& rect, TDataSet* dataSet, int dataCol,
                             TColumn* column, TGridDrawState state, bool& defaultDraw, bool expanded)
{
    if (!column || !dataSet)
        return;
    const QString name = column->FieldName().toUpper();
    TField* field = fieldOf(dataSet, name);
    if (!field)
        return;
    if (name == QStringLiteral("CHILDCOUNT")) {
        TField* type = fieldOf(dataSet, QStringLiteral("TYPE_ID"));
        if (!type)
            return;
        const int image = Acnts_GetImageIndex(type->AsInteger(), field->AsInteger() > 0, expanded);
        canvas->Painter()->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), Qt::white);
        BxImageList()->Draw(canvas, rect.Left + (rect.Width() - 16) / 2, rect.Top + (rect.Height() - 16) / 2, image);
        defaultDraw = false;
        return;
    }
    TField* transMode = fieldOf(dataSet, QStringLiteral("TRANSMODE"));
    if (name == QStringLiteral("OFFBALANCED") || name == QStringLiteral("FANALYTIC")) {
        drawCheck(canvas, rect, field->AsInteger() > 0);
        defaultDraw = false;
    } else if (name == QStringLiteral("TRANS") && transMode) {
        drawCheck(canvas, rect, transMode->AsInteger() >= 0);
        defaultDraw = false;
    } else if (name == QStringLiteral("HALF") && transMode) {
        drawCheck(canvas, rect, transMode->AsInteger() < 1);
        defaultDraw = false;
    }
}

void Acnts_DrawTitleCell(QObject* sender, TCanvas* canvas, const TRect& rect, int dataCol, TColumn* column,
                         bool& defaultDraw, int limit, int value)
{
    if (value >= limit || !column || column->FieldName().compare(QStringLiteral("CHILDCOUNT"), Qt::CaseInsensitive) != 0)
        return;
    BxImageList()->Draw(canvas, rect.Left + (rect.Width() - 16) / 2, rect.Top + (rect.Height() - 16) / 2, 9);
    defaultDraw = false;
}

void Acnts_DrawFooterCell(QObject* /*sender*/, TCanvas* canvas, const TRect& rect, TDataSet* dataSet, int /*row*/,
                          int /*dataCol*/, TColumn* column, bool& accept, bool keep, int mode, bool flag2, bool flag3,
                          IDataBase* db, int unit_ID, double turnD, double turnC, double subD, double subC, double totD,
                          double totC, const QString& prefix)
{
    if (mode == -1)
        return;
    accept = true;
    if (!column || !column->Visible() || !dataSet || !dataSet->FindField(column->FieldName()))
        return;
    const QString name = column->FieldName().toUpper();
    const QString upPrefix = prefix.toUpper();
    if (!name.startsWith(upPrefix))
        return;
    const QString total = name.mid(upPrefix.size());
    double d = 0, c = 0;
    double value = 0;
    auto pick = [&](double debit, double credit, bool debitSide) {
        GetBalanceValues(keep, debit, credit, d, c);
        value = debitSide ? d : c;
    };
    if (total == u"DTOTSUM" || total == u"DTOTVALUE")
        pick(totD, totC, true);
    else if (total == u"CTOTSUM" || total == u"CTOTVALUE")
        pick(totD, totC, false);
    else if (total == u"DSUM" || total == u"DVALUE")
        pick(turnD, turnC, true);
    else if (total == u"CSUM" || total == u"CVALUE")
        pick(turnD, turnC, false);
    else if (total == u"DSUBSUM" || total == u"DSUBVALUE")
        pick(subD, subC, true);
    else if (total == u"CSUBSUM" || total == u"CSUBVALUE")
        pick(subD, subC, false);
    else
        return;
    const QString text = BxUnitToStrID(db, unit_ID, value, false);
    // flag2 keeps the text on one line, flag3 cuts it with an ellipsis when it does not fit.
    QPainter* painter = canvas->Painter();
    const QRect r(rect.Left + 2, rect.Top, rect.Width() - 4, rect.Height());
    QString shown = text;
    if (flag3)
        shown = painter->fontMetrics().elidedText(text, Qt::ElideLeft, r.width());
    painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter | (flag2 ? Qt::TextSingleLine : Qt::TextWordWrap), shown);
}
