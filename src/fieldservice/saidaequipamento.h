#pragma once

#include "classequipamento.h"
#include "kxvalues.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;
class TKxPrinterText;
class TNotaSaida;

// An exit of machines and accessories to the client of an equipment contract:
// the header, its machine and accessory lines, the checks the exit screen and
// its line frames make, and the equipment changes the exit causes (machines
// rented, their next preventive changes, their hour meters).
//
// Lines are kept in memory until Grava, which stores the header, the lines and
// every equipment change in one transaction; a failure rolls all of it back and
// leaves the edits in memory. Cancela drops the edits and the changes they
// would cause. The line data sets hold the lines of every exit of the
// contract; the lines of the open exit are those whose FK_SAIDAEQUIPAMENTO is
// the header's key.
class TSaidaEquipamento : public QObject {
public:
    explicit TSaidaEquipamento(QObject* owner = nullptr);
    ~TSaidaEquipamento() override;

    TKxDataSet* Cabecalho() const { return m_cabecalho; }
    TKxDataSet* Maquinas() const { return m_maquinas; }
    TKxDataSet* Acessorios() const { return m_acessorios; }
    // The open exit's key; 0 when none is open.
    qint64 Saida() const;
    qint64 Contrato() const;

    // Opens a stored exit with the lines of every exit of its contract.
    void Abre(qint64 saida);
    // Starts a new exit (server date and time, session company).
    void Novo();
    // Puts the header in edit; a billed exit stays as it is.
    void Edita();
    bool EmEdicao() const;
    // Sets the contract of the header, its client, and the lines of its exits.
    void DefineContrato(qint64 contrato);

    // Machines of the contract item out: the item's lines still out in other
    // exits plus those of the open exit, each counted once.
    int QtdeSaiu(qint64 contratoItem);
    // True when the contract item needs no further exit: the lines of every
    // exit, whatever their situation, reach its quantity.
    bool SaidaCompleta(qint64 contratoItem);

    // Adds a machine line for the contract item. Refusals raise with their
    // message and add nothing. A stock place of 0 takes the product's default.
    qint64 AdicionaMaquina(qint64 contratoItem, const QString& equipamento, const TKxDecimal& leitura,
                           qint64 localEstoque = 0);
    void ExcluiMaquina(qint64 linha);
    qint64 AdicionaAcessorio(qint64 contratoItem, const TKxDecimal& quantidade, qint64 localEstoque = 0);
    void ExcluiAcessorio(qint64 linha);

    // Validates and stores the exit with its lines and equipment changes.
    void Grava();
    void Cancela();
    // Deletes the open exit and makes its machines available, in one
    // transaction. False when refused because the exit has an order (the
    // refusal was shown); a return or billed line raises.
    bool Exclui();

    // A contract item as the exit screen lists it: a machine item when some
    // machine of its product exists, else an accessory item.
    struct TItemContrato {
        qint64 Chave = 0;
        QString Produto;
        QString Descricao;
        TKxDecimal Qtde;
        bool Equipamento = false;
    };
    static QVector<TItemContrato> ItensContrato(qint64 contrato);
    // The active equipment contracts of a company: key and number.
    static QVector<QPair<qint64, QString>> ContratosAtivos(qint64 empresa);
    // The stock places of a product in a company, its default first.
    static QVector<QPair<qint64, QString>> LocaisEstoque(const QString& produto, qint64 empresa);
    static QString NumeroContrato(qint64 contrato);
    static QString DescricaoEquipamento(const QString& equipamento);
    static QString DescricaoProduto(const QString& produto);

    // The remittance note of a stored exit, built and not stored: its machines
    // at their product's standard value, its accessories at the contract
    // item's price, the contract's delivery address as the service address.
    static std::unique_ptr<TNotaSaida> MontaNotaRemessa(qint64 saida);
    // Whether the note the outgoing-note screen returned was stored.
    static bool NotaGravada(TNotaSaida* nota);

    // Prints the delivery term of an exit (its lines, or those of every exit
    // of its contract) and marks the exit's lines printed. False when there
    // was nothing to print.
    static bool ImprimeTET(TKxPrinterText& impressora, qint64 saida, bool todas);
    // The page lines of the term that hold items.
    static constexpr int PrimeiraLinhaItem = 17;
    static constexpr int UltimaLinhaItem = 44;

private:
    struct TMaquinaNova {
        QString Equipamento;
        QString Produto;
        TKxDecimal Leitura;
        bool Horimetro = false;
    };
    struct TContratoItem {
        QString Produto;
        TKxDecimal Qtde;
    };

    TContratoItem ItemDoContrato(qint64 contratoItem);
    qint64 LocalEstoquePadrao(const QString& produto);
    void AbreLinhas(qint64 contrato);
    void Valida();
    void EstageiaAlteracoes();
    void LimpaSessao();

    TKxDataSet* m_cabecalho;
    TKxDataSet* m_maquinas;
    TKxDataSet* m_acessorios;
    TEntidadeCustom::Ptr<TClassEquipamento> m_equipamento;
    QVector<TMaquinaNova> m_novas;
    QVector<QString> m_liberadas;
};
