#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TKxConnection;
class TKxDataSet;
class TKxField;

// Small reads and writes of a data set's current row that the payables and
// the receivables do alike: a missing or null column reads as empty, 0 or the
// value the caller names, never as an error.
namespace fincampos {

QString U(const char* text);

// The operator of the session, as the occurrence and write-off rows record it.
qint64 UsuarioLogado();

QString Texto(TKxDataSet* ds, const char* campo);
TKxDecimal Valor(TKxDataSet* ds, const char* campo, const TKxDecimal& seVazio = TKxDecimal());
qint64 Inteiro(TKxDataSet* ds, const char* campo);
QDate Data(TKxDataSet* ds, const char* campo);
bool VazioOuZero(TKxDataSet* ds, const char* campo);

// A value as a query returns it (decimal, text or null); what is not a
// number reads as `seVazio`.
TKxDecimal Decimal(const QVariant& valor, const TKxDecimal& seVazio = TKxDecimal());

// The row is put into edit state before a value is derived into it.
TKxField* Escrita(TKxDataSet* ds, const char* campo);
void Edita(TKxDataSet* ds);
void Posta(TKxDataSet* ds);
void SetaValor(TKxDataSet* ds, const char* campo, const TKxDecimal& valor);

// The value cut (not rounded) to cents, as the kind of a write-off compares them.
qint64 CortaCentavos(const TKxDecimal& valor);
// A negative value reads as zero with four decimals.
TKxDecimal NaoNegativo(const TKxDecimal& valor);

// The database server's clock: every workstation stamps the same time.
QDateTime AgoraServidor(TKxConnection* c);

} // namespace fincampos
