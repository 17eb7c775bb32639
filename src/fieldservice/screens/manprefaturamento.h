#pragma once

#include "formpadraogeral.h"
#include "kxvalues.h"
#include "prefaturamentoequipamentos.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TKxDataSource;
class TKxDbGrid;
class TKxEdit;
class TKxPrinterText;

// "Pré-Faturamento": the due equipment contracts of a company processed for
// a billing date into lines the user reviews, edits and marks to bill; the
// work in hand kept in files per company and read back. The processing and
// the rules are TPreFaturamentoEquipamentos's; the screen drives them.
class TManPreFaturamento final : public TFormPadraoGeral {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TManPreFaturamento(QWidget* parent = nullptr);
    ~TManPreFaturamento() override;

    TPreFaturamentoEquipamentos& Pre() { return m_pre; }
    // Where the stored pre-invoicing lives (beside the program or the user's
    // data folder); a test gives its own.
    QString PastaArmazenamento;

    QComboBox* cbEmpresa;
    QButtonGroup* rgTipoFaturamento;
    TKxEdit* lbEditDiaFaturamento;
    QDateEdit* lbEditDataFaturamento;
    TKxEdit* edtCliente;
    QPushButton* btnProcessar;
    QPushButton* btnGerarPedido;
    QPushButton* btnGerarNota;
    QPushButton* btnSintetico;
    QPushButton* btnResumo;
    QPushButton* btnSinteticoAtual;  // "»": the contract in hand only
    QPushButton* btnResumoAtual;
    QPushButton* btnGravar;
    QPushButton* btnLer;
    QPushButton* btnMarcarTodos;
    TKxDbGrid* KXDBGContrato;
    QTabWidget* pgcItens;
    TKxDbGrid* DBGItens;
    TKxDbGrid* DBGResumo;
    QPlainTextEdit* memObs;
    QToolButton* BTBIncluir;
    QToolButton* BTBAlterar;
    QToolButton* BTBExcluir;
    QToolButton* BTBGravar;
    QToolButton* BTBCancelar;
    QToolButton* btnRemoverItem;
    QToolButton* btnApagaContrato;
    QGroupBox* gbDados;
    TKxEdit* ldbFk_Produto;
    TKxEdit* edtDescricao;
    TKxEdit* edtQtde;
    TKxEdit* edtQtdeControleUnitFaturar;
    TKxEdit* edtQtdeControleFaturar;
    TKxEdit* edtPrecoUnitario;
    TKxEdit* edtPrUnitarioReal;
    TKxEdit* edtTotalItem;
    TKxEdit* ldbFk_ProdutoSomadorNota;

    // The buttons of the toolbar.
    void btnProcessarClick();
    void btnGravarClick();
    void btnLerClick();
    void btnMarcarTodosClick();
    // The marked contracts billed into notes or orders; "" when done, else
    // the message shown.
    void btnGerarNotaClick();
    void btnGerarPedidoClick();
    // The prints of the marked contracts (todos) or of the contract in hand.
    void btnResumoClick(bool todos);
    void btnSinteticoClick(bool todos);
    TKxPrinterText& Impressora() { return *m_impressora; }
    // Shows the summary's preview file and deletes it; tests put their own.
    static std::function<void(const QString& arquivo)> MostraPreview;
    void ConfirmaApagarArmazenado();
    void ValidaProcessamento();
    // Bits: 1 include, 2 delete, 4 save, 8 cancel, 16 change.
    void HabilitaBotoes(int flags);
    // The lines' editing.
    void BTBIncluirClick();
    void BTBAlterarClick();
    void BTBGravarClick();
    void BTBExcluirClick();
    void BTBCancelarClick();
    void SaiProduto();
    void SaiQuantidade();
    void SaiValorUnitario();
    void SaiUnitarioFaturar();
    void SaiTotalFaturar();
    void EditaDescricao();
    void RemoverItemClick();
    void ApagaContratoClick();
    void AssociaProdutoSomador(const QString& produto);
    // Ticks each contract row whose Selecionado is "1".
    void MarcaGrade();
    void AbreConsulta();

protected:
    void FormCreate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

private:
    void MudouContrato();
    void CarregaEdicao();
    bool EmEdicao() const;
    TKxDecimal Numero(TKxEdit* edit) const;
    void Poe(const char* campo, const TKxDecimal& valor);
    TKxDecimal Fator() const;
    qint64 Empresa() const;
    bool PodeImprimir(bool todos);

    TPreFaturamentoEquipamentos m_pre;
    std::unique_ptr<TKxPrinterText> m_impressora;
    TKxDataSource* m_dsContratos;
    TKxDataSource* m_dsItens;
    TKxDataSource* m_dsResumo;
    bool m_processado = false;
    bool m_ocupado = false;
};
