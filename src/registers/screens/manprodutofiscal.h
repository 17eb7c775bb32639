#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TKxLocateCode;
class TLabelDBComboBox;
class TManProduto;
class TSelPadrao;

// The product's fiscal data: goods origin, fiscal classification and the
// further ones, fiscal-formula automation, ISS and the municipal service code
// on "Dados Fiscais", and the two IPI lists of the fiscal books on "Outras".
class TManProdutoFiscal final {
public:
    explicit TManProdutoFiscal(TManProduto* form);

    void Habilita(bool value);
    void HabilitaCodigoServico(bool value);
    // The descriptions beside the classification and the service code.
    void AtualizaDescricoes();
    // "Selecionar Classificações": the selection over the fiscal classifications.
    void SelecionaClassificacoes();
    // The search bar of the selection: the list again, limited to the rows
    // whose column (by its title) starts with, or for text holds, `texto`.
    static void FiltraClassificacoes(TSelPadrao* selecao, const QString& titulo, const QString& texto);

    QWidget* grpFiscal = nullptr;
    QWidget* grpCodigoServico = nullptr;
    QWidget* grpSped = nullptr;
    TLabelDBComboBox* ldbcbOrigem = nullptr;
    TKxLocateCode* lcClasFiscal = nullptr;
    QLineEdit* edtDescClasFiscal = nullptr;
    TKxLocateCode* lcCodigoServico = nullptr;
    QPlainTextEdit* mmDescServico = nullptr;
    TLabelDBComboBox* ldbcbFormaTributoIPI = nullptr;
    TLabelDBComboBox* ldbcbSeloControleIPI = nullptr;
    QPushButton* btnSelecionarClassificacoes = nullptr;
    QPushButton* btnDefinirPorEmpresa = nullptr;
    QPushButton* btnOrigemPorEmpresa = nullptr;

private:
    TManProduto* m_form;
};
