/*
 * Holds the contract item screen frames. TFraContratoItem edits the items and hosts two read-only
 * sub-frames in tabs: the item's adjustments (TFraContratoItemReajuste) and charges
 * (TFraContratoItemCobranca), both bound with the items' dataset as master so they follow the
 * current item. TFraContratoEquipamento edits equipment rows. Button actions collect a date, value
 * or confirmation and hand the work to TContratoManutencaoFacade or TContratoManutencaoHandle. The
 * item frame also checks navigator operations before they run, recalculates the net value as price
 * or discount change, and refreshes its buttons after every action and data change.
 */
#include "fracontratoitem.h"

#include "contratotelas.h"
#include "frmcontratoitemcondpagto.h"
#include "frmcontratoitemprodutoloteregistro.h"
#include "frmgerarcontratoword.h"

#include "contrato.h"
#include "contratoequipamento.h"
#include "contratoitem.h"
#include "contratoitemcobranca.h"
#include "contratoitemreajuste.h"
#include "contratomanutencaofacade.h"
#include "contratomanutencaohandle.h"
#include "frmdatavalor.h"
#include "frmdataretorno.h"
#include "frmdescrprodedit.h"

#include "businessguards.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "runtimesession.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fracontratoitem {

// The parent owns the button; the object name lets code find it by name.
QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* botao = new QPushButton(texto, pai);
    botao->setObjectName(QString::fromLatin1(nome));
    return botao;
}

// Insert counts as editing too, so controls open for new rows as well as changed ones.
bool Editando(TKxDataSource* ds)
{
    const TDataSetState estado = ds->State();
    return estado == dsEdit || estado == dsInsert;
}

// False for a null object, an inactive one or an empty one, so callers can read fields after a
// true answer.
bool Aberto(TBusiness* objeto)
{
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

// An invalid date gives empty text instead of a malformed string.
QString TextoData(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Uses the Brazilian format with two decimals, so 1234.5 shows as "1.234,50"; the value goes
// through double on the way.
QString TextoValor(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.ToDouble(), 'f', 2);
}

} // namespace fracontratoitem

namespace fci = fracontratoitem;
using contratotelas::Direito;

// --- adjustments

TFraContratoItemReajuste::TFraContratoItemReajuste(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraContratoItemReajuste"));
    // The grid never edits in place; rows change only through the three buttons.
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("DATAREAJUSTE"), QStringLiteral("Data do Reajuste"), 100),
                             coluna(QStringLiteral("PERCENTUALAPLICADO"), QString::fromUtf8("Percentual/Cotação"), 110),
                             coluna(QStringLiteral("PRECOUNITARIO"), QString::fromUtf8("Novo Valor Unitário"), 120),
                             coluna(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 50),
                             coluna(QStringLiteral("OBSERVACAO"), QStringLiteral("Obs."), 250)};
    kxdbgItens->ColumnsChanged();
    ToolNavigator->setVisible(false);
    pnlEdit->setFixedHeight(40);
    auto* linha = new QHBoxLayout(pnlEdit);
    btnAlterar = fci::Botao(pnlEdit, "btnAlterar", QStringLiteral("Alterar reajuste selecionado"));
    btnEliminar = fci::Botao(pnlEdit, "btnEliminar", QStringLiteral("Eliminar reajuste selecionado"));
    btnAdicionar = fci::Botao(pnlEdit, "btnAdicionar", QStringLiteral("Adiciona reajuste manual"));
    linha->addWidget(btnAlterar);
    linha->addWidget(btnEliminar);
    linha->addWidget(btnAdicionar);
    linha->addStretch(1);
    // Each click runs inside KxProtege.
    connect(btnAlterar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnAlterarClick(); }); });
    connect(btnEliminar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnEliminarClick(); }); });
    connect(btnAdicionar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnAdicionarClick(); }); });
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaBotoes(); };
    AtualizaBotoes();
}

TFraContratoItemReajuste::~TFraContratoItemReajuste()
{
    ds->OnStateChange = nullptr;
}

// Alterar and Adicionar depend only on the user's rights; Eliminar also needs at least one
// adjustment row.
void TFraContratoItemReajuste::AtualizaBotoes()
{
    btnAlterar->setEnabled(Direito(QStringLiteral("actAlterarUltimoReajusteContrato")));
    btnEliminar->setEnabled(Direito(QStringLiteral("actDesativarUltimoReajusteContrato")) && ds->DataSet() &&
                            ds->DataSet()->Active() && !ds->DataSet()->IsEmpty());
    btnAdicionar->setEnabled(Direito(QStringLiteral("actAlterarVlrUltimoReajusteContrato")));
}

// The dialog starts from the given date and value and may change them. Cancelling it, or answering
// anything but yes, writes nothing. novo tells the facade whether to add an adjustment or change
// the last one.
void TFraContratoItemReajuste::Grava(bool novo, QDate data, TKxDecimal valor)
{
    if (!TFrmDataValor::PedeDataValor(data, valor))
        return;
    const QString pergunta = QStringLiteral("Confirma a data [ ") + fci::TextoData(data) + QStringLiteral(" ] e o valor [ ") +
                             fci::TextoValor(valor) + QStringLiteral("] para o reajuste ?");
    if (Pergunta(pergunta) != IDYES)
        return;
    TContratoManutencaoFacade::GravaReajusteItem(m_contrato, novo, data, valor);
}

