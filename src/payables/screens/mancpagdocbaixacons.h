#pragma once

#include "mantitulodocbaixacons.h"

class QGroupBox;
class TKxDataSet;
class TfinCPag;

// The write-offs of the payable title shown by the host screen, the details of
// the chosen one with its cheque or borderô, and their cancelling: alone, or
// with every write-off paid by the same cheque. The host sets the key and the
// values of its title and calls Atualizar on every title it loads; it reads
// BaixaCancelada and ChequeImpresso to know its title must be read again.
class TmanCPagDocBaixaCons : public TmanTituloDocBaixaCons {
    Q_OBJECT
public:
    // The host's title entity, not owned: the cancelling goes through it.
    TmanCPagDocBaixaCons(QWidget* owner, TfinCPag* titulo);
    ~TmanCPagDocBaixaCons() override;

    void SetPkTitulo(qint64 titulo) { m_pkTitulo = titulo; }
    qint64 PkTitulo() const { return m_pkTitulo; }
    void SetTitulo(TfinCPag* titulo) { m_entidade = titulo; }
    void SetValorTitulo(const TKxDecimal& valor) { m_valorTitulo = valor; }
    TKxDecimal ValorTitulo() const { return m_valorTitulo; }
    void SetValorLiquido(const TKxDecimal& valor) { m_valorLiquido = valor; }
    TKxDecimal ValorLiquido() const { return m_valorLiquido; }
    // 0 for a title paid in full. Shown at once: the host sets it after the
    // list was reloaded, and an older balance must not stay on screen.
    void SetSaldoPagar(const TKxDecimal& valor)
    {
        m_saldoPagar = valor;
        MostraValores();
    }
    TKxDecimal SaldoPagar() const { return m_saldoPagar; }
    void SetFavorecido(const QString& nome) { m_favorecido = nome; }
    void SetFornecedor(qint64 fornecedor) { m_fornecedor = fornecedor; }
    // The host's master data set plays no part in the list.
    void SetDataSetMestre(TKxDataSet*) {}

    bool ChequeImpresso() const { return m_chequeImpresso; }
    bool BaixaCancelada() const { return m_baixaCancelada; }
    // The host clears both once it has read its title again.
    void LimpaAlteracoes()
    {
        m_chequeImpresso = false;
        m_baixaCancelada = false;
    }

    // Full refresh of the list and the details.
    void Atualizar() { Recarrega(); }
    void Recarrega();
    // Opens the list (and the pick lists it shows) or closes it.
    void AbreConsulta(bool abre);
    void HabilitaBotaoCancelarBaixa();
    // Cancels the write-off on which the list stands ("&Cancela Baixa").
    void btnCancelarLanctoBaixaClick();
    // Prints the cheque or the borderô the current write-off waits for.
    void btnImprimirChequeClick();

    // Told after a cheque or borderô was printed from here.
    std::function<void(TmanCPagDocBaixaCons*)> AoAlterarBaixa;
    // Told after a cancelling, so the host offers the write-off again.
    std::function<void(TmanCPagDocBaixaCons*)> AoCancelarBaixa;
    // Shows the write-offs paid by the cheque of write-off `baixa` and answers
    // whether the user confirms cancelling them all. The default is the
    // "Lote de Documentos" dialog.
    std::function<bool(qint64 baixa)> ConfirmaLote;

    TKxDataSet* qCPagDocBaixa;
    TKxDataSource* dsCPagDocBaixa;
    QGroupBox* grpDadosBaixa;
    QLineEdit* edtSaldoPagar;
    QLabel* lblObservacao;
    QLabel* lblCheque;
    QLineEdit* edtCheque;
    QLabel* lblFavorecido;
    QLineEdit* edtFavorecido;
    QPushButton* btnImprimirCheque;

private:
    void ImprimeCheque();
    void ImprimeBordero();
    void MostraDocumento();
    void AposScroll();
    void AposCancelamento();
    void MostraValores();
    bool ConfirmaLotePadrao(qint64 baixa);
    int SituacaoAtual() const;
    qint64 BaixaAtual() const;

    TfinCPag* m_entidade;
    qint64 m_pkTitulo = 0;
    qint64 m_fornecedor = 0;
    TKxDecimal m_valorTitulo;
    TKxDecimal m_valorLiquido;
    TKxDecimal m_saldoPagar;
    QString m_favorecido;
    bool m_chequeImpresso = false;
    bool m_baixaCancelada = false;
};
