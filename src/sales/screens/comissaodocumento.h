#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// The commission dialog a company uses for a document's sellers: per whole
// document when the general setting "ComissaoPorNotaFiscal" is on, per item
// otherwise. Opened by class name, so that any screen can reach it.
QString ClasseDialogoComissao();
void AbreComissaoDocumento(qint64 documento, qint64 cliente, const QDate& data, bool contrato);
