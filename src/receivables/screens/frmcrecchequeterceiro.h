#pragma once

#include "chequeterceirohandle.h"
#include "grfrmpadraowizard.h"
#include "kxvalues.h"

#include <QList>

#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Recebimento Cheque Terceiro": a client pays marked titles with the cheques
// typed here, or, in simple registration mode, the cheques are only
// registered for the client.
class TFrmCRecChequeTerceiro final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    explicit TFrmCRecChequeTerceiro(QWidget* parent = nullptr);
    ~TFrmCRecChequeTerceiro() override;

    QWidget* tsFiltros;
    QWidget* tsTitulos;
    QWidget* tsCheques;
    QWidget* tsProcesso;
    TKxLocateCode* FK_CliFor;
    QRadioButton* rbVencimento;
    QRadioButton* rbPrevisao;
    QDateEdit* dtVencimentoIni;
    QDateEdit* dtVencimentoFim;
    QDateEdit* dtPrevisaoIni;
    QDateEdit* dtPrevisaoFim;
    TKxDbGrid* dbgTitulos;
    QPushButton* btMarcarTodos;
    QPushButton* btDesmarcarTodos;
    QLabel* lblStatusTitulos;
    QLineEdit* edtNumero;
    QLineEdit* edtValor;
    TKxLocateCode* FK_Banco;
    QLineEdit* edtCedente;
    QDateEdit* dtRecebimento;
    QDateEdit* dtVencimento;
    QLineEdit* edtReferencia;
    QLineEdit* edtExcedente;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    TKxDbGrid* dbgCheques;
    QLabel* lblStatusCheques;
    QLabel* lblProcesso;

    qint64 Cliente() const;
    void SetCliente(qint64 cliente);
    void SetBanco(const QString& banco);
    TKxDataSet* qTitulos() const { return m_titulos.get(); }
    const QList<TChequeRecebido>& Entradas() const { return m_entradas; }

    void tsTitulosShow();
    void tsChequesShow();
    void tsProcessoShow();
    void btMarcarTodosClick();
    void btDesmarcarTodosClick();
    void dbgTitulosAfterSelect();
    void dbgTitulosDblClick();
    void btAdicionarClick();
    void btRemoverClick();
    void AtualizaBotoesCheque();

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;

private:
    void AtualizaStatus();
    void MostraEntradas();
    void VerificaAdiantamento();
    TKxDecimal TotalTitulos() const;
    TKxDecimal TotalCheques() const;

    std::unique_ptr<TKxDataSet> m_titulos;
    TKxDataSource* m_dsTitulos;
    TKxDataSet* m_filtro;
    TKxDataSource* m_dsFiltro;
    TKxDataSet* m_cheques;
    TKxDataSource* m_dsCheques;
    QList<TChequeRecebido> m_entradas;
    TKxDecimal m_adiantamento;
    bool m_simples = false;
    bool m_ativo = false;
};
