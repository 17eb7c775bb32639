#pragma once

#include "formpadraosql.h"
#include "manprodutoregras.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QAction;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDmProd;
class TEnvironmentPesist;
class TKxDataSet;
class TLabelDBComboBox;
class TLabelDBEdit;
class TLookUpForm;
class TManProdutoArvore;
class TManProdutoCustos;
class TManProdutoFiscal;
class TManProdutoIdentificacao;
class TManProdutoLocais;
class TManProdutoOutros;

// The register of products and services: a search with a status filter kept
// per user, and a data page whose tabs edit the product row and its detail
// tables (structure, stock places, suppliers, commissions, cost centres,
// equivalents, models). Detail rows are posted into their cached sets and
// reach the database with the product, in the save's one transaction; the
// default stock place of a new product is added in that same transaction.
// Another screen may open it on one tab for one product (PopMessage).
class TManProduto : public TFormPadraoSql {
    Q_OBJECT
public:
    explicit TManProduto(QWidget* parent = nullptr);
    ~TManProduto() override;

    TDmProd* Dm() const { return m_dm; }
    TKxDataSet* Produto() const;
    // The code on the screen, trimmed.
    QString Codigo() const;
    // The product row is being inserted or edited.
    bool ProdutoEditando() const;
    bool Inserindo() const;
    // The type shown starts with "S".
    bool Servico() const;
    static int EmpresaSessao();
    // Brings the tab holding `pagina` forward (the inner tab too).
    void MostraAba(QWidget* pagina);
    // The structure changed during this editing: the save exports it.
    void SetEstruturaAlterada(bool value) { m_estruturaAlterada = value; }
    bool EstruturaAlterada() const { return m_estruturaAlterada; }
    // Runs the product's checks (all, or only those of `campo`); shows the
    // first refusal with its tab and field. True when none failed.
    bool ValidaDados(const QString& campo = {});
    // The control that edits a column of the product, for the checks' focus.
    void RegistraCampo(const QString& campo, QWidget* controle) { m_controles.insert(campo.toUpper(), controle); }
    QWidget* ControleDoCampo(const QString& campo) const { return m_controles.value(campo.toUpper()); }
    // A button opening a register of this product by class name (see
    // AbreSubRegistro), hidden while that screen is not registered.
    QPushButton* BotaoTela(const char* nome, const QString& texto, const char* classe);
    // Opens a register around the product, by class name, modally: it gets
    // the product on the screen ("Produto"), the session company ("Empresa")
    // and this screen's rights, and is freed when closed. Answers what it left
    // in its "Resultado" property. `exigeProduto`: refused without a product.
    QVariant AbreSubRegistro(const char* classe, bool exigeProduto = true);
    // Focus, when the control can take it.
    static void Foca(QWidget* controle);

    // --- design
    TLookUpForm* lkfProduto = nullptr;
    QGroupBox* cbStatus = nullptr;
    QRadioButton* rbTodos = nullptr;
    QRadioButton* rbAtivos = nullptr;
    QRadioButton* rbInativos = nullptr;
    QWidget* pnlCabecalho = nullptr;
    TLabelDBEdit* ldbCodigo = nullptr;
    QPushButton* btnCodificador = nullptr;
    TLabelDBComboBox* ldbcbProdServ = nullptr;
    TLabelDBEdit* ldbDescricaoRed = nullptr;
    QTabWidget* PageCadastro = nullptr;
    QTabWidget* PageProdutos = nullptr;
    QWidget* tsDadosAdicionais = nullptr;
    QWidget* tsOperNota = nullptr;
    QWidget* tsArvore = nullptr;
    QWidget* tsLocalEst = nullptr;
    QWidget* tsFornecedores = nullptr;
    QWidget* tsComissao = nullptr;
    QWidget* tsFiltros = nullptr;
    QWidget* tsCentroCusto = nullptr;
    QWidget* tsImagem = nullptr;
    QWidget* tsInformacoes = nullptr;
    QWidget* tsDadosAdic = nullptr;
    QWidget* tsFiscais = nullptr;
    QWidget* tsObservacoes = nullptr;
    QWidget* tsEquivalentes = nullptr;
    QWidget* tsProducao = nullptr;
    QWidget* tsOutras = nullptr;
    QWidget* tsModelos = nullptr;
    QLabel* lblCustoMedio = nullptr;
    QAction* btnInfoProduto = nullptr;
    QAction* btnCompras = nullptr;
    QAction* btnVendas = nullptr;

    TManProdutoIdentificacao* Identificacao() const { return m_identificacao.get(); }
    TManProdutoFiscal* Fiscal() const { return m_fiscal.get(); }
    TManProdutoCustos* Custos() const { return m_custos.get(); }
    TManProdutoArvore* Arvore() const { return m_arvore.get(); }
    TManProdutoLocais* Locais() const { return m_locais.get(); }
    TManProdutoOutros* Outros() const { return m_outros.get(); }

    // --- handlers
    void KxPageControlChange() override;
    bool KxPageControlChanging() override;
    void ToolNavigator1BeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigator1AfterManagerRec(int operation, bool erroTrans) override;
    void PopMessage(const TMsgObject& object, const TParamsArray& params) override;
    void lkfProdutoBeforeExecute();
    int StatusIndex() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriaPesquisa();
    void CriaCabecalho();
    void CriaPaginas();
    void HabilitaPaineis(bool value);
    void AbreDados(const QString& chave);
    void FechaDados();
    QString ChaveEscolhida() const;
    void AbreTelaRegistrada(const char* classe, const QString& codigo);
    void MostraCustoMedio();

    TDmProd* m_dm = nullptr;
    std::unique_ptr<TManProdutoIdentificacao> m_identificacao;
    std::unique_ptr<TManProdutoFiscal> m_fiscal;
    std::unique_ptr<TManProdutoCustos> m_custos;
    std::unique_ptr<TManProdutoArvore> m_arvore;
    std::unique_ptr<TManProdutoLocais> m_locais;
    std::unique_ptr<TManProdutoOutros> m_outros;
    TEnvironmentPesist* m_ambiente = nullptr;
    QString m_grupoInventarioOriginal;
    QString m_chavePopMessage;
    bool m_estruturaAlterada = false;
    QPointer<QWidget> m_infoProduto;
    QHash<QString, QWidget*> m_controles;
};
