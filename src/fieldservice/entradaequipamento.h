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

// A return of machines and accessories from the client of an equipment
// contract ("Entrada de Equipamento"): the header, its machine and accessory
// lines, each closing a line of an earlier exit, and what the return does to
// the machines, the exit lines and the contract.
//
// A return starts as a pre-withdrawal order (STATUS "1"), which only records
// what came back. GeraORE turns it into a withdrawal order (STATUS "2"): each
// machine becomes available ("D") or goes to maintenance ("M") with a new
// service order, and its exit line is closed. Machine lines added to a
// withdrawal order are processed when it is saved.
//
// Lines stay in memory until Grava, which stores the header, the lines, the
// machines' and exit lines' changes, the new service orders and the hour
// meters in one transaction; a failure leaves every table as before and the
// edits in memory to retry. GeraORE and Exclui are one transaction each.
class TEntradaEquipamento : public QObject {
public:
    explicit TEntradaEquipamento(QObject* owner = nullptr);
    ~TEntradaEquipamento() override;

    static constexpr const char* StatusPreORE = "1";
    static constexpr const char* StatusORE = "2";

    TKxDataSet* Cabecalho() const { return m_cabecalho; }
    TKxDataSet* Maquinas() const { return m_maquinas; }
    TKxDataSet* Acessorios() const { return m_acessorios; }
    // The open return's key (a new one has it from its generator); 0 when none is open.
    qint64 Entrada() const;
    qint64 Contrato() const;
    QString Status() const;
    bool EmEdicao() const;
    // A return the pre-invoicing billed keeps its header as it is.
    bool Faturada() const;

    // Opens a stored return with the lines of every return of its contract.
    void Abre(qint64 entrada);
    // Starts a new pre-withdrawal order (server date and time, session company).
    void Novo();
    void Edita();
    // Sets the contract of the header and its client. A contract whose exits
    // have no line is refused.
    void DefineContrato(qint64 contrato);

    // A line of the contract's exits as the return lists it.
    struct TItemSaida {
        QString Produto;        // the machine's number, or the accessory's product
        QString Descricao;
        bool Equipamento = false;
        QString Situacao;
        qint64 SaidaItem = 0;   // exit machine line, or exit accessory line
        qint64 Entrada = 0;     // a return that holds a line for it
        TKxDecimal QtdeSaida;
        TKxDecimal QtdeTotalEntrada;
        bool Confere() const { return QtdeTotalEntrada == QtdeSaida; }
    };
    // The exit lines of a contract: machines, then accessories; a line is
    // listed once per return line that closes it (once when none does).
    static QVector<TItemSaida> ItensSaida(qint64 contrato);
    // The equipment contracts a return may take: kind "C", of the company,
    // and, for a new return, active (status 5).
    static QVector<QPair<qint64, QString>> Contratos(qint64 empresa, bool inserindo);

    // Adds the return line of a machine that closes the exit line. In a
    // withdrawal order an hour-metered machine needs a reading not below its
    // meter. A stock place of 0 takes the product's first place, its default
    // first. Refusals raise with their message and add nothing.
    qint64 AdicionaMaquina(qint64 saidaItem, const QString& equipamento, const TKxDecimal& leitura,
                           qint64 localEstoque = 0);
    // Removes a machine line; a stored one puts its machine back with the
    // client, reopens its exit line and deletes its service order on save.
    void ExcluiMaquina(qint64 linha);
    qint64 AdicionaAcessorio(qint64 saidaAcessorio, const TKxDecimal& quantidade, qint64 localEstoque = 0);
    void ExcluiAcessorio(qint64 linha);

    // Validates and stores the return, then closes the contract when its
    // closing kind is "E" and nothing is left with the client.
    void Grava();
    void Cancela();
    // Turns the stored pre-withdrawal order into a withdrawal order. A
    // hour-metered machine read at 0 stops it with nothing written.
    void GeraORE();
    // Deletes the open return: the reversals, its lines and its service
    // orders in one transaction. False when refused (with the order or billed
    // on or after the return's date) or not confirmed; `confirma` is asked
    // after the authorisation and before anything is written.
    bool Exclui(const std::function<bool()>& confirma = {});

    // The exit machine line of the contract holding the machine in a situation; 0 when none.
    static qint64 BuscaSaidaItem(const QString& equipamento, qint64 contrato, const QString& situacao);
    // Closes the contract (status '3') when the closing kind is "E", no exit
    // machine line is out ("S") and no accessory quantity is out.
    static void EncerraContratoPorEntrada(qint64 contrato, const QString& tipoEncerramento);
    // Whether the order exists in the session company.
    static bool PedidoExiste(qint64 pedido);
    // The stock places of a product, its default first; of one company when given.
    static QVector<QPair<qint64, QString>> LocaisEstoque(const QString& produto, qint64 empresa = 0);
    static QString DescricaoEquipamento(const QString& equipamento);
    static QString ProdutoEquipamento(const QString& equipamento);
    static QString UnidadeProduto(const QString& produto);
    static QString DescricaoProduto(const QString& produto);
    static QString NumeroContrato(qint64 contrato);

    // Opens the maintenance order of a returned machine, inside the caller's
    // transaction, and answers its key.
    static qint64 GeraOSManutencao(TClassManOS& os, const QString& equipamento, qint64 cliente, qint64 contrato,
                                   const TKxDecimal& leitura);

private:
    // A machine line the save must process (withdrawal order).
    struct TProcessa {
        qint64 Linha = 0;
        QString Equipamento;
        TKxDecimal Leitura;
        bool Horimetro = false;
        bool GeraOS = false;
    };
    struct TMaquinaExcluida {
        QString Equipamento;
        qint64 SaidaItem = 0;
        qint64 OS = 0;
    };

    void AbreLinhas(qint64 contrato);
    void Valida();
    void GravaInterna(bool encerra);
    void LimpaSessao();
    TProcessa Verifica(qint64 linha, const QString& equipamento, const TKxDecimal& leitura, bool comHorimetro);

    TKxDataSet* m_cabecalho;
    TKxDataSet* m_maquinas;
    TKxDataSet* m_acessorios;
    TEntidadeCustom::Ptr<TClassEquipamento> m_equipamento;
    TEntidadeCustom::Ptr<TClassManOS> m_os;
    QVector<TProcessa> m_processa;
    QVector<TMaquinaExcluida> m_maquinasExcluidas;
    QSet<qint64> m_acessoriosExcluidos;   // exit accessory lines to reopen
    QSet<qint64> m_acessoriosIncluidos;   // exit accessory lines to close when whole
};
