#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements and item look-ups of the service e-invoice of a note: the
// send, return and print lists, every datum an RPS needs, the service codes,
// and the service descriptions the cities' batches carry. Values are bound.
class TNFSeAbrasfDao final {
public:
    TNFSeAbrasfDao() = delete;

    static TSqlComando SqlNotasEnvio(const QString& serie, const QDate& de, const QDate& ate);
    static TSqlComando SqlNotasRetorno();
    static TSqlComando SqlNotasImpressao(const QDate& de, const QDate& ate);
    // One row of an issued service note with its taker, place of service and
    // taxes; none when any of them is missing.
    static TSqlComando SqlDadosRps(int pedidoNota);
    static TSqlComando SqlCodigoServico(int pedidoNota);

    // The key of the note's service e-invoice record; empty when none.
    static QString GetPkNotaEletronica(int pedidoNota);
    // The ISS rate of the first item (0 without items).
    static double GetAliqIss(int pedidoNota);
    static double GetDeducoesIss(int pedidoNota);
    static QString GetOS(int pedidoNota);
    // The place of service of the items' fiscal formula (1 the provider's
    // city, 2 the taker's); 0 when not set.
    static int GetLocalPrestacao(int pedidoNota);
    static QString GetFoneCliente(int cliente);

    // The descriptions, appended to `texto`.
    static void GetDescricaoReduzida(int pedidoNota, QString& texto);
    static void GetDiscriminacao(int pedidoNota, QString& texto);
    static void GetDiscriminacaoBruto(int pedidoNota, QString& texto);
    static void GetDiscriminacaoAgrupada(int pedidoNota, QString& texto);
};
