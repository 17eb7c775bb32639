#include "mantabrateiocc.h"

#include "empresa.h"
#include "errormanagehandle.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace mantabrateiocc {

const QString kTabelaEmUso =
    QStringLiteral("Tabela de rateio de centro de custo não pode ser excluída !!!\rJá utilizada no pedido !!!");
const QString kCodigoRepetido = QStringLiteral("Código da tabela de rateio já cadastrado !!!");
const QString kRateioCompleto = QStringLiteral("Rateio já totalizou 100% !!!");
const QString kRateioAcima = QStringLiteral("Total de rateio superior a 100% !!!");
const QString kPercentualNegativo = QStringLiteral("O campo Perc.Rateio não pode ser negativo!");
const QString kSemApropriacao = QStringLiteral("Este centro de custo não está cadastrado na apropriação financeira");

TKxDecimal Cem() { return TKxDecimal(100, 0); }

TKxDecimal Percentual(const TKxField* field)
{
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->State() == dsInsert || dataSet->State() == dsEdit;
}

}  // namespace mantabrateiocc

TManTabRateioCC::TManTabRateioCC(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace mantabrateiocc;
    setObjectName(QStringLiteral("ManTabRateioCC"));
    SetCaption(QStringLiteral("Manutenção de tabela de rateio por centro de custo"));

    qRateioCC = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FATRATEIOCC WHERE PK_RATEIOCC = :PK_RATEIOCC"), this);
    qRateioCC->Name = QStringLiteral("qRateioCC");
    qRateioCCAdj = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT * FROM FATRATEIOCCADJ WHERE FK_RATEIOCC = :PK_RATEIOCC"), this);
    qRateioCCAdj->Name = QStringLiteral("qRateioCCAdj");
    qRateioCCAdj->SetMasterTable(qRateioCC);
    // Code and description are kept in upper case.
    qRateioCC->BeforePost = [](TKxClientDataSet* dataSet) {
        for (const char* name : {"CODIGOTAB", "DESCRICAO"}) {
            TKxField* field = dataSet->FieldByName(QString::fromLatin1(name));
            if (!field->IsNull() && field->AsString() != field->AsString().toUpper())
                field->SetAsString(field->AsString().toUpper());
        }
    };
    m_dsRateioCC = new TKxDataSource(this);
    m_dsRateioCC->SetDataSet(qRateioCC);
    m_dsRateioCCAdj = new TKxDataSource(this);
    m_dsRateioCCAdj->SetDataSet(qRateioCCAdj);

    // Search page: the tables, handing back their key.
    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_RATEIOCC, CODIGOTAB, DESCRICAO, PADRAO FROM FATRATEIOCC")});
    LookUpForm1->VisibleColumns = QStringLiteral("PK_RATEIOCC,CODIGOTAB,DESCRICAO,PADRAO");
    LookUpForm1->TitulosColunas = QStringLiteral(
        "PK_RATEIOCC\"Código\",CODIGOTAB\"Tabela\",DESCRICAO\"Descrição\",PADRAO\"Padrão\"");
    LookUpForm1->ColumnsCaptions = {QStringLiteral("PADRAO;0,1;Não,Sim")};
    LookUpForm1->ReturnFromField = QStringLiteral("PK_RATEIOCC");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    CriaCabecalho();
    CriaRateio();
}

TManTabRateioCC::~TManTabRateioCC() = default;

