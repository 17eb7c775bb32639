/*
 * Maintenance screen for equipment service contracts: a search page lists the session company's
 * contracts, and a data page shows a header of bound edits over three tabbed lists of items,
 * sellers and expenses. All loading and storing goes through the owned TContratoServicoRegistro.
 * The toolbar's trapped operations are redirected to it in ToolNavigator1BeforeManagerRec, and the
 * header and tabs are enabled only while it is editing. Opening the data page loads either the key
 * from a "CONTRATO" message or the one chosen in the search. Protegido turns EKxError from these
 * calls into a message.
 */
#include "mancontratoservico.h"

#include "contratoservicoregistro.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancontratoservico {

TKxDataSource* Fonte(QObject* dono, TKxDataSet* dataSet)
{
    auto* fonte = new TKxDataSource(dono);
    fonte->SetDataSet(dataSet);
    return fonte;
}

// Any preset columns are cleared, then each field gets a fixed width of 110. Titles are read as
// UTF-8 because some carry accents, such as "Ítem".
TKxDbGrid* Lista(QWidget* pai, const char* nome, TKxDataSource* fonte,
                 std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* grade = new TKxDbGrid(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->SetDataSource(fonte);
    grade->Columns().clear();
    for (const auto& [campo, titulo] : colunas) {
        TKxDbGridColumn coluna;
        coluna.FieldName = QString::fromLatin1(campo);
        coluna.Title = QString::fromUtf8(titulo);
        coluna.Width = 110;
        grade->Columns().append(coluna);
    }
    grade->ColumnsChanged();
    return grade;
}

// The text ends at "FK_EMPRESAS = ", and FormActivate appends the session company key; for company
// 7 the query ends with "WHERE CS.FK_EMPRESAS = 7".
const QString kSqlPesquisaContrato = QStringLiteral(
    "SELECT CS.PK_CONTRATOSERVICO AS \"Código\", CS.NUMERO AS \"Número\", C.NOME AS \"Cliente\", "
    "CS.TIPOCONTRATOSERVICO AS \"Tipo\", S.DESCRICAO AS \"Status\", CS.EMISSAO AS \"Emissão\" FROM FATCONTRATOSERVICO "
    "CS LEFT JOIN ALLCLIFOR C ON (C.PK_CLIFOR = CS.FK_CLIFOR) LEFT JOIN FATSTATUSCONTRATOSERVICO S ON "
    "(S.PK_STATUSCONTRATOSERVICO = CS.FK_STATUSCONTRATOSERVICO) WHERE CS.FK_EMPRESAS = ");

} // namespace mancontratoservico

using namespace mancontratoservico;

