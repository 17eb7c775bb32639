/*
 * Maintenance screen for physical stock operations, each a header row with a list of place lines.
 * The search page lists every operation in FATOPERFISICA and hands back its code. Moving to the
 * data page opens that operation, its lines and the company lists from the stock data module;
 * moving back or closing the screen closes them again. The header is driven by ToolNavigator1 and
 * the lines by tnOperacao, which is tied to the header as its master. Before-handlers veto a
 * record action by setting trap to false, and after-handlers enable or lock the panels to follow
 * the data sets' state.
 */
#include "manoperacaofisica.h"

#include "config.h"
#include "dm.h"
#include "dmcom.h"
#include "dmestoq.h"
#include "empresa.h"
#include "errormanagehandle.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manoperacaofisica {

// True only for an open set in insert or edit state; a closed set or one in browse state gives
// false.
bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

// Gives 0 when the session's company set is closed or empty. The result becomes the default
// company of a new operation, the company list's parameter and the fallback filter of the place
// look-up.
int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

// Uses the set's own connection and falls back to the default connection, so look-ups and commits
// go through the same connection as the data.
TKxConnection* ConexaoDe(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

}  // namespace manoperacaofisica

TManOperacaoFisica::TManOperacaoFisica(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manoperacaofisica;
    setObjectName(QStringLiteral("ManOperacaoFisica"));
    SetCaption(QStringLiteral("Operação Física de Estoque"));

    // Both sets belong to the shared stock data module; this screen opens, closes and
    // reparameterises them but does not create them.
    qFatOperFisica = DmEstoq()->qFatOperFisica;
    qFatOperFisicaAdj = DmEstoq()->qFatOperFisicaAdj;

    // Search page: the operations, handing back their code.
    lkfOperFisica = new TLookUpForm(KxPagPesquisa);
    lkfOperFisica->setObjectName(QStringLiteral("lkfOperFisica"));
    lkfOperFisica->Title = QStringLiteral("Pesquisar ...");
    // The statement has no company filter, so operations of every company are listed, with the
    // company shown as a column.
    lkfOperFisica->SetSQL({QStringLiteral("SELECT PK_OPERFISICA AS CODIGO, DESCRICAO, FK_EMPRESAS AS EMPRESA "
                                          "FROM FATOPERFISICA")});
    lkfOperFisica->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,EMPRESA");
    lkfOperFisica->TitulosColunas =
        QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\",EMPRESA\"Empresa\"");
    lkfOperFisica->ReturnFromField = QStringLiteral("CODIGO");
    lkfOperFisica->AgregateForm = true;
    lkfOperFisica->AutoExec = true;
    lkfOperFisica->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfOperFisica);

    // Header first and tabs second: each one adds itself to the data page's layout, so this order
    // puts the header above the lines.
    CriaCabecalho();
    CriaOperacoes();
}

TManOperacaoFisica::~TManOperacaoFisica() = default;

void TManOperacaoFisica::CriaCabecalho()
{
    using namespace manoperacaofisica;
    TKxDataSource* ds = DmEstoq()->dsFatOperFisica;
    pnlCabecalho = new QWidget(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grid = new QGridLayout(pnlCabecalho);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 4);
    // Each edit built here is bound to a field of the operation's header through dsFatOperFisica.
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlCabecalho);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    ldbPK_OperFisica = edit("ldbPK_OperFisica", QStringLiteral("Código"), QStringLiteral("PK_OPERFISICA"));
    // Limits the typed code to three characters.
    ldbPK_OperFisica->setMaxLength(3);
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbFK_Empresas = new TLabelDBLookupCmb(pnlCabecalho);
    ldbFK_Empresas->setObjectName(QStringLiteral("ldbFK_Empresas"));
    ldbFK_Empresas->SetCaption(QStringLiteral("Empresa"));
    ldbFK_Empresas->KeyField = QStringLiteral("PK_EMPRESAS");
    ldbFK_Empresas->ListField = QStringLiteral("NOMEEMPRESA");
    ldbFK_Empresas->SetListSource(DmCom()->DsSelEmpresa);
    ldbFK_Empresas->SetDataSource(ds);
    ldbFK_Empresas->SetDataField(QStringLiteral("FK_EMPRESAS"));
    ldbAtivo = new TLabelDbCheckBox(pnlCabecalho);
    ldbAtivo->setObjectName(QStringLiteral("ldbAtivo"));
    ldbAtivo->setText(QStringLiteral("Ativo"));
    // The check box writes "1" or "0" into ATIVO, the same text that Novo sets as the default.
    ldbAtivo->SetValueChecked(QStringLiteral("1"));
    ldbAtivo->SetValueUnchecked(QStringLiteral("0"));
    ldbAtivo->SetDataSource(ds);
    ldbAtivo->SetDataField(QStringLiteral("ATIVO"));

    grid->addWidget(ldbPK_OperFisica, 0, 0);
    grid->addWidget(ldbDescricao, 0, 1, 1, 2);
    grid->addWidget(ldbFK_Empresas, 1, 0, 1, 2);
    grid->addWidget(ldbAtivo, 1, 2);
    grid->setColumnStretch(2, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlCabecalho);

    // A code typed for a new operation must not name another one; the
    // database key still guards the insert.
    ldbPK_OperFisica->OnExit = [this](QWidget*) {
        // The check runs only while a new row is being inserted, because Editar locks the code.
        // When the code repeats, CodigoRepetido has already shown the message and moved focus
        // back, and the EKxAbort ends the exit handling.
        if (qFatOperFisica->State() == dsInsert && CodigoRepetido())
            throw EKxAbort();
    };
}

