#pragma once

#include "business.h"  // complete for the base's guarded pointer
#include "frapadraobusiness.h"

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class TFraPedidoCentroCusto;
class TFraPedidoItemPrazoEntrega;
class TFraPedidoNotaLotes;
class TFraPedidoNotaRastreabilidade;
class TfraPedidoNotaImposto;
class TItemPedidoSaida;
class TKxDataSet;
class TKxDBComboBox;
class TKxDBEdit;
class TKxDbCheckBox;
class TKxEdit;
class TKxEditNum;
class TKxField;
class TKxLocateCode;
class TPedidoSaida;
class TProdutoBufferHandle;

// The item editor of the sales-order and quotation screen: the order's items
// in a grid, one item edited at a time through the record navigator. It adds
// what happens at entry time: the duplicate-product question, the stock
// check of point-of-sale quotations, the last purchase price and stock hint,
// the product's measures, the discount as a value, the filters of the fiscal
// look-ups, reservations, product sets inserted as several items, and the
// item's lot, image, product-information and description dialogs.
class TfraPedidoSaidaItem : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraPedidoSaidaItem(QWidget* owner = nullptr);
    ~TfraPedidoSaidaItem() override;

    void SetItens(TItemPedidoSaida* itens);
    void SetDataSetMestre(TKxDataSet* dataSet);
    // A new document key for the product buffer, emptied.
    void LimpaBufferProduto(qint64 chave);

    // Set by the host while the screen works as the point-of-sale quotation.
    bool OrcamentoPDV = false;
    // New or Edit started, or a Delete confirmed; and an item saved.
    std::function<void()> OnItemAlterando;
    std::function<void()> OnItemGravado;

    // Dialogs outside this frame; tests put scripted ones here.
    struct THooks {
        // The product-set dialog: the set, its quantity and value; false when cancelled.
        std::function<bool(int tabPreco, qint64 cliente, QString& produto, TKxDecimal& quantidade, TKxDecimal& valor)>
            InserirConjunto;
    };
    static THooks Hooks;

    // --- handlers
    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;
    void dsStateChange();
    // field: the column that changed; nullptr for a record change.
    void dsDataChange(TKxField* field = nullptr);
    // Raises the silent abort when the product is refused.
    void FK_PRODUTOExit();
    void QTDPEDIDAEnter();
    void QTDPEDIDAExit();
    void vlrDescontoExit();
    void QtdeCalcExit();
    void alturaExit();
    void FK_MacroChange();
    void FK_MacroBeforeSearch();
    void FK_OPERNOTABeforeSearch();
    void Fk_OperFisicaBeforeSearch();
    void ldbFk_ClasFiscalBeforeSearch();
    void EdtBuscaEnter();
    void btEditDescriClick();
    void btnRevervaItemClick();
    void btnEstornaReservaClick();
    void btnRegistroClick();
    void btnPDFClick();
    void btnInfoProdClick();
    void btnDescontoEspecialClick();
    void btnInserirConjuntoClick();
    void btArvoreItemClick();
    void tbsImpostosShow();
    void GridCellClick();

    // True when the product typed may be used: asks once when another row
    // already holds it and the company asks for it.
    bool VerificaItemRepetido();
    // The stock check of a point-of-sale quotation; false when it blocks.
    bool VerificaSaldoPDV(bool gravando);
    QString Hint() const { return m_hint; }
    TProdutoBufferHandle* BufferProduto() const { return m_buffer.get(); }

    // --- controls
    QLabel* Label1;
    TKxEdit* EdtBusca;
    QPushButton* btnDescontoEspecial;
    QPushButton* btnRevervaItem;
    QWidget* pnlReserva;
    QPushButton* btnEstornaReserva;
    QPushButton* btnRegistro;
    QPushButton* btnPDF;
    QPushButton* btnInserirConjunto;
    QPushButton* btnInfoProd;
    QTabWidget* pgc;
    QWidget* tbsItem;
    QWidget* tbsProgramacao;
    QWidget* tbsCentroCusto;
    QWidget* tbsImpostos;
    QWidget* tbsRastreabilidade;
    QWidget* tbsFrete;
    QWidget* tbsLote;
    QWidget* pnlRodape;
    TKxLocateCode* FK_PRODUTO;
    TKxDBEdit* descricaoAlterada;
    QPushButton* btEditDescri;
    TKxDBEdit* lbLicenca;
    TKxLocateCode* FK_ApropFinan;
    TKxLocateCode* FK_UNIDADEFISICA;
    TKxDbCheckBox* Consumo;
    TKxDBComboBox* agrupamento;
    TKxDBEdit* fk_os;
    TKxDBEdit* QtdeCalc;
    TKxDBEdit* largura;
    TKxDBEdit* altura;
    TKxDBEdit* comprimento;
    QPushButton* btnArvoreItem;
    TKxDBEdit* QTDPEDIDA;
    TKxDBEdit* vlrUnitarioIndice;
    TKxDBEdit* totalBruto;
    TKxDBEdit* totalLiquido;
    TKxDBEdit* vlrDescontox;
    TKxEditNum* vlrDesconto;
    TKxDBEdit* aliqIPI;
    TKxDBEdit* aliqIcms;
    QWidget* grpFiscal;
    TKxLocateCode* FK_Macro;
    TKxLocateCode* FK_OPERNOTA;
    TKxLocateCode* Fk_OperFisica;
    TKxLocateCode* ldbFk_ClasFiscal;
    TKxDBEdit* VlrManutencao;
    TKxLocateCode* Fk_CondicaoComercialStatus;
    TKxEdit* edtCodigoEspecifico;
    TKxDBEdit* EdtFrete;
    TKxDBEdit* LabelDBEdit2;
    TKxDBEdit* LabelDBEdit3;
    TKxDBEdit* LabelDBEdit1;
    TFraPedidoItemPrazoEntrega* fraPrazoEntrega = nullptr;
    TFraPedidoCentroCusto* fraCentroCusto = nullptr;
    TfraPedidoNotaImposto* fraImposto = nullptr;
    TFraPedidoNotaRastreabilidade* fraRastreabilidade = nullptr;
    TFraPedidoNotaLotes* fraLotes = nullptr;

protected:
    void AfterSetBusiness() override;

private:
    TPedidoSaida* Pedido() const;
    bool Editando() const;
    QString Config(const QString& nome) const;
    void AplicaConfiguracoes();
    void InsereComponente(const QString& componente, const TKxDecimal& quantidade, const TKxDecimal& preco,
                          const QString& conjunto);

    TItemPedidoSaida* m_itens = nullptr;
    // Product and key of every item row when New or Edit started.
    QVector<QPair<QString, qint64>> m_snapshot;
    std::unique_ptr<TProdutoBufferHandle> m_buffer;
    QString m_hint;
    QString m_mascaraProduto;
    bool m_atualizandoDesconto = false;
    bool m_calculandoTotais = false;
};
