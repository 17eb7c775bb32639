#include "frmatendimentocotacao.h"

#include "atendimentocotacaohandle.h"

#include "atendimentotelas.h"
#include "telasdocumento.h"

#include "pedidoentrada.h"

#include "dm.h"
#include "erpinfo.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxwaitsink.h"
#include "msgstack.h"
#include "prefcomercial.h"
#include "runtimesession.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace frmatendimentocotacao {

using wizardpaginas::Coluna;
using wizardpaginas::Grade;
using wizardpaginas::Layout;
using wizardpaginas::NovaPagina;

using namespace atendimentotelas;

} // namespace frmatendimentocotacao

namespace fc = frmatendimentocotacao;

std::function<int(TPedidoEntrada*)>& TFrmAtendimentoCotacao::AbrePedido()
{
    static std::function<int(TPedidoEntrada*)> abre = fc::AbrePedidoNaTela;
    return abre;
}

TFrmAtendimentoCotacao::TFrmAtendimentoCotacao(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_handle(std::make_unique<TAtendimentoCotacaoHandle>())
{
    using telasdocumento::Busca;
    using telasdocumento::Edit;
    using telasdocumento::Protegido;
    setObjectName(QStringLiteral("FrmAtendimentoCotacao"));
    setWindowTitle(QString::fromUtf8("Atendimento de Cotação"));
    resize(900, 620);
    m_dsCabecalho = new TKxDataSource(this);
    m_dsPendencias = new TKxDataSource(this);
    m_dsFornecedores = new TKxDataSource(this);
    m_dsItens = new TKxDataSource(this);

    // Filters.
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Filtros para Seleção de Cotação"));
    Label2->setText(QString::fromUtf8(
        "Utilize os filtros para selecionar as cotações a serem atendidas no período / empresa."));
    auto* filtros = new QGridLayout;
    edtEmpresa = new QLineEdit(tsBegin);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->setEnabled(false);
    edtEmpresa->setMaximumWidth(100);
    edtCotacao = new QLineEdit(tsBegin);
    edtCotacao->setObjectName(QStringLiteral("edtCotacao"));
    edtCotacao->setMaximumWidth(100);
    filtros->addWidget(new QLabel(QStringLiteral("Empresa"), tsBegin), 0, 0);
    filtros->addWidget(edtEmpresa, 0, 1);
    filtros->addWidget(new QLabel(QString::fromUtf8("Cotação Específica "), tsBegin), 1, 0);
    filtros->addWidget(edtCotacao, 1, 1);
    FK_CLIFOR = Busca(tsBegin, "FK_CLIFOR", QStringLiteral("Fornecedor"), m_dsCabecalho, "fk_cliFor", "AllCliFor",
                      "PK_CLIFOR", "NOME", "Fornecedor = '1' and  Situacao = 'A'");
    FK_OPERNOTA = Busca(tsBegin, "FK_OPERNOTA", QStringLiteral("Finalidade do Pedido"), m_dsCabecalho, "fk_operNota",
                        "FatOperNota", "PK_OPERNOTA", "DESCRICAO", "Sentido = 'E'");
    filtros->addWidget(FK_CLIFOR, 2, 0, 1, 2);
    filtros->addWidget(FK_OPERNOTA, 3, 0, 1, 2);
    filtros->setColumnStretch(1, 1);
    fc::Layout(tsBegin)->addLayout(filtros);
    fc::Layout(tsBegin)->addStretch();

    // Products and quantities.
    tbsProdutos = fc::NovaPagina(Pages, QStringLiteral("Selecione os Produtos e Quantidades"), "tbsProdutos");
    dbgFornecedores = fc::Grade(tbsProdutos, "dbgFornecedores", m_dsFornecedores,
                                {fc::Coluna("FK_CLIFOR", "Código", 70), fc::Coluna("NOME", "Nome Fornecedor", 300)});
    dbgFornecedores->setMaximumHeight(90);
    fc::Layout(tbsProdutos)->addWidget(dbgFornecedores);
    fc::Layout(tbsProdutos)->addWidget(new QLabel(QStringLiteral("Produtos Cotados"), tbsProdutos));
    dbgPendencias = fc::Grade(tbsProdutos, "dbgPendencias", m_dsPendencias,
                              {fc::Coluna("FK_PRODUTO", "Código", 80), fc::Coluna("DESCRICAORED", "Descrição", 240),
                               fc::Coluna("Valor", "Vlr. Unitário", 80), fc::Coluna("DESCONTO", "Desconto", 70),
                               fc::Coluna("quantPendente", "Qtd. Pendente", 80),
                               fc::Coluna("quantidadeEntregue", "Qtd. Entregue", 80),
                               fc::Coluna("quantAtender", "Qtd. Atender", 80)});
    dbgPendencias->OnAfterSelect = [this](TKxDbGrid*) { MostraPendencia(); };
    fc::Layout(tbsProdutos)->addWidget(dbgPendencias, 1);
    auto* campos = new QGridLayout;
    quantAtender = new QLineEdit(tbsProdutos);
    quantAtender->setObjectName(QStringLiteral("quantAtender"));
    edtUnidade = new QLineEdit(tbsProdutos);
    edtUnidade->setObjectName(QStringLiteral("edtUnidade"));
    edtUnidade->setReadOnly(true);
    btnAtenderTodos = new QPushButton(QStringLiteral("Atender todos"), tbsProdutos);
    btnAtenderTodos->setObjectName(QStringLiteral("btnAtenderTodos"));
    campos->addWidget(new QLabel(QStringLiteral("Qtd. Atender"), tbsProdutos), 0, 0);
    campos->addWidget(quantAtender, 1, 0);
    campos->addWidget(new QLabel(QString::fromUtf8("Unid. Física"), tbsProdutos), 0, 1);
    campos->addWidget(edtUnidade, 1, 1);
    campos->addWidget(btnAtenderTodos, 1, 2);
    campos->setColumnStretch(3, 1);
    fc::Layout(tbsProdutos)->addLayout(campos);
    connect(quantAtender, &QLineEdit::editingFinished, this, Protegido([this] { quantAtenderExit(); }));
    connect(btnAtenderTodos, &QPushButton::clicked, this, Protegido([this] { btnAtenderTodosClick(); }));

    // Fiscal data of each order line.
    tbsItens = fc::NovaPagina(Pages, QString::fromUtf8("Informações Complementares Itens"), "tbsItens");
    dbgItens = fc::Grade(tbsItens, "dbgItens", m_dsItens,
                         {fc::Coluna("fk_produto", "Produto", 90), fc::Coluna("descricao", "Descrição", 300),
                          fc::Coluna("quantidade", "Quantidade", 90),
                          fc::Coluna("vlrUnitarioIndice", "Vlr. Unitário", 90)});
    fc::Layout(tbsItens)->addWidget(dbgItens, 1);
    auto* item = new QGridLayout;
    edtProduto = Edit(tbsItens, "edtProduto", QStringLiteral("Produto"), m_dsItens, "fk_produto");
    edtProduto->SetReadOnly(true);
    cbConsumo = telasdocumento::Combo(tbsItens, "cbConsumo", QStringLiteral("Item Consumo ?"), m_dsItens, "Consumo",
                                      {QStringLiteral("1 - Sim"), QString::fromUtf8("0 - Não")});
    edtQuantidade = Edit(tbsItens, "edtQuantidade", QStringLiteral("Quantidade"), m_dsItens, "quantidade");
    edtQuantidade->SetReadOnly(true);
    edtValorUnitario =
        Edit(tbsItens, "edtValorUnitario", QString::fromUtf8("Valor Unitário"), m_dsItens, "vlrUnitarioIndice");
    item->addWidget(edtProduto, 0, 0);
    item->addWidget(cbConsumo, 0, 1);
    item->addWidget(edtQuantidade, 0, 2);
    item->addWidget(edtValorUnitario, 0, 3);
    fc::Layout(tbsItens)->addLayout(item);
    gbFiscal = new QGroupBox(QStringLiteral(" Fiscal / Fisico "), tbsItens);
    gbFiscal->setObjectName(QStringLiteral("gbFiscal"));
    auto* fiscal = new QGridLayout(gbFiscal);
    FK_MACRO = Busca(gbFiscal, "FK_MACRO", QStringLiteral("F.Fiscal"), m_dsItens, "fk_macro", "FatMacro", "PK_MACRO",
                     "DESCRICAO");
    FK_OPERNOTAItem = Busca(gbFiscal, "FK_OPERNOTAItem", QString::fromUtf8("Operação"), m_dsItens, "fk_operNota",
                            "FATOPERNOTA", "PK_OPERNOTA", "DESCRICAO");
    Fk_OperFisica = Busca(gbFiscal, "Fk_OperFisica", QString::fromUtf8("Oper.Física"), m_dsItens, "fk_operFisica",
                          "VIEW_OPERFISICAENTRADA", "PK_OPERFISICA", "DESCRICAO");
    Fk_ClasFiscal = Busca(gbFiscal, "Fk_ClasFiscal", QStringLiteral("Class. Fiscal"), m_dsItens, "Fk_ClasFiscal",
                          "View_ProdutoClassFiscal", "PK_CLASFISCAL", "CLASSIFICACAO");
    btnCopiarTodos = new QPushButton(QStringLiteral("Copiar para todos"), gbFiscal);
    btnCopiarTodos->setObjectName(QStringLiteral("btnCopiarTodos"));
    fiscal->addWidget(FK_MACRO, 0, 0);
    fiscal->addWidget(FK_OPERNOTAItem, 0, 1);
    fiscal->addWidget(Fk_OperFisica, 1, 0);
    fiscal->addWidget(Fk_ClasFiscal, 1, 1);
    fiscal->addWidget(btnCopiarTodos, 2, 0);
    fc::Layout(tbsItens)->addWidget(gbFiscal);
    connect(btnCopiarTodos, &QPushButton::clicked, this, Protegido([this] { btnCopiarTodosClick(); }));
    FK_MACRO->AfterSetField = [this](QObject*) { Protegido([this] { FK_MacroExit(); })(); };
    m_dsItens->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            ItemMudou();
    };

    tbsProcesso = fc::NovaPagina(Pages, QStringLiteral("Processamento"), "tbsProcesso");
    fc::Layout(tbsProcesso)->addWidget(
        new QLabel(QString::fromUtf8("Clique em Finalizar para concluir o Atendimento de Cotação."), tbsProcesso));
    fc::Layout(tbsProcesso)->addStretch();

    m_dsCabecalho->SetDataSet(m_handle->Cabecalho());
    m_dsPendencias->SetDataSet(m_handle->Pendencias());
    m_dsFornecedores->SetDataSet(m_handle->Fornecedores());
    m_dsItens->SetDataSet(m_handle->Itens());
}

