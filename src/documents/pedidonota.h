#pragma once

#include "business.h"
#include "filhoguardado.h"

#include <QPointer>

#include <functional>
#include <memory>

class TCliForEndereco;
class TCliForGeneric;
class TCondPagto;
class TEmpresa;
class TItemPedidoNota;
class TOperNota;
class TPedidoNotaComissao;
class TPedidoNotaCondPagto;
class TPedidoNotaImposto;
class TPedidoNotaMensagem;
class TPedidoNotaNaturezaExtra;
class TPedidoNotaVendedor;

// The columns of TPedidoNota in their order; one list yields both the
// position constants and the names.
#define KOVA_PEDIDONOTA_COLUMNS(FIRST, NEXT)                                                                    \
    FIRST(pk_pedidoNota) NEXT(fk_empresa) NEXT(fk_clifor) NEXT(fk_operNota) NEXT(fk_condPagto) NEXT(fk_transp)  \
    NEXT(fk_transpRedesp) NEXT(numero) NEXT(fk_PedidoNotaImposto) NEXT(totalProduto) NEXT(totalServico)        \
    NEXT(totalDescontoItem) NEXT(totalGeral) NEXT(percDesconto) NEXT(percEncargoFinan) NEXT(fk_endComercial)   \
    NEXT(tipoFrete) NEXT(vlrFrete) NEXT(vlrSeguro) NEXT(vlrOutrasDesp) NEXT(dataGeracao) NEXT(horaGeracao)      \
    NEXT(pesoliquido) NEXT(pesobruto) NEXT(DesdobramentoIPI) NEXT(totalGeralFinanceiro)                        \
    NEXT(transportadoraPropria) NEXT(tipoDocumento) NEXT(informouPesoManualmente) NEXT(motivoCancelamento)     \
    NEXT(dataEnvio) NEXT(DesdobramentoSubsTrib) NEXT(dataPrevisaoFechamento) NEXT(fk_vendedororcamento)        \
    NEXT(informouVolumeManualmente) NEXT(ic_obsEntrega) NEXT(vlrCustoBeneficiamento) NEXT(IndPresenca)         \
    NEXT(FreteRemetenteSomaFin) NEXT(FK_CaracInstrucao) NEXT(FK_CaracCondicao) NEXT(ConsumidorFinal)           \
    NEXT(IdDest) NEXT(Fk_Filtro) NEXT(DtEvento)

// The header every trade document shares: sales orders and quotations,
// purchase orders, outgoing and incoming notes. It owns the row of PEDIDONOTA
// (whose key keys every table of the family), the items (child "Items", of
// the item class the descendant gives), the salesmen's shares, commissions,
// custom instalments, messages and extra fiscal natures, and its own tax row; it keeps them consistent through its
// defaults, required columns, validators and change handlers. The order and
// note classes extend it with their own tables on the same key.
class TPedidoNota : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
#define KOVA_FIRST_COLUMN(name) name = 1,
#define KOVA_NEXT_COLUMN(name) name,
        KOVA_PEDIDONOTA_COLUMNS(KOVA_FIRST_COLUMN, KOVA_NEXT_COLUMN)
