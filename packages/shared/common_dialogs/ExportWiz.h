#pragma once
// The export wizard: the rows of a data grid (or the text of the caller's export event) as an HTML page in a
// temporary file with a spreadsheet, word-processing or HTML extension, opened by the desktop's program for it.
#include "DSActions.h"
#include "FxWizard.h"

#include <QFont>
#include <QPointer>

class QComboBox;
class TCheckBox;
class TLabel;
class TTabSheet;

class TfmExportWizard : public TfmWizard {
    Q_OBJECT
public:
    explicit TfmExportWizard(QObject* AOwner = nullptr);
    // Raises "Источник данных неактивен" when the grid shows no open data set.
    void Setup(TCustomDBGrid* grid, const QString& title);
    void ReadSettings();
    void WriteSettings();
    void ShowFont();
    // Writes the file and returns its name.
    QString Export(const TOnGenerateHtmlEvent& onGenerateHtml);

    TTabSheet* tabMain;
    QComboBox* cmbExportTo;
    TCheckBox* chkColTitles;
    TCheckBox* chkFmtNumbers;
    TCheckBox* chkFmtTextAsNum;
    TCheckBox* chkSelection;
    TButton* btnFont;
    TLabel* labFontInfo;
    QFont Font;  // the font dialog's font

protected:
    void DoClose(TCloseAction& action) override;

private:
    QPointer<TCustomDBGrid> grid_;
    TDataSet* dataSet_ = nullptr;
    QString title_;
};

// The font as "name,size,BIUS" (four digits 0 or 1) and back; missing parts leave the font as it was.
QString FontToText(const QFont& font);
void FontFromText(QFont& font, const QString& text);
// Creates "fe" + six hex digits + "." + ext in the folder: the first counter whose file is not held open (locked)
// elsewhere; any other failure raises the system error.
QString CreateExportFile(const QString& dir, const QString& ext);
// Opens the file with the desktop's program for it.
void OpenExportFile(const QString& fileName);

bool ExecExportWizard(TCustomDBGrid* grid, const QString& title, const TOnGenerateHtmlEvent& onGenerateHtml);
