#pragma once

#include <QDate>
#include <QString>

// The listing of the balance implantations dated in the period, written as
// "ImpSaldo.html" beside the executable when that folder is writable, else in
// the user's data folder, replacing the earlier listing whole. Answers the
// path written. The folders may be given (tests); empty ones are the
// program's own.
QString RelatorioImplantacaoSaldo(const QDate& dataDe, const QDate& dataAte,
                                  const QString& pastaPrograma = QString(), const QString& pastaDados = QString());

// Where the listing goes: beside the executable when that folder is
// writable, else in the data folder.
QString ArquivoImplantacaoSaldo(const QString& pastaPrograma = QString(), const QString& pastaDados = QString());