// Starts the dialog from the selected row's date and unit price.
void TFraContratoItemReajuste::btnAlterarClick()
{
    TBusiness* reajuste = Business();
    if (!m_contrato || !fci::Aberto(reajuste))
        return;
    Grava(false, reajuste->GetFieldAsDateTime(TContratoItemReajuste::dataReajuste).date(),
          reajuste->GetFieldAsDecimal(TContratoItemReajuste::precoUnitario));
}

// Only the contract is handed to the facade, which decides what it removes.
void TFraContratoItemReajuste::btnEliminarClick()
{
    if (!m_contrato || !fci::Aberto(Business()))
        return;
    if (Pergunta(QStringLiteral("Deseja realmente eliminar este reajuste ?")) == IDYES)
        TContratoManutencaoFacade::EliminaReajuste(m_contrato);
}

// A manual adjustment starts at the connection's date with value zero.
void TFraContratoItemReajuste::btnAdicionarClick()
{
    if (!m_contrato)
        return;
    Grava(true, GetDefaultConnection()->DATE(), TKxDecimal::FromInt(0));
}

// --- charges

TFraContratoItemCobranca::TFraContratoItemCobranca(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraContratoItemCobranca"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("DATACOBRANCA"), QStringLiteral("Data de vencimento"), 110),
                             coluna(QStringLiteral("VALORCOBRADO"), QStringLiteral("Valor cobrado"), 110),
                             coluna(QStringLiteral("NUMEROPARCELA"), QStringLiteral("Nr. da parcela"), 90),
                             coluna(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 50)};
    kxdbgItens->ColumnsChanged();
    ToolNavigator->setVisible(false);
    pnlEdit->setFixedHeight(40);
    auto* linha = new QHBoxLayout(pnlEdit);
    btnAlterar = fci::Botao(pnlEdit, "btnAlterar", QString::fromUtf8("Alterar Última cobrança"));
    btnDesativar = fci::Botao(pnlEdit, "btnDesativar", QString::fromUtf8("Desativar Última cobrança"));
    btnRenumerar = fci::Botao(pnlEdit, "btnRenumerar", QString::fromUtf8("Renumerar Última Cobrança"));
    btnApagar = fci::Botao(pnlEdit, "btnApagar", QString::fromUtf8("Apagar Última Cobrança"));
    // Desativar and Renumerar stay hidden but remain wired, and their rights are still applied.
    btnDesativar->setVisible(false);
    btnRenumerar->setVisible(false);
    for (QPushButton* b : {btnAlterar, btnDesativar, btnRenumerar, btnApagar})
        linha->addWidget(b);
    linha->addStretch(1);
    connect(btnAlterar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnAlterarClick(); }); });
    connect(btnDesativar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnDesativarClick(); }); });
    connect(btnRenumerar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnRenumerarClick(); }); });
    connect(btnApagar, &QPushButton::clicked, this, [this] { KxProtege([&] { btnApagarClick(); }); });
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaBotoes(); };
    AtualizaBotoes();
}

TFraContratoItemCobranca::~TFraContratoItemCobranca()
{
    ds->OnStateChange = nullptr;
}

// Only the user's rights decide these buttons; row state is not checked.
void TFraContratoItemCobranca::AtualizaBotoes()
{
    btnAlterar->setEnabled(Direito(QStringLiteral("actAlterarUltimaCobrancaContrato")));
    btnDesativar->setEnabled(Direito(QStringLiteral("actDesativarUltimaCobrancaContrato")));
    btnRenumerar->setEnabled(Direito(QStringLiteral("actRenumerarUltimaCobrancaContrato")));
    btnApagar->setEnabled(Direito(QStringLiteral("actApagarUltimaCobrancaContrato")));
}

void TFraContratoItemCobranca::btnAlterarClick()
{
    if (!m_contrato)
        return;
    // The date dialog starts at the connection's date.
    QDate data = GetDefaultConnection()->DATE();
    QString hora;
    if (!TfrmDataRetorno::PedeData(data, hora, QString(), false))
        return;
    if (Pergunta(QStringLiteral("Confirma a data [ ") + fci::TextoData(data) +
                 QString::fromUtf8(" ] para ser a data de última cobrança ?")) != IDYES)
        return;
    TContratoManutencaoFacade::AlteraUltimaCobranca(m_contrato, data);
}

void TFraContratoItemCobranca::btnApagarClick()
{
    TBusiness* cobranca = Business();
    // Unlike the other actions, this one asks no confirmation and removes the selected charge row.
    if (!fci::Aberto(cobranca))
        return;
    // The row goes at once, in a transaction of its own: a half-made delete
    // is never left behind.
    TKxTransacao transacao(GetDefaultConnection());
    cobranca->Delete();
    cobranca->ApplyUpdates(0);
    transacao.Commit();
}

