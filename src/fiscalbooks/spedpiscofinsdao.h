#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements of the EFD-Contribuições file. The company being processed
// is a member of the object; it and every other value (dates, note keys, the
// printer) travel as bound parameters, never inside the text. Rows come in a
// fixed order so that the same data always gives the same file.
class TSpedPisCofinsDao final {
public:
    int EmpresaCorrente = 0;

    // The session company and every company whose matrix it is.
    static TSqlComando SqlEmpresas(int empresaSessao);
    // The company row the file reads (with its municipality's IBGE code).
    static TSqlComando SqlEmpresa(int empresa);
    TSqlComando SqlParticipantes(const QDate& dataFinal, const QDate& dataInicial) const;
    static TSqlComando SqlUnidades();
    static TSqlComando SqlProdutos();
    static TSqlComando SqlNaturezas();
    TSqlComando SqlNotas(const QDate& dataFinal, const QDate& dataInicial) const;
    static TSqlComando SqlItensNota(int pedidoNota);
    static QString SqlItensNotaEntrada();
    static QString SqlItensNotaSaida();
    TSqlComando SqlEcf() const;
    // Z reductions of one printer of the company in the period, by day.
    TSqlComando SqlReducoesZ(int ecf, const QDate& dataFinal, const QDate& dataInicial) const;
    // Sales of one day on the point of sale of one printer, summed per product.
    static TSqlComando SqlVendasEcf(const QDate& dia, int caixa);
    TSqlComando SqlNotasServico(const QDate& dataFinal, const QDate& dataInicial) const;
    TSqlComando SqlItensNotaServico(int pedidoNota) const;
    TSqlComando SqlConhecimentosTransporte(const QDate& dataFinal, const QDate& dataInicial) const;
};
