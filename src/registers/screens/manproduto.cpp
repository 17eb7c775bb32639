#include "manproduto.h"

#include "checkacess.h"
#include "config.h"
#include "cooperador.h"
#include "dm.h"
#include "dmprod.h"
#include "empresa.h"
#include "environmentpesist.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manprodutoarvore.h"
#include "manprodutocustos.h"
#include "manprodutofiscal.h"
#include "manprodutoidentificacao.h"
#include "manprodutolocais.h"
#include "manprodutooutros.h"
#include "msgstack.h"
#include "produtodao.h"
#include "runtimesession.h"
#include "screenregistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace manproduto {

QString ConfigTexto(const char* nome)
{
    try {
        return GetConfigGeral()->GetValue(QString::fromLatin1(nome)).toString().trimmed();
    } catch (const EKxError&) {
        return QString();
    }
}

QWidget* Pagina(QTabWidget* tabs, const char* nome, const QString& titulo)
{
    auto* pagina = new QWidget(tabs);
    pagina->setObjectName(QString::fromLatin1(nome));
    new QVBoxLayout(pagina);
    tabs->addTab(pagina, titulo);
    return pagina;
}

}  // namespace manproduto

TManProduto::TManProduto(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(new TDmProd(this))
{
    setObjectName(QStringLiteral("ManProduto"));
    SetCaption(QStringLiteral("Produtos"));
    CriaPesquisa();
    CriaCabecalho();
    CriaPaginas();
    m_identificacao = std::make_unique<TManProdutoIdentificacao>(this);
    m_fiscal = std::make_unique<TManProdutoFiscal>(this);
    m_custos = std::make_unique<TManProdutoCustos>(this);
    m_arvore = std::make_unique<TManProdutoArvore>(this);
    m_locais = std::make_unique<TManProdutoLocais>(this);
    m_outros = std::make_unique<TManProdutoOutros>(this);
}

TManProduto::~TManProduto() = default;

void TManProduto::CriaPesquisa()
{
    QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa);
    cbStatus = new QGroupBox(QStringLiteral("Status"), KxPagPesquisa);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    auto* linha = new QHBoxLayout(cbStatus);
    rbTodos = new QRadioButton(QStringLiteral("Todos"), cbStatus);
    rbAtivos = new QRadioButton(QStringLiteral("Ativos"), cbStatus);
    rbInativos = new QRadioButton(QStringLiteral("Inativos"), cbStatus);
    rbTodos->setChecked(true);
    for (QRadioButton* botao : {rbTodos, rbAtivos, rbInativos}) {
        linha->addWidget(botao);
        connect(botao, &QRadioButton::clicked, this, [this] {
            KxProtege([&] {
                lkfProdutoBeforeExecute();
                if (lkfProduto->Form())
                    lkfProduto->RefreshSearch();
            });
        });
    }
    linha->addStretch(1);
    lkfProduto = new TLookUpForm(KxPagPesquisa);
    lkfProduto->setObjectName(QStringLiteral("lkfProduto"));
    lkfProduto->ReturnFromField = QStringLiteral("Código");
    lkfProduto->AgregateForm = true;
    lkfProduto->AutoExec = true;
    lkfProduto->ShowButtons = false;
    lkfProduto->BeforeExecute = [this](TLookUpForm*) { lkfProdutoBeforeExecute(); };
    if (layout) {
        layout->addWidget(cbStatus);
        layout->addWidget(lkfProduto, 1);
    }
}