TFrmAtendimentoCotacao::~TFrmAtendimentoCotacao()
{
    m_dsItens->OnDataChange = nullptr;
}

void TFrmAtendimentoCotacao::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    edtEmpresa->setText(QString::number(m_empresa));
    TKxDataSet* cabecalho = m_handle->Cabecalho();
    cabecalho->Edit();
    fc::F(cabecalho, "fk_operNota")
        ->SetAsInteger(telasdocumento::Preferencia(TPrefComercial::Fk_OperNotaEntrada).toInt());
    // Handed over by the quotation screen: its winner and the quotation.
    if (const int fornecedor = property("Fornecedor").toInt(); fornecedor > 0)
        fc::F(cabecalho, "fk_cliFor")->SetAsInteger(fornecedor);
    if (const qint64 cotacao = property("CotacaoEspecifica").toLongLong(); cotacao > 0)
        edtCotacao->setText(QString::number(cotacao));
    cabecalho->Post();
    SetPaginas({tsBegin, tbsProdutos, tbsItens, tbsProcesso});
}

void TFrmAtendimentoCotacao::MostraPendencia()
{
    TKxDataSet* linhas = m_handle->Pendencias();
    if (!fc::TemLinha(linhas)) {
        quantAtender->clear();
        edtUnidade->clear();
        return;
    }
    quantAtender->setText(fc::F(linhas, "quantAtender")->DisplayText());
    edtUnidade->setText(fc::F(linhas, "FK_UNIDADEFISICA")->AsString());
}

