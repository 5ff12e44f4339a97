#pragma once
// The language question at start-up ("Language" dialog) and the text normalisation of the translation lookup.
#include "FxForms.h"
#include "client_host_global.h"
#include "fxStdCtrls.h"

class CLIENT_HOST_EXPORT TfmLangDlg : public TfxForm {
    Q_OBJECT
    Q_PROPERTY(TfxComboBox* cmbLanguage MEMBER cmbLanguage)
    Q_PROPERTY(TCheckBox* chkPrompt MEMBER chkPrompt)
    Q_PROPERTY(TButton* btnOk MEMBER btnOk)
    Q_PROPERTY(TButton* btnCancel MEMBER btnCancel)
public:
    explicit TfmLangDlg(QObject* AOwner = nullptr);
    TfxComboBox* cmbLanguage = nullptr;
    TCheckBox* chkPrompt = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
};

// The list item of a language code: "DE - German" (the code alone when no locale has it).
CLIENT_HOST_EXPORT QString LanguageItemText(const QString& code);
// codes: ';'-separated. True on OK with the chosen code ("" for Russian) and the ask-again flag.
CLIENT_HOST_EXPORT bool ShowLangDlg(const QString& codes, QString& code, bool& prompt);
// Asks for the language when the registry says so and makes the choice current; false only on Cancel.
CLIENT_HOST_EXPORT bool SelectLanguageAtStart();
// The key of the translation lookup: without control characters and blanks (stripBlanks) or trimmed, without "&",
// the trailing blanks, full stops and colons moved into suffix, "ё" read as "е".
CLIENT_HOST_EXPORT QString NormalizeText(const QString& text, bool stripBlanks, QString& suffix);
// The registry key of the language values.
CLIENT_HOST_EXPORT QString LocaleRegKey();