void TManProduto::CriaCabecalho()
{
    pnlCabecalho = new QWidget(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grid = new QGridLayout(pnlCabecalho);
    grid->setContentsMargins(8, 24, 8, 4);
    ldbCodigo = new TLabelDBEdit(pnlCabecalho);
    ldbCodigo->setObjectName(QStringLiteral("ldbCodigo"));
    ldbCodigo->SetCaption(QStringLiteral("Código"));
    ldbCodigo->SetDataSource(m_dm->dsFatProduto);
    ldbCodigo->SetDataField(QStringLiteral("PK_PRODUTO"));
    btnCodificador = new QPushButton(QStringLiteral("Codificador"), pnlCabecalho);
    btnCodificador->setObjectName(QStringLiteral("btnCodificador"));
    btnCodificador->setVisible(false);
    ldbcbProdServ = new TLabelDBComboBox(pnlCabecalho);
    ldbcbProdServ->setObjectName(QStringLiteral("ldbcbProdServ"));
    ldbcbProdServ->SetCaption(QStringLiteral("Tipo"));
    ldbcbProdServ->SetItems({QStringLiteral("PRODUTO"), QStringLiteral("SERVIÇO")});
    ldbcbProdServ->SetItemsKey({QStringLiteral("P"), QStringLiteral("S")});
    ldbcbProdServ->SetDataSource(m_dm->dsFatProduto);
    ldbcbProdServ->SetDataField(QStringLiteral("PRODUTOSERVICO"));
    ldbDescricaoRed = new TLabelDBEdit(pnlCabecalho);
    ldbDescricaoRed->setObjectName(QStringLiteral("ldbDescricaoRed"));
    ldbDescricaoRed->SetCaption(QStringLiteral("Descrição Reduzida"));
    ldbDescricaoRed->SetDataSource(m_dm->dsFatProduto);
    ldbDescricaoRed->SetDataField(QStringLiteral("DESCRICAORED"));
    grid->addWidget(ldbCodigo, 0, 0);
    grid->addWidget(btnCodificador, 0, 1);
    grid->addWidget(ldbcbProdServ, 0, 2);
    grid->addWidget(ldbDescricaoRed, 0, 3);
    grid->setColumnStretch(3, 1);
    RegistraCampo(QStringLiteral("PK_PRODUTO"), ldbCodigo);
    RegistraCampo(QStringLiteral("PRODUTOSERVICO"), ldbcbProdServ);
    RegistraCampo(QStringLiteral("DESCRICAORED"), ldbDescricaoRed);

    // A code typed for a new product must not name another one.
    ldbCodigo->OnExit = [this](QWidget*) {
        if (Inserindo() && !Codigo().isEmpty() && !ValidaDados(QStringLiteral("PK_PRODUTO")))
            throw EKxAbort();
    };
    ldbDescricaoRed->OnExit = [this](QWidget*) {
        TKxField* longa = Produto()->FieldByName(QStringLiteral("DESCRICAO"));
        if (ProdutoEditando() && longa->AsString().trimmed().isEmpty())
            longa->SetAsString(Produto()->FieldByName(QStringLiteral("DESCRICAORED"))->AsString());
    };
    // The generator's code becomes the new product's code.
    connect(btnCodificador, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            const QString codigo = AbreSubRegistro("TFrmGeradorCodigo", false).toString().trimmed();
            if (!codigo.isEmpty() && Inserindo()) {
                Produto()->FieldByName(QStringLiteral("PK_PRODUTO"))->SetAsString(codigo);
                Foca(ldbCodigo);
            }
        });
    });
}

