#pragma once

#include "grfrmpadraowizard.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TImportaXMLNotaEntradaHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDbGrid;
class TKxLocateCode;
class TNotaEntrada;

// "Importar NF-e": a supplier's NF-e XML turned into an incoming note page by
// page (the file and the note complement, the issuer, the products, the
// items, the instalments), saved whole on "Finalizar" and then offered to
// the physical and fiscal receipts. It only moves forward.
class TFrmImportaXMLNotaEntrada : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmImportaXMLNotaEntrada(QWidget* parent = nullptr);
    ~TFrmImportaXMLNotaEntrada() override;

    TImportaXMLNotaEntradaHandle* Handle() const { return m_handle.get(); }
    void SetSerie(const QString& serie);
    void SetComplemento(int complemento);
    void SetFornecedor(qint64 fornecedor);
    // The current product row takes the product of the look-up.
    void ProdutoExit();
    // Before the physical-operation search: the company's active operations
    // fit for the row's product.
    void FK_operFisicaBeforeSearch();
    // Registers the product of the current row's supplier code.
    void CadastraProdutoAtual();
    // The current row's conversion factor from the weight or pieces typed.
    void CalculaFator(const QString& informado);
    // Saves the note (when the final page has not already) and offers its
    // receipts; its key.
    qint64 Finaliza();

    QWidget* tsEmitente;
    QWidget* tsProdutos;
    QWidget* tsItens;
    QWidget* tsParcelas;
    QWidget* tsFinal;
    QLineEdit* edtArquivo;
    QPushButton* btnArquivo;
    TKxLocateCode* fk_serie;
    TKxLocateCode* fk_complemento;
    TKxLocateCode* fk_fornecedor;
    QLabel* lblNota;
    QCheckBox* emissaoPropria;
    // The note's header as read from the file, on the note itself.
    TKxLocateCode* fk_opernota;
    TKxLocateCode* FK_SERIENOTA;
    TKxLocateCode* FK_TRANSP;
    TKxDBEdit* Numero;
    TKxDBEdit* dataEmissao;
    TKxDBEdit* DATAENTRADA;
    TKxDbGrid* dbgProdutos;
    TKxLocateCode* Fk_produto;
    TKxDBEdit* DbEdtPreco;
    TKxLocateCode* Fk_Banho;
    TKxDBEdit* DbEdtUnSaida;
    TKxDBEdit* DbEdtFator;
    TKxDBEdit* DbEdtQtde;
    TKxDBEdit* DbEdtCamada;
    TKxLocateCode* FK_UnidadeEstoque;
    TKxLocateCode* FK_operFisica;
    TKxDBEdit* DbEdtUnEntrada;
    TKxDBEdit* DbEdtEquivalente;
    QPushButton* btnLocalizaCodigo;
    QPushButton* btnCadastrarProduto;
    QPushButton* BtnCalcConver;
    TKxDbGrid* dbgItens;
    TKxDbGrid* dbgParcelas;
    // "Detalhes da Nota": shown only once the incoming-note screen is
    // registered and has installed how it opens a note handed to it.
    QPushButton* btnDetalhes;
    static inline std::function<void(TNotaEntrada*)> AbreNotaEntrada;
    // "Gerar O.S. Beneficiamento": shown once the processing orders are installed.
    QPushButton* BtnOS;
    QPushButton* SpeedButton1;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void MostraNota();
    // The note bears a carrier; else the clerk is told to give one.
    bool TemTransportadora();
    std::unique_ptr<TImportaXMLNotaEntradaHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
    TKxDataSource* m_dsNota;
    TKxDataSource* m_dsProdutos;
    TKxDataSource* m_dsItens;
    TKxDataSource* m_dsParcelas;
    qint64 m_chaveNota = 0;
};
