#pragma once
// Settings of a deployment that every program reading or writing the same databases must share: the keys of the
// password records and of the database tag, the login key, the administrator's default password, the news feed.
// The values below are the defaults; an installation that needs others sets them once at start-up, before any
// database is opened. None of them is ever traced or shown.
#include "client_host_global.h"

#include <QString>
#include <array>

struct TDeploySettings {
    quint32 PasswordKey = 0x5A3C96E1u;  // scrambles the password block (Key1, Key2)
    quint32 TagKey = 0xC3A5179Bu;       // scrambles the stored database tag
    quint8 FixedByte = 0xA7;            // mixed into every scrambled byte
    int RotationCount = 3;              // bits, 1..7
    quint32 CheckSumSeed = 0x6B2F0D94u;
    // Tag bits that hold flags and are cleared before the tag keys a checksum; 16 marks an administrator password.
    quint32 TagFlagMask = 0x000000F0u;
    std::array<int, 4> NibbleWeights{3, 5, 7, 11};
    quint32 LoginKey = 0x2E81F4B7u;  // scrambles the password of the second login attempt
    QString DefaultAdminPassword = QStringLiteral("masterkey");
    // Key1 and Key2 of an administrator row that asks for the default password again.
    qint32 ResetKey1 = -1;
    qint32 ResetKey2 = -1;
    QString NewsURL = QStringLiteral("http://news.torvane-soft.ru/sysnews.xml");
    QString NewsTitle = QStringLiteral("Новости Torvane Soft");
    int NewsTimeoutMs = 10000;
};

// The settings in force.
CLIENT_HOST_EXPORT const TDeploySettings& DeploySettings();
// Replaces them (start-up of an installation with its own values; tests).
CLIENT_HOST_EXPORT void SetDeploySettings(const TDeploySettings& settings);

// The tag flag set while the administrator has a password.
inline constexpr quint32 TagFlagAdminPassword = 16;
