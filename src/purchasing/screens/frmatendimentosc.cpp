/*
 * Builds and runs a five-page wizard that turns pending schedule rows of purchase requests into
 * one purchase order. The constructor lays out the filter, quantity, order-header, item and
 * processing pages and hands its data sources to a TAtendimentoSCHandle, which owns the datasets
 * and does all loading, generating and writing; the form only reads and edits current rows through
 * it. FormCreate fills the filters, builds a one-field in-memory dataset behind the request
 * lookup, and then sets the page order. The work runs in PaginaExibida, and only when a page is
 * reached moving forward from the page before it: schedules are loaded on tbsInfo, items are
 * generated on tbsItens, and the order is generated, reviewed and written on tbsProcesso.
 * PodeAvancar checks the header and the items before those last two pages.
 */
#include "frmatendimentosc.h"

#include "atendimentoschandle.h"

#include "atendimentotelas.h"
#include "telasdocumento.h"

#include "pedidoentrada.h"

#include "dm.h"
#include "empresa.h"
#include "erpinfo.h"
#include "grfrmpadraowizardpaginas.h"
#include "kxclientdataset.h"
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
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace frmatendimentosc {

using wizardpaginas::NovaPagina;
using wizardpaginas::Layout;
using wizardpaginas::Coluna;
using wizardpaginas::Grade;

using namespace atendimentotelas;

} // namespace frmatendimentosc

namespace fs = frmatendimentosc;

// The opener is a function-local static, so it is built on the first call and shared by every
// form. Assigning to the returned reference replaces it for all later calls.
std::function<int(TPedidoEntrada*)>& TFrmAtendimentoSC::AbrePedido()
{
    static std::function<int(TPedidoEntrada*)> abre = fs::AbrePedidoNaTela;
    return abre;
}

