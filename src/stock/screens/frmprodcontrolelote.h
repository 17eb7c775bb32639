#pragma once

#include "grfrmpadraowizard.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QPushButton;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;
class TLabelDBEdit;
class TProdControleLoteHandle;

// "Controle de lotes": the modal step a document opens when it moves
// lot-controlled products. On exits the user spreads each item's quantity
// over the item's lots; on entries the user types (or imports) the lots
// received. Processing ("&Processar", or closing) checks that the lots cover
// each item exactly and writes the movements; Falha tells the document
// whether it may go on.
class TFrmProdControleLote : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmProdControleLote(QWidget* parent = nullptr);
    ~TFrmProdControleLote() override;

    // Set by the document before showing.
    QString Sentido;
    QString Documento;
    qint64 IdDocumento = 0;
    TKxClientDataSet* DataSetItens = nullptr;
    bool AmbosSentidos = false;
    // Read back: 1 when the quantities did not match; whether processing ran.
    int Falha = 0;
    bool Processado = false;

    // A failure while writing the movements, raised again in the document's
    // process once the screen has closed.
    void RelancaErro();

    // The text file of lot numbers "Imp. Txt" reads; tests answer it.
    static std::function<QString(QWidget* parent)> EscolheArquivo;

    TProdControleLoteHandle* Handle() const { return m_handle.get(); }

    QWidget* tsItens;
    TKxDbGrid* gdItens;
    TKxDbGrid* gdLotes;
    TLabelDBEdit* lblNumeroLote;
    TLabelDBEdit* lblDataGarantia;
    TLabelDBEdit* lblQtdeDisp;
    TLabelDBEdit* lblQtdeSelec;
    TLabelDBEdit* lblTipoEmbalagem;
    TLabelDBEdit* lblClassificacao;
    TLabelDBEdit* lblUnidade;
    TKxLocateCode* FK_CLIFOR;
    QPushButton* btnExcluir;
    QPushButton* btnTxt;
    TKxDataSource* dsItens;
    TKxDataSource* dsLotes;

    // The published handlers.
    void tsBeginShow() {}
    void lblQtdeSelecExit();
    void lblQtdeDispExit();
    void lblNumeroLoteExit();
    void FK_CLIFORAfterLink();
    void btnExcluirClick();
    void btnTxtClick();
    void gdLotesDblClick();
    // The lines of a text file as lots of one unit each.
    void ImportaTexto(const QString& caminho);
    void Processa();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool Saida() const { return Sentido == QLatin1String("S"); }
    TKxClientDataSet* Lotes() const;
    TKxClientDataSet* Itens() const;
    QString ProdutoItem() const;
    int LocalItem() const;
    void AtualizaSelecionado();
    // Steps 2 and 3 of leaving the received quantity; false after the refusal.
    bool ConfereRecebido();

    std::unique_ptr<TProdControleLoteHandle> m_handle;
    std::exception_ptr m_erro;
};
