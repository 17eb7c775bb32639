#pragma once

#include "formpadraosql.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TKxDataSource;
class TKxPrinterText;
class TLabelDBEdit;
class TLookUpForm;
class TManFraResposta;
class TManOSLocacao;
class TNotaSaida;
class TmanConsEquipamentos;

// "Ordem de Serviço": the service orders of rented machines, with their
// travel data, closing and meter reading, the products used and billed, the
// preventive checklist and the questionnaire answers; from an order its
// billable items go into a note and its items into a material requisition.
// The order and its rows are kept by TManOSLocacao, which stores them with
// the machine's changes in one transaction.
class TmanOS final : public TFormPadraoSql {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TmanOS(QWidget* parent = nullptr);
    ~TmanOS() override;

    TManOSLocacao* Ordem() const { return m_os.get(); }
    TKxDataSource* dsOS;
    TLookUpForm* LookUpForm;
    QTabWidget* pcOS;
    QWidget* tsGerais;
    QWidget* tsItens;
    QWidget* tsPreventiva;
    QWidget* tsRetorno;
    QComboBox* OSINTERNAEXTERNA;
    QComboBox* TIPOOS;
    TLabelDBEdit* PK_OS;
    TLabelDBEdit* DATAABERTURA;
    TLabelDBEdit* HORAABERTURA;
    TLabelDBEdit* DATAFECHAMENTO;
    TLabelDBEdit* HORAFECHAMENTO;
    TLabelDBEdit* FK_EQUIPAMENTO;
    TLabelDBEdit* FK_CONTRATOSERVICO;
    TLabelDBEdit* FK_CLIFOR;
    TLabelDBEdit* DESCRICAODEFEITO;
    TLabelDBEdit* QTDECONTROLE;
    TLabelDBEdit* LOCALSERVICO;
    TLabelDBEdit* SOLICITANTE;
    TLabelDBEdit* FK_TECNICO;
    TLabelDBEdit* OBSERVACAO;
    QPushButton* btnConsultaEquipamento;
    QPushButton* btnLocalServico;
    QPushButton* btnImprimir;
    // Items.
    QTableWidget* dbgItens;
    QLineEdit* edProduto;
    QLineEdit* edQuantidade;
    QLineEdit* edPreco;
    QCheckBox* ckFaturar;
    QPushButton* btNovoItem;
    QPushButton* btGravaItem;
    QPushButton* btExcluiItem;
    QPushButton* btCancelaItem;
    QPushButton* spbGerarNota;
    QPushButton* btnGerarRequisicao;
    QPushButton* BtnRmGerada;
    QPushButton* btnArvoreProd;
    // Checklist.
    QTableWidget* dbgPreventiva;
    QComboBox* cbSituacao;
    QLineEdit* edQtdeUsada;
    QLineEdit* edProximaTroca;
    QPushButton* btAplicaPreventiva;
    QPushButton* btnCarregaPreventiva;
    TManFraResposta* fraResposta;

    void HabilitaEdicao(bool sim);
    void AbreOrdem(qint64 os);
    void MostraItens();
    void MostraPreventiva();
    // The item editors into the current item, each through its step.
    void ProdutoDigitado();
    void QuantidadeDigitada();
    void PrecoDigitado();
    void NovoItem();
    void GravaItem();
    void ExcluiItem();
    void CancelaItem();
    void AplicaPreventiva();
    void CarregaPreventiva();
    void ConsultaLocalServico();
    void ConsultaEquipamento();
    void ImprimeOrdemServico();
    void GeraNota();
    void GeraRequisicao();
    void RequisicoesGeradas();
    void TrazProdutosArvore();

    // Dialogs the tests replace: the note screen on a note, the cost centre
    // and the purpose chosen (0: none), the product of the tree (empty: none),
    // the place chosen (empty: none), the printer dialog.
    std::function<void(TNotaSaida*)> ExecutaNota;
    std::function<qint64()> EscolheCentroCusto;
    std::function<qint64()> EscolheFinalidade;
    std::function<QString()> EscolheProdutoArvore;
    std::function<QString(qint64 cliente)> EscolheLocalServico;
    std::function<bool(TKxPrinterText*)> EscolheImpressora;
    TKxPrinterText* Impressora() const { return m_impressora.get(); }
    qint64 CentroCusto() const { return m_centroCusto; }

    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void FormActivate() override;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Protegido(const std::function<void()>& acao);
    void MostraCabecalho();
    void CarregaQuestionario();
    void EquipamentoAlterado();
    void FocaRecusa();

    std::unique_ptr<TManOSLocacao> m_os;
    std::unique_ptr<TKxPrinterText> m_impressora;
    qint64 m_centroCusto = 0;
    qint64 m_finalidade = 0;
    bool m_pesquisaCriada = false;
    bool m_mostrando = false;
};