TFrmAtendimentoSC::TFrmAtendimentoSC(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TAtendimentoSCHandle>())
    , m_temp(std::make_unique<TKxClientDataSet>())
{
    using telasdocumento::Busca;
    using telasdocumento::Edit;
    setObjectName(QStringLiteral("FrmAtendimentoSC"));
    setWindowTitle(QString::fromUtf8("Atendimento de Solicitações de Compra - Por Pedido"));
    resize(900, 620);
    // The data sources are parented to the form, so Qt frees them with it. Three of them are
    // handed to the handle only at the end of the constructor.
    m_dsTemp = new TKxDataSource(this);
    m_dsProgramacoes = new TKxDataSource(this);
    m_dsPedido = new TKxDataSource(this);
    m_dsItens = new TKxDataSource(this);

    // Filters.
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Filtros para Seleção de SC"));
    Label2->setText(QStringLiteral("Este processo gera Pedidos de Compras a partir da Solicitação de Compras"));
    // The returned struct only carries widget pointers. The form copies them into its own members
    // because FormCreate and PaginaExibida use them later.
    const atendimentotelas::TFiltrosSC selecao = atendimentotelas::FiltrosSC(
        tsBegin, QStringLiteral("fk_scstatus = 2"), "dtEmissaoInicial", "dtEmissaoFinal");
    edtEmpresa = selecao.Empresa;
    edtSc = selecao.Sc;
    dtEmissaoInicial = selecao.Inicial;
    dtEmissaoFinal = selecao.Final;
    QGridLayout* filtros = selecao.Layout;
    fs::Layout(tsBegin)->addLayout(filtros);
    fs::Layout(tsBegin)->addStretch();

    // Quantities to buy.
    tbsInfo = fs::NovaPagina(Pages, QStringLiteral("Informe as Quantidades a Comprar"), "tbsInfo");
    dbgProgr = fs::Grade(tbsInfo, "dbgProgr", m_dsProgramacoes,
                         {fs::Coluna("QUANTIDADE", "Qtd. Progr.", 70), fs::Coluna("DATAPREVENTREGA", "Prev. Entrega", 80),
                          fs::Coluna("QUANTPENDENTE", "Qtd. Pend", 70), fs::Coluna("QUANTATENDER", "Qtd. Atender", 75),
                          fs::Coluna("QUANTIDADETRAMITE", "Qtd. Trâmite", 75),
                          fs::Coluna("QUANTIDADEENTREGUE", "Qtd. Entregue", 75), fs::Coluna("FK_SC", "S.C.", 50),
                          fs::Coluna("DESCRICAORED", "Descrição", 220), fs::Coluna("FK_UNIDADEFISICA", "UN", 35),
                          fs::Coluna("FK_PRODUTO", "Cód.Prod", 80)});
    // Protegido(...) returns a callable that is invoked at once here. The connect calls below pass
    // the same kind of callable as their slot.
    dbgProgr->OnDblClick = [this](TKxDbGrid*) { telasdocumento::Protegido([this] { dbgProgrDblClick(); })(); };
    // Each selection change reloads the two boxes from the new current row, so quantAtender always
    // shows the selected schedule.
    dbgProgr->OnAfterSelect = [this](TKxDbGrid*) { MostraProgramacao(); };
    fs::Layout(tbsInfo)->addWidget(dbgProgr, 1);
    auto* campos = new QGridLayout;
    quantAtender = new QLineEdit(tbsInfo);
    quantAtender->setObjectName(QStringLiteral("quantAtender"));
    edtUnidade = new QLineEdit(tbsInfo);
    edtUnidade->setObjectName(QStringLiteral("edtUnidade"));
    edtUnidade->setReadOnly(true);
    sbAtenderTudo = new QPushButton(QString::fromUtf8("Atender toda a programção"), tbsInfo);
    sbAtenderTudo->setObjectName(QStringLiteral("sbAtenderTudo"));
    campos->addWidget(new QLabel(QStringLiteral("Qtd. Atender"), tbsInfo), 0, 0);
    campos->addWidget(quantAtender, 1, 0);
    campos->addWidget(new QLabel(QString::fromUtf8("Unid. Física"), tbsInfo), 0, 1);
    campos->addWidget(edtUnidade, 1, 1);
    campos->addWidget(sbAtenderTudo, 1, 2);
    campos->setColumnStretch(3, 1);
    fs::Layout(tbsInfo)->addLayout(campos);
    // editingFinished fires on Enter and when focus leaves the box, so a typed quantity is stored
    // as soon as the user leaves the field.
    connect(quantAtender, &QLineEdit::editingFinished, this,
            telasdocumento::Protegido([this] { quantAtenderExit(); }));
    connect(sbAtenderTudo, &QPushButton::clicked, this, telasdocumento::Protegido([this] { sbAtenderTudoClick(); }));

    // Supplier and operation of the order.
    tbsInfoPedido = fs::NovaPagina(Pages, QString::fromUtf8("Informações Complementares para o Pedido"), "tbsInfoPedido");
    // The supplier is bound to fk_cliFor of the order header, which PodeAvancar requires to be
    // positive before the item page.
    FK_CLIFOR = Busca(tbsInfoPedido, "FK_CLIFOR", QStringLiteral("Fornecedor"), m_dsPedido, "fk_cliFor", "AllCliFor",
                      "PK_CLIFOR", "NOME", "Fornecedor = '1' and  Situacao = 'A'");
    FK_OPERNOTA = Busca(tbsInfoPedido, "FK_OPERNOTA", QStringLiteral("Finalidade do Pedido"), m_dsPedido, "fk_operNota",
                        "FatOperNota", "PK_OPERNOTA", "DESCRICAO", "Sentido = 'E'");
    fs::Layout(tbsInfoPedido)->addWidget(FK_CLIFOR);
    fs::Layout(tbsInfoPedido)->addWidget(FK_OPERNOTA);
    fs::Layout(tbsInfoPedido)->addStretch();

    // Fiscal data of each item.
    tbsItens = fs::NovaPagina(Pages, QString::fromUtf8("Informações Complementares para os Itens"), "tbsItens");
    KxDbGrid1 = fs::Grade(tbsItens, "KxDbGrid1", m_dsItens,
                          {fs::Coluna("fk_produto", "Produto", 90), fs::Coluna("Descricao", "Descrição", 300),
                           fs::Coluna("quantidade", "Quantidade", 90),
                           fs::Coluna("vlrUnitarioIndice", "Vlr. Unitário", 90)});
    fs::Layout(tbsItens)->addWidget(KxDbGrid1, 1);
    gbFiscal = new QGroupBox(QStringLiteral(" Fiscal / Fisico "), tbsItens);
    gbFiscal->setObjectName(QStringLiteral("gbFiscal"));
    auto* fiscal = new QGridLayout(gbFiscal);
    FK_MACRO = Busca(gbFiscal, "FK_MACRO", QStringLiteral("F.Fiscal"), m_dsItens, "fk_macro", "FatMacro", "PK_MACRO",
                     "DESCRICAO");
    FK_OPERNOTAItem = Busca(gbFiscal, "FK_OPERNOTAItem", QString::fromUtf8("Operação"), m_dsItens, "fk_operNota",
                            "FATOPERNOTA", "PK_OPERNOTA", "DESCRICAO");
    Fk_ClasFiscal = Busca(gbFiscal, "Fk_ClasFiscal", QStringLiteral("Class. Fiscal"), m_dsItens, "Fk_ClasFiscal",
                          "View_ProdutoClassFiscal", "PK_CLASFISCAL", "CLASSIFICACAO");
    Fk_OperFisica = Busca(gbFiscal, "Fk_OperFisica", QString::fromUtf8("Oper.Física"), m_dsItens, "fk_operFisica",
                          "VIEW_OPERFISICAENTRADA", "PK_OPERFISICA", "DESCRICAO");
    fiscal->addWidget(FK_MACRO, 0, 0);
    fiscal->addWidget(FK_OPERNOTAItem, 0, 1);
    fiscal->addWidget(Fk_ClasFiscal, 1, 0);
    fiscal->addWidget(Fk_OperFisica, 1, 1);
    fs::Layout(tbsItens)->addWidget(gbFiscal);
    auto* item = new QGridLayout;
    edtProduto = Edit(tbsItens, "edtProduto", QStringLiteral("Produto"), m_dsItens, "fk_produto");
    edtProduto->SetReadOnly(true);
    cbConsumo = telasdocumento::Combo(tbsItens, "cbConsumo", QStringLiteral("Item Consumo ?"), m_dsItens, "Consumo",
                                      {QStringLiteral("1 - Sim"), QString::fromUtf8("0 - Não")});
    edtQuantidade = Edit(tbsItens, "edtQuantidade", QStringLiteral("Quantidade"), m_dsItens, "quantidade");
    edtQuantidade->SetReadOnly(true);
    edtValorUnitario = Edit(tbsItens, "edtValorUnitario", QString::fromUtf8("Valor Unitário"), m_dsItens,
                            "vlrUnitarioIndice");
    item->addWidget(edtProduto, 0, 0);
    item->addWidget(cbConsumo, 0, 1);
    item->addWidget(edtQuantidade, 0, 2);
    item->addWidget(edtValorUnitario, 0, 3);
    fs::Layout(tbsItens)->addLayout(item);
    memDescricao = new QPlainTextEdit(tbsItens);
    memDescricao->setObjectName(QStringLiteral("memDescricao"));
    memDescricao->setReadOnly(true);
    memDescricao->setMaximumHeight(50);
    fs::Layout(tbsItens)->addWidget(memDescricao);
    // Each filter is read from the handle just before its search, so the search uses whatever the
    // handle returns at that moment, for example for the current item.
    FK_OPERNOTAItem->BeforeSearch = [this](QObject*) { FK_OPERNOTAItem->SetLocateWhere(m_handle->FiltroOperacoes()); };
    FK_MACRO->BeforeSearch = [this](QObject*) { FK_MACRO->SetLocateWhere(m_handle->FiltroFormulas()); };
    Fk_OperFisica->BeforeSearch = [this](QObject*) {
        Fk_OperFisica->SetLocateWhere(m_handle->FiltroOperacaoFisica());
    };
    Fk_ClasFiscal->BeforeSearch = [this](QObject*) {
        Fk_ClasFiscal->SetLocateWhere(m_handle->FiltroClassificacaoFiscal());
    };
    // Choosing a fiscal formula runs FK_MacroChange, which fills the physical operation from that
    // formula.
    FK_MACRO->AfterSetField = [this](QObject*) { telasdocumento::Protegido([this] { FK_MacroChange(); })(); };
    // Only notifications without a field are handled, so editing a single field never refreshes
    // the description or the filters.
    m_dsItens->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            ItemMudou();
    };

    tbsProcesso = fs::NovaPagina(Pages, QStringLiteral("Processamento"), "tbsProcesso");
    fs::Layout(tbsProcesso)->addWidget(new QLabel(
        QString::fromUtf8("Clique em Finalizar para Concluir o Atendimento de Solicitação de Compras."), tbsProcesso));
    fs::Layout(tbsProcesso)->addStretch();

    // The handle gets the data sources last, after every widget bound to them already exists.
    m_handle->SetDataSourceProgramacoes(m_dsProgramacoes);
    m_handle->SetDataSourcePedido(m_dsPedido);
    m_handle->SetDataSourceItens(m_dsItens);
}

