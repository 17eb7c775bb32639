#pragma once

#include "classequipamento.h"
#include "classmanos.h"
#include "kxvalues.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;
class TNotaSaida;

// A rental service order as its screen keeps it: the order (MANOS), the
// products used in it (MANOSITEM) and its preventive checklist
// (MANOSITEMPREV), with the closing against the machine's hour meter, the
// next changes the checklist moves, the note of its billable items and the
// material requisition of its items.
//
// Grava stores the order, its rows, the machine's hour meter, situation and
// next changes in one transaction: a failure rolls all of it back and leaves
// the edits in memory to retry. Refusals raise with their message ("-" first);
// CampoRecusa names the field a refusal is about.
class TManOSLocacao : public QObject {
public:
    explicit TManOSLocacao(QObject* owner = nullptr);
    ~TManOSLocacao() override;

    TKxDataSet* OS() const { return m_os; }
    TKxDataSet* Itens() const { return m_itens; }
    TKxDataSet* Preventiva() const { return m_prev; }
    TClassManOS* ClasseOS() const { return m_classe.get(); }
    // The open order's key; 0 when none.
    qint64 Chave() const;
    bool EmEdicao() const;
    bool Fechada() const;
    // The field the last refusal was about ("" when none).
    QString CampoRecusa() const { return m_campoRecusa; }

    // Opens a stored order with its rows; -1 opens nothing.
    void Abre(qint64 os);
    // A new order: type "P", group "E", questionnaire 1, opened now.
    void Novo();
    // Refuses a closed order.
    void Edita();
    void Cancela();
    // Checks the order and stores it. `depoisOrdem` runs inside the save's
    // transaction right after the order and its rows are written (the answers
    // of the questionnaire are stored there).
    void Grava(const std::function<void()>& depoisOrdem = {});
    // Deletes the open order with its rows; refuses a closed order.
    void Exclui();

    // The group changed: a new internal order is corrective.
    void GrupoAlterado();
    // The machine's latest exit under an active contract fills contract,
    // client and service place; without one they are cleared.
    void BuscaUltimaSaidaEquipamento();
    // The contract's client, and the delivery place when the contract has
    // one (then true: the place is fixed by the contract).
    bool ContratoAlterado();

    // Adds the machine's preventive items missing from the checklist, in
    // their order.
    void CarregaPreventiva();

    // Item steps over the current item of Itens() (in edit or insert).
    void ProdutoDoItem();
    void QuantidadeDoItem();
    void PrecoDoItem();
    // The checks of an item: of one field ("FK_PRODUTO", "QUANTIDADE",
    // "PRUNITARIOREAL", "FK_UNIDADEFISICA", "FK_LOCALESTOQUE") or of all
    // (empty); the first failure raises.
    void ValidaItem(const QString& campo = {});
    // Starts a new item of the order (not billed).
    void NovoItem();
    // Checks and posts the current item.
    void GravaItem();

    // The product tree of a product, depth first, every level listed.
    struct TLinhaArvore {
        int Seq = 0;
        QString Produto;
        TKxDecimal Quantidade;
    };
    static QVector<TLinhaArvore> ExplodeArvore(const QString& produto);
    // Makes an item of each product of the tree not yet in the order; false
    // when the tree is empty.
    bool IncluiItensArvore(const QString& produto);

    // A note of the order stands (linked and neither cancelled nor deleted).
    static bool NotaAtiva(qint64 os);
    // The note of the billable items of the closed order, not stored: the
    // outgoing-note screen completes and stores it.
    std::unique_ptr<TNotaSaida> GeraNotaServico();
    // Links the note the note screen stored to the order; false when the
    // note was not stored.
    bool LigaNota(TNotaSaida* nota);

    // The first purpose of requisitions; refuses when there is none.
    static qint64 FinalidadeRequisicao();
    // A requisition of the order's items not yet requisitioned (a cancelled
    // requisition does not count), with its links, in one transaction. A
    // purpose of 0 takes the first. False when no item was new: nothing is
    // stored.
    bool GeraRequisicaoMaterial(qint64 centroCusto, qint64 finalidade = 0);

    // The items a requisition of an order served that the order lacks (by
    // product) become items of the order, linked to the requisition items;
    // runs in the caller's transaction.
    static void GeraItensOS(qint64 rm);

    // The requisitions reached from an order's items: PK_RM, SOLICITANTE, DATA.
    static QString SqlRequisicoesDaOS();

    // The service places of the client's contracts valid on the date:
    // contract, place, start and end of validity.
    static QString SqlLocaisServico();
    // The addresses of a party.
    static QString SqlEnderecos();

private:
    [[noreturn]] void Recusa(const QString& mensagem, const QString& campo = {});
    QString Texto(const char* campo) const;
    TKxDecimal Decimal(TKxDataSet* q, const char* campo) const;
    qint64 TabelaPreco();
    bool AtualizaHorimetro();
    void AtualizaProximaTrocaOS();
    void PostaPendentes();

    TKxDataSet* m_os;
    TKxDataSet* m_itens;
    TKxDataSet* m_prev;
    TEntidadeCustom::Ptr<TClassManOS> m_classe;
    TEntidadeCustom::Ptr<TClassEquipamento> m_equipamento;
    QString m_campoRecusa;
};