TManContratoServico::TManContratoServico(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_registro(std::make_unique<TContratoServicoRegistro>())
{
    setObjectName(QStringLiteral("ManContratoServico"));
    SetCaption(QStringLiteral("Contrato de Serviço de Equipamentos"));
    dsContrato = Fonte(this, m_registro->Contrato());
    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    pnlCabecalho = new QGroupBox(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grade = new QGridLayout(pnlCabecalho);
    int posicao = 0;
    // Header edits fill a four-column grid. posicao counts cells, so row = posicao / 4 and column
    // = posicao % 4, and largura moves it on that many cells. Example: nine one-cell fields put
    // LOCALENTREGA at 9 (row 2, column 1, spanning 3) and ENDERECOENTREGA at 12 (row 3, column 0).
    // PONTOREFERENCIA starts at 20 and fills all of row 5.
    auto campo = [&](const char* nome, const QString& titulo, int largura = 1) {
        TLabelDBEdit* edit = TFinRegistro::Edit(pnlCabecalho, nome, titulo, dsContrato, nome);
        grade->addWidget(edit, posicao / 4, posicao % 4, 1, largura);
        posicao += largura;
        return edit;
    };
    NUMERO = campo("NUMERO", QStringLiteral("Número"));
    FK_CLIFOR = campo("FK_CLIFOR", QStringLiteral("Cliente"));
    EMISSAO = campo("EMISSAO", QStringLiteral("Emissão"));
    TIPOCONTRATOSERVICO = campo("TIPOCONTRATOSERVICO", QStringLiteral("Tipo (C/P)"));
    FK_STATUSCONTRATOSERVICO = campo("FK_STATUSCONTRATOSERVICO", QStringLiteral("Status"));
    FK_CONDPAGTO = campo("FK_CONDPAGTO", QStringLiteral("Cond. Pagto"));
    FK_CONTATOCLIFOR = campo("FK_CONTATOCLIFOR", QStringLiteral("Contato"));
    SEUPEDIDO = campo("SEUPEDIDO", QStringLiteral("Seu Pedido"));
    TIPOFRETESAIDA = campo("TIPOFRETESAIDA", QStringLiteral("Frete Saída"));
    LOCALENTREGA = campo("LOCALENTREGA", QStringLiteral("Local de Entrega"), 3);
    ENDERECOENTREGA = campo("ENDERECOENTREGA", QStringLiteral("Endereço"), 2);
    NUMEROENTREGA = campo("NUMEROENTREGA", QStringLiteral("Número"));
    COMPLEMENTOENTREGA = campo("COMPLEMENTOENTREGA", QStringLiteral("Complemento"));
    BAIRROENTREGA = campo("BAIRROENTREGA", QStringLiteral("Bairro"));
    CEPENTREGA = campo("CEPENTREGA", QStringLiteral("CEP"));
    FK_UF = campo("FK_UF", QStringLiteral("UF"));
    FK_MUNICIPIO = campo("FK_MUNICIPIO", QStringLiteral("Município"));
    PONTOREFERENCIA = campo("PONTOREFERENCIA", QStringLiteral("Ponto de Referência"), 4);
    PAGINAGUIA = campo("PAGINAGUIA", QStringLiteral("Guia - Página"));
    LINHAGUIA = campo("LINHAGUIA", QStringLiteral("Linha"));
    COLUNAGUIA = campo("COLUNAGUIA", QStringLiteral("Coluna"));
    pagina->addWidget(pnlCabecalho);

    pcListas = new QTabWidget(KxPagDados);
    pcListas->setObjectName(QStringLiteral("pcListas"));
    // Each tab holds its grid, moved onto the tab page, plus Incluir and Excluir buttons bound to
    // that tab's dataset. The page is kept in m_listas so that HabilitaEdicao can enable or
    // disable the grid and its buttons together.
    auto aba = [&](const QString& titulo, TKxDataSet* lista, TKxDbGrid* grid) {
        auto* folha = new QWidget(pcListas);
        auto* layout = new QVBoxLayout(folha);
        grid->setParent(folha);
        layout->addWidget(grid);
        auto* botoes = new QHBoxLayout();
        auto* incluir = new QPushButton(QStringLiteral("Incluir"), folha);
        auto* excluir = new QPushButton(QStringLiteral("Excluir"), folha);
        botoes->addStretch();
        botoes->addWidget(incluir);
        botoes->addWidget(excluir);
        layout->addLayout(botoes);
        connect(incluir, &QPushButton::clicked, this, [this, lista] { Protegido([&] { IncluiLinha(lista); }); });
        connect(excluir, &QPushButton::clicked, this, [this, lista] { Protegido([&] { ExcluiLinha(lista); }); });
        pcListas->addTab(folha, titulo);
        m_listas << folha;
    };
    // The grid starts with pcListas as parent; aba then moves it onto its own tab page.
    dbgItens = Lista(pcListas, "dbgItens", Fonte(this, m_registro->Itens()),
                     {{"NUMEROITEM", "Ítem"}, {"FK_PRODUTO", "Produto"}, {"QTDE", "Quantidade"},
                      {"PRUNITARIOREAL", "Preço Unitário"}, {"TOTALITEM", "Total"}, {"TIPOITEM", "Tipo"},
                      {"COBRAR", "Cobrar"}});
    aba(QStringLiteral("Ítens"), m_registro->Itens(), dbgItens);
    dbgVendedores = Lista(pcListas, "dbgVendedores", Fonte(this, m_registro->Vendedores()),
                          {{"FK_VENDEDOR", "Vendedor"}});
    aba(QStringLiteral("Vendedores"), m_registro->Vendedores(), dbgVendedores);
    dbgDespesas = Lista(pcListas, "dbgDespesas", Fonte(this, m_registro->Despesas()),
                        {{"FK_PRODUTO", "Produto"}, {"QTDE", "Quantidade"}, {"PRUNITARIOREAL", "Preço Unitário"},
                         {"TOTALITEM", "Total"}, {"FK_LOCALESTOQUE", "Local de Estoque"},
                         {"PERIODOCOBRANCA", "Período de Cobrança"}});
    aba(QStringLiteral("Despesas"), m_registro->Despesas(), dbgDespesas);
    pagina->addWidget(pcListas);
}

TManContratoServico::~TManContratoServico() = default;

// Only EKxError is caught. One leading '-' is dropped before display, so "-x" shows as "x", while
// "--x" still shows as "-x".
void TManContratoServico::Protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
    }
}