void TManTabRateioCC::CriaCabecalho()
{
    using namespace mantabrateiocc;
    pnlCabecalho = new QWidget(KxPagDados);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    auto* grid = new QGridLayout(pnlCabecalho);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 4);
    auto edit = [this](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlCabecalho);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(m_dsRateioCC);
        e->SetDataField(field);
        return e;
    };
    ldbCodigo = edit("ldbCodigo", QStringLiteral("Código"), QStringLiteral("CODIGOTAB"));
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbckbPadrao = new TLabelDbCheckBox(pnlCabecalho);
    ldbckbPadrao->setObjectName(QStringLiteral("ldbckbPadrao"));
    ldbckbPadrao->setText(QStringLiteral("Tabela Padrão"));
    ldbckbPadrao->SetValueChecked(QStringLiteral("1"));
    ldbckbPadrao->SetValueUnchecked(QStringLiteral("0"));
    ldbckbPadrao->SetDataSource(m_dsRateioCC);
    ldbckbPadrao->SetDataField(QStringLiteral("PADRAO"));
    ldblcbFK_ApropFinan = new TKxLocateCode(pnlCabecalho);
    ldblcbFK_ApropFinan->setObjectName(QStringLiteral("ldblcbFK_ApropFinan"));
    ldblcbFK_ApropFinan->SetCaption(QStringLiteral("Apropriação Financeira"));
    ldblcbFK_ApropFinan->LocateTable = QStringLiteral("FINAPROPFINAN");
    ldblcbFK_ApropFinan->SetLocateKeyField(QStringLiteral("PK_APROPFINAN"));
    ldblcbFK_ApropFinan->LocateVirtualField = QStringLiteral("APELIDO");
    ldblcbFK_ApropFinan->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    ldblcbFK_ApropFinan->SetDataSource(m_dsRateioCC);
    ldblcbFK_ApropFinan->SetDataField(QStringLiteral("FK_APROPFINAN"));
    grid->addWidget(ldbCodigo, 0, 0);
    grid->addWidget(ldbDescricao, 0, 1, 1, 2);
    grid->addWidget(ldbckbPadrao, 0, 3);
    grid->addWidget(ldblcbFK_ApropFinan, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlCabecalho);

    // A code typed for a new table must not name another one.
    ldbCodigo->OnExit = [this](QWidget*) {
        if (qRateioCC->State() != dsInsert)
            return;
        const QString codigo = ldbCodigo->displayText().trimmed().toUpper();
        if (codigo.isEmpty())
            return;
        if (RecordExistsByValues(qRateioCC->Connection(), QStringLiteral("FATRATEIOCC"),
                                 {QStringLiteral("CODIGOTAB")}, {codigo})) {
            Mensagem(kCodigoRepetido, 0);
            throw EKxAbort();
        }
    };
}