void TManProduto::CriaPaginas()
{
    using manproduto::Pagina;
    auto* layout = KxLayoutDaPagina(KxPagDados);
    PageCadastro = new QTabWidget(KxPagDados);
    PageCadastro->setObjectName(QStringLiteral("PageCadastro"));
    tsDadosAdicionais = Pagina(PageCadastro, "tsDadosAdicionais", QStringLiteral("D&ados Adicionais"));
    tsOperNota = Pagina(PageCadastro, "tsOperNota", QStringLiteral("&Operações de Nota"));
    tsArvore = Pagina(PageCadastro, "tsArvore", QStringLiteral("Ár&vore"));
    tsLocalEst = Pagina(PageCadastro, "tsLocalEst", QStringLiteral("&Locais de Estoque"));
    tsFornecedores = Pagina(PageCadastro, "tsFornecedores", QStringLiteral("&Fornecedores"));
    tsComissao = Pagina(PageCadastro, "tsComissao", QStringLiteral("&Comissão"));
    tsFiltros = Pagina(PageCadastro, "tsFiltros", QStringLiteral("&Filtros"));
    tsCentroCusto = Pagina(PageCadastro, "tsCentroCusto", QStringLiteral("Centros de C&usto"));
    tsImagem = Pagina(PageCadastro, "tsImagem", QStringLiteral("Imagem"));
    PageProdutos = new QTabWidget(tsDadosAdicionais);
    PageProdutos->setObjectName(QStringLiteral("PageProdutos"));
    tsDadosAdicionais->layout()->addWidget(PageProdutos);
    tsInformacoes = Pagina(PageProdutos, "tsInformacoes", QStringLiteral("Informações Cadastrais"));
    tsDadosAdic = Pagina(PageProdutos, "tsDadosAdic", QStringLiteral("Dados Adicionais"));
    tsFiscais = Pagina(PageProdutos, "tsFiscais", QStringLiteral("Dados Fiscais"));
    tsObservacoes = Pagina(PageProdutos, "tsObservacoes", QStringLiteral("Observações do Produto"));
    tsEquivalentes = Pagina(PageProdutos, "tsEquivalentes", QStringLiteral("Produtos Equivalente"));
    tsProducao = Pagina(PageProdutos, "tsProducao", QStringLiteral("Produção"));
    tsOutras = Pagina(PageProdutos, "tsOutras", QStringLiteral("Outras"));
    tsModelos = Pagina(PageProdutos, "tsModelos", QStringLiteral("Modelos"));
    if (layout) {
        layout->addWidget(pnlCabecalho);
        layout->addWidget(PageCadastro, 1);
    }
    connect(PageCadastro, &QTabWidget::currentChanged, this, [this](int) {
        KxProtege([&] {
            QWidget* atual = PageCadastro->currentWidget();
            if (atual == tsFiltros)
                m_identificacao->AtualizaLegendasFiltros();
            else if (atual == tsCentroCusto)
                m_outros->AtivouCentroCusto();
            else if (atual == tsImagem)
                m_outros->MostraImagem();
        });
    });
    connect(PageProdutos, &QTabWidget::currentChanged, this, [this](int) {
        KxProtege([&] {
            m_identificacao->AplicaTipo();
            m_fiscal->AtualizaDescricoes();
            if (PageProdutos->currentWidget() == tsModelos)
                m_outros->MostraImagemModelo();
        });
    });

    lblCustoMedio = new QLabel(KxPagDados);
    lblCustoMedio->setObjectName(QStringLiteral("lblCustoMedio"));
    lblCustoMedio->setVisible(false);

    // The product's windows of other areas open by class name, when built.
    const auto botao = [this](const char* nome, const QString& texto, const QString& dica, const char* classe) {
        auto* action = new QAction(texto, ToolNavigator1);
        action->setObjectName(QString::fromLatin1(nome));
        action->setToolTip(dica);
        action->setVisible(TScreenRegistry::IsRegistered(QString::fromLatin1(classe)));
        ToolNavigator1->AddButton(action);
        connect(action, &QAction::triggered, this, [this, classe] {
            KxProtege([&] {
                AbreTelaRegistrada(classe, Codigo());
            });
        });
        return action;
    };
    btnInfoProduto = botao("btnInfoProduto", QStringLiteral("Informações do Produto"), QStringLiteral("Informações do Produto"),
                           "TFrmInfoProduto");
    btnCompras = botao("btnCompras", QStringLiteral("Compras"), QStringLiteral("Relatório de Últimas compras"),
                       "TFrmUltmasComprasProdutoNNF");
    btnVendas = botao("btnVendas", QStringLiteral("Vendas"), QStringLiteral("Relatório das Últimas vendas"),
                      "TFrmUltmasVendasProdutoNNF");
}

void TManProduto::AbreTelaRegistrada(const char* classe, const QString& codigo)
{
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QString::fromLatin1(classe));
    if (!entrada)
        return;
    if (TMsgStack* pilha = DM() ? DM()->MsgStack() : nullptr)
        pilha->Push(TMsgObject(), QString::fromLatin1(classe).mid(1), {codigo});
    // A dialog runs modal over the product and is freed afterwards.
    std::unique_ptr<QWidget> tela(entrada->Create(this));
    if (auto* dialogo = qobject_cast<QDialog*>(tela.get())) {
        dialogo->setWindowFlag(Qt::Window);
        KxExecModal(dialogo);
        return;
    }
    tela->setParent(nullptr);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela.release()->show();
}

