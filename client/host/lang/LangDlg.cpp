#include "LangDlg.h"

#include "AppIntf.h"
#include "FormBuild_p.h"
#include "LcLib.h"
#include "RegistryRoot.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>

QString NormalizeText(const QString& text, bool stripBlanks, QString& suffix)
{
    QString s;
    s.reserve(text.size());
    const QString source = stripBlanks ? text : text.trimmed();
    for (const QChar c : source) {
        if (c == u'&' || (stripBlanks && c.unicode() <= 32))
            continue;
        s += c;
    }
    qsizetype end = s.size();
    while (end > 0 && (s[end - 1] == u' ' || s[end - 1] == u'.' || s[end - 1] == u':'))
        --end;
    suffix = s.mid(end);
    s.truncate(end);
    s.replace(QChar(0x0451), QChar(0x0435));
    s.replace(QChar(0x0401), QChar(0x0415));
    return s;
}

QString LocaleRegKey()
{
    return SRegistryRoot + QStringLiteral("\\APPDATA");
}

QString LanguageItemText(const QString& code)
{
    const QLocale locale(code.toLower());
    const QString upper = code.toUpper();
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage ||
        QLocale::languageToCode(locale.language(), QLocale::ISO639Part1).compare(code, Qt::CaseInsensitive) != 0)
        return upper;
    return upper + QStringLiteral(" - ") + QLocale::languageToString(locale.language());
}

// ---------------------------------------------------------------------------------------------------------------------
TfmLangDlg::TfmLangDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetCaption(QStringLiteral("Language"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    auto* picture = NewCtrl<TLabel>(this, QStringLiteral("imgIcon"), QRect(8, 8, 40, 40));
    picture->setPixmap(QApplication::windowIcon().isNull()
                           ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                           : QApplication::windowIcon().pixmap(32, 32));
    auto* label = NewCtrl<TLabel>(this, QStringLiteral("labLanguage"), QRect(56, 8, 200, 16));
    label->setText(QStringLiteral("Select language:"));
    cmbLanguage = NewCtrl<TfxComboBox>(this, QStringLiteral("cmbLanguage"), QRect(56, 26, 220, 22));
    cmbLanguage->SetStyle(csDropDownList);
    cmbLanguage->SetSorted(true);
    label->SetFocusControl(cmbLanguage);
    chkPrompt = NewCtrl<TCheckBox>(this, QStringLiteral("chkPrompt"), QRect(56, 54, 220, 20));
    chkPrompt->setText(QStringLiteral("Show on next startup"));
    NewOkCancel(this, QPoint(110, 84), QStringLiteral("Cancel"), btnOk, btnCancel);
    SetClientWidth(284);
    SetClientHeight(117);
    SetActiveControl(cmbLanguage);
    InitForm(fxDefaultFormOptions, false);
}

bool ShowLangDlg(const QString& codes, QString& code, bool& prompt)
{
    QStringList list;
    for (const QString& c : codes.split(u';', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            list << c.trimmed().toUpper();
    if (!list.contains(QStringLiteral("RU")))
        list << QStringLiteral("RU");
    std::unique_ptr<TfmLangDlg> dlg(new TfmLangDlg(nullptr));
    QStringList items;
    for (const QString& c : list)
        items << LanguageItemText(c);
    dlg->cmbLanguage->SetItems(items);
    const QString current = code.isEmpty() ? QStringLiteral("RU") : code.toUpper();
    int selected = 0;
    for (int i = 0; i < dlg->cmbLanguage->count(); ++i)
        if (dlg->cmbLanguage->itemText(i).section(QStringLiteral(" - "), 0, 0) == current)
            selected = i;
    dlg->cmbLanguage->setCurrentIndex(selected);
    dlg->chkPrompt->setChecked(prompt);
    if (dlg->ShowModal() != mrOk)
        return false;
    const QString chosen = dlg->cmbLanguage->currentText().section(QStringLiteral(" - "), 0, 0);
    code = chosen == QStringLiteral("RU") ? QString() : chosen;
    prompt = dlg->chkPrompt->isChecked();
    return true;
}

bool SelectLanguageAtStart()
{
    QString codes;
    LcLib()->GetLanguages(QString(), codes);
    if (codes.isEmpty())
        return true;
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    QString code;
    bool prompt = true;
    if (reg->OpenKey(LocaleRegKey(), false)) {
        code = reg->ReadString(QStringLiteral("Locale.Code"), QString());
        prompt = reg->ReadBool(QStringLiteral("Locale.Prompt"), true);
        reg->CloseKey();
    }
    if (prompt) {
        const QString oldCode = code;
        const bool oldPrompt = prompt;
        if (!ShowLangDlg(codes, code, prompt))
            return false;
        if ((code != oldCode || prompt != oldPrompt) && reg->OpenKey(LocaleRegKey(), true)) {
            reg->WriteString(QStringLiteral("Locale.Code"), code);
            reg->WriteBool(QStringLiteral("Locale.Prompt"), prompt);
        }
    }
    LcLib()->SetLanguage(code);
    return true;
}