void TManTabRateioCC::CriaRateio()
{
    using namespace mantabrateiocc;
    auto* area = new QWidget(KxPagDados);
    area->setObjectName(QStringLiteral("pnlItens"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(12, 4, 12, 12);

    tnRateio = new TToolNavigator(area);
    tnRateio->setObjectName(QStringLiteral("tnRateio"));
    tnRateio->SetKxDataSet(qRateioCCAdj);
    // Rows change only while the table itself is being inserted or edited.
    tnRateio->SetDataSetDBMestre(qRateioCC);
    tnRateio->OnBeforeManagerRec = [this](int operation, bool& trap) { tnRateioBeforeManagerRec(operation, trap); };
    tnRateio->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnRateioAfterManagerRec(operation, erroTrans);
    };
    layout->addWidget(tnRateio);

    grdRateio = new TKxDbGrid(area);
    grdRateio->setObjectName(QStringLiteral("grdRateio"));
    grdRateio->SetDataSource(m_dsRateioCCAdj);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdRateio->Columns() = {coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro Custo"), 100),
                            coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Descrição"), 320),
                            coluna(QStringLiteral("PERCRATEIO"), QStringLiteral("Perc.Rateio"), 90)};
    grdRateio->ColumnsChanged();
    grdRateio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRateio->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || field->FieldName().compare(QLatin1String("FK_CENTROCUSTO"), Qt::CaseInsensitive) != 0)
            return;
        // The text is the painted row's key.
        bool ok = false;
        const int chave = QString(text).remove(QLatin1Char('.')).trimmed().toInt(&ok);
        if (!ok) {
            text.clear();
            return;
        }
        const QPair<QString, QString> centro = CentroCusto(chave);
        // The second column of the same key shows the description.
        const bool descricao = grdRateio->Columns().size() > 1 && &column == &grdRateio->Columns().at(1);
        text = descricao ? centro.second : centro.first;
    };
    layout->addWidget(grdRateio, 1);

    pnlRateio = new QWidget(area);
    pnlRateio->setObjectName(QStringLiteral("pnlRateio"));
    auto* row = new QHBoxLayout(pnlRateio);
    row->setContentsMargins(0, 24, 0, 0);
    ldbFK_CentroCusto = new TKxLocateCode(pnlRateio);
    ldbFK_CentroCusto->setObjectName(QStringLiteral("ldbFK_CentroCusto"));
    ldbFK_CentroCusto->SetCaption(QStringLiteral("Centro Custo"));
    ldbFK_CentroCusto->LocateTable = QStringLiteral("CONCENTROCUSTO");
    ldbFK_CentroCusto->SetLocateKeyField(QStringLiteral("PK_CENTROCUSTO"));
    ldbFK_CentroCusto->LocateVirtualField = QStringLiteral("CODIGO");
    ldbFK_CentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    ldbFK_CentroCusto->SetDataSource(m_dsRateioCCAdj);
    ldbFK_CentroCusto->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    // Only the active cost centres of the session company.
    ldbFK_CentroCusto->OnEnter = [this](QWidget*) {
        ldbFK_CentroCusto->SetLocateWhere(QStringLiteral("FK_EMPRESAS = ") + QString::number(mantabrateiocc::EmpresaDaSessao()) +
                                          QStringLiteral(" AND ATIVO = '1'"));
    };
    ldbPercRateio = new TLabelDBEdit(pnlRateio);
    ldbPercRateio->setObjectName(QStringLiteral("ldbPercRateio"));
    ldbPercRateio->SetCaption(QStringLiteral("Perc.Rateio"));
    ldbPercRateio->SetDataSource(m_dsRateioCCAdj);
    ldbPercRateio->SetDataField(QStringLiteral("PERCRATEIO"));
    // Warned on leaving; the save itself refuses a total above 100.
    ldbPercRateio->OnExit = [this](QWidget*) {
        if (!Editando(qRateioCCAdj))
            return;
        const TKxDecimal perc = Percentual(qRateioCCAdj->FieldByName(QStringLiteral("PERCRATEIO")));
        if (m_total - m_percOriginal + perc > Cem()) {
            Mensagem(kRateioAcima, 0);
            throw EKxAbort();
        }
        // Back to the cost centre once the focus has settled, while the row is
        // still open (a click on the row's Gravar closes it first).
        QTimer::singleShot(0, ldbFK_CentroCusto, [this] {
            if (Editando(qRateioCCAdj) && ldbFK_CentroCusto->isEnabled() && ldbFK_CentroCusto->isVisible())
                ldbFK_CentroCusto->setFocus(Qt::OtherFocusReason);
        });
    };
    edtTotalRateio = new TKxEdit(pnlRateio);
    edtTotalRateio->setObjectName(QStringLiteral("edtTotalRateio"));
    edtTotalRateio->SetCaption(QStringLiteral("Total Rateio %"));
    edtTotalRateio->setReadOnly(true);
    edtTotalRateio->setFocusPolicy(Qt::NoFocus);
    edtTotalRateio->setAlignment(Qt::AlignRight);
    row->addWidget(ldbFK_CentroCusto, 2);
    row->addWidget(ldbPercRateio, 1);
    row->addStretch(1);
    row->addWidget(edtTotalRateio, 1);
    layout->addWidget(pnlRateio);

    if (QVBoxLayout* page = KxLayoutDaPagina(KxPagDados))
        page->addWidget(area, 1);
}

void TManTabRateioCC::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qRateioCC);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlCabecalho->setEnabled(false);
    pnlRateio->setEnabled(false);
    MostraTotal();
}

void TManTabRateioCC::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManTabRateioCC::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    TFormPadraoSql::closeEvent(event);
}

void TManTabRateioCC::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2 || params.at(0).toString().trimmed().toUpper() != QLatin1String("PEDIDO"))
        return;
    bool ok = false;
    const int chave = params.at(1).toString().trimmed().toInt(&ok);
    if (!ok)
        return;
    m_chaveMensagem = QString::number(chave);
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    if (KxPageControl->currentWidget() != KxPagDados)
        KxPageControl->setCurrentWidget(KxPagDados);
    else
        AbreTabela();
}