void TManOperacaoFisica::CriaOperacoes()
{
    using namespace manoperacaofisica;
    TKxDataSource* ds = DmEstoq()->dsFatOperFisicaAdj;
    pgcOperacoes = new QTabWidget(KxPagDados);
    pgcOperacoes->setObjectName(QStringLiteral("pgcOperacoes"));
    auto* page = new QWidget(pgcOperacoes);
    page->setObjectName(QStringLiteral("tsOperacoes"));
    pgcOperacoes->addTab(page, QStringLiteral("Operações"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 4, 12, 12);

    tnOperacao = new TToolNavigator(page);
    tnOperacao->setObjectName(QStringLiteral("tnOperacao"));
    tnOperacao->SetKxDataSet(qFatOperFisicaAdj);
    // Lines change only while their operation is being inserted or edited.
    tnOperacao->SetDataSetDBMestre(qFatOperFisica);
    tnOperacao->OnBeforeManagerRec = [this](int operation, bool& trap) { tnOperacaoBeforeManagerRec(operation, trap); };
    tnOperacao->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnOperacaoAfterManagerRec(operation, erroTrans);
    };
    layout->addWidget(tnOperacao);

    grpDados = new QGroupBox(QStringLiteral("Dados"), page);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* row = new QHBoxLayout(grpDados);
    row->setContentsMargins(12, 28, 12, 12);
    cbTipoLancamento = new TLabelDBComboBox(grpDados);
    cbTipoLancamento->setObjectName(QStringLiteral("cbTipoLancamento"));
    cbTipoLancamento->SetCaption(QStringLiteral("Lançamento"));
    // Keys and texts pair by position: "E" is stored for ENTRADA and "S" for SAÍDA.
    cbTipoLancamento->SetItemsKey({QStringLiteral("E"), QStringLiteral("S")});
    cbTipoLancamento->SetItems({QStringLiteral("ENTRADA"), QStringLiteral("SAÍDA")});
    cbTipoLancamento->SetDataSource(ds);
    cbTipoLancamento->SetDataField(QStringLiteral("TIPOLANCAMENTO"));
    cbTipoBaixa = new TLabelDBComboBox(grpDados);
    cbTipoBaixa->setObjectName(QStringLiteral("cbTipoBaixa"));
    cbTipoBaixa->SetCaption(QStringLiteral("Tipo Baixa"));
    // Stored as "N", "C" or "P" for NORMAL, COMPONENTE and ESTOQUE PADRAO, in that order.
    cbTipoBaixa->SetItemsKey({QStringLiteral("N"), QStringLiteral("C"), QStringLiteral("P")});
    cbTipoBaixa->SetItems({QStringLiteral("NORMAL"), QStringLiteral("COMPONENTE"), QStringLiteral("ESTOQUE PADRAO")});
    cbTipoBaixa->SetDataSource(ds);
    cbTipoBaixa->SetDataField(QStringLiteral("TIPOBAIXA"));
    lcFk_LocalEstoque = new TKxLocateCode(grpDados);
    lcFk_LocalEstoque->setObjectName(QStringLiteral("lcFk_LocalEstoque"));
    lcFk_LocalEstoque->SetCaption(QStringLiteral("Local de Estoque"));
    lcFk_LocalEstoque->LocateTable = QStringLiteral("FATLOCALESTOQUE");
    lcFk_LocalEstoque->SetLocateKeyField(QStringLiteral("PK_LOCALESTOQUE"));
    lcFk_LocalEstoque->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    lcFk_LocalEstoque->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    lcFk_LocalEstoque->SetDataSource(ds);
    lcFk_LocalEstoque->SetDataField(QStringLiteral("FK_LOCALESTOQUE"));
    // The filter is set on entry, so the look-up reflects the header's company at the moment the
    // field is entered.
    lcFk_LocalEstoque->OnEnter = [this](QWidget*) { lcFk_LocalEstoqueEnter(); };
    row->addWidget(cbTipoLancamento, 1);
    row->addWidget(cbTipoBaixa, 1);
    row->addWidget(lcFk_LocalEstoque, 3);
    layout->addWidget(grpDados);

    KxDbGrid1 = new TKxDbGrid(page);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->SetDataSource(ds);
    // Every grid column is read-only and editing triggers are off, so lines change only through
    // the fields in grpDados.
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    KxDbGrid1->Columns() = {coluna(QStringLiteral("TIPOLANCAMENTO"), QStringLiteral("Lançamento"), 100),
                            coluna(QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("Local Estoque"), 320),
                            coluna(QStringLiteral("TIPOBAIXA"), QStringLiteral("Tipo Baixa"), 130)};
    KxDbGrid1->ColumnsChanged();
    KxDbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Turns the stored codes into display text. A null field leaves the text alone and a blank
    // value shows as empty. A place key has its dots removed before the look-up, so "1.234" is
    // looked up as "1234". Any launch other than "E" shows SAÍDA, and any baixa other than "P" or
    // "N" shows COMPONENTE.
    KxDbGrid1->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field)
            return;
        const QString nome = field->FieldName().toUpper();
        const QString valor = text.trimmed();
        if (valor.isEmpty()) {
            text.clear();
            return;
        }
        if (nome == QLatin1String("FK_LOCALESTOQUE"))
            text = DescricaoLocal(QString(valor).remove(QLatin1Char('.')));
        else if (nome == QLatin1String("TIPOLANCAMENTO"))
            text = valor == QLatin1String("E") ? QStringLiteral("ENTRADA") : QStringLiteral("SAÍDA");
        else if (nome == QLatin1String("TIPOBAIXA"))
            text = valor == QLatin1String("P")   ? QStringLiteral("ESTOQUE PADRAO")
                   : valor == QLatin1String("N") ? QStringLiteral("NORMAL")
                                                 : QStringLiteral("COMPONENTE");
    };
    layout->addWidget(KxDbGrid1, 1);

    if (QVBoxLayout* pageLayout = KxLayoutDaPagina(KxPagDados))
        pageLayout->addWidget(pgcOperacoes, 1);
}