#undef KOVA_FIRST_COLUMN
#undef KOVA_NEXT_COLUMN
        pedidoNotaUltimaColuna = DtEvento
    };

    using TClasseItem = std::function<TItemPedidoNota*(QObject* owner)>;

    // Processes of areas above this one that the header runs when installed:
    // the commissions of the document before it is written.
    struct THooks {
        std::function<void(TPedidoNota* pedidoNota)> CalculaComissoes;
    };
    static THooks Hooks;

    // Items of the plain item class.
    Q_INVOKABLE explicit TPedidoNota(QObject* owner = nullptr);
    // Descendants pass their item class.
    TPedidoNota(QObject* owner, const TClasseItem& classeItem);
    ~TPedidoNota() override;

    TItemPedidoNota* GetItems() const;
    TPedidoNotaVendedor* GetVendedores() const;
    TPedidoNotaComissao* GetComissoes() const;
    TPedidoNotaCondPagto* GetCondPagtoCustom() const;
    TPedidoNotaMensagem* GetMensagens() const;
    TPedidoNotaNaturezaExtra* GetNaturezaExtra() const;
    TPedidoNotaImposto* GetImposto() const { return m_imposto; }

    // The objects the foreign keys point to, loaded again when a key changes;
    // nil while the key is null.
    TEmpresa* GetEmpresa();
    TCliForGeneric* GetCliFor();
    TCliForGeneric* GetTransportadora();
    TCliForEndereco* GetEndComercial();
    TOperNota* GetOperNota();
    TCondPagto* GetCondPagto();
    // A document built from another (a note from its order) uses the other's
    // company, with its preferences, client, operation and payment condition while its
    // own keys are the same, instead of reading the same rows again; the
    // company and the condition also after the other is gone. The save lets
    // them go: the documents one transaction saves read its company and
    // condition once in it.
    void UsaRelacionadosDe(TPedidoNota& origem);

    // Goods plus services.
    TKxDecimal GetTotalMercadorias();
    // The header discount as a value: it becomes the percent of the goods
    // less the item discounts. Refused while there is nothing to discount.
    void SetValorDesconto(const TKxDecimal& valor);
    TKxDecimal GetValorDesconto();
    // The financial charge as a value: it becomes the percent of the goods.
    // Ignored while there are no goods.
    void SetValorEncargoFinan(const TKxDecimal& valor);
    TKxDecimal GetValorEncargoFinan();
    // Writes the number with validation off, so the number rules let the
    // issuing process through.
    void SetNumero(const QString& texto);
    // Recomputes items, taxes and totals; nothing while validation is off.
    virtual void CalculaTotais();
    // False (after telling the user) when an item has price 0 and its product
    // does not allow it.
    bool ValidaValorZeroItens();
    TKxDecimal GetTotalBrutoItens();
    // Whether the session company uses the CEST code.
    bool UsaCest();
    // From the start of its save to its end.
    bool Gravando() const { return m_gravando; }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool Validate() override;

    virtual bool ValidaNumero();
    virtual bool ValidaGenerico();
    virtual bool ValidaPercDesconto();
    virtual void CliForChange();
    virtual void EmpresaChange();
    virtual void NumeroChange();
    virtual void TranspChange();
    virtual void PercDescontoChange();
    virtual void PercEncargoFinanChange();
    virtual void VlrFreteChange();
    virtual void VlrSeguroChange();
    virtual void VlrOutrasDespChange();

    // Completes the row before it is posted and before it is written.
    virtual void AtualizaDadosGravacao();
    // The defaults of a new document.
    virtual void DefaultsInsercao();

private:
    void Registra(const TClasseItem& classeItem);
    // Marks the items for recomputation unless the document is an import note.
    void MarcaRecalculoDespesas();
    // The carrier becomes required when the company asks for it, except on quotations.
    void AplicaTranspObrigatoria();
    bool OperacaoFlag(int coluna);

    TPedidoNotaImposto* m_imposto = nullptr;
    // The company and the payment condition may be lent to the documents
    // built from this one and outlive it there (see UsaRelacionadosDe).
    std::shared_ptr<TEmpresa> m_empresa;
    std::shared_ptr<TEmpresa> m_empresaEmprestada;
    QPointer<TCliForGeneric> m_cliFor;
    QPointer<TCliForGeneric> m_cliForEmprestado;
    bool m_cliForDevolvido = false;
    QPointer<TCliForGeneric> m_transportadora;
    QPointer<TCliForEndereco> m_endComercial;
    QPointer<TOperNota> m_operNota;
    // The operation of the document this one was built from, until the save.
    QPointer<TOperNota> m_operNotaEmprestada;
    std::shared_ptr<TCondPagto> m_condPagto;
    std::shared_ptr<TCondPagto> m_condPagtoEmprestada;
    // From the start of the save to its end: the company and the payment
    // condition are those its transaction read.
    bool m_gravando = false;
    // The children, found once.
    TFilhoGuardado<TItemPedidoNota> m_filhoItems;
    TFilhoGuardado<TPedidoNotaVendedor> m_filhoVendedores;
    TFilhoGuardado<TPedidoNotaComissao> m_filhoComissoes;
    TFilhoGuardado<TPedidoNotaCondPagto> m_filhoCondPagtoCustom;
    TFilhoGuardado<TPedidoNotaMensagem> m_filhoMensagens;
    TFilhoGuardado<TPedidoNotaNaturezaExtra> m_filhoNaturezaExtra;
};