QString TManTabRateioCC::ChaveEscolhida() const
{
    if (!m_chaveMensagem.isEmpty())
        return m_chaveMensagem;
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("PK_RATEIOCC")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManTabRateioCC::AbreTabela()
{
    bool ok = false;
    const int chave = ChaveEscolhida().toInt(&ok);
    qRateioCCAdj->Close();
    qRateioCC->Close();
    qRateioCC->SetParamByName(QStringLiteral("PK_RATEIOCC"), ok ? chave : -1);
    qRateioCC->Open();
    if (!qRateioCCAdj->Active())
        qRateioCCAdj->Open();
    CalculaTotal();
    pnlCabecalho->setEnabled(false);
    pnlRateio->setEnabled(false);
    grdRateio->setEnabled(true);
}

void TManTabRateioCC::CalculaTotal()
{
    using namespace mantabrateiocc;
    m_total = TKxDecimal(0, 4);
    if (qRateioCC->Active() && !qRateioCC->IsEmpty() &&
        !qRateioCC->FieldByName(QStringLiteral("PK_RATEIOCC"))->IsNull()) {
        std::unique_ptr<TKxDataSet> soma(TKxDataSet::CreateQuery(QStringLiteral(
            "SELECT SUM(PERCRATEIO) AS TOTALRATEIO FROM FATRATEIOCCADJ WHERE FK_RATEIOCC = :FK_RATEIOCC")));
        soma->SetConnection(qRateioCC->Connection());
        soma->SetParamByName(QStringLiteral("FK_RATEIOCC"),
                             qRateioCC->FieldByName(QStringLiteral("PK_RATEIOCC"))->AsInteger());
        soma->Open();
        if (!soma->IsEmpty())
            m_total = Percentual(soma->Fields(0));
    }
    MostraTotal();
}

void TManTabRateioCC::SomaLinhas()
{
    using namespace mantabrateiocc;
    m_total = TKxDecimal(0, 4);
    if (qRateioCCAdj->Active() && !qRateioCCAdj->IsEmpty()) {
        const TKxBookmark bookmark = qRateioCCAdj->GetBookmark();
        qRateioCCAdj->DisableControls();
        for (qRateioCCAdj->First(); !qRateioCCAdj->Eof(); qRateioCCAdj->Next())
            m_total += Percentual(qRateioCCAdj->FieldByName(QStringLiteral("PERCRATEIO")));
        qRateioCCAdj->GotoBookmark(bookmark);
        qRateioCCAdj->EnableControls();
    }
    MostraTotal();
}

void TManTabRateioCC::MostraTotal()
{
    // Rounded exactly first: the double only carries the two decimals shown.
    const QString mascara = QStringLiteral("##0.00");
    edtTotalRateio->setText(FormatByMask(mascara, RoundByMask(mascara, m_total).ToDouble()));
}

QPair<QString, QString> TManTabRateioCC::CentroCusto(int chave)
{
    const auto it = m_centrosCusto.constFind(chave);
    if (it != m_centrosCusto.constEnd())
        return it.value();
    QPair<QString, QString> result;
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT CODIGO, DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :PK_CENTROCUSTO")));
    query->SetConnection(qRateioCCAdj->Connection());
    query->SetParamByName(QStringLiteral("PK_CENTROCUSTO"), chave);
    query->Open();
    if (!query->IsEmpty())
        result = {query->Fields(0)->AsString(), query->Fields(1)->AsString()};
    m_centrosCusto.insert(chave, result);
    return result;
}

void TManTabRateioCC::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        qRateioCCAdj->Close();
        qRateioCC->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbreTabela();
    }
}