QPushButton* TManProduto::BotaoTela(const char* nome, const QString& texto, const char* classe)
{
    auto* botao = new QPushButton(texto, this);
    botao->setObjectName(QString::fromLatin1(nome));
    botao->setVisible(TScreenRegistry::IsRegistered(QString::fromLatin1(classe)));
    connect(botao, &QPushButton::clicked, this, [this, classe] {
        KxProtege([&] {
            AbreSubRegistro(classe);
        });
    });
    return botao;
}

QVariant TManProduto::AbreSubRegistro(const char* classe, bool exigeProduto)
{
    const TScreenRegistry::TEntry* entrada = TScreenRegistry::Find(QString::fromLatin1(classe));
    if (!entrada)
        return QVariant();
    if (exigeProduto && Codigo().isEmpty())
        throw EKxError(QStringLiteral("-Nenhum produto selecionado!"));
    std::unique_ptr<QWidget> tela(entrada->Create(this));
    tela->setWindowFlag(Qt::Window);
    tela->setProperty("Produto", Codigo());
    tela->setProperty("Empresa", EmpresaSessao());
    auto* padrao = qobject_cast<TFormPadraoGeral*>(tela.get());
    if (padrao) {
        padrao->SetDireitos(Direitos());
        padrao->CreateForm();
    }
    if (auto* dialogo = qobject_cast<QDialog*>(tela.get()))
        KxExecModal(dialogo);
    const QVariant resultado = tela->property("Resultado");
    if (padrao)
        padrao->DestroyForm();
    return resultado;
}

TKxDataSet* TManProduto::Produto() const { return m_dm->qFatProduto; }

QString TManProduto::Codigo() const
{
    TKxField* field = Produto()->Active() ? Produto()->FindField(QStringLiteral("PK_PRODUTO")) : nullptr;
    return field ? field->AsString().trimmed() : QString();
}

bool TManProduto::ProdutoEditando() const
{
    return Produto()->Active() && (Produto()->State() == dsInsert || Produto()->State() == dsEdit);
}

bool TManProduto::Inserindo() const { return Produto()->Active() && Produto()->State() == dsInsert; }

bool TManProduto::Servico() const
{
    return ldbcbProdServ->currentText().startsWith(QLatin1Char('S'));
}

int TManProduto::EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

void TManProduto::Foca(QWidget* controle)
{
    if (controle && controle->isEnabled() && controle->isVisible())
        controle->setFocus();
}

void TManProduto::MostraAba(QWidget* pagina)
{
    if (KxPageControl->currentWidget() != KxPagDados)
        KxPageControl->setCurrentWidget(KxPagDados);
    for (QWidget* w = pagina; w; w = w->parentWidget()) {
        if (PageProdutos->indexOf(w) >= 0) {
            PageCadastro->setCurrentWidget(tsDadosAdicionais);
            PageProdutos->setCurrentWidget(w);
            return;
        }
        if (PageCadastro->indexOf(w) >= 0) {
            PageCadastro->setCurrentWidget(w);
            return;
        }
    }
}

bool TManProduto::ValidaDados(const QString& campo)
{
    QStringList avisos;
    const auto falha = TManProdutoRegras::ValidaProduto(Produto()->Connection() ? Produto()->Connection()
                                                                                : TKxConnection::GetDefault(),
                                                        Produto(), Inserindo(), m_grupoInventarioOriginal,
                                                        EmpresaSessao(), &avisos, campo);
    for (const QString& aviso : avisos)
        Mensagem(aviso, 0);
    if (!falha)
        return true;
    if (falha->Aba == TAbaProduto::Informacoes)
        MostraAba(tsInformacoes);
    else if (falha->Aba == TAbaProduto::Fiscal)
        MostraAba(tsFiscais);
    if (falha->CampoEmBranco)
        MensagemCampoEmBranco(falha->Caption);
    else
        Mensagem(falha->Texto, 0);
    Foca(ControleDoCampo(falha->Campo));
    return false;
}