void TFraContratoItemCobranca::btnDesativarClick()
{
    if (!m_contrato)
        return;
    if (Pergunta(QString::fromUtf8("Deseja realmente desativar a última cobrança ?")) == IDYES)
        TContratoManutencaoFacade::DesativaUltimaCobranca(m_contrato);
}

// Needs no contract; the handle is called with no arguments.
void TFraContratoItemCobranca::btnRenumerarClick()
{
    TContratoManutencaoHandle::RenumeraUltimasCobrancas();
}

// --- equipment

TFraContratoEquipamento::TFraContratoEquipamento(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraContratoEquipamento"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("Equipamento"), 140),
                             coluna(QStringLiteral("ATIVO"), QStringLiteral("Ativo"), 50)};
    kxdbgItens->ColumnsChanged();
    // Fixes the panel height for a single row holding the equipment edit and the active flag.
    pnlEdit->setFixedHeight(60);
    auto* linha = new QHBoxLayout(pnlEdit);
    FK_EQUIPAMENTO = contratotelas::Edit(pnlEdit, ds, "FK_EQUIPAMENTO", QStringLiteral("Equipamento"),
                                         QStringLiteral("FK_EQUIPAMENTO"));
    Ativo = contratotelas::Marca(pnlEdit, ds, "Ativo", QStringLiteral("Ativo"), QStringLiteral("ATIVO"));
    linha->addWidget(FK_EQUIPAMENTO);
    linha->addWidget(Ativo);
    linha->addStretch(1);
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
    AtualizaPainel();
}

TFraContratoEquipamento::~TFraContratoEquipamento()
{
    ds->OnStateChange = nullptr;
}

void TFraContratoEquipamento::SetEquipamentos(TContratoEquipamento* equipamentos)
{
    // Binds the rows with the frame's m_mestre as master.
    SetBusiness(equipamentos, m_mestre);
}

void TFraContratoEquipamento::AtualizaPainel()
{
    // The panel follows the source: editable only in edit or insert.
    pnlEdit->setEnabled(fci::Editando(ds));
}

// --- items