void TFrmAtendimentoCotacao::quantAtenderExit()
{
    TKxDataSet* linhas = m_handle->Pendencias();
    if (!fc::TemLinha(linhas))
        return;
    TKxDecimal valor;
    const QString texto = quantAtender->text().trimmed();
    if (!TKxDecimal::TryParse(texto.isEmpty() ? QStringLiteral("0") : texto, &valor) || valor < TKxDecimal()) {
        quantAtender->setText(fc::F(linhas, "quantAtender")->DisplayText());
        quantAtender->setFocus();
        throw EKxError(QString::fromUtf8("-Quantidade inválida."));
    }
    linhas->Edit();
    fc::F(linhas, "quantAtender")->SetAsBCD(valor.Rescaled(5));
    linhas->Post();
    // Only a warning: the quantity is served as typed.
    if (valor > fc::F(linhas, "quantPendente")->AsBCD()) {
        quantAtender->setFocus();
        Mensagem(QStringLiteral("Quantidade informada excede a quantidade Pendente!"));
    }
}

void TFrmAtendimentoCotacao::btnAtenderTodosClick()
{
    m_handle->AtenderTodos();
    MostraPendencia();
}

void TFrmAtendimentoCotacao::FK_MacroExit()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!fc::TemLinha(itens))
        return;
    const QString formula = fc::F(itens, "fk_macro")->AsString().trimmed();
    const QString fisica = fc::F(itens, "fk_operFisica")->AsString().trimmed();
    if (formula.isEmpty() || !(fisica.isEmpty() || fisica == QLatin1String("0")))
        return;
    const QString daFormula = m_handle->OperacaoFisicaDaFormula(formula);
    if (daFormula.isEmpty())
        return;
    if (itens->State() == dsBrowse)
        itens->Edit();
    fc::F(itens, "fk_operFisica")->SetAsString(daFormula);
}

