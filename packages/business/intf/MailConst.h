#pragma once
// Named values of the mail services.

enum TMsgContentType : int { ctPlainText, ctHTML };