// Descriptions are cached by key in m_locais, which AbreOperacao empties each time an operation
// opens. A key that is not an integer, or a key with no row, shows as the key itself. That
// fallback is cached too, so the grid does not query again for it.
QString TManOperacaoFisica::DescricaoLocal(const QString& chave)
{
    const auto lido = m_locais.constFind(chave);
    if (lido != m_locais.constEnd())
        return lido.value();
    bool ok = false;
    const int numero = chave.toInt(&ok);
    QString descricao = chave;
    if (ok) {
        const QVariant achado = KxLocateInfo(manoperacaofisica::ConexaoDe(qFatOperFisicaAdj),
                                             QStringLiteral("FATLOCALESTOQUE"), {QStringLiteral("PK_LOCALESTOQUE")},
                                             {numero}, {QStringLiteral("DESCRICAO")});
        if (!achado.isNull())
            descricao = achado.toList().value(0).toString();
    }
    m_locais.insert(chave, descricao);
    return descricao;
}

// After the base setup, the main navigator is bound to the header set and the screen starts on the
// search page. Both panels stay disabled until Novo or Editar enables them. The place look-up gets
// its action only when the main data module exists.
void TManOperacaoFisica::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatOperFisica);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlCabecalho->setEnabled(false);
    grpDados->setEnabled(false);
    // Operations keep their size: the screen is not stretched.
    setFixedSize(sizeHint().expandedTo(QSize(760, 560)));
    if (TDM* dm = DM())
        lcFk_LocalEstoque->SetLocateAction(dm->FindAction(QStringLiteral("ACTCOMESTTABLOCEST")));
}

void TManOperacaoFisica::FormShow()
{
    TFormPadraoSql::FormShow();
    // The flag is set before Execute, so the search runs on the first show only, even when it
    // fails.
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            lkfOperFisica->Execute();
        });
    }
}