void TFrmAtendimentoCotacao::btnCopiarTodosClick()
{
    m_handle->CopiarParaTodos();
}

void TFrmAtendimentoCotacao::ItemMudou()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!fc::TemLinha(itens) || fc::F(itens, "fk_produto")->AsString().trimmed().isEmpty())
        return;
    KxProtege([&] {
        FK_OPERNOTAItem->SetLocateWhere(m_handle->FiltroOperacoes());
        FK_MACRO->SetLocateWhere(m_handle->FiltroMacros());
        Fk_ClasFiscal->SetLocateWhere(m_handle->FiltroClassFiscal());
        Fk_OperFisica->SetLocateWhere(m_handle->FiltroOperFisica());
    });
}

bool TFrmAtendimentoCotacao::PodeAvancar(QWidget* /*nextPage*/)
{
    TKxDataSet* cabecalho = m_handle->Cabecalho();
    if (cabecalho->State() != dsBrowse)
        cabecalho->Post();
    TKxDataSet* itens = m_handle->Itens();
    if (itens->Active() && itens->State() != dsBrowse)
        itens->Post();
    // Avançar never stays put without saying why.
    if (fc::F(cabecalho, "fk_cliFor")->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Informe o Fornecedor para selecionar as cotações."));
        FK_CLIFOR->setFocus();
        return false;
    }
    if (fc::F(cabecalho, "fk_operNota")->AsInteger() <= 0) {
        Mensagem(QStringLiteral("Informe a Finalidade do Pedido."));
        FK_OPERNOTA->setFocus();
        return false;
    }
    return true;
}

void TFrmAtendimentoCotacao::PaginaExibida(QWidget* sheet)
{
    if (sheet == tbsProdutos && PaginaAnterior() == tsBegin) {
        telasdocumento::Protegido([this] {
            bool ok = false;
            qint64 cotacao = edtCotacao->text().trimmed().toLongLong(&ok);
            if (!ok)
                cotacao = 0;
            m_handle->CarregaPendencias(m_empresa, cotacao, fc::F(m_handle->Cabecalho(), "fk_cliFor")->AsInteger());
            MostraPendencia();
        })();
        return;
    }
    if (sheet == tbsItens && PaginaAnterior() == tbsProdutos) {
        telasdocumento::Protegido([this] { m_handle->PreparaItens(m_empresa); })();
        ItemMudou();
        return;
    }
    if (sheet == tbsProcesso && PaginaAnterior() == tbsItens)
        telasdocumento::Protegido([this] { Processa(); })();
}

void TFrmAtendimentoCotacao::Processa()
{
    m_handle->GeraPedido();
    TPedidoEntrada* pedido = m_handle->Pedido();
    // What the order screen reads as an order handed over for review only.
    pedido->setProperty("Parametro", 1);
    const int resposta = AbrePedido()(pedido);
    if (resposta != -1) {
        m_handle->Itens()->First();
        return;
    }
    DesabilitaBotoes({bwVoltar});
    TKxWaitGuard espera(QStringLiteral("Processando Pedido. Aguarde..."));
    m_handle->Grava();
}