void TManProduto::HabilitaPaineis(bool value)
{
    pnlCabecalho->setEnabled(value);
    m_identificacao->Habilita(value);
    m_fiscal->Habilita(value);
    m_custos->Habilita(value);
    m_outros->HabilitaImagem(value);
    btnCodificador->setVisible(value && Inserindo()
                               && manproduto::ConfigTexto("UsarCodificador") == QLatin1String("1")
                               && TScreenRegistry::IsRegistered(QStringLiteral("TFrmGeradorCodigo")));
}

void TManProduto::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_dm->qFatProduto);
    ToolNavigator1->ActionCommit = true;
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    PageCadastro->setCurrentIndex(0);
    PageProdutos->setCurrentIndex(0);
    HabilitaPaineis(false);
    PageCadastro->setTabVisible(PageCadastro->indexOf(tsCentroCusto),
                                manproduto::ConfigTexto("CentroCustoProduto") == QLatin1String("1"));
    TCheckAcess* acesso = CheckAcess();
    m_custos->MostraCoc(!acesso || !acesso->Ativo() || acesso->TemAcesso(QStringLiteral("actEstProdCoc")));
    if (manproduto::ConfigTexto("CamposConfidenciais") == QLatin1String("0"))
        m_identificacao->MostraObservacoes(GetCooperador()->IsAdmin());
    m_ambiente = new TEnvironmentPesist(this);
    const QVariant status = m_ambiente->ReadValue(QStringLiteral("Status"));
    if (status.isValid())
        (status.toInt() == 1 ? rbAtivos : status.toInt() == 2 ? rbInativos : rbTodos)->setChecked(true);
}

void TManProduto::FormShow()
{
    TFormPadraoSql::FormShow();
    m_arvore->HabilitaCopiarImportar(false);
}

void TManProduto::FormActivate()
{
    TFormPadraoSql::FormActivate();
    try {
        if (KxPageControl->currentWidget() != KxPagPesquisa)
            return;
        if (lkfProduto->Form())
            lkfProduto->RefreshSearch();
        else
            lkfProduto->Execute();
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void TManProduto::FormDestroy()
{
    TFormPadraoSql::FormDestroy();
    FechaDados();
    if (m_ambiente) {
        try {
            m_ambiente->SetValue(QStringLiteral("Status"), QStringLiteral("Integer"), StatusIndex());
            m_ambiente->Save();
        } catch (...) {
        }
    }
}

void TManProduto::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // A screen that served a stock-place look-up hands back the chosen place.
    if (ModoCaptura() && m_dm->qFatProdLocalEst->Active() && !m_dm->qFatProdLocalEst->IsEmpty())
        TKxLocateCode::SetValorRetorno(m_dm->qFatProdLocalEst->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->Value());
    TFormPadraoSql::closeEvent(event);
}

int TManProduto::StatusIndex() const
{
    return rbAtivos->isChecked() ? 1 : rbInativos->isChecked() ? 2 : 0;
}

void TManProduto::lkfProdutoBeforeExecute()
{
    const auto status = static_cast<TProdutoDAO::TStatusPesquisa>(StatusIndex());
    lkfProduto->SetSQL({TProdutoDAO::SqlPesquisaProduto(status)});
}

QString TManProduto::ChaveEscolhida() const
{
    if (!m_chavePopMessage.isEmpty())
        return m_chavePopMessage;
    const QString chave = lkfProduto->GetFieldValue(QStringLiteral("Código")).trimmed();
    return chave.isEmpty() ? QStringLiteral(" ") : chave;
}

void TManProduto::AbreDados(const QString& chave)
{
    TKxDataSet* detalhes[] = {m_dm->qFatOperNotaProd,      m_dm->qFatArvoreProd,   m_dm->qFatProdLocalEst,
                              m_dm->qFatFornecedorProduto, m_dm->qFatComissaoUFProduto,
                              m_dm->qFatComissaoVendedorProduto, m_dm->qCentroCustoProduto, m_dm->qClassProduto,
                              m_dm->qProdEquivalente,      m_dm->qModelos};
    if (!Produto()->Active()) {
        Produto()->SetParamByName(QStringLiteral("PK_PRODUTO"), chave);
        Produto()->Open();
    }
    for (TKxDataSet* detalhe : detalhes) {
        if (detalhe->Active())
            continue;
        detalhe->SetParamByName(QStringLiteral("PK_PRODUTO"), chave);
        detalhe->Open();
    }
}

void TManProduto::FechaDados()
{
    TKxDataSet* todos[] = {m_dm->qModelos,           m_dm->qProdEquivalente,     m_dm->qClassProduto,
                           m_dm->qCentroCustoProduto, m_dm->qFatComissaoVendedorProduto,
                           m_dm->qFatComissaoUFProduto, m_dm->qFatFornecedorProduto, m_dm->qFatProdLocalEst,
                           m_dm->qFatArvoreProd,     m_dm->qFatOperNotaProd,      m_dm->qFatProduto};
    for (TKxDataSet* dataSet : todos)
        if (dataSet->Active())
            dataSet->Close();
}

void TManProduto::MostraCustoMedio()
{
    const TKxDecimal custo = TProdutoDAO::GetCustoMedioUnitario(Codigo(), EmpresaSessao());
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    m_custos->MostraCustoMedio(br.toString(custo.ToDouble(), 'f', 2));
}

void TManProduto::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        FechaDados();
        m_chavePopMessage.clear();
        if (lkfProduto->Form())
            lkfProduto->RefreshSearch();
        return;
    }
    m_locais->LimpaFiltro();
    AbreDados(ChaveEscolhida());
    if (!Produto()->IsEmpty())
        m_locais->ContaPadroes();
    m_arvore->Habilita(false);
    m_locais->HabilitaDados(false);
    m_outros->HabilitaGrupos(false);
    PageCadastro->setCurrentIndex(0);
    PageProdutos->setCurrentIndex(0);
    // The note operations are opened and saved with the product, not edited here.
    PageCadastro->setTabVisible(PageCadastro->indexOf(tsOperNota), false);
    m_arvore->MostraGrade();
    if (!Produto()->IsEmpty() && Produto()->State() != dsInsert) {
        m_identificacao->AtualizaLegendasFiltros();
        MostraCustoMedio();
    }
}

