#pragma once

#include "mantitulodocbaixacons.h"

class TKxDataSet;
class TfinCRec;

// The receipts posted against the title of the titles screen, the details of
// the chosen one, and its cancelling. Cancelling is offered by the chosen
// receipt's own account movements, never for a title renegotiated.
class TmanCRecDocBaixaCons : public TmanTituloDocBaixaCons {
    Q_OBJECT
public:
    // The host's title entity: the cancelling goes through it.
    TmanCRecDocBaixaCons(QWidget* owner, TfinCRec* titulo);
    ~TmanCRecDocBaixaCons() override;

    void SetPkTitulo(qint64 titulo) { m_titulo = titulo; }
    qint64 PkTitulo() const { return m_titulo; }
    void SetValorTitulo(const TKxDecimal& valor) { m_valorTitulo = valor; }
    void SetSaldoReceber(const TKxDecimal& valor) { m_saldoReceber = valor; }
    void SetNomeCliente(const QString& nome) { m_nomeCliente = nome; }
    // Reads the title's receipts again and refreshes what is shown.
    void Recarrega();
    void HabilitaBotaoCancelarBaixa();
    // Cancels the receipt on which the list stands.
    void btnCancelarLanctoBaixaClick();
    // Run after a cancelling, so the host offers the settlement again.
    std::function<void()> OnBaixaCancelada;

    // The net received of the current row as the list shows it ("" for none).
    QString ValorRecebido() const;

    TKxDataSet* qCRecDocBaixa;
    TKxDataSource* dsCRecDocBaixa;
    QLineEdit* edtSaldoReceber;

private:
    void MostraDetalhe();

    TfinCRec* m_entidade;
    qint64 m_titulo = 0;
    TKxDecimal m_valorTitulo;
    TKxDecimal m_saldoReceber;
    QString m_nomeCliente;
};
