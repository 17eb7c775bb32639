#pragma once

#include "business.h"

#include <QString>

class TCliForGeneric;
class TContratoEquipamento;
class TContratoItem;
class TContratoVendedor;
class TIndice;

// A service contract: a client bound to billed items of one company, with
// its status (1 to 8, see the constants), sellers and equipment. Every change
// of status is logged when the contract is saved; a cancelled contract is
// kept as it was.
class TContrato : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_contrato = 1,
        fk_clifor,
        fk_empresa,
        dataCadastro,
        horaCadastro,
        fk_indice,
        dataInicioValidade,
        dataFinalValidade,
        obscontrato,
        dataAssinaturaContrato,
        fk_ContratoStatus,
        fk_contratoTipo,
        cobrancaPelaMatriz,
        agruparGrupoProd,
        cep,
        endereco,
        numero,
        complemento,
        pontoReferencia,
        bairro,
        fk_municipio,
        fk_uf,
        numeroContrato,
        seuPedido,
        gerarNotaSeparada,
        MargemBruta,
        MargemLiquida,
        StatusCustom,
        motivoCancelamento,
        Fk_HistoricoItem,
        Fk_MotivoCancelamento,
        Fk_ApropFinan,
        Fk_ContratoVinculado,
        Fk_QuadroHorario,
        GeraNotaContrato,
        Fk_MotivoBloqueio,
        DataCancelamento,
        DataBloqueio,
        Fk_ClienteEmUso,
        ContratoNaoExpira,
        DataEnvio,
    };

    enum TStatus : int {
        StatusAberto = 1,
        StatusAguardandoLiberacao = 2,
        StatusLiberado = 3,
        StatusFinalizado = 4,
        StatusCancelado = 5,
        StatusSuspenso = 6,
        StatusItemAdicional = 7,
        StatusAprovadoCobranca = 8,
    };

    Q_INVOKABLE explicit TContrato(QObject* owner = nullptr);
    ~TContrato() override;

    TContratoItem* GetItems() const;
    TContratoVendedor* GetVendedor() const;
    TContratoEquipamento* GetEquipamentos() const;
    TCliForGeneric* GetCliFor();
    TIndice* GetIndice();

    // Only an index with monthly values adjusts a contract.
    virtual bool ValidaIndice();

    // The changes of status; each refuses a status it does not start from and
    // leaves the contract in edit for the caller to save.
    void Liberar();
    void AguardarLiberacao();
    void AprovarCobranca();
    void Bloquear(int motivo);
    void Desbloquear();
    void Finalizar();
    void Cancelar(const QString& texto, int motivo);

    int Status();

    static const QString MsgNumeroRepetido;
    static const QString MsgIndiceSemValorMensal;
    static const QString MsgNaoAlteraCancelado;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;

private:
    void AoMudarEstado(quint8 code);
    void MudaStatus(int novo);

    int m_statusAnterior = 0;  // 0: none remembered
    TCliForGeneric* m_cliFor = nullptr;
    TIndice* m_indice = nullptr;
};