// Called as the screen is destroyed, after any close, so the sets are closed here again even if
// closeEvent never ran.
void TManOperacaoFisica::FormDestroy()
{
    // The module's sets serve the next screen: none is left open here.
    AbreOperacao(false);
    TFormPadraoSql::FormDestroy();
}

void TManOperacaoFisica::closeEvent(QCloseEvent* event)
{
    // Only the data page can refuse the close. When PermiteFechar says no, the event is ignored
    // and every set stays open.
    if (PaginaDadosAtual() && !PermiteFechar()) {
        event->ignore();
        return;
    }
    AbreOperacao(false);
    TFormPadraoSql::closeEvent(event);
}

QString TManOperacaoFisica::ChaveEscolhida() const
{
    // Surrounding blanks are dropped, so "  12 " becomes "12", and an empty code gives "-1".
    const QString key = lkfOperFisica->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

// Opening closes the lines before the header and then reopens the header with the chosen key; a
// key that is not an integer is sent as -1. The company set is parameterised with the session's
// company and the place description cache is emptied. Both open and close go through
// SetDataSetsActive with the same four sets.
void TManOperacaoFisica::AbreOperacao(bool abrir)
{
    using namespace manoperacaofisica;
    TDmCom* dmCom = DmCom();
    if (abrir) {
        bool ok = false;
        const int chave = ChaveEscolhida().toInt(&ok);
        qFatOperFisicaAdj->Close();
        qFatOperFisica->Close();
        qFatOperFisica->SetParamByName(QStringLiteral("PK_OPERFISICA"), ok ? chave : -1);
        qFatOperFisica->Open();
        dmCom->qEmpresa->Close();
        dmCom->qEmpresa->SetParamByName(QStringLiteral("PK_EMPRESAS"), EmpresaDaSessao());
        m_locais.clear();
    }
    SetDataSetsActive({dmCom->qSelEmpresa, dmCom->qEmpresa, qFatOperFisica, qFatOperFisicaAdj}, abrir);
    // After opening, both panels start disabled and the code and company edits are unlocked again,
    // because Editar may have left them disabled.
    if (abrir) {
        ldbFK_Empresas->ReloadList();
        pnlCabecalho->setEnabled(false);
        grpDados->setEnabled(false);
        ldbPK_OperFisica->setEnabled(true);
        ldbFK_Empresas->setEnabled(true);
    }
}

// Opening follows arrival on the data page. Returning to the search page closes the sets and
// refreshes the search, when its form exists, so that saved changes appear in the list.
void TManOperacaoFisica::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagDados) {
        AbreOperacao(true);
    } else {
        AbreOperacao(false);
        if (lkfOperFisica->Form())
            lkfOperFisica->RefreshSearch();
    }
}

