#pragma once
// Rows of a data set written as an HTML page with one table, in the single-byte code page the page head declares;
// spreadsheet and word-processing programs open such a page under their own extensions.
#include "DB.h"

#include <QColor>
#include <QStringList>
#include <vector>

struct THTMLExportParams {
    bool ColTitles = true;
    bool FmtNumbers = true;
    bool FmtTextAsNum = false;
    QString FontName;
    int FontSize = 10;
    QColor FontColor = Qt::black;
    bool Bold = false;
    bool Italic = false;
    // ';'-separated names of the fields to write when no field list is given (empty: all).
    QString FieldFilter;
};

namespace DataExport {
// The page head and end around a body; the title is written escaped.
QString HtmlHead(const QString& title);
QString HtmlEnd();
// Text with the characters that mean markup in HTML written as entities.
QString HtmlEscape(const QString& text);
// The text in the page's code page; characters outside it become numeric character references.
QByteArray EncodePage(const QString& html);
// Writes the rows (the bookmarked ones in list order, or all from the first) into a new file; the data set keeps its
// position and its controls stay still meanwhile. An empty page title gives "Экспорт данных"; an empty field list
// takes the fields the filter names. Raises the system error when the file cannot be written.
bool ExportToHTML(TDataSet* dataSet, const QString& fileName, const THTMLExportParams& params,
                  const std::vector<TBookmark>* bookmarks, const QString& paragraph, const QString& pageTitle,
                  const QString& fieldList);
}  // namespace DataExport
