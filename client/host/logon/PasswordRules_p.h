#pragma once
#include <QString>

// The password rules of the user records.
bool PasswordMeetsRules(const QString& password);
