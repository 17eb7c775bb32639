/*
 * Budget-control maintenance screen: a header group bound to the budget record and a tab widget
 * with three detail frames, for the budget's companies, its appropriation items and the months of
 * the selected item. Each frame builds a grid that never edits in place and shows descriptions in
 * place of stored keys, plus an edit panel that is enabled only while its data source is editing
 * or inserting. FormCreate binds the budget business to the screen and its child businesses to the
 * frames before the base class runs. The months frame gets the items business's internal dataset,
 * so its rows follow the selected item. Each destructor clears the callbacks that capture this.
 */
#include "frmgestaoorcamento.h"

#include "ctrlorcamento.h"
#include "orcamentocentrocusto.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmgestaoorcamento {

// Builds a look-up bound to column of ds: it stores the table's key column and both searches and
// shows the mostra column, so typed text is matched against the same text the user sees.
TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* coluna,
                     const char* tabela, const char* chave, const char* mostra)
{
    auto* c = new TKxLocateCode(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->LocateTable = QString::fromLatin1(tabela);
    c->SetLocateKeyField(QString::fromLatin1(chave));
    c->SetLocateSearchFields(QString::fromLatin1(mostra));
    c->SetLocateDisplayField(QString::fromLatin1(mostra));
    c->SetDataSource(ds);
    c->SetDataField(QString::fromLatin1(coluna));
    return c;
}

// Builds a plain data-bound edit for one column of ds, named and captioned like the look-ups.
TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* coluna)
{
    auto* c = new TKxDBEdit(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->SetDataSource(ds);
    c->SetDataField(QString::fromLatin1(coluna));
    return c;
}

// The description of a key, read once per key while the screen lives.
QString Descricao(const char* sql, const QVariant& chave)
{
    // The key is bound to :K; only the first column of the first row is used, and a key with no
    // row gives an empty string instead of an error.
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QString::fromLatin1(sql), {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

// Only edit and insert count; browsing or any other state disables the panels that depend on this.
bool Editando(TKxDataSource* ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

} // namespace frmgestaoorcamento

namespace fgo = frmgestaoorcamento;

// --- companies

TFraEmpCtrlOrcamento::TFraEmpCtrlOrcamento(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraEmpCtrlOrcamento"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One read-only column with edit triggers off, so all changes go through pnlEdit.
    kxdbgItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_EMPRESA"), QStringLiteral("Empresa"), 300)};
    kxdbgItens->ColumnsChanged();
    // Each time a cell is drawn, the stored company key is replaced by the company name; a null
    // field keeps its masked text.
    kxdbgItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (field && !field->IsNull())
            text = fgo::Descricao("SELECT NOME FROM VIEWALLEMPRESAS WHERE PK_EMPRESAS = :K", field->AsInteger());
    };
    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    Fk_Empresa = fgo::Busca(pnlEdit, ds, "Fk_Empresa", QStringLiteral("Empresa"), "FK_EMPRESA", "VIEWALLEMPRESAS",
                            "PK_EMPRESAS", "NOME");
    painel->addWidget(Fk_Empresa);
    // The panel starts disabled; dsStateChange turns it on once the data source enters edit or
    // insert.
    pnlEdit->setEnabled(false);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraEmpCtrlOrcamento::~TFraEmpCtrlOrcamento()
{
    // The lambdas capture this, so they are cleared before the frame goes and neither the data
    // source nor the grid can call into it afterwards.
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

void TFraEmpCtrlOrcamento::dsStateChange()
{
    pnlEdit->setEnabled(fgo::Editando(ds));
}

void TFraEmpCtrlOrcamento::ToolNavigatorAfterManagerRec(int operation, bool erroTrans)
{
    // The base handling runs first; focus then moves to the company look-up after New or Edit, but
    // only when it can take focus.
    TfraPadraoBusiness::ToolNavigatorAfterManagerRec(operation, erroTrans);
    if ((operation == kxNavNovo || operation == kxNavEditar) && Fk_Empresa->isVisible() && Fk_Empresa->isEnabled())
        Fk_Empresa->setFocus();
}

// --- items

TFraItemCtrlOrcamento::TFraItemCtrlOrcamento(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraItemCtrlOrcamento"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("FK_APROPFINAN"), QStringLiteral("Apropriação"), 220),
                             coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro Custo"), 220),
                             coluna(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->IsNull())
            return;
        // Only the two key columns are replaced; VALOR keeps its masked text.
        if (column.FieldName == QLatin1String("FK_APROPFINAN"))
            text = fgo::Descricao("SELECT DESCRICAO FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K", field->AsInteger());
        else if (column.FieldName == QLatin1String("FK_CENTROCUSTO"))
            text = fgo::Descricao("SELECT DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :K", field->AsInteger());
    };
    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    Fk_ApropFinan = fgo::Busca(pnlEdit, ds, "Fk_ApropFinan", QStringLiteral("Apropriação"), "FK_APROPFINAN",
                               "FinApropFinan", "PK_APROPFINAN", "DESCRICAO");
    Fk_ApropFinan->SetValidMessage(QStringLiteral("Apropriação não encontrada"));
    Valor = fgo::Edit(pnlEdit, ds, "Valor", QStringLiteral("Valor"), "VALOR");
    Fk_CentroCusto = fgo::Busca(pnlEdit, ds, "Fk_CentroCusto", QStringLiteral("Centro Custo"), "FK_CENTROCUSTO",
                                "VIEWAPROP_EM_CCUSTO", "PK_CENTROCUSTO", "DESCRICAO_CUSTO");
    // Overrides the search fields set by Busca, so the search also matches the nickname and the
    // appropriation key, while the display stays DESCRICAO_CUSTO.
    Fk_CentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO;APELIDO;PK_APROPFINAN"));
    Fk_CentroCusto->SetValidMessage(QStringLiteral("Centro de Custo não encontrado"));
    // The filter is rebuilt before every search, so it uses the appropriation of the item row
    // current at that moment rather than at construction.
    Fk_CentroCusto->BeforeSearch = [this](QObject*) { Fk_CentroCusto->SetLocateWhere(CondicaoCentroCusto()); };
    painel->addWidget(Fk_ApropFinan, 2);
    painel->addWidget(Valor, 1);
    painel->addWidget(Fk_CentroCusto, 2);
    pnlEdit->setEnabled(false);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraItemCtrlOrcamento::~TFraItemCtrlOrcamento()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

QString TFraItemCtrlOrcamento::CondicaoCentroCusto() const
{
    TBusiness* itens = Business();
    // Without an active, non-empty items business the appropriation is 0.
    const qint64 apropriacao = itens && itens->Active() && !itens->IsEmpty()
                                   ? itens->GetFieldAsLargeInt(TItemCtrlOrcamento::Fk_ApropFinan)
                                   : 0;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // Without a company the parent company is 0. Example: company 7, parent company 1,
    // appropriation 42 gives "FK_Empresas in (7,1) AND PK_APROPFINAN = 42".
    const qint64 matriz = empresa ? empresa->GetFieldAsLargeInt(TEmpresa::fk_matriz) : 0;
    // Every value is an integer: nothing typed reaches the text.
    return QStringLiteral("FK_Empresas in (%1,%2) AND PK_APROPFINAN = %3")
        .arg(RunTimeSession()->GetERPInfo()->IdEmpresa)
        .arg(matriz)
        .arg(apropriacao);
}

void TFraItemCtrlOrcamento::dsStateChange()
{
    pnlEdit->setEnabled(fgo::Editando(ds));
    // Focus goes to the appropriation look-up on each state change that leaves the data source
    // editing or inserting.
    if (fgo::Editando(ds) && Fk_ApropFinan->isVisible())
        Fk_ApropFinan->setFocus();
}

// --- months

TFraPeriodoItemCtrlOrc::TFraPeriodoItemCtrlOrc(QWidget* owner)
    : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("FraPeriodoItemCtrlOrc"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    kxdbgItens->Columns() = {coluna(QStringLiteral("MES"), QStringLiteral("Mês"), 120),
                             coluna(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100)};
    kxdbgItens->ColumnsChanged();
    kxdbgItens->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        // Months above zero are shown by name; any other value keeps its text.
        if (field && column.FieldName == QLatin1String("MES") && field->AsInteger() > 0)
            text = TOrcamentoCentroCusto::NomeMes(field->AsInteger());
    };
    pnlEdit->setFixedHeight(60);
    auto* painel = new QHBoxLayout(pnlEdit);
    Valor = fgo::Edit(pnlEdit, ds, "Valor", QStringLiteral("Valor"), "VALOR");
    painel->addWidget(Valor);
    painel->addStretch(1);
    pnlEdit->setEnabled(false);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
}

TFraPeriodoItemCtrlOrc::~TFraPeriodoItemCtrlOrc()
{
    ds->OnStateChange = nullptr;
    kxdbgItens->OnBeforeMask = nullptr;
}

void TFraPeriodoItemCtrlOrc::dsStateChange()
{
    pnlEdit->setEnabled(fgo::Editando(ds));
}

void TFraPeriodoItemCtrlOrc::ToolNavigatorBeforeManagerRec(int operation, bool& trap)
{
    TfraPadraoBusiness::ToolNavigatorBeforeManagerRec(operation, trap);
    // Acts only on New, and only when the base handling left trap set.
    if (operation != kxNavNovo || !trap)
        return;
    TBusiness* periodos = Business();
    // The periods business's parent is taken as the item; if it is not a TItemCtrlOrcamento the
    // cast gives null and trap is left as it is.
    auto* item = periodos ? qobject_cast<TItemCtrlOrcamento*>(periodos->parent()) : nullptr;
    // The twelve months instead of one empty row.
    if (item && item->Active() && !item->IsEmpty() && item->DivideMeses())
        trap = false;
}

// --- screen

TFrmGestaoOrcamento::TFrmGestaoOrcamento(QWidget* parent)
    : TfrmPadraoBusiness(parent)
    , m_orcamento(new TCtrlOrcamento(this))
{
    setObjectName(QStringLiteral("FrmGestaoOrcamento"));
    setWindowTitle(QStringLiteral("Gestão Orçamentaria"));
    // The look-up lists code, year and description, returns Pk_CtrlOrcamento for the chosen row
    // and runs its query when opened.
    LookUpForm->SetSQL(
        {QStringLiteral("select c.pk_ctrlorcamento , c.Ano , c.descricao as \"Descrição\" from ctrlorcamento c")});
    LookUpForm->ReturnFromField = QStringLiteral("Pk_CtrlOrcamento");
    LookUpForm->AutoExec = true;

    auto* pagina = new QVBoxLayout(KxPagDados);
    pagina->setContentsMargins(2, 2, 2, 2);
    gbOrcamento = new QGroupBox(KxPagDados);
    gbOrcamento->setObjectName(QStringLiteral("gbOrcamento"));
    auto* campos = new QGridLayout(gbOrcamento);
    Pk_CtrlOrcamento = fgo::Edit(gbOrcamento, DS, "Pk_CtrlOrcamento", QStringLiteral("Código"), "PK_CTRLORCAMENTO");
    Pk_CtrlOrcamento->SetReadOnly(true);
    Descricao = fgo::Edit(gbOrcamento, DS, "Descricao", QStringLiteral("Descrição"), "DESCRICAO");
    Tipo = new TKxDBComboBox(gbOrcamento);
    Tipo->setObjectName(QStringLiteral("Tipo"));
    Tipo->SetCaption(QStringLiteral("Tipo"));
    // A single type is offered, stored in TIPO as "1".
    Tipo->SetItems({QStringLiteral("Apropriação")});
    Tipo->SetItemsKey({QStringLiteral("1")});
    Tipo->SetDataSource(DS);
    Tipo->SetDataField(QStringLiteral("TIPO"));
    Ano = fgo::Edit(gbOrcamento, DS, "Ano", QStringLiteral("Ano"), "ANO");
    campos->addWidget(Pk_CtrlOrcamento, 0, 0);
    campos->addWidget(Descricao, 0, 1, 1, 2);
    campos->addWidget(Tipo, 1, 0);
    campos->addWidget(Ano, 1, 1);
    pagina->addWidget(gbOrcamento);

    pcDetalhes = new QTabWidget(KxPagDados);
    pcDetalhes->setObjectName(QStringLiteral("pcDetalhes"));
    tsEmpresas = new QWidget;
    tsEmpresas->setObjectName(QStringLiteral("tsEmpresas"));
    auto* empresas = new QVBoxLayout(tsEmpresas);
    empresas->setContentsMargins(0, 0, 0, 0);
    fraEmpresas = new TFraEmpCtrlOrcamento(tsEmpresas);
    empresas->addWidget(fraEmpresas);
    tsApropriacoes = new QWidget;
    tsApropriacoes->setObjectName(QStringLiteral("tsApropriacoes"));
    auto* apropriacoes = new QVBoxLayout(tsApropriacoes);
    apropriacoes->setContentsMargins(0, 0, 0, 0);
    fraItens = new TFraItemCtrlOrcamento(tsApropriacoes);
    // Items and their months share one tab, each getting half of the height.
    fraPeriodos = new TFraPeriodoItemCtrlOrc(tsApropriacoes);
    apropriacoes->addWidget(fraItens, 1);
    apropriacoes->addWidget(fraPeriodos, 1);
    pcDetalhes->addTab(tsEmpresas, QStringLiteral("Empresas"));
    pcDetalhes->addTab(tsApropriacoes, QStringLiteral("Apropriações"));
    pagina->addWidget(pcDetalhes, 1);

    // Enables and disables the header group as the budget record changes state; the destructor
    // clears this callback.
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
}

TFrmGestaoOrcamento::~TFrmGestaoOrcamento()
{
    DS->OnStateChange = nullptr;
}

void TFrmGestaoOrcamento::FormCreate()
{
    // Order matters: the screen's business first, then each frame bound to its child business,
    // then the base FormCreate. The months frame gets the items business's dataset, which makes it
    // a detail of the current item.
    SetBusiness(m_orcamento);
    fraEmpresas->SetBusiness(m_orcamento->GetEmpresas(), m_orcamento->GetInternalDataSet());
    fraItens->SetBusiness(m_orcamento->GetItens(), m_orcamento->GetInternalDataSet());
    fraPeriodos->SetBusiness(m_orcamento->GetItens()->GetPeriodos(), m_orcamento->GetItens()->GetInternalDataSet());
    TfrmPadraoBusiness::FormCreate();
}

void TFrmGestaoOrcamento::KxPagDadosShow()
{
    TfrmPadraoBusiness::KxPagDadosShow();
    // Each time the data page is shown, the companies tab is selected and the header group is
    // synced with the current state, since OnStateChange fires only on changes.
    pcDetalhes->setCurrentWidget(tsEmpresas);
    DSStateChange();
}

void TFrmGestaoOrcamento::DSStateChange()
{
    gbOrcamento->setEnabled(fgo::Editando(DS));
}
