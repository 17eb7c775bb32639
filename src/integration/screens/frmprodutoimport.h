#pragma once

#include "grfrmpadrao.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TKxClientDataSet;
class TKxDataSource;
class TKxLocateCode;
class TProdutoImport;

// "Configurações de Produto": the product mapping of the note import. The
// list shows every row; the edit group opens for a new or chosen row and
// writes it through the mapping's business object.
class TFrmProdutoImport final : public TGRFrmPadrao {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmProdutoImport(QWidget* parent = nullptr);
    ~TFrmProdutoImport() override;

    void AtualizaLista();
    void Novo();
    void Altera(qint64 chave);
    // Refused rows keep the group open with the business object's messages.
    bool Grava();
    void Exclui();
    void Cancela();
    TKxClientDataSet* Edicao() const { return m_edicao.get(); }

    QTableWidget* grdPesquisa;
    QGroupBox* grpEdicao;
    QLineEdit* edtCodigo;
    TKxLocateCode* lcProduto;
    TKxLocateCode* lcCfop;
    TKxLocateCode* lcOperFisica;
    TKxLocateCode* lcCentroCusto;
    QPushButton* btnNovo;
    QPushButton* btnGravar;
    QPushButton* btnExcluir;
    QPushButton* btnCancelar;

protected:
    void FormCreate() override;

private:
    void Editando(bool sim);

    std::unique_ptr<TProdutoImport> m_mapa;
    std::unique_ptr<TKxClientDataSet> m_edicao;
    TKxDataSource* m_dsEdicao;
};
