#pragma once

#include "classequipamento.h"
#include "classmanos.h"
#include "kxvalues.h"

#include <QDate>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>

class TKxDataSet;

// The exchange of a machine or an accessory a client holds under an equipment
// contract ("Troca de Equipamento"): one return record whose
// FK_SAIDAEQUIPAMENTOTROCA names an exit record made with it. Each return
// line (the machine or accessory coming back) is paired with one exit line
// (another of the same product going out in its place).
//
// The return is a pre-withdrawal order ("1"): the machine that came back is
// sent to stock or maintenance later by the return screen's "Gera ORE". The
// save closes the returned exit lines ("E", reason "T"), puts the new machines
// with the client ("L") and stores the hour meters read, together with both
// headers and their lines, in one transaction; the delete reverts all of it
// in one transaction. Lines stay in memory until the save.
class TTrocaEquipamento : public QObject {
public:
    explicit TTrocaEquipamento(QObject* owner = nullptr);
    ~TTrocaEquipamento() override;

    TKxDataSet* Entrada() const { return m_entrada; }
    TKxDataSet* Saida() const { return m_saida; }
    TKxDataSet* MaquinasEntrada() const { return m_maquinasEntrada; }
    TKxDataSet* MaquinasSaida() const { return m_maquinasSaida; }
    TKxDataSet* AcessoriosEntrada() const { return m_acessoriosEntrada; }
    TKxDataSet* AcessoriosSaida() const { return m_acessoriosSaida; }

    // The exchange's key (its return's); 0 when none is open.
    qint64 Chave() const;
    qint64 ChaveSaida() const;
    qint64 Contrato() const;
    qint64 Cliente() const;
    QString Status() const;
    bool EmEdicao() const;

    // Opens a stored exchange with its exit and four line sets (-1: empty).
    void Abre(qint64 entrada);
    // A new exchange: both headers at the server's date and hour in the
    // session company, linked; no lines.
    void Novo();
    void Edita();
    void Cancela();

    // The returned machine's exit line, still out ("S") with the client of an
    // active equipment contract of the company (and of the exchange's
    // contract and client when set). The hour meter is checked
    // (ValidaHorimetroTroca) and staged for the save. Refusals raise and add
    // nothing. The line's key.
    qint64 AdicionaEntradaMaquina(const QString& equipamento, const TKxDecimal& leitura, qint64 localEstoque = 0);
    // The machine that goes out in place of a return line: available ("D"),
    // active, of the company and of the returned machine's product.
    qint64 AdicionaSaidaMaquina(qint64 linhaEntrada, const QString& equipamento, const TKxDecimal& leitura,
                                qint64 localEstoque = 0);
    qint64 AdicionaEntradaAcessorio(qint64 saidaAcessorio, const TKxDecimal& quantidade, qint64 localEstoque = 0);
    // The accessory that goes out: a product of the returned one's group, in
    // the same quantity.
    qint64 AdicionaSaidaAcessorio(qint64 linhaEntrada, const QString& produto, const TKxDecimal& quantidade,
                                  qint64 localEstoque = 0);
    // A return line takes its paired exit line along: the returned exit line
    // goes back to "S", the new machine to "D" (on save).
    void ExcluiEntradaMaquina(qint64 linha);
    void ExcluiSaidaMaquina(qint64 linha);
    void ExcluiEntradaAcessorio(qint64 linha);
    void ExcluiSaidaAcessorio(qint64 linha);

    // Checks and stores the exchange in one transaction; a failure leaves
    // every table as before and the edits in memory to retry.
    void Grava();
    // Deletes the stored exchange, reverting the machines and exit lines, in
    // one transaction. False when refused by the order or billing check or
    // not confirmed; a processed return ("ORE") raises.
    bool Exclui(const std::function<bool()>& confirma = {});

    // The hour-meter check of a return reading: a machine without an hour
    // meter accepts any; else the reading must be above 0 and not below the
    // machine's current one.
    static void ValidaHorimetroTroca(const QString& equipamento, const TKxDecimal& leitura);
    // The latest last-billing date of the contract's exit lines; null when none.
    static QDate DataUltimoFaturamentoSaidas(qint64 contrato);
    // Repair over every exchange of every company: the exit's last billing
    // date and the reason "T" of the returned exit lines. The count of exchanges.
    static int AtualizarTrocas(const std::function<void(const QString&, int, int)>& progresso = {});
    // Sets the return's link to its exit (in memory while the header is edited).
    void GravaSaidaTroca(qint64 saida);

    // "&Gerar Pedidos": the return order ("E") and the exit order ("S") of a
    // stored exchange, in one transaction. Their keys.
    static QPair<qint64, qint64> GeraPedidos(qint64 entrada);
    // "&Gerar Nota": the incoming and the outgoing remittance notes, stored
    // unissued in one transaction; both or neither. Their keys.
    static QPair<qint64, qint64> GeraNotasTroca(qint64 entrada);
    static TKxDecimal ValorBasicoProduto(const QString& produto);
    static qint64 EnderecoFaturamento(qint64 cliente);

private:
    struct TMaquinaExcluida {
        QString Equipamento;
        qint64 SaidaItem = 0;
        qint64 OS = 0;
    };

    void AbreDados(qint64 entrada, qint64 saida);
    void LimpaSessao();
    void ExigeEdicao() const;
    void ValidaTroca();
    void RemoveSaidaPareada(const char* tabela, qint64 linhaEntrada);

    TKxDataSet* m_entrada;
    TKxDataSet* m_saida;
    TKxDataSet* m_maquinasEntrada;
    TKxDataSet* m_maquinasSaida;
    TKxDataSet* m_acessoriosEntrada;
    TKxDataSet* m_acessoriosSaida;
    TEntidadeCustom::Ptr<TClassEquipamento> m_equipamento;
    TEntidadeCustom::Ptr<TClassManOS> m_os;
    QVector<TMaquinaExcluida> m_entradasExcluidas;   // stored return lines deleted
    QStringList m_saidasExcluidas;                    // machines of stored exit lines deleted
    QSet<qint64> m_acessoriosAfetados;                // exit accessory lines to recount
};
