#pragma once

#include "grfrmpadraowizard.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAtendimentoRMHandle;
class TKxClientDataSet;
class TKxDataSource;
class TKxDbGrid;
class TKxLocateCode;

// "Atendimento de Requisição de Materiais": the released requisitions of a
// period, each delivery line split between stock, purchase and production,
// served in two steps, each in one transaction: the documents on the
// processing page, the booking on Finalizar (or at once when the exits wait
// for their shipping guide).
class TFrmAtendimentoRM : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrmAtendimentoRM(QWidget* parent = nullptr);
    ~TFrmAtendimentoRM() override;

    // The wizard on one requisition, modal, freed afterwards.
    static void Executa(qint64 rm, qint64 ordemProducao);
    // The operation proposed for a requisition: the production service
    // operation when it comes from a production order, else the automatic
    // transfer one, else none (0).
    static int OperacaoProposta(qint64 ordemProducao);

    TAtendimentoRMHandle* Handle() const { return m_handle.get(); }
    bool ModoRecebimento() const { return m_modoRecebimento; }
    bool AlertaMotivo() const;
    void SetOperacao(int operacao);
    // Leaving "Qtd. Saida Estoque", "Qtd. Comprar" and "Qtd. Produzir".
    void quantidadeExit();
    void ComprarExit();
    void ProduzirExit();

    QWidget* tbsRM;
    QWidget* tbsFinal;
    QWidget* TbsGuiaRemessa;
    TKxLocateCode* lcOperacao;
    QLineEdit* edtRm;
    QDateEdit* dtDe;
    QDateEdit* dtAte;
    QComboBox* cbStatus;
    TKxDbGrid* dbgRM;
    TKxDbGrid* dbgRMItem;
    QLineEdit* quantidade;
    QLabel* lblQuantidade;
    QLineEdit* edtComprar;
    QLineEdit* edtProduzir;
    QLineEdit* edtUnidade;
    QPlainTextEdit* memDescricao;
    QLabel* lblFinalizar;
    TKxDbGrid* dbgGuias;
    QPushButton* btnGuia;
    QLabel* lblMotivo;
    QPlainTextEdit* memMotivo;

protected:
    void FormCreate() override;
    bool PodeAvancar(QWidget* nextPage) override;
    void PaginaExibida(QWidget* sheet) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CarregaLinhas();
    void MostraLinha();
    void Finaliza();
    void ImprimeGuia();
    void GravaQuantidade(QLineEdit* edit, const char* campo);
    bool UsaGuia() const;

    std::unique_ptr<TAtendimentoRMHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_temp;
    TKxDataSource* m_dsTemp;
    TKxDataSource* m_dsRequisicoes;
    TKxDataSource* m_dsLinhas;
    TKxDataSource* m_dsGuias;
    bool m_modoRecebimento = false;
    bool m_processando = false;
};

// "Atendimento Reserva RM": the reserved quantity of each item of one
// requisition, set by hand; all rows are written in one transaction.
class TfrmRMAtendimentoReserva : public TGRFrmPadraoWizard {
    Q_OBJECT
public:
    TfrmRMAtendimentoReserva(qint64 rm, int localOrigem, QWidget* parent = nullptr);
    ~TfrmRMAtendimentoReserva() override;

    static void Executa(qint64 rm, int localOrigem);

    TKxClientDataSet* Itens() const { return m_itens; }
    // Writes every row's reservation; false when refused (shown).
    bool Grava();
    void ReservarTodos(bool todos);
    void ReservarEnter();

    QWidget* tsItens;
    TKxDbGrid* dbgItens;
    QLineEdit* edtReservar;
    QPushButton* btnTodos;
    QPushButton* btnNenhum;

protected:
    void FormShow() override;

private:
    void ReservarExit();

    qint64 m_rm;
    int m_local;
    TKxDataSource* m_ds;
    TKxClientDataSet* m_itens = nullptr;
};
