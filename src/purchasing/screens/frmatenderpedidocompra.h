#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TAtendimentoPedidoCompraXml;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TNotaEntrada;
class TPedidoCompraAtendimentoHandle;

// "Atendimento de Pedido Compra": the goods of a supplier's purchase orders
// received into incoming notes. The supplier's note data are typed or read
// from its NF-e XML; the quantities per order item are typed, filled from
// the XML or taken from the schedule. Every note of the run is saved with the
// purchasing chain in one transaction; "Finalizar" runs the receipts of each,
// closing before it cancels them.
class TfrmAtenderPedidoCompra : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmAtenderPedidoCompra(QWidget* parent = nullptr);
    ~TfrmAtenderPedidoCompra() override;

    static const QString MsgAbandonar;

    TPedidoCompraAtendimentoHandle* Handle() const { return m_handle.get(); }
    TAtendimentoPedidoCompraXml* Xml() const { return m_xml.get(); }
    // Pre-fills company, order and supplier as the order screen asks.
    void Prepara(int empresa, const QString& numeroPedido, qint64 fornecedor);
    void SetFornecedor(qint64 fornecedor);
    void SetSerie(const QString& serie);
    // Reads the supplier's XML into the first page's fields.
    void CarregaXml(const QString& arquivo);
    // Leaving "Qtd. Atender".
    void QtdAtenderExit();
    bool NotaPendente() const { return m_notaPendente; }
    // Moves among the notes generated.
    void MostraNota(int indice);
    void Finaliza();

    QWidget* tbsPedidos;
    QWidget* tbsFaturando;
    QWidget* tbsFinal;
    QLineEdit* pkEmpresa;
    QPushButton* btnNFe;
    QDateEdit* dtProcessamento;
    QCheckBox* chkbPedidoEspecifico;
    QLineEdit* NumeroPedido;
    TKxLocateCode* fk_serie;
    QCheckBox* cbAtendEstoqueAuto;
    QDateEdit* dtEmissao;
    QDateEdit* dtEntrada;
    QLineEdit* NumeroNota;
    TKxLocateCode* fk_cliFor;
    QCheckBox* CkbEmissaoPropria;
    TKxDbGrid* dbgPedido;
    QLabel* lblPedidos;
    TKxDbGrid* dbgItem;
    QLineEdit* edtDescricao;
    QLineEdit* edtQtdAtender;
    QLineEdit* edtQtdConvertida;
    QLineEdit* edtUnidade;
    QLineEdit* edtUnidadeEstoque;
    QLineEdit* edtVlrUnitario;
    QPushButton* btnAtenderAuto;
    TKxDbGrid* KxDbGrid1;
    QLabel* lblNota;
    QLineEdit* edtNumeroNota;
    QLineEdit* edtFornecedorNota;
    QLineEdit* edtCondicaoNota;
    QLineEdit* edtTotalNota;
    QPushButton* btnNotaAnterior;
    QPushButton* btnNotaProxima;
    TKxDbGrid* KxDbGrid2;
    QPushButton* btnDetalhes;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CarregaPedidos();
    void GeraNotas();
    void MostraItem();
    void GravaCampoItem(QLineEdit* edit, const char* campo);
    void AbreDetalhes();
    void CancelaNotas();
    QString Serie() const;
    qint64 Fornecedor() const;

    std::unique_ptr<TPedidoCompraAtendimentoHandle> m_handle;
    std::unique_ptr<TAtendimentoPedidoCompraXml> m_xml;
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
    TKxDataSource* m_dsPedidos;
    TKxDataSource* m_dsItens;
    TKxDataSource* m_dsProgramacao;
    TKxDataSource* m_dsParcelas;
    bool m_notaPendente = false;
    bool m_preparado = false;
};

// The wizard modal, pre-filled as the purchase-order screen asks; freed afterwards.
void AbreAtendimentoPedidoCompra(int empresa, const QString& numeroPedido, qint64 fornecedor);