TFrmAtendimentoSC::~TFrmAtendimentoSC()
{
    // The callback captures this. Clearing it means that closing or freeing the item dataset while
    // the members are torn down can't run ItemMudou on a half-destroyed form.
    m_dsItens->OnDataChange = nullptr;
}

void TFrmAtendimentoSC::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    // The company is shown in the filter and is passed to both CarregaProgramacoes and GeraItens.
    m_empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    edtEmpresa->setText(QString::number(m_empresa));
    // Both dates default to today as read from the database connection, not from the local clock.
    const QDate hoje = GetDefaultConnection()->DATETIME().date();
    dtEmissaoInicial->setDate(hoje);
    dtEmissaoFinal->setDate(hoje);
    // edtSc is data-aware and needs a dataset field to write to, so a one-field, one-row in-memory
    // dataset is built for it. Append leaves that row in insert state, and PaginaExibida posts it
    // before reading.
    TKxFieldDef campo;
    campo.Name = QStringLiteral("fk_sc");
    campo.DataType = ftInteger;
    m_temp->FieldDefs().append(campo);
    m_temp->CreateDataSet();
    m_temp->Append();
    m_dsTemp->SetDataSet(m_temp.get());
    edtSc->SetDataSource(m_dsTemp);
    edtSc->SetDataField(QStringLiteral("fk_sc"));
    // PodeAvancar and PaginaExibida compare pages against this order.
    SetPaginas({tsBegin, tbsInfo, tbsInfoPedido, tbsItens, tbsProcesso});
}