TFraContratoItem::TFraContratoItem(QWidget* owner) : TfraPadraoBusiness(owner)
{
    using namespace contratotelas;
    setObjectName(QStringLiteral("fraContratoItem"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_PRODUTO"), QStringLiteral("Produto"), 120),
                             coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde."), 70),
                             coluna(QStringLiteral("PRECOUNITARIO"), QString::fromUtf8("Valor Unitário"), 100),
                             coluna(QStringLiteral("DATAINICIOVALIDADE"), QString::fromUtf8("Início de Validade"), 110),
                             coluna(QStringLiteral("DATAFINALVALIDADE"), QString::fromUtf8("Término de Validade"), 110)};
    kxdbgItens->ColumnsChanged();

    // The panel is fixed at 430 high so it fits the button row and the tabs with the seven-row
    // data grid.
    pnlEdit->setFixedHeight(430);
    auto* raiz = new QVBoxLayout(pnlEdit);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto* botoes = new QHBoxLayout;
    btnBloquear = fci::Botao(pnlEdit, "btnBloquear", QStringLiteral("Bloquear"));
    btnDesbloquear = fci::Botao(pnlEdit, "btnDesbloquear", QStringLiteral("Desbloquear"));
    btnFinalizar = fci::Botao(pnlEdit, "btnFinalizar", QStringLiteral("Finalizar"));
    btnItemAdicional = fci::Botao(pnlEdit, "btnItemAdicional", QStringLiteral("Item Adicional"));
    btnRegistro = fci::Botao(pnlEdit, "btnRegistro", QStringLiteral("Registro"));
    btnContratoWord = fci::Botao(pnlEdit, "btnContratoWord", QStringLiteral("Contrato Word"));
    btnPagamentos = fci::Botao(pnlEdit, "btnPagamentos", QStringLiteral("Pagamentos"));
    for (QPushButton* b : {btnBloquear, btnDesbloquear, btnFinalizar, btnItemAdicional, btnRegistro, btnContratoWord,
                           btnPagamentos})
        botoes->addWidget(b);
    botoes->addStretch(1);
    raiz->addLayout(botoes);

    pgItem = new QTabWidget(pnlEdit);
    pgItem->setObjectName(QStringLiteral("pgItem"));
    raiz->addWidget(pgItem, 1);
    tsDados = new QWidget(pgItem);
    tsDados->setObjectName(QStringLiteral("tsDados"));
    pgItem->addTab(tsDados, QStringLiteral("Dados do Item"));
    tsReajustes = new QWidget(pgItem);
    tsReajustes->setObjectName(QStringLiteral("tsReajustes"));
    tsReajustes->setLayout(new QVBoxLayout);
    pgItem->addTab(tsReajustes, QStringLiteral("Reajustes"));
    tsCobrancas = new QWidget(pgItem);
    tsCobrancas->setObjectName(QStringLiteral("tsCobrancas"));
    tsCobrancas->setLayout(new QVBoxLayout);
    pgItem->addTab(tsCobrancas, QString::fromUtf8("Cobranças"));

    QWidget* p = tsDados;
    auto* g = new QGridLayout(p);
    g->setContentsMargins(4, 20, 4, 4);
    g->setVerticalSpacing(18);
    // Only active products (PRODATIVO='1') can be picked.
    FK_PRODUTO = Busca(p, ds, "FK_PRODUTO", QStringLiteral("Produto"), QStringLiteral("FK_PRODUTO"),
                       QStringLiteral("FatProduto"), QStringLiteral("PK_PRODUTO"), QStringLiteral("DESCRICAO"),
                       QStringLiteral("PRODATIVO='1'"));
    btnEditarDescricao = fci::Botao(p, "btnEditarDescricao", QString::fromUtf8("(Editar Descrição)"));
    Descricao = Edit(p, ds, "Descricao", QStringLiteral("Descricao Alterada"), QStringLiteral("DESCRICAO"));
    // The description is changed only through btnEditarDescricao, never typed directly.
    Descricao->setReadOnly(true);
    QUANTIDADE = Edit(p, ds, "QUANTIDADE", QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE"));
    PRECOUNITARIO = Edit(p, ds, "PRECOUNITARIO", QString::fromUtf8("Valor Unitário"), QStringLiteral("PRECOUNITARIO"));
    DATAINICIOVALIDADE = Edit(p, ds, "DATAINICIOVALIDADE", QString::fromUtf8("Início validade"),
                              QStringLiteral("DATAINICIOVALIDADE"));
    DATAFINALVALIDADE = Edit(p, ds, "DATAFINALVALIDADE", QStringLiteral("Final validade"),
                             QStringLiteral("DATAFINALVALIDADE"));
    percentualDesconto = Edit(p, ds, "percentualDesconto", QStringLiteral("% Desconto"),
                              QStringLiteral("PERCENTUALDESCONTO"));
    valorliquido = Edit(p, ds, "valorliquido", QString::fromUtf8("Valor Líquido"), QStringLiteral("VALORLIQUIDO"));
    // The situation list is display only; A, B and F are changed through Bloquear, Desbloquear and
    // Finalizar.
    situacao = Lista(p, ds, "situacao", QStringLiteral("SITUACAO"),
                     {QStringLiteral("ATIVO"), QStringLiteral("BLOQUEADO"), QStringLiteral("FINALIZADO")},
                     {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("F")});
    situacao->setEnabled(false);
    comodato = Marca(p, ds, "comodato", QStringLiteral("Comodato"), QStringLiteral("COMODATO"));
    FK_TABPRECO = Busca(p, ds, "FK_TABPRECO", QString::fromUtf8("Tabela de Preço"), QStringLiteral("FK_TABPRECO"),
                        QStringLiteral("FatTabPreco"), QStringLiteral("PK_TABPRECO"), QStringLiteral("DESCRICAO"));
    dataInicioSuspensaoCobranca = Edit(p, ds, "dataInicioSuspensaoCobranca", QString::fromUtf8("Dt.suspensão"),
                                       QStringLiteral("DATAINICIOSUSPENSAOCOBRANCA"));
    dataTerminoSuspensaoCobranca = Edit(p, ds, "dataTerminoSuspensaoCobranca", QString::fromUtf8("Final suspensão"),
                                        QStringLiteral("DATATERMINOSUSPENSAOCOBRANCA"));
    // The print grouping is stored as "0", "1" or "2", in the order of the texts.
    grupoImpressao = Lista(p, ds, "grupoImpressao", QStringLiteral("GRUPOIMPRESSAO"),
                           {QString::fromUtf8("Agrupamento padrão"), QString::fromUtf8("Grupo de produto (descrição grupo)"),
                            QString::fromUtf8("Grupo de produto (descrição do 1º item)")},
                           {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    PrecoCusto = Edit(p, ds, "PrecoCusto", QString::fromUtf8("Preço de Custo"), QStringLiteral("PRECOCUSTO"));
    DATAASSINATURA = Edit(p, ds, "DATAASSINATURA", QStringLiteral("Data Dev.Contrato"),
                          QStringLiteral("DATAASSINATURACONTRATO"));
    FK_MODALIDADESERVICO = Busca(p, ds, "FK_MODALIDADESERVICO", QStringLiteral("Modalidade Servico"),
                                 QStringLiteral("FK_MODALIDADESERVICO"), QStringLiteral("ModalidadeServico"),
                                 QStringLiteral("PK_MODALIDADESERVICO"), QStringLiteral("DESCRICAO"));
    LiberadoSuporte = Marca(p, ds, "LiberadoSuporte", QStringLiteral("Liberado para Suporte"),
                            QStringLiteral("LIBERADOSUPORTE"));
    inadimplente = Marca(p, ds, "inadimplente", QStringLiteral("Inadimplente"), QStringLiteral("INADIMPLENTE"));
    Licenca = Edit(p, ds, "Licenca", QString::fromUtf8("Licença"), QStringLiteral("LICENCA"));
    // Only indices with vlrmensal='0' can be picked as the currency.
    FK_Moeda = Busca(p, ds, "FK_Moeda", QStringLiteral("Moeda"), QStringLiteral("FK_MOEDA"), QStringLiteral("AllIndice"),
                     QStringLiteral("PK_INDICE"), QStringLiteral("DESCRICAO"), QStringLiteral("vlrmensal='0'"));
    FK_ApropFinan = Busca(p, ds, "FK_ApropFinan", QString::fromUtf8("Apropriação"), QStringLiteral("FK_APROPFINAN"),
                          QStringLiteral("FinApropFinan"), QStringLiteral("PK_APROPFINAN"), QStringLiteral("DESCRICAO"));
    FK_PERIODOREAJUSTE = Busca(p, ds, "FK_PERIODOREAJUSTE", QStringLiteral("Tipo de reajuste"),
                               QStringLiteral("FK_PERIODOREAJUSTE"), QStringLiteral("CONTRATOPERIODOREAJUSTE"),
                               QStringLiteral("PK_CONTRATOPERIODOREAJUSTE"), QStringLiteral("DESCRICAO"));
    // The last-adjustment and last-charge boxes are plain, unbound edits that AtualizaDados fills.
    edtUltimoReajuste = new QLineEdit(p);
    edtUltimoReajuste->setObjectName(QStringLiteral("edtUltimoReajuste"));
    edtUltimoReajuste->setEnabled(false);
    FK_PERIODOCOBRANCA = Busca(p, ds, "FK_PERIODOCOBRANCA", QStringLiteral("Tipo de cobrança"),
                               QStringLiteral("FK_PERIODOCOBRANCA"), QStringLiteral("CONTRATOPERIODOCOBRANCA"),
                               QStringLiteral("PK_CONTRATOPERIODOCOBRANCA"), QStringLiteral("DESCRICAO"));
    QTDDIASCOBRANCA = Edit(p, ds, "QTDDIASCOBRANCA", QString::fromUtf8("Qtd.Dias cobrança"),
                           QStringLiteral("QTDDIASCOBRANCA"));
    edtUltimaCobranca = new QLineEdit(p);
    edtUltimaCobranca->setObjectName(QStringLiteral("edtUltimaCobranca"));
    edtUltimaCobranca->setEnabled(false);
    // Due-day type is stored as "1" for weekly and "2" for monthly.
    tipoDiaVencimento = Lista(p, ds, "tipoDiaVencimento", QStringLiteral("TIPODIAVENCIMENTO"),
                              {QStringLiteral("Semanal"), QStringLiteral("Mensal")},
                              {QStringLiteral("1"), QStringLiteral("2")});
    DIAVENCIMENTOFATURA = Edit(p, ds, "DIAVENCIMENTOFATURA", QStringLiteral("Dia de vencimento"),
                               QStringLiteral("DIAVENCIMENTOFATURA"));
    FK_CONDPAGTO = Busca(p, ds, "FK_CONDPAGTO", QString::fromUtf8("Condição de Pagamento"), QStringLiteral("FK_CONDPAGTO"),
                         QStringLiteral("FatCondPagto"), QStringLiteral("PK_CONDPAGTO"), QStringLiteral("DESCRICAO"));

    // Puts a label above the controls that have no caption of their own (lists and plain line
    // edits) and returns the box to place in the grid.
    auto rotulado = [p](QWidget* controle, const QString& rotulo) {
        auto* caixa = new QWidget(p);
        auto* l = new QVBoxLayout(caixa);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(new QLabel(rotulo, caixa));
        l->addWidget(controle);
        return caixa;
    };
    // The data tab is a six-column grid with seven rows; the spans keep lookups wide.
    g->addWidget(FK_PRODUTO, 0, 0, 1, 3);
    g->addWidget(btnEditarDescricao, 0, 3);
    g->addWidget(Descricao, 0, 4, 1, 2);
    g->addWidget(QUANTIDADE, 1, 0);
    g->addWidget(PRECOUNITARIO, 1, 1);
    g->addWidget(DATAINICIOVALIDADE, 1, 2);
    g->addWidget(DATAFINALVALIDADE, 1, 3);
    g->addWidget(percentualDesconto, 1, 4);
    g->addWidget(valorliquido, 1, 5);
    g->addWidget(rotulado(situacao, QString::fromUtf8("Situação")), 2, 0);
    g->addWidget(comodato, 2, 1);
    g->addWidget(FK_TABPRECO, 2, 2, 1, 2);
    g->addWidget(dataInicioSuspensaoCobranca, 2, 4);
    g->addWidget(dataTerminoSuspensaoCobranca, 2, 5);
    g->addWidget(rotulado(grupoImpressao, QString::fromUtf8("Grupo de Impressão")), 3, 0, 1, 2);
    g->addWidget(PrecoCusto, 3, 2);
    g->addWidget(DATAASSINATURA, 3, 3);
    g->addWidget(FK_MODALIDADESERVICO, 3, 4, 1, 2);
    g->addWidget(LiberadoSuporte, 4, 0);
    g->addWidget(inadimplente, 4, 1);
    g->addWidget(Licenca, 4, 2);
    g->addWidget(FK_Moeda, 4, 3);
    g->addWidget(FK_ApropFinan, 4, 4, 1, 2);
    g->addWidget(FK_PERIODOREAJUSTE, 5, 0, 1, 2);
    g->addWidget(rotulado(edtUltimoReajuste, QString::fromUtf8("Último reajuste")), 5, 2);
    g->addWidget(FK_PERIODOCOBRANCA, 5, 3, 1, 2);
    g->addWidget(QTDDIASCOBRANCA, 5, 5);
    g->addWidget(rotulado(edtUltimaCobranca, QString::fromUtf8("Última cobrança")), 6, 0);
    g->addWidget(rotulado(tipoDiaVencimento, QStringLiteral("Tipo dia de vencimento")), 6, 1);
    g->addWidget(DIAVENCIMENTOFATURA, 6, 2);
    g->addWidget(FK_CONDPAGTO, 6, 3, 1, 3);

    // The sub-frames start unbound; CriaSubFrames binds them once items are set.
    fraReajuste = new TFraContratoItemReajuste(tsReajustes);
    fraCobranca = new TFraContratoItemCobranca(tsCobrancas);

    // Protege refreshes the buttons and panels after each action.
    connect(btnBloquear, &QPushButton::clicked, this, [this] { Protege([&] { btnBloquearClick(); }); });
    connect(btnDesbloquear, &QPushButton::clicked, this, [this] { Protege([&] { btnDesbloquearClick(); }); });
    connect(btnFinalizar, &QPushButton::clicked, this, [this] { Protege([&] { btnFinalizarClick(); }); });
    connect(btnItemAdicional, &QPushButton::clicked, this, [this] { Protege([&] { btnItemAdicionalClick(); }); });
    connect(btnRegistro, &QPushButton::clicked, this, [this] { Protege([&] { btnRegistroClick(); }); });
    connect(btnContratoWord, &QPushButton::clicked, this, [this] { Protege([&] { btnContratoWordClick(); }); });
    connect(btnPagamentos, &QPushButton::clicked, this, [this] { Protege([&] { AbrePagamentos(); }); });
    connect(btnEditarDescricao, &QPushButton::clicked, this, [this] { Protege([&] { btnEditarDescricaoClick(); }); });
    ds->OnStateChange = [this](TKxDataSource*) { AtualizaEstado(); };
    // Only price and discount changes recalculate the net value. m_calculando stops the write to
    // valorLiquido from setting off a second calculation. A change with no field only refreshes.
    ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (campo && !m_calculando) {
            const QString nome = campo->FieldName().toUpper();
            if (nome == QLatin1String("PRECOUNITARIO") || nome == QLatin1String("PERCENTUALDESCONTO"))
                CalculaValorLiquido();
        }
        AtualizaDados();
    };
    AtualizaEstado();
}

TFraContratoItem::~TFraContratoItem()
{
    // Both callbacks capture this, so they are cleared before the frame goes.
    ds->OnStateChange = nullptr;
    ds->OnDataChange = nullptr;
}

void TFraContratoItem::Protege(const std::function<void()>& acao)
{
    KxProtege(acao);
    AtualizaEstado();
}

// A null items object also clears the contract; the sub-frames then keep their previous binding.
void TFraContratoItem::SetItens(TContratoItem* itens)
{
    m_itens = itens;
    m_contrato = itens ? itens->GetContrato() : nullptr;
    SetBusiness(itens, m_mestre);
    CriaSubFrames();
    AtualizaEstado();
}

// Both sub-frames get the contract for their actions and use the items' internal dataset as
// master, so they follow the current item.
void TFraContratoItem::CriaSubFrames()
{
    if (!m_itens)
        return;
    fraReajuste->SetContrato(m_contrato);
    fraCobranca->SetContrato(m_contrato);
    fraReajuste->SetBusiness(m_itens->GetItemReajuste(), m_itens->GetInternalDataSet());
    fraCobranca->SetBusiness(m_itens->GetItemCobranca(), m_itens->GetInternalDataSet());
}

void TFraContratoItem::AtualizaEstado()
{
    const bool editando = fci::Editando(ds);
    tsDados->setEnabled(editando);
    // Focus moves to the product only when editing starts and focus is not already inside the data
    // tab, so a user typing in another field keeps it.
    if (editando && FK_PRODUTO->isVisible() && !FK_PRODUTO->hasFocus() && !tsDados->isAncestorOf(focusWidget()))
        FK_PRODUTO->setFocus();
    AtualizaDados();
}

void TFraContratoItem::AtualizaDados()
{
    const bool editando = fci::Editando(ds);
    const bool aberto = fci::Aberto(m_itens);
    const QString sit = aberto ? m_itens->GetFieldAsString(TContratoItem::situacao) : QString();
    const int periodo = aberto ? m_itens->GetFieldAsInteger(TContratoItem::fk_PeriodoCobranca) : 0;
    // The days edit opens only for charging period 1, and the payment condition only for periods
    // above 9.
    QTDDIASCOBRANCA->setEnabled(periodo == 1);
    FK_CONDPAGTO->setEnabled(periodo > 9);
    // Bloquear needs situation "A", Desbloquear needs "B" and Finalizar any situation but "F".
    // None of these is enabled while a row is being edited.
    btnBloquear->setEnabled(!editando && aberto && sit == QLatin1String("A") &&
                            Direito(QStringLiteral("actBloquearItemContrato")));
    btnDesbloquear->setEnabled(!editando && aberto && sit == QLatin1String("B") &&
                               Direito(QStringLiteral("actDesbloquearItemContrato")));
    btnFinalizar->setEnabled(!editando && aberto && sit != QLatin1String("F") &&
                             Direito(QStringLiteral("actFinalizarItemContrato")));
    // An additional item is allowed only while the contract's status is StatusLiberado.
    const bool liberado = fci::Aberto(m_contrato) && m_contrato->GetFieldAsInteger(TContrato::fk_ContratoStatus) ==
                                                         TContrato::StatusLiberado;
    btnItemAdicional->setEnabled(!editando && liberado && Direito(QStringLiteral("actAdicionarItemContrato")));
    btnPagamentos->setEnabled(aberto);
    // The Word document needs a contract that is open and not being edited.
    btnContratoWord->setEnabled(fci::Aberto(m_contrato) && !m_contrato->IsEditing());
    // "Último reajuste" and "Última cobrança" of the current item.
    if (aberto && m_itens->GetItemReajuste() && m_itens->GetItemReajuste()->Active()) {
        const QDate reajuste = m_itens->GetItemReajuste()->UltimoReajuste();
        // With no adjustment yet, the contract's start of validity is shown instead.
        edtUltimoReajuste->setText(fci::TextoData(
            reajuste.isValid() ? reajuste : m_contrato->GetFieldAsDateTime(TContrato::dataInicioValidade).date()));
    } else {
        edtUltimoReajuste->clear();
    }
    if (aberto && m_itens->GetItemCobranca() && m_itens->GetItemCobranca()->Active()) {
        qint64 chave = 0;
        const QDate cobranca = m_itens->GetItemCobranca()->UltimaCobranca(&chave);
        // A zero key means no charge was found, so the box stays empty.
        edtUltimaCobranca->setText(chave ? fci::TextoData(cobranca) : QString());
    } else {
        edtUltimaCobranca->clear();
    }
}

void TFraContratoItem::CalculaValorLiquido()
{
    if (!fci::Editando(ds) || !m_itens)
        return;
    m_calculando = true;
    try {
        // Example: price 100, discount 10 and quantity 3 give 100 - (100 × 10) / 100 = 90, then 90
        // × 3 = 270. The division keeps 10 decimals, and a zero discount skips it.
        const TKxDecimal preco = m_itens->GetFieldAsDecimal(TContratoItem::precoUnitario);
        const TKxDecimal desconto = m_itens->GetFieldAsDecimal(TContratoItem::percentualDesconto);
        TKxDecimal liquido = preco;
        if (!desconto.IsZero())
            liquido = preco - (preco * desconto).Dividido(TKxDecimal::FromInt(100), 10);
        liquido = m_itens->GetFieldAsDecimal(TContratoItem::quantidade) * liquido;
        m_itens->SetFieldDecimal(TContratoItem::valorLiquido, liquido);
    } catch (...) {
        m_calculando = false;
        throw;
    }
    m_calculando = false;
}

// Snapshots the current row: position, due day, charging period and payment condition are what
// VerificaItem compares.
TLinhaItemContrato TFraContratoItem::LinhaAtual() const
{
    TLinhaItemContrato linha;
    linha.RecNo = m_itens->GetInternalDataSet()->RecNo();
    linha.DiaVencimento = m_itens->GetFieldAsInteger(TContratoItem::diaVencimentoFatura);
    linha.PeriodoCobranca = m_itens->GetFieldAsInteger(TContratoItem::fk_PeriodoCobranca);
    linha.CondPagto = m_itens->GetFieldAsLargeInt(TContratoItem::Fk_CondPagto);
    return linha;
}

void TFraContratoItem::CopiaLinhas()
{
    m_copia.clear();
    if (!fci::Aberto(m_itens))
        return;
    TBusinessPosicao posicao(m_itens);
    // Takes one entry per item, from the first row to the last, while posicao is held.
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
        m_copia << LinhaAtual();
}

void TFraContratoItem::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    // Without items, the base handles the operation alone.
    if (!m_itens) {
        TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
        return;
    }
    switch (operation) {
    case kxNavDeletar: {
        TContratoItemCobranca* cobranca = m_itens->GetItemCobranca();
        // An item that already has charges cannot be deleted; trap is set false and the base is
        // not called.
        if (cobranca && cobranca->Active() && !cobranca->IsEmpty()) {
            trap = false;
            Mensagem(QString::fromUtf8("Exclusão não permitida."), 0);
            return;
        }
        break;
    }
    case kxNavNovo:
        // A new or edited row is checked against this copy taken before the change.
        CopiaLinhas();
        break;
    case kxNavEditar:
        CopiaLinhas();
        // Only items in situation "A" can be edited.
        if (m_itens->GetFieldAsString(TContratoItem::situacao) != QLatin1String("A")) {
            trap = false;
            Mensagem(QString::fromUtf8("Item está bloqueado - Alteração não permitida !"), 0);
            return;
        }
        break;
    case kxNavGravar: {
        QString aviso;
        TLinhaItemContrato linha = LinhaAtual();
        // A row being inserted is none of the copy's: every row is compared.
        if (ds->State() == dsInsert)
            linha.RecNo = -1;
        const QString erro = TContratoManutencaoHandle::VerificaItem(linha, m_copia, &aviso);
        // An error stops the save; a warning is shown and the save goes on.
        if (!erro.isEmpty()) {
            trap = false;
            Mensagem(erro, 0);
            return;
        }
        if (!aviso.isEmpty())
            Mensagem(aviso, 0);
        break;
    }
    default:
        break;
    }
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
}

void TFraContratoItem::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    // Nothing more runs after a transaction error, or when there are no items.
    if (!m_itens || erroTrans)
        return;
    if (operation == kxNavGravar && !m_itens->IsEditing() && fci::Aberto(m_itens)) {
        // Only a save that passed its checks opens the item's charges, once.
        if (TContratoManutencaoHandle::IncluiCobrancaInicial(m_itens)) {
            // When the handle reports that it added the first charge, the item is put in edit and
            // posted again.
            m_itens->Edit();
            m_itens->Post();
        }
    }
    // A row left in insert gets the company's preferred index from FINPREFERENCIA as its currency;
    // a missing or blank value leaves the field as it was.
    if (ds->State() == dsInsert) {
        const auto linhas = kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT FK_INDICE FROM FINPREFERENCIA WHERE FK_EMPRESAS = :EMPRESA"),
                                          {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
        if (!linhas.isEmpty() && !kxsql::Text(linhas.first().value(0)).trimmed().isEmpty())
            m_itens->SetFieldAsString(TContratoItem::Fk_Moeda, kxsql::Text(linhas.first().value(0)).trimmed());
    }
    AtualizaEstado();
}

// The facade receives only the contract, not the item.
void TFraContratoItem::btnBloquearClick()
{
    TContratoManutencaoFacade::BloqueiaItem(m_contrato);
}

void TFraContratoItem::btnDesbloquearClick()
{
    TContratoManutencaoFacade::DesbloqueiaItem(m_contrato);
}

void TFraContratoItem::btnFinalizarClick()
{
    TContratoManutencaoFacade::FinalizaItem(m_contrato);
}

void TFraContratoItem::FinalizaComData()
{
    QDate data = GetDefaultConnection()->DATE();
    QString hora;
    // Cancelling the date dialog leaves the item unchanged.
    if (TfrmDataRetorno::PedeData(data, hora))
        TContratoManutencaoFacade::FinalizaItem(m_contrato);
}

void TFraContratoItem::btnItemAdicionalClick()
{
    if (!fci::Aberto(m_contrato))
        return;
    // The contract is put in edit only when it is not already, then marked StatusItemAdicional
    // before the navigator opens a new item.
    if (!m_contrato->IsEditing())
        m_contrato->Edit();
    m_contrato->SetFieldAsInteger(TContrato::fk_ContratoStatus, TContrato::StatusItemAdicional);
    ToolNavigator->ButtonClick(nbNovo);
    if (FK_PRODUTO->isVisible())
        FK_PRODUTO->setFocus();
}

void TFraContratoItem::btnRegistroClick()
{
    if (!fci::Aberto(m_itens))
        return;
    // The register dialog gets the item's product, the contract's client and the item key.
    TfrmContratoItemProdutoLoteRegistro::Executa(m_itens->GetFieldAsString(TContratoItem::fk_Produto),
                                                 m_contrato->GetFieldAsLargeInt(TContrato::fk_clifor),
                                                 m_itens->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
}

void TFraContratoItem::btnContratoWordClick()
{
    // Opens the Word document generator for the contract with 0 as the second argument.
    TfrmGerarContratoWord::Executa(m_contrato, 0);
}

void TFraContratoItem::btnEditarDescricaoClick()
{
    // Works only on an existing row being edited; both descriptions are written only when the
    // dialog is accepted.
    if (!fci::Aberto(m_itens) || !fci::Editando(ds))
        return;
    QString descricao = m_itens->GetFieldAsString(TContratoItem::descricao);
    QString reduzida = m_itens->GetFieldAsString(TContratoItem::descricaoRed);
    if (!EditaDescricaoProduto(descricao, reduzida, false))
        return;
    m_itens->SetFieldAsString(TContratoItem::descricao, descricao);
    m_itens->SetFieldAsString(TContratoItem::descricaoRed, reduzida);
}

void TFraContratoItem::AbrePagamentos()
{
    if (!fci::Aberto(m_itens))
        return;
    // The payment-condition dialog receives both the items' internal dataset and the items object.
    TfrmContratoItemCondPagto::Executa(m_itens->GetInternalDataSet(), m_itens);
}
