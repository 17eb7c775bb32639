#pragma once

#include <QtGlobal>

class QString;
class TKxConnection;

// After a row is saved under a key typed by hand: moves the table's generator
// past that key when it lies below it, so that a key generated later (a new
// client, supplier or document kind) never meets the typed one. Keys made
// with the database number (`distributed`) are compared as the generator
// would make them. The generator's name is checked to be an identifier.
void KxAvancaGerador(TKxConnection* connection, const QString& tableName, qint64 chaveDigitada, bool distributed);
