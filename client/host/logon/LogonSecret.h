#pragma once
// Remembered logon passwords are stored encrypted with a key of the current user: 32 random bytes in a file that
// only this user can read ($XDG_CONFIG_HOME/erp_suite/keys/logon.key, folder 0700, file 0600).
#include "client_host_global.h"

#include <QString>

// "fx1:" and the base-64 of nonce, tag and cipher text (AES-256-GCM); empty for an empty password or when the key
// cannot be made safely.
CLIENT_HOST_EXPORT QString EncryptLogonSecret(const QString& password);
// The password of a stored value. A value without the prefix is a password stored in the clear and is returned as
// it is; a value that does not decrypt with this user's key gives an empty password.
CLIENT_HOST_EXPORT QString DecryptLogonSecret(const QString& stored);
// The key file's path.
CLIENT_HOST_EXPORT QString LogonKeyFileName();
