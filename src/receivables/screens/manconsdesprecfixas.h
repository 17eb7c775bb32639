#pragma once

#include "formpadraogeral.h"

#include <memory>

class QLabel;
class QPushButton;
class QStatusBar;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;

// "Despesas e Receitas Fixas Geradas": the titles one fixed revenue or fixed
// expense generated, of which the user marks open ones to delete. The opener
// sets the template key, the title table and key ("FinCRec"/"PK_CRec" or
// "FinCPag"/"PK_CPag") and the side ("D" payables, else receivables).
class TmanConsDespRecFixas : public TFormPadraoGeral {
    Q_OBJECT
    // Screens of other areas open it through the registry and set these.
    Q_PROPERTY(qint64 PkDespRec MEMBER ChaveOrigem)
    Q_PROPERTY(QString TabelaTitulo MEMBER TabelaTitulo)
    Q_PROPERTY(QString CampoChave MEMBER CampoChave)
    Q_PROPERTY(QString Tipo MEMBER Tipo)
public:
    explicit TmanConsDespRecFixas(QWidget* parent = nullptr);
    ~TmanConsDespRecFixas() override;

    qint64 ChaveOrigem = 0;
    QString TabelaTitulo;
    QString CampoChave;
    QString Tipo;

    TKxDbGrid* dbg;
    QStatusBar* StatusBar1;
    // Panel 0: the titles listed; panel 1: the titles marked.
    QLabel* lblDocumentos;
    QLabel* lblSelecionados;
    QPushButton* btMarcarTodasEmpresas;
    QPushButton* LimparMarcacaoEmpresas;
    QPushButton* btnExcluir;
    QPushButton* btnFechar;

    // Shows the titles modally, as the template screens open it.
    Q_INVOKABLE void Executa() { exec(); }

    TKxDataSet* Titulos() const { return m_titulos.get(); }
    void dbgAfterState(bool marcado);
    void btMarcarTodasEmpresasClick();
    void LimparMarcacaoEmpresasClick();
    void btnExcluirClick();

protected:
    void FormShow() override;

private:
    void Lista();
    void MostraSelecionados();

    std::unique_ptr<TKxDataSet> m_titulos;
    TKxDataSource* m_dsTitulos;
};
