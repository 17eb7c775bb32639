#pragma once

#include <QDate>
#include <QString>

class TKxClientDataSet;

// The sellers' realised portfolio ("Relatório de Carteira Realizada de Pedidos
// por Vendedor") as an HTML page in the report folder of the general
// configuration (the system's temporary folder when blank): one group per
// seller with the totals to receive and received. Sellers and companies are
// lists of keys separated by commas; the companies data set (CODIGO, NOME)
// gives the names for the header. Returns the file written.
QString RelCarteiraVendedor(const QString& vendedores, const QString& empresas, TKxClientDataSet* dadosEmpresas,
                            const QDate& dataIni, const QDate& dataFim);