bool TManProduto::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManProduto::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
        HabilitaPaineis(true);
        ldbCodigo->setEnabled(true);
        break;
    case kxNavEditar:
        HabilitaPaineis(true);
        ldbCodigo->setEnabled(false);
        m_grupoInventarioOriginal = Produto()->FieldByName(QStringLiteral("GRUPOINVENTARIO"))->AsString();
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        // The detail rows being edited are part of this save.
        for (TKxToolNavigator* navegador : NavegadoresItens())
            if (navegador->KxDataSet() && (navegador->KxDataSet()->State() == dsInsert
                                           || navegador->KxDataSet()->State() == dsEdit)) {
                navegador->ButtonClick(nbGravar);
                if (navegador->KxDataSet()->State() == dsInsert || navegador->KxDataSet()->State() == dsEdit) {
                    trap = false;
                    return;
                }
            }
        Produto()->FieldByName(QStringLiteral("DATAALTERACAO"))
            ->SetValue(QDateTime((Produto()->Connection() ? Produto()->Connection() : TKxConnection::GetDefault())->DATE(),
                                 QTime(0, 0)));
        trap = ValidaDados() && m_arvore->VerificaCiclo();
        break;
    }
    default:
        break;
    }
}

void TManProduto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    m_arvore->HabilitaCopiarImportar(false);
    switch (operation) {
    case kxNavNovo:
        HabilitaPaineis(true);
        PageCadastro->setCurrentIndex(0);
        PageProdutos->setCurrentIndex(0);
        if (manproduto::ConfigTexto("GeraCodigoAutomatico") == QLatin1String("1"))
            Produto()->FieldByName(QStringLiteral("PK_PRODUTO"))
                ->SetAsString(TManProdutoRegras::ProximoCodigo(TKxConnection::GetDefault()));
        Foca(ldbCodigo);
        Produto()->FieldByName(QStringLiteral("DATACADASTRO"))->SetValue(TKxConnection::GetDefault()->DATE());
        Produto()->FieldByName(QStringLiteral("FORMABAIXA"))->SetAsString(QStringLiteral("1"));
        Produto()->FieldByName(QStringLiteral("CONSTALISTAPRECOS"))->SetAsString(QStringLiteral("1"));
        Produto()->FieldByName(QStringLiteral("PRODATIVO"))->SetAsString(QStringLiteral("1"));
        Produto()->FieldByName(QStringLiteral("CST1DIGITO"))->SetAsString(QStringLiteral("0"));
        m_grupoInventarioOriginal.clear();
        m_identificacao->HabilitaDataInativacao();
        m_locais->ZeraPadroes();
        m_estruturaAlterada = false;
        m_arvore->HabilitaCopiarImportar(true);
        break;
    case kxNavEditar:
        HabilitaPaineis(true);
        m_identificacao->AplicaTipo();
        Foca(ldbDescricaoRed);
        m_estruturaAlterada = false;
        m_arvore->HabilitaCopiarImportar(true);
        break;
    case kxNavDeletar:
        if (!erroTrans && TKxConnection::GetDefault()->InTransaction())
            TKxConnection::GetDefault()->Commit();
        HabilitaPaineis(false);
        break;
    case kxNavGravar: {
        if (erroTrans)
            break;
        // Still inside the save's transaction: the default place goes with
        // the product, or neither does.
        TKxConnection* conexao = Produto()->Connection() ? Produto()->Connection() : TKxConnection::GetDefault();
        if (TManProdutoRegras::IncluiLocalPadrao(conexao, Codigo(), EmpresaSessao())) {
            TKxDataSet* locais = m_dm->qFatProdLocalEst;
            conexao->OnCommit(this, [locais] {
                locais->Close();
                locais->Open();
            });
        }
        // The outside interchange takes the product once its save is committed.
        QStringList componentes;
        if (m_estruturaAlterada) {
            TKxDataSet* arvore = m_dm->qFatArvoreProd;
            const int filho = arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->Index();
            const int quantidade = arvore->FieldByName(QStringLiteral("QUANTIDADE"))->Index();
            for (int i = 0; i < arvore->RecordCount(); ++i)
                componentes << arvore->ValueAt(i, filho).toString().trimmed() + QLatin1Char('\t')
                                   + arvore->ValueAt(i, quantidade).toString();
        }
        const QStringList valores{Codigo(), Produto()->FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                                  Produto()->FieldByName(QStringLiteral("DESCRICAORED"))->AsString(), QString()};
        conexao->OnCommit(this, [valores, componentes] {
            if (!TManProdutoRegras::Exporta)
                return;
            KxProtege([&] {
                TManProdutoRegras::Exporta(
                    QStringLiteral("Produto"),
                    {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("DescricaoReduzida"),
                     QStringLiteral("Valor")},
                    valores, 50);
                for (const QString& componente : componentes)
                    TManProdutoRegras::Exporta(QStringLiteral("MateriaPrima"),
                                                               {QStringLiteral("Codigo"), QStringLiteral("Quantidade")},
                                                               componente.split(QLatin1Char('\t')), 40);
            });
        });
        HabilitaPaineis(false);
        if (m_dm->qClassProduto->Active() && m_dm->qClassProduto->ChangeCount() > 0)
            m_dm->qClassProduto->ApplyChanges(false);
        m_locais->HabilitaGrade(true);
        m_estruturaAlterada = false;
        break;
    }
    case kxNavCancelar:
        HabilitaPaineis(false);
        m_locais->HabilitaGrade(true);
        break;
    default:
        break;
    }
}

void TManProduto::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2)
        return;
    const QString aba = params.at(0).toString().trimmed().toUpper();
    m_chavePopMessage = params.at(1).toString().trimmed();
    KxPagPesquisa->setVisible(false);
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
    for (int i = 0; i < PageCadastro->count(); ++i)
        PageCadastro->setTabVisible(i, false);
    ToolNavigator1->SetDireitos(QStringLiteral("0100"));
    QWidget* pagina = aba == QLatin1String("LOCAL ESTOQUE") ? tsLocalEst
                      : aba == QLatin1String("FORNECEDORES") ? tsFornecedores
                                                              : nullptr;
    if (pagina) {
        PageCadastro->setTabVisible(PageCadastro->indexOf(pagina), true);
        PageCadastro->setCurrentWidget(pagina);
    }
}