bool TManTabRateioCC::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManTabRateioCC::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace mantabrateiocc;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar: {
        const QVariant chave = qRateioCC->FieldByName(QStringLiteral("PK_RATEIOCC"))->Value();
        if (RecordExistsByValues(qRateioCC->Connection(), QStringLiteral("FATPEDIDO"), {QStringLiteral("FK_RATEIOCC")},
                                 {chave})) {
            Mensagem(kTabelaEmUso, 0);
            trap = false;
            return;
        }
        trap = ConfirmaExclusao();
        break;
    }
    case kxNavGravar:
        try {
            CheckRequiredControls({ldbCodigo, ldbDescricao, ldblcbFK_ApropFinan});
        } catch (const EKxAbort&) {
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManTabRateioCC::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace mantabrateiocc;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlCabecalho->setEnabled(true);
        ldbCodigo->setFocus();
        // The rows the table already has count towards the 100.
        SomaLinhas();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            break;
        }
        {
            TKxConnection* connection = qRateioCC->Connection() ? qRateioCC->Connection() : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
        }
        if (operation == kxNavGravar)
            pnlCabecalho->setEnabled(false);
        else
            CalculaTotal();
        break;
    case kxNavCancelar:
        pnlCabecalho->setEnabled(false);
        SomaLinhas();
        break;
    default:
        break;
    }
    pnlRateio->setEnabled(Editando(qRateioCCAdj));
    grdRateio->setEnabled(!Editando(qRateioCCAdj));
}

bool TManTabRateioCC::ValidaLinha()
{
    using namespace mantabrateiocc;
    try {
        CheckRequiredControls({ldbFK_CentroCusto, ldbPercRateio});
    } catch (const EKxAbort&) {
        return false;
    }
    // A negative share would let another row take more than the whole value.
    if (Percentual(qRateioCCAdj->FieldByName(QStringLiteral("PERCRATEIO"))).Sign() < 0) {
        Mensagem(kPercentualNegativo, 0);
        ldbPercRateio->setFocus();
        return false;
    }
    const QVariant centro = qRateioCCAdj->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->Value();
    if (!RecordExistsByValues(qRateioCCAdj->Connection(), QStringLiteral("FINAPROPFINANCCUSTO"),
                              {QStringLiteral("FK_CENTROCUSTO")}, {centro})) {
        Mensagem(kSemApropriacao, 0);
        ldbFK_CentroCusto->setFocus();
        return false;
    }
    // A table never splits a value into more than the value.
    const TKxDecimal perc = Percentual(qRateioCCAdj->FieldByName(QStringLiteral("PERCRATEIO")));
    if (m_total - m_percOriginal + perc > Cem()) {
        Mensagem(kRateioAcima, 0);
        ldbPercRateio->setFocus();
        return false;
    }
    return true;
}

void TManTabRateioCC::tnRateioBeforeManagerRec(int operation, bool& trap)
{
    using namespace mantabrateiocc;
    switch (operation) {
    case kxNavNovo:
        if (m_total >= Cem()) {
            Mensagem(kRateioCompleto, 0);
            trap = false;
        }
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        if (trap) {
            m_total -= Percentual(qRateioCCAdj->FieldByName(QStringLiteral("PERCRATEIO")));
            MostraTotal();
        }
        break;
    case kxNavGravar:
        trap = ValidaLinha();
        break;
    default:
        break;
    }
}

void TManTabRateioCC::tnRateioAfterManagerRec(int operation, bool erroTrans)
{
    using namespace mantabrateiocc;
    switch (operation) {
    case kxNavNovo:
        m_percOriginal = TKxDecimal(0, 4);
        qRateioCCAdj->FieldByName(QStringLiteral("PERCRATEIO"))->SetAsBCD((Cem() - m_total).Rescaled(4));
        break;
    case kxNavEditar:
        m_percOriginal = Percentual(qRateioCCAdj->FieldByName(QStringLiteral("PERCRATEIO")));
        break;
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        else
            SomaLinhas();
        break;
    default:
        break;
    }
    const bool editando = Editando(qRateioCCAdj);
    pnlRateio->setEnabled(editando);
    grdRateio->setEnabled(!editando);
    if (editando && (operation == kxNavNovo || operation == kxNavEditar))
        ldbFK_CentroCusto->setFocus();
}