// Sets up the base form, binds the navigator to the contract dataset, starts on the search page,
// and locks the header and lists until Novo or Edita.
void TManContratoServico::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_registro->Contrato());
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

// The search SQL is rebuilt on every activation, so it follows the current session company.
void TManContratoServico::FormActivate()
{
    TFormPadraoSql::FormActivate();
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm,
                               kSqlPesquisaContrato + QString::number(TFinRegistro::EmpresaDaSessao()));
}

// Only messages with at least two parameters are acted on: the first must read "CONTRATO" ignoring
// case and blanks, and the second must parse as an integer, so (" contrato ", "152") opens
// contract 152. The search tab is hidden to keep the user on that contract. If the data page is
// already current, switching to it would not change the page, so the handler is called directly to
// load the contract.
void TManContratoServico::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2 || params[0].toString().trimmed().toUpper() != QLatin1String("CONTRATO"))
        return;
    bool ok = false;
    const qint64 chave = params[1].toString().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    m_mensagem = chave;
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    if (KxPageControl->currentWidget() == KxPagDados)
        KxPageControlChange();
    else
        KxPageControl->setCurrentWidget(KxPagDados);
}

// PermiteFechar can refuse the close. Otherwise any pending contract edit is cancelled through the
// register before the base close runs.
void TManContratoServico::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    m_registro->Cancela();
    TFormPadraoSql::closeEvent(event);
}

// Only the header box and the tab pages are toggled; the search page and toolbar are left alone.
void TManContratoServico::HabilitaEdicao(bool sim)
{
    pnlCabecalho->setEnabled(sim);
    for (QWidget* lista : std::as_const(m_listas))
        lista->setEnabled(sim);
}

// Loading happens only when the data page becomes current. A positive m_mensagem wins over the
// search choice, and nothing here clears it, so later visits keep opening the message's contract.
// The form is locked again after every load.
void TManContratoServico::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados)
        return;
    const qint64 chave = m_mensagem > 0 ? m_mensagem : TFinRegistro::ChaveEscolhida(LookUpForm);
    Protegido([&] { m_registro->Abre(chave); });
    HabilitaEdicao(false);
}

// The page may change only if the base check and PermiteSairEdicao both allow it.
bool TManContratoServico::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

// Does nothing unless the register is editing. A row still being edited or inserted is posted
// first, so Insert never discards it; if that Post throws, Insert is skipped and Protegido shows
// the error.
void TManContratoServico::IncluiLinha(TKxDataSet* lista)
{
    if (!m_registro->EmEdicao())
        return;
    if (lista->State() == dsEdit || lista->State() == dsInsert)
        lista->Post();
    lista->Insert();
}

// This needs editing mode, a non-empty list and confirmation. A row still being inserted has no
// stored record, so it is cancelled instead of deleted.
void TManContratoServico::ExcluiLinha(TKxDataSet* lista)
{
    if (!m_registro->EmEdicao() || lista->IsEmpty() || !ConfirmaExclusao())
        return;
    if (lista->State() == dsInsert) {
        lista->Cancel();
        return;
    }
    lista->Delete();
}

// Only operations the base handler leaves trapped are taken over. trap is cleared, and only the
// default case sets it back, so every other operation is handled by the register alone. Answering
// no to the delete prompt still leaves trap false. If a register call throws, Protegido shows the
// error, trap stays false, and the HabilitaEdicao after that call is skipped, so the lock state
// does not change.
void TManContratoServico::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    // The contract and its lists are stored together by the register.
    trap = false;
    Protegido([&] {
        switch (operation) {
        case kxNavNovo:
            m_registro->Novo();
            HabilitaEdicao(true);
            NUMERO->setFocus();
            break;
        case kxNavEditar:
            m_registro->Edita();
            HabilitaEdicao(true);
            break;
        case kxNavDeletar:
            if (Pergunta(QStringLiteral("Confirma \"exclusão\" deste registro ?")) == IDYES)
                m_registro->Exclui();
            break;
        case kxNavGravar:
            m_registro->Grava();
            HabilitaEdicao(false);
            break;
        case kxNavCancelar:
            m_registro->Cancela();
            HabilitaEdicao(false);
            break;
        default:
            trap = true;
            break;
        }
    });
}
