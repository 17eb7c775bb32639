#pragma once

#include "pedido.h"

#include <QPointer>

class TCliForEndereco;
class TItemPedidoSaida;
class TTabelaPreco;

// A sales order or quotation (tipoDocumento "2" order, "5" quotation, "6"
// point-of-sale quotation): price table, validity, status, delivery address
// and contact of the client. It numbers itself when saved and moves through
// its statuses only by the status operations below; the sales handle and
// facade call them inside their transactions.
class TPedidoSaida : public TPedido {
    Q_OBJECT
public:
    enum TColumnPedidoSaida : int {
        pk_pedidoNotaSaida = pedidoUltimaColuna + 1,
        fk_tabPreco,
        dataValidade,
        fk_PedidoSaidaStatus,
        fk_endEntrega,
        fk_contatoCliFor,
        caracEspecie,
        caracMarca,
        caracVolumes,
        caracPlaca,
        caracNumero,
        MargemBruta,
        MargemLiquida,
        StatusCustom,
        Fk_HistoricoItem,
        Fk_PedidoSaidaOrigem,
        Fk_MotivoCancelamento,
    };

    // Statuses of PEDIDOSAIDASTATUS.
    enum TStatus : int {
        stAberto = 1,
        stAguardandoLiberacao = 2,
        stLiberado = 3,
        stFaturadoTotal = 4,
        stFaturadoParcial = 5,
        stLiquidado = 6,
        stCancelado = 7,
        stGerouPedido = 9,
        stRevisado = 11,
    };

    Q_INVOKABLE explicit TPedidoSaida(QObject* owner = nullptr);
    ~TPedidoSaida() override;

    TItemPedidoSaida* GetItems() const;
    TTabelaPreco* GetTabelaPreco();
    TCliForEndereco* GetEndEntrega();

    // Status operations: each refuses ("-...") before anything changes when
    // the status does not allow it, and stores the new status with validation
    // off. Those that do not post leave the order in edit state for the caller.
    void AguardarLiberacao();
    void AguardarLiberacaoOrcamento();
    // Checks the client's credit first when the company asks for it; posts.
    void Liberar();
    void LiberarOrcamento();
    // From 3 and 5, and from 1 when the company allows finishing open orders.
    void Finalizar();
    void Cancelar(const QString& texto, int motivo);
    void CancelarOrcamento(const QString& texto, int motivo);
    // A quotation whose order was cancelled: any status but billed (4, 5) and
    // with no notes served from it; posted and written at once.
    void CancelarVinculado(const QString& texto);

    // Asks for a new number at the next post.
    bool Renumerar = false;
    // Set during the post when the number is to be generated.
    bool GerarNumero = false;
    // The business opportunity the order was copied from (0 = none): linked
    // to it when the order is written.
    qint64 OportunidadeOrigem = 0;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void CliForChange() override;
    void EmpresaChange() override;

    virtual bool ValidaDataValidade();
    virtual void TabPrecoChange();

private:
    int Status();
    void GravaStatus(int status);
    // Status 3 posted; the previous status back when the post fails.
    void GravaLiberacao(int anterior);
    void VerificaAlteracao();
    void AposInsercao();
    void AntesGravar();
    // The next generated number for the document kind, with a prefix.
    QString NumeroGerado(const QString& base);
    void GravaOportunidade();

    QPointer<TTabelaPreco> m_tabelaPreco;
    QPointer<TCliForEndereco> m_endEntrega;
};
