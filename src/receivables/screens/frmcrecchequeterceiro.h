#pragma once

#include "chequeterceirohandle.h"
#include "frmchequeterceirotitulos.h"
#include "kxvalues.h"

#include <QList>

// "Recebimento Cheque Terceiro": a client pays marked titles with the cheques
// typed here, or, in simple registration mode, the cheques are only
// registered for the client.
class TFrmCRecChequeTerceiro final : public TFrmChequeTerceiroTitulos {
    Q_OBJECT
public:
    explicit TFrmCRecChequeTerceiro(QWidget* parent = nullptr);
    ~TFrmCRecChequeTerceiro() override;

    QLineEdit* edtNumero;
    QLineEdit* edtValor;
    TKxLocateCode* FK_Banco;
    QLineEdit* edtCedente;
    QDateEdit* dtRecebimento;
    QDateEdit* dtVencimento;
    QLineEdit* edtReferencia;
    QPushButton* btAdicionar;
    QPushButton* btRemover;
    TKxDbGrid* dbgCheques;
    QLabel* lblStatusCheques;

    qint64 Cliente() const { return CliFor(); }
    void SetCliente(qint64 cliente) { SetCliFor(cliente); }
    void SetBanco(const QString& banco);
    const QList<TChequeRecebido>& Entradas() const { return m_entradas; }

    void tsTitulosShow() override;
    void tsChequesShow() override;
    void tsProcessoShow() override;
    void btMarcarTodosClick() { MarcaTitulos(true); }
    void btDesmarcarTodosClick() { MarcaTitulos(false); }
    void dbgTitulosAfterSelect() { AtualizaStatus(); }
    void dbgTitulosDblClick();
    void btAdicionarClick();
    void btRemoverClick();
    void AtualizaBotoesCheque();
    void AtualizaStatus() override;

protected:
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    bool ChequesDesde(QWidget* anterior) const override { return anterior != tsProcesso; }

private:
    void MostraEntradas();
    void VerificaAdiantamento();
    TKxDecimal TotalCheques() const;

    TKxDataSet* m_cheques;
    TKxDataSource* m_dsCheques;
    QList<TChequeRecebido> m_entradas;
    TKxDecimal m_adiantamento;
    bool m_simples = false;
};
