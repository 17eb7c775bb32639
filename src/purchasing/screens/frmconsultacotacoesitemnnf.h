#pragma once

#include "grfrmpadraowizard.h"

class QCheckBox;
class QTableWidget;

// "Ultimas Cotações do Item.": the offers for the same product in the
// company's other quotations, of one supplier or of every supplier.
class TFrmConsultaCotacoesItemNNF : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TFrmConsultaCotacoesItemNNF(int empresa, qint64 cotacao, const QString& produto, int fornecedor,
                                QWidget* parent = nullptr);
    ~TFrmConsultaCotacoesItemNNF() override;

    // Shows the form, modally.
    static void Executa(int empresa, qint64 cotacao, const QString& produto, int fornecedor);

    void CarregaLinhas();

    QTableWidget* grdCotacoes = nullptr;
    QCheckBox* cbTodosFornecedores = nullptr;

private:
    int m_empresa;
    qint64 m_cotacao;
    QString m_produto;
    int m_fornecedor;
};
