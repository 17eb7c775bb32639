#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

// The preventive maintenance due on rented machines: each machine out under a
// rental exit has its meter estimated from the exit's reading and the
// contract's daily factor (or the highest reading of its open orders), its
// preventive items weighed against their next change less the minimum
// percentage, and the machines chosen are released as preventive orders with
// their checklist, moving each released item's next change forward.
class TLiberacaoOSPreventiva final {
public:
    struct TEquipamento {
        QString Equipamento;
        qint64 Empresa = 0;
        qint64 Contrato = 0;
        qint64 Cliente = 0;
        QString LocalEntrega;
        QDate Data;
        QString Hora;
        QString NomeCliente;
        QString DescricaoEquipamento;
        QString NumeroContrato;
        bool Seleciona = false;
    };
    struct TItem {
        QString Produto;
        QString DescricaoProduto;
        qint64 EquipamentoItemPrev = 0;
        QString Equipamento;
        TKxDecimal QtdeParaTroca;
        TKxDecimal QtdeControleUsado;
        TKxDecimal QtdePreventiva;
        TKxDecimal QtdeProximaTroca;
    };

    QVector<TEquipamento> Equipamentos;
    QVector<TItem> Itens;
    // Shows a message about one machine; the processing goes on.
    std::function<void(const QString&)> Aviso;
    // Runs inside the release's transaction after each order is written.
    std::function<void(qint64 os)> DepoisOrdem;

    // Rebuilds both lists from the machines out under rental, as of `hoje`.
    void Processa(const QDate& hoje);
    void AvaliaEquipamento(const QString& equipamento, const QDate& hoje);
    // The machine's estimated reading: the exit's reading plus the factor per
    // whole day since the exit, unless an unbilled order of the contract and
    // machine read more.
    static TKxDecimal EstimaContador(qint64 contrato, const QString& equipamento, const TKxDecimal& leituraSaida,
                                     const TKxDecimal& fator, const QDate& hoje, const QDate& dataSaida);
    // The items of a machine in the list.
    QVector<TItem> ItensDe(const QString& equipamento) const;
    // Releases the selected machines in list order, in one transaction (the
    // caller's when one is open), and drops them from the lists. Answers the
    // orders created. Refuses when none is selected.
    QVector<qint64> Libera();
};