void TFrmAtendimentoSC::MostraProgramacao()
{
    TKxDataSet* linhas = m_handle->Programacoes();
    // With no current row both boxes are cleared, so no value from an earlier row stays visible.
    if (!fs::TemLinha(linhas)) {
        quantAtender->clear();
        edtUnidade->clear();
        return;
    }
    quantAtender->setText(fs::F(linhas, "QUANTATENDER")->DisplayText());
    edtUnidade->setText(fs::F(linhas, "FK_UNIDADEFISICA")->AsString());
}

void TFrmAtendimentoSC::quantAtenderExit()
{
    TKxDataSet* linhas = m_handle->Programacoes();
    if (!fs::TemLinha(linhas))
        return;
    TKxDecimal valor;
    const QString texto = quantAtender->text().trimmed();
    // An empty box counts as zero. For example, "" stores 0, while "abc" or "-1" puts back the
    // stored value, returns focus, and throws before anything is written.
    if (!TKxDecimal::TryParse(texto.isEmpty() ? QStringLiteral("0") : texto, &valor) || valor < TKxDecimal()) {
        quantAtender->setText(fs::F(linhas, "QUANTATENDER")->DisplayText());
        quantAtender->setFocus();
        throw EKxError(QString::fromUtf8("-Quantidade inválida."));
    }
    linhas->Edit();
    // The value is stored at five decimal places; the pending check below compares the value as it
    // was typed.
    fs::F(linhas, "QUANTATENDER")->SetAsBCD(valor.Rescaled(5));
    linhas->Post();
    // Only a warning: the quantity is served as typed.
    if (valor > fs::F(linhas, "QUANTPENDENTE")->AsBCD()) {
        quantAtender->setFocus();
        Mensagem(QStringLiteral("Quantidade informada excede a quantidade Pendente!"));
    }
}

void TFrmAtendimentoSC::dbgProgrDblClick()
{
    TKxDataSet* linhas = m_handle->Programacoes();
    // Only rows with nothing yet to serve are filled. For example, a row with QUANTATENDER 3 keeps
    // 3, while a row with 0 and QUANTPENDENTE 7 becomes 7.
    if (!fs::TemLinha(linhas) || fs::F(linhas, "QUANTATENDER")->AsBCD() > TKxDecimal())
        return;
    linhas->Edit();
    fs::F(linhas, "QUANTATENDER")->SetAsBCD(fs::F(linhas, "QUANTPENDENTE")->AsBCD());
    linhas->Post();
    MostraProgramacao();
}

void TFrmAtendimentoSC::sbAtenderTudoClick()
{
    // The handle may change rows or the current row, so the boxes are reloaded afterwards.
    m_handle->AtenderTudo();
    MostraProgramacao();
}

void TFrmAtendimentoSC::FK_MacroChange()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!fs::TemLinha(itens))
        return;
    const QString formula = fs::F(itens, "fk_macro")->AsString().trimmed();
    // Edit is started only from browse, so any pending edit or insert on the row stays in
    // progress. The row is not posted here; PodeAvancar posts it before tbsProcesso.
    if (itens->State() == dsBrowse)
        itens->Edit();
    fs::F(itens, "fk_operFisica")->SetAsString(m_handle->OperacaoFisicaDaFormula(formula));
}

