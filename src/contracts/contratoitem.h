#pragma once

#include "business.h"

#include <QString>

class TContrato;
class TContratoItemCobranca;
class TContratoItemCondPgto;
class TContratoItemReajuste;
class TContratoItemVendedor;
class TContratoPeriodoCobranca;
class TContratoPeriodoReajuste;
class TIndice;
class TProduto;
class TTabelaPreco;

// A billed product or service of a contract (child "Items" of TContrato):
// quantity, price, validity, billing and adjustment periods, due day and
// situation, with its charge, adjustment, seller and payment-split rows. The
// next billing and adjustment dates are worked out before every post.
class TContratoItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_ContratoItem = 1,
        fk_Contrato,
        fk_Produto,
        quantidade,
        precoUnitario,
        dataInicioValidade,
        dataFinalValidade,
        descricaoRed,
        descricao,
        fk_PeriodoReajuste,
        fk_PeriodoCobranca,
        qtdDiasCobranca,
        diaVencimentoFatura,
        tipoDiaVencimento,
        dataProximoReajuste,
        dataProximaCobranca,
        percentualDesconto,
        valorLiquido,
        situacao,
        adicional,
        comodato,
        fk_tabPreco,
        grupoImpressao,
        precoCusto,
        dataAssinaturaContrato,
        Fk_CondPagto,
        Licenca,
        FK_apropfinan,
        Fk_Moeda,
        dataInicioSuspensaoCobranca,
        dataTerminoSuspensaoCobranca,
        Fk_ModalidadeServico,
        LiberadoSuporte,
        inadimplente,
    };

    // What a new item takes before any other was posted through the object.
    static constexpr int PeriodoCobrancaPadrao = 5;
    static constexpr int PeriodoReajustePadrao = 11;

    Q_INVOKABLE explicit TContratoItem(QObject* owner = nullptr);
    ~TContratoItem() override;

    // Raises "-Objeto Parent Contrato não encontrado !" outside a contract.
    TContrato* GetContrato() const;
    TContratoItemReajuste* GetItemReajuste() const;
    TContratoItemCobranca* GetItemCobranca() const;
    TContratoItemVendedor* GetItemVendedor() const;
    TContratoItemCondPgto* GetCondPgto() const;

    TTabelaPreco* GetTabPreco();
    TContratoPeriodoReajuste* GetPeriodoReajuste();
    TContratoPeriodoCobranca* GetPeriodoCobranca();
    TIndice* GetMoeda();
    TProduto* GetProduto();

    // Situation changes of the current row, posted with validation off; the
    // caller saves the contract.
    void Finalizar();
    void Bloquear();
    void Desbloquear();

    // The reason the next change of situation is logged with.
    int MotivoStatus = 0;

    static const QString MsgSemContrato;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;

private:
    void AoMudarEstado(quint8 code);
    void QuantidadeChange();
    void ProdutoChange();
    void MudaSituacao(const QString& nova);

    QString m_situacaoAnterior;
    bool m_temUltimo = false;
    QVariant m_ultimoPeriodoReajuste, m_ultimoPeriodoCobranca, m_ultimoDiaVencimento, m_ultimoTipoDia;
    TTabelaPreco* m_tabPreco = nullptr;
    TContratoPeriodoReajuste* m_periodoReajuste = nullptr;
    TContratoPeriodoCobranca* m_periodoCobranca = nullptr;
    TIndice* m_moeda = nullptr;
    TProduto* m_produto = nullptr;
};
