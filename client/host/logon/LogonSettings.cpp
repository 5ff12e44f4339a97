#include "LogonDlg.h"

QString DefaultAdminPassword()
{
    return QString();
}

#include "PasswordRules_p.h"

bool PasswordMeetsRules(const QString& password)
{
    return password.size() > 7;
}
