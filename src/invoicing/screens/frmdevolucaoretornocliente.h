#pragma once

#include "grfrmpadraowizard.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TKxDataSet;
class TKxDataSource;
class TKxDBEdit;
class TKxDBMemo;
class TKxDbGrid;
class TKxLocateCode;
class TLookUpForm;
class TNota;
class TNotaSaida;
class TRetornoDevolucaoClienteHandle;

// "Devolução / Retorno Mercadorias para Clientes": goods the firm holds for
// others go back on an outgoing note. The user filters the incoming notes,
// types what each item returns, the note is built in memory, completed on
// the outgoing-note screen, saved in the transaction it was made in, and at
// the end issued (or sent as NF-e). Three actions open it: a plain return
// (actDevolucaoRetornoCliente), the return of processed material
// (actEnvioBeneficiamento) and a transfer to another company of the group
// (actTransferenciaMaterial).
class TfrmDevolucaoRetornoCliente final : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmDevolucaoRetornoCliente(QWidget* parent = nullptr);
    ~TfrmDevolucaoRetornoCliente() override;

    // What the wizard opens outside itself; tests put their own here.
    struct THooks {
        // The outgoing-note screen on the note in memory, in its return mode;
        // answers the screen's word: -1 saved, anything else not.
        std::function<int(TNotaSaida* nota)> TelaNota;
        // "&Ajustar Impostos": the saved note on the note screen for its taxes.
        std::function<void(TNotaSaida* nota)> AjustaImpostos;
        // The NF-e sending screen for the note's key.
        std::function<void(qint64 nota)> EnvioNFe;
        // Issues a note of a series other than NF-e (the series is locked).
        std::function<void(TNotaSaida* nota)> Imprime;
        // Cancels the saved note of an abandoned run.
        std::function<void(TNotaSaida* nota)> CancelaNota;
        // "Varios": the comma list of the chosen suppliers.
        std::function<QString(int empresa, const QDate& inicio, const QDate& fim)> SelecionaFornecedores;
        // "Material Transformado": the transformed-material editor on the
        // note for the returned item; answers whether the note holds an item
        // tied to it. Hidden while nothing is installed.
        std::function<bool(TNota* nota, qint64 item, int modo)> EditaMaterialTransformado;
    };
    static THooks Hooks;

    enum TModo { ModoDevolucao, ModoBeneficiamento, ModoTransferencia };
    TModo Modo() const { return m_modo; }
    TRetornoDevolucaoClienteHandle* Handle() const { return m_handle.get(); }
    // The one-row filter behind the start page (fk_serienota, fk_CliFor,
    // fk_CliForDestinatario, fk_operNota, Fk_Nota).
    TKxDataSet* Temp() const { return m_temp.get(); }
    int OperacaoRealizar() const;
    void SetOperacaoRealizar(int modo);
    bool NotaGerada() const { return m_notaGerada; }
    // The suppliers chosen through "Varios".
    QString FornecedoresVarios() const { return m_fornecedoresVarios; }

    // Handlers, also for tests.
    void BtnVariosForClick();
    void QuantDevolvidaExit();
    void BtnEditarRetornoClick();
    void BtnAjustesClick();
    void Finalizar();
    void LkupBeforeExecute();
    void LkupAfterExecute();

    QWidget* tbsNotasDeEntrada;
    QWidget* TabSheet2;
    QWidget* TabSheet3;

    QGroupBox* grpFiltros;
    TKxLocateCode* pkEmpresa;
    QPushButton* BtnVariosFor;
    TKxLocateCode* FK_CLIFOR;
    TKxLocateCode* fk_CliForTranferencia;
    QWidget* PnlDatas;
    QDateEdit* dtEmissaoInicial;
    QDateEdit* dtEmissaoFinal;
    TKxLocateCode* fk_serie;
    TKxLocateCode* fk_operNota;
    QGroupBox* RdoOperRealizar;
    QRadioButton* rdoRemessa;
    QRadioButton* rdoCobranca;
    QRadioButton* rdoAmbos;
    QWidget* Panel4;
    TLookUpForm* lkup;
    TKxDBEdit* LocateFK_Nota;

    TKxDbGrid* dbgPedido;
    QLabel* qtdNotas;
    TKxDbGrid* dbgItem;
    TKxDBMemo* memDescricao;
    TKxDBEdit* quantDevolvida;
    TKxDBEdit* edtUnidade;
    QPushButton* BtnEditarRetorno;

    TKxDbGrid* dbgNotasGeradas;
    QPushButton* btnAjustes;
    QLabel* Label3;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaPaginaInicial();
    void CriaPaginaNotas();
    void CriaPaginasFinais();
    void PassaFiltros();
    bool EntraNotas();
    bool EntraNotasGeradas();
    void AtualizaBotaoTransformado();
    void AtualizaPanelNota();
    QString Serie() const;
    std::unique_ptr<TNotaSaida> NotaSalva() const;

    std::unique_ptr<TRetornoDevolucaoClienteHandle> m_handle;
    std::unique_ptr<TKxDataSet> m_temp;
    TKxDataSource* dsTemp;
    TKxDataSource* dsNotaPendente;
    TKxDataSource* dsItem;
    TKxDataSource* dsNotaGeradas;
    TModo m_modo = ModoDevolucao;
    QString m_fornecedoresVarios;
    int m_contador = 0;
    bool m_notaGerada = false;
};