// A veto from the base class wins. Otherwise only leaving the data page has to pass
// PermiteSairEdicao, given the page control and the main navigator.
bool TManOperacaoFisica::KxPageControlChanging()
{
    if (!TFormPadraoSql::KxPageControlChanging())
        return false;
    return !PaginaDadosAtual() || PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

// A null code never counts as repeated. Otherwise the table is queried for the key on the header's
// connection; when the key exists, the message is shown and focus moves to the code before true is
// returned.
bool TManOperacaoFisica::CodigoRepetido()
{
    TKxField* codigo = qFatOperFisica->FieldByName(QStringLiteral("PK_OPERFISICA"));
    if (codigo->IsNull())
        return false;
    if (!RecordExistsByValues(manoperacaofisica::ConexaoDe(qFatOperFisica), QStringLiteral("FATOPERFISICA"),
                              {QStringLiteral("PK_OPERFISICA")}, {codigo->AsInteger()}))
        return false;
    Mensagem(QStringLiteral("O Código ") + codigo->AsString().trimmed() + QStringLiteral(" já existe!"), 0);
    ldbPK_OperFisica->setFocus();
    return true;
}

// The controls are checked in the order given, and a missing value is reported through EKxAbort,
// which is caught as false. The repeated-code check runs only for a new row, because an edited row
// keeps its own code.
bool TManOperacaoFisica::ValidaOperacao()
{
    try {
        CheckRequiredControls({ldbFK_Empresas, ldbPK_OperFisica, ldbDescricao});
    } catch (const EKxAbort&) {
        return false;
    }
    if (qFatOperFisica->State() == dsInsert && CodigoRepetido())
        return false;
    return true;
}

bool TManOperacaoFisica::ValidaLinha()
{
    // Lines are checked against the header's company as well as their own three fields; any
    // failure is caught as false.
    try {
        // The line's place belongs to the operation's company: none chosen yet is told here.
        CheckRequiredControls({ldbFK_Empresas, cbTipoLancamento, lcFk_LocalEstoque, cbTipoBaixa});
    } catch (const EKxAbort&) {
        return false;
    }
    return true;
}

void TManOperacaoFisica::lcFk_LocalEstoqueEnter()
{
    // Coming to the place before a company is chosen refuses nothing: the
    // places offered are then the session company's, and the line's save
    // tells the blank company.
    using manoperacaofisica::EmpresaDaSessao;
    TKxField* empresa = qFatOperFisica->FieldByName(QStringLiteral("FK_EMPRESAS"));
    // A null or zero company falls back to the session's company, which is itself 0 when the
    // session has none.
    const qint64 escolhida = empresa->IsNull() || empresa->AsLargeInt() == 0 ? EmpresaDaSessao() : empresa->AsLargeInt();
    // The general setting "UTILIZALOCALORIGDESTESTQ" equal to "1", after trimming, clears the
    // filter so places of every company are offered. Otherwise company 3, for example, gives the
    // filter "Fk_Empresas = 3".
    const bool todasEmpresas =
        GetConfigGeral()->GetValue(QStringLiteral("UTILIZALOCALORIGDESTESTQ")).toString().trimmed() ==
        QLatin1String("1");
    // The company key is an integer column value, never typed text.
    lcFk_LocalEstoque->SetLocateWhere(todasEmpresas ? QString()
                                                    : QStringLiteral("Fk_Empresas = ") + QString::number(escolhida));
}

// The base handler runs first, and once it has vetoed (trap false) nothing more is asked. Deletar
// then depends on the user's confirmation. Gravar first validates, then writes the description
// upper-cased, touching the field only when its text would change.
void TManOperacaoFisica::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        trap = ValidaOperacao();
        if (!trap)
            break;
        TKxField* descricao = qFatOperFisica->FieldByName(QStringLiteral("DESCRICAO"));
        const QString maiuscula = descricao->AsString().toUpper();
        if (descricao->AsString() != maiuscula)
            descricao->SetAsString(maiuscula);
        break;
    }
    default:
        break;
    }
}

// After the base handler: Novo opens the header with the session company and ATIVO "1" filled in,
// and Editar locks the code and the company. A successful save or delete commits any open
// transaction on the header's connection, unlocks those two edits and disables the header. A
// failed save shows its message and disables the header; a failed delete only shows its message.
// Whatever the action, grpDados is then enabled only while a line is in insert or edit.
void TManOperacaoFisica::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manoperacaofisica;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        pnlCabecalho->setEnabled(true);
        qFatOperFisica->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(EmpresaDaSessao());
        // As the table's default: the look-ups of the documents offer active operations only.
        qFatOperFisica->FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        ldbFK_Empresas->setFocus();
        break;
    case kxNavEditar:
        pnlCabecalho->setEnabled(true);
        ldbPK_OperFisica->setEnabled(false);
        ldbFK_Empresas->setEnabled(false);
        ldbDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar) {
                MensagemErroGravar();
                pnlCabecalho->setEnabled(false);
            } else {
                MensagemErroExcluir();
            }
            break;
        }
        {
            TKxConnection* connection = ConexaoDe(qFatOperFisica);
            if (connection->InTransaction())
                connection->Commit();
        }
        ldbPK_OperFisica->setEnabled(true);
        ldbFK_Empresas->setEnabled(true);
        pnlCabecalho->setEnabled(false);
        break;
    case kxNavCancelar:
        ldbPK_OperFisica->setEnabled(true);
        ldbFK_Empresas->setEnabled(true);
        pnlCabecalho->setEnabled(false);
        break;
    default:
        break;
    }
    grpDados->setEnabled(Editando(qFatOperFisicaAdj));
}

// No base handler runs here. A line delete depends on the user's confirmation and a line save on
// ValidaLinha; any other action is left as the navigator set it.
void TManOperacaoFisica::tnOperacaoBeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaLinha();
        break;
    default:
        break;
    }
}

// Novo and Editar open the line fields and focus the launch type. Other actions leave them enabled
// only while the line set is still editing. The grid is disabled while a line is in insert or
// edit, and enabled otherwise.
void TManOperacaoFisica::tnOperacaoAfterManagerRec(int operation, bool)
{
    using namespace manoperacaofisica;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        cbTipoLancamento->setFocus();
        break;
    default:
        grpDados->setEnabled(Editando(qFatOperFisicaAdj));
        break;
    }
    KxDbGrid1->setEnabled(!Editando(qFatOperFisicaAdj));
}