void TFrmAtendimentoSC::ItemMudou()
{
    TKxDataSet* itens = m_handle->Itens();
    if (!fs::TemLinha(itens)) {
        memDescricao->clear();
        return;
    }
    memDescricao->setPlainText(fs::F(itens, "Descricao")->AsString());
    // A row without a product keeps the filters that were set for the previous row.
    if (fs::F(itens, "fk_produto")->AsString().trimmed().isEmpty())
        return;
    KxProtege([&] {
        FK_MACRO->SetLocateWhere(m_handle->FiltroFormulas());
        Fk_OperFisica->SetLocateWhere(m_handle->FiltroOperacaoFisica());
    });
}

bool TFrmAtendimentoSC::PodeAvancar(QWidget* nextPage)
{
    // tbsItens comes after the header page. Posting first makes the values last picked in the
    // lookups count in the checks.
    if (nextPage == tbsItens) {
        TKxDataSet* cabecalho = m_handle->Cabecalho();
        if (cabecalho->State() != dsBrowse)
            cabecalho->Post();
        // Avançar never stays put without saying why.
        if (fs::F(cabecalho, "fk_cliFor")->AsInteger() <= 0) {
            Mensagem(QStringLiteral("Informe o Fornecedor do pedido."));
            return false;
        }
        if (fs::F(cabecalho, "fk_operNota")->AsInteger() <= 0) {
            Mensagem(QStringLiteral("Informe a Finalidade do Pedido."));
            return false;
        }
        return true;
    }
    // Pending item edits are posted first so that ItemCompleto sees the values last typed.
    if (nextPage == tbsProcesso) {
        TKxDataSet* itens = m_handle->Itens();
        if (itens->Active() && itens->State() != dsBrowse)
            itens->Post();
        if (!m_handle->ItemCompleto()) {
            Mensagem(QString::fromUtf8("Informe a Finalidade, a Fórmula Fiscal, a Oper.Física e a Classificação "
                                       "Fiscal de cada item."));
            return false;
        }
        return true;
    }
    // Every other step, including leaving tbsInfo with no quantities, passes without checks.
    return true;
}

void TFrmAtendimentoSC::PaginaExibida(QWidget* sheet)
{
    // Schedules load only when coming forward from tsBegin, so going back from tbsInfoPedido keeps
    // the quantities already typed.
    if (sheet == tbsInfo && PaginaAnterior() == tsBegin) {
        telasdocumento::Protegido([this] {
            bool ok = false;
            if (m_temp->State() != dsBrowse)
                m_temp->Post();
            // Text that isn't a number becomes 0. For example, "12" gives 12, and "" or "x" gives
            // 0.
            qint64 sc = m_temp->FieldByName(QStringLiteral("fk_sc"))->AsString().trimmed().toLongLong(&ok);
            if (!ok)
                sc = 0;
            m_handle->CarregaProgramacoes(m_empresa, sc, dtEmissaoInicial->date(), dtEmissaoFinal->date());
            MostraProgramacao();
        })();
        return;
    }
    // Items are regenerated on every forward arrival from the header page. ItemMudou runs outside
    // Protegido, so the description is refreshed even if GeraItens throws.
    if (sheet == tbsItens && PaginaAnterior() == tbsInfoPedido) {
        telasdocumento::Protegido([this] { m_handle->GeraItens(m_empresa); })();
        ItemMudou();
        return;
    }
    if (sheet == tbsProcesso && PaginaAnterior() == tbsItens)
        telasdocumento::Protegido([this] { Processa(); })();
}

// Generates the order and shows it on the order screen. Only a -1 answer (saved) leads to writing.
// Any other answer moves to the first item row and returns, leaving the wizard on this page with
// Voltar still usable.
void TFrmAtendimentoSC::Processa()
{
    m_handle->GeraPedido();
    TPedidoEntrada* pedido = m_handle->Pedido();
    // What the order screen reads as an order handed over read-only.
    pedido->setProperty("Parametro", 1);
    const int resposta = AbrePedido()(pedido);
    if (resposta != -1) {
        m_handle->Itens()->First();
        return;
    }
    // Only the saved path turns off Voltar before writing starts.
    DesabilitaBotoes({bwVoltar});
    // The guard shows the wait message while Grava runs and removes it when the scope ends, also
    // when Grava throws.
    TKxWaitGuard espera(QStringLiteral("Processando Pedido. Aguarde..."));
    m_handle->Grava();
}
