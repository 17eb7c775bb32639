#pragma once

#include "procpagar.h"

#include "fincpag.h"

#include <QDate>

#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TfinPreferencia;
class TPrintCheque;

// "Emissão de Cheques": prints and records the cheques of the payable
// write-offs entered with a cheque form and still waiting for it, one per
// write-off or one for all the chosen ones, on the layout of the account the
// cheques are drawn on. Each run records in one transaction, committed only
// when the printing process confirms it.
class TprocEmissaoCheque : public TprocPagar {
    Q_OBJECT
public:
    explicit TprocEmissaoCheque(QWidget* parent = nullptr);
    ~TprocEmissaoCheque() override;

    TKxDataSet* qTitulosEmissaoCheques;
    TKxDataSet* qContaCorrenteEmissaoCheque;
    TKxLocateCode* FK_CONTACORRENTECHEQUEEMISSAO;
    QRadioButton* rbIndividual;
    QRadioButton* rbAgrupar;
    QGroupBox* grpIndividual;
    TKxEdit* chEmissao;
    QDateEdit* chdtp;
    QRadioButton* rbFornecedor;
    QRadioButton* rbBanco;
    QRadioButton* rbEspecificar;
    TKxEdit* chFavorecido;
    QCheckBox* cbEmissaoNaPrevisao;
    QLineEdit* breNumDocto;
    QToolButton* btnLocalizar;
    QLabel* StatusPainel1;
    QLabel* StatusPainel2;
    QPushButton* btnImprimirIndividual;

    // The write-offs waiting for their cheque, by the filter page.
    void CarregaBaixasPendentes();
    void CarregaTitulos() override;
    void AtualizaStatus();
    // Rows without an issue date get the server's date; back to the first row.
    void PreencheDatasVazias();
    void ImprimeCheques();
    void btnLocalizarClick();

    qint64 ContaEmissao() const;
    void SetContaEmissao(qint64 conta);
    // Opens on the selection page over the write-offs of this payment date
    // and account (the batch write-off paid by cheque).
    void Prepara(const QDate& pagamento, qint64 conta);

    void rbFornecedorClick();
    void rbBancoClick();
    void rbEspecificarClick();
    void cbEmissaoNaPrevisaoClick();
    void rgAgruparChequesClick();

    // Called with each printing process before it runs (tests route its
    // output and answer its dialogs).
    std::function<void(TPrintCheque&)> AntesDeImprimir;

protected:
    void FormCreate() override;
    void ProcessPage() override;
    void ValidateToContinue(QWidget* pagina) override;
    void FK_CONTACORRENTEBAIXAExit() override;

private:
    // Fills the process with the cheque of the current row.
    void PreparaCheque(TPrintCheque& cheque);
    void EmiteChequesEmLote(TPrintCheque& cheque);
    void EmiteChequesIndividuais(TPrintCheque& cheque);
    void EmiteChequeAgrupado(TPrintCheque& cheque);
    // One recording run in a transaction of the default connection; true when
    // the process confirmed and the run was committed.
    bool ExecutaGravando(TPrintCheque& cheque);
    void ImprimeCopiaSePedida(TPrintCheque& cheque);
    void LinhaMudou();
    bool TemContaFiltro() const;
    void AtualizaSelecionados();
    void GravaNaLinha(const char* campo, const QVariant& valor);

    TEntidadeCustom::Ptr<TfinCPag> m_titulo;
    std::unique_ptr<TfinPreferencia> m_preferencia;
    // The title keys recorded since the list was opened, comma separated.
    QString m_ocultos;
    bool m_sincronizando = false;
};
