#include "manserienota.h"

#include "cooperador.h"
#include "dmcom.h"
#include "dmfatfis.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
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

namespace manserienota {

const QString kNegativo = QStringLiteral("Número da nota não pode ser negativo");
const QString kEmpresaRepetida = QStringLiteral("Empresa já cadastrada nesta série.");

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

// Codes, descriptions and species are kept in capitals, without the spaces
// around them (the code is checked for repeats that way).
void Maiusculas(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    const QString valor = field->AsString().trimmed().toUpper();
    if (!field->IsNull() && field->AsString() != valor)
        field->SetAsString(valor);
}

int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

}  // namespace manserienota

TManSerieNota::TManSerieNota(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manserienota;
    setObjectName(QStringLiteral("ManSerieNota"));
    SetCaption(QStringLiteral("Séries de Nota Fiscal"));

    qFatSerieNota = DmFatFis()->qFatSerieNota;
    qFatSerieNotaEmpresa = DmFatFis()->qFatSerieNotaEmpresa;

    // The other series, for the secondary series; never the series itself.
    m_qSeries = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_SERIENOTA, DESCRICAO FROM FATSERIENOTA WHERE PK_SERIENOTA <> :PK_SERIENOTA "
                       "ORDER BY DESCRICAO"),
        this);
    m_qSeries->Name = QStringLiteral("qSelSerieNota");
    m_qSeries->SetRefreshCache(false);
    m_dsSeries = new TKxDataSource(this);
    m_dsSeries->SetDataSet(m_qSeries);
    // The names the company grid shows.
    m_qNomesEmpresas = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_EMPRESAS, NOMEEMPRESA, NOME FROM VIEWALLEMPRESAS"), this);
    m_qNomesEmpresas->Name = QStringLiteral("qNomesEmpresas");
    m_qNomesEmpresas->SetRefreshCache(false);

    // Search page: the series, handing back their code.
    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_SERIENOTA AS SERIE, DESCRICAO FROM FATSERIENOTA")});
    LookUpForm1->VisibleColumns = QStringLiteral("SERIE,DESCRICAO");
    LookUpForm1->TitulosColunas = QStringLiteral("SERIE\"Série\",DESCRICAO\"Descrição\"");
    LookUpForm1->ReturnFromField = QStringLiteral("SERIE");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    CriaDados();
    CriaEmpresas();
}

TManSerieNota::~TManSerieNota() = default;

void TManSerieNota::CriaDados()
{
    using namespace manserienota;
    TKxDataSource* ds = DmFatFis()->dsFatSerieNota;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    edtCodigo = edit("edtCodigo", QStringLiteral("Código"), QStringLiteral("PK_SERIENOTA"));
    edtDescricao = edit("edtDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    edtEspecie = edit("edtEspecie", QStringLiteral("Espécie"), QStringLiteral("ESPECIE"));
    edtModeloDocto = edit("edtModeloDocto", QStringLiteral("Modelo Docto"), QStringLiteral("MODELODOCTO"));
    edtSerie = edit("edtSerie", QStringLiteral("Serie"), QStringLiteral("SERIE"));
    ckbMoverSerie = new TLabelDbCheckBox(grpDados);
    ckbMoverSerie->setObjectName(QStringLiteral("ckbMoverSerie"));
    ckbMoverSerie->setText(QStringLiteral("Mover série para liberação fiscal"));
    ckbMoverSerie->SetValueChecked(QStringLiteral("1"));
    ckbMoverSerie->SetValueUnchecked(QStringLiteral("0"));
    ckbMoverSerie->SetDataSource(ds);
    ckbMoverSerie->SetDataField(QStringLiteral("MOVERSERIEPARALIBERACAOFISCAL"));
    cmbSerieSecundaria = new TLabelDBLookupCmb(grpDados);
    cmbSerieSecundaria->setObjectName(QStringLiteral("cmbSerieSecundaria"));
    cmbSerieSecundaria->SetCaption(QStringLiteral("Série Secundaria"));
    cmbSerieSecundaria->KeyField = QStringLiteral("PK_SERIENOTA");
    cmbSerieSecundaria->ListField = QStringLiteral("DESCRICAO");
    cmbSerieSecundaria->SetListSource(m_dsSeries);
    cmbSerieSecundaria->SetDataSource(ds);
    cmbSerieSecundaria->SetDataField(QStringLiteral("FK_SERIE"));

    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtDescricao, 0, 1, 1, 3);
    grid->addWidget(edtEspecie, 1, 0);
    grid->addWidget(edtModeloDocto, 1, 1);
    grid->addWidget(edtSerie, 1, 2);
    grid->addWidget(ckbMoverSerie, 2, 0, 1, 2);
    grid->addWidget(cmbSerieSecundaria, 2, 2, 1, 2);
    grid->setColumnStretch(3, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

void TManSerieNota::CriaEmpresas()
{
    using namespace manserienota;
    TKxDataSource* ds = DmFatFis()->dsFatSerieNotaEmpresa;
    pgcEmpresas = new QTabWidget(KxPagDados);
    pgcEmpresas->setObjectName(QStringLiteral("pgcEmpresas"));
    auto* page = new QWidget(pgcEmpresas);
    page->setObjectName(QStringLiteral("tsEmpresas"));
    pgcEmpresas->addTab(page, QStringLiteral("Sequência de notas por empresa"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 4, 12, 12);

    tnEmpresaSerie = new TToolNavigator(page);
    tnEmpresaSerie->setObjectName(QStringLiteral("tnEmpresaSerie"));
    tnEmpresaSerie->SetKxDataSet(qFatSerieNotaEmpresa);
    // Rows change only while the series itself is being inserted or edited.
    tnEmpresaSerie->SetDataSetDBMestre(qFatSerieNota);
    tnEmpresaSerie->OnBeforeManagerRec = [this](int operation, bool& trap) {
        tnEmpresaSerieBeforeManagerRec(operation, trap);
    };
    tnEmpresaSerie->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnEmpresaSerieAfterManagerRec(operation, erroTrans);
    };
    layout->addWidget(tnEmpresaSerie);

    grdEmpresaSerie = new TKxDbGrid(page);
    grdEmpresaSerie->setObjectName(QStringLiteral("grdEmpresaSerie"));
    grdEmpresaSerie->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdEmpresaSerie->Columns() = {coluna(QStringLiteral("FK_EMPRESA"), QStringLiteral("Empresa"), 360),
                                  coluna(QStringLiteral("PROXIMANOTA"), QStringLiteral("Próxima Nota"), 100)};
    grdEmpresaSerie->ColumnsChanged();
    grdEmpresaSerie->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEmpresaSerie->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field || field->FieldName().compare(QLatin1String("FK_EMPRESA"), Qt::CaseInsensitive) != 0)
            return;
        // The text is the painted row's key.
        bool ok = false;
        const int chave = QString(text).remove(QLatin1Char('.')).trimmed().toInt(&ok);
        text = ok ? m_nomesEmpresas.value(chave) : QString();
    };
    layout->addWidget(grdEmpresaSerie, 1);

    grpEmpresas = new QGroupBox(QStringLiteral("Empresas"), page);
    grpEmpresas->setObjectName(QStringLiteral("grpEmpresas"));
    auto* row = new QHBoxLayout(grpEmpresas);
    row->setContentsMargins(12, 28, 12, 12);
    cmbEmpresa = new TLabelDBLookupCmb(grpEmpresas);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->SetCaption(QStringLiteral("Empresa"));
    cmbEmpresa->KeyField = QStringLiteral("PK_EMPRESAS");
    cmbEmpresa->ListField = QStringLiteral("NOMEEMPRESA");
    cmbEmpresa->SetListSource(DmCom()->DsSelEmpresa);
    cmbEmpresa->SetDataSource(ds);
    cmbEmpresa->SetDataField(QStringLiteral("FK_EMPRESA"));
    cmbEmpresa->OnExit = [this](QWidget*) {
        if (Editando(qFatSerieNotaEmpresa) && !ChecaEmpresaPreenchida())
            throw EKxAbort();
    };
    edtProximaNota = new TLabelDBEdit(grpEmpresas);
    edtProximaNota->setObjectName(QStringLiteral("edtProximaNota"));
    edtProximaNota->SetCaption(QStringLiteral("Próxima Nota"));
    edtProximaNota->SetDataSource(ds);
    edtProximaNota->SetDataField(QStringLiteral("PROXIMANOTA"));
    edtProximaNota->OnExit = [this](QWidget*) {
        if (Editando(qFatSerieNotaEmpresa) && !ChecaProximaNota())
            throw EKxAbort();
    };
    row->addWidget(cmbEmpresa, 3);
    row->addWidget(edtProximaNota, 1);
    row->addStretch(1);
    layout->addWidget(grpEmpresas);

    if (QVBoxLayout* pageLayout = KxLayoutDaPagina(KxPagDados))
        pageLayout->addWidget(pgcEmpresas, 1);
}

void TManSerieNota::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatSerieNota);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
    grpEmpresas->setEnabled(false);
    // Which series follows another is the administrator's business.
    cmbSerieSecundaria->setVisible(GetCooperador()->AdminLogin());
}

void TManSerieNota::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManSerieNota::FormDestroy()
{
    // The module's sets serve the next screen: none is left open or bound here.
    FechaSerie();
    TFormPadraoSql::FormDestroy();
}

void TManSerieNota::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    FechaSerie();
    TFormPadraoSql::closeEvent(event);
}

QString TManSerieNota::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("SERIE")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManSerieNota::AbreSerie()
{
    const QString chave = ChaveEscolhida();
    qFatSerieNotaEmpresa->Close();
    qFatSerieNota->Close();
    qFatSerieNota->SetParamByName(QStringLiteral("PK_SERIENOTA"), chave);
    qFatSerieNota->Open();
    AbreListas();
    AbreEmpresas();
    // The document model the NF-e routines test has two characters.
    edtModeloDocto->setMaxLength(2);
    grpDados->setEnabled(false);
    grpEmpresas->setEnabled(false);
    grdEmpresaSerie->setEnabled(true);
    edtCodigo->setEnabled(true);
    cmbEmpresa->setEnabled(true);
}

void TManSerieNota::AbreEmpresas()
{
    using namespace manserienota;
    const QString chave = qFatSerieNota->IsEmpty() ? QStringLiteral("-1") : Texto(qFatSerieNota, "PK_SERIENOTA");
    qFatSerieNotaEmpresa->Close();
    qFatSerieNotaEmpresa->SetParamByName(QStringLiteral("PK_SERIENOTA"), chave);
    qFatSerieNotaEmpresa->Open();
}

void TManSerieNota::AbreListas()
{
    using namespace manserienota;
    TDmCom* dmCom = DmCom();
    dmCom->qEmpresa->Close();
    dmCom->qEmpresa->SetParamByName(QStringLiteral("PK_EMPRESAS"), EmpresaDaSessao());
    dmCom->qEmpresa->Open();
    dmCom->qSelEmpresa->Close();
    dmCom->qSelEmpresa->Open();
    cmbEmpresa->ReloadList();

    m_nomesEmpresas.clear();
    m_qNomesEmpresas->Close();
    m_qNomesEmpresas->Open();
    for (m_qNomesEmpresas->First(); !m_qNomesEmpresas->Eof(); m_qNomesEmpresas->Next())
        m_nomesEmpresas.insert(m_qNomesEmpresas->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsInteger(),
                               m_qNomesEmpresas->FieldByName(QStringLiteral("NOME"))->AsString());

    RecarregaSeries(qFatSerieNota->IsEmpty() ? QString() : Texto(qFatSerieNota, "PK_SERIENOTA"));
}

void TManSerieNota::RecarregaSeries(const QString& exceto)
{
    m_qSeries->Close();
    // An empty text, never null: a null would leave no series at all.
    m_qSeries->SetParamByName(QStringLiteral("PK_SERIENOTA"), exceto.isNull() ? QStringLiteral("") : exceto);
    m_qSeries->Open();
    cmbSerieSecundaria->ReloadList();
}

void TManSerieNota::FechaSerie()
{
    qFatSerieNotaEmpresa->Close();
    qFatSerieNota->Close();
    DmCom()->qEmpresa->Close();
    DmCom()->qSelEmpresa->Close();
    m_qNomesEmpresas->Close();
    m_qSeries->Close();
}

void TManSerieNota::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        FechaSerie();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbreSerie();
    }
}

bool TManSerieNota::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManSerieNota::ValidaSerie()
{
    using namespace manserienota;
    const QString codigo = Texto(qFatSerieNota, "PK_SERIENOTA").toUpper();
    if (codigo.isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Serie"));
        edtCodigo->setFocus();
        return false;
    }
    if (qFatSerieNota->State() == dsInsert
        && RecordExistsByValues(qFatSerieNota->Connection() ? qFatSerieNota->Connection() : TKxConnection::GetDefault(),
                                QStringLiteral("FATSERIENOTA"), {QStringLiteral("PK_SERIENOTA")}, {codigo})) {
        Mensagem(QStringLiteral("O Codigo ") + codigo + QStringLiteral(" já existe!"), 0);
        edtCodigo->setFocus();
        return false;
    }
    if (Texto(qFatSerieNota, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descricao"));
        edtDescricao->setFocus();
        return false;
    }
    return true;
}

void TManSerieNota::AcertaSerieDasEmpresas()
{
    const QVariant serie = qFatSerieNota->FieldByName(QStringLiteral("PK_SERIENOTA"))->Value();
    if (!qFatSerieNotaEmpresa->Active() || qFatSerieNotaEmpresa->IsEmpty())
        return;
    const TKxBookmark bookmark = qFatSerieNotaEmpresa->GetBookmark();
    qFatSerieNotaEmpresa->DisableControls();
    try {
        for (qFatSerieNotaEmpresa->First(); !qFatSerieNotaEmpresa->Eof(); qFatSerieNotaEmpresa->Next()) {
            TKxField* field = qFatSerieNotaEmpresa->FieldByName(QStringLiteral("FK_SERIENOTA"));
            if (field->AsString() == serie.toString())
                continue;
            qFatSerieNotaEmpresa->Edit();
            field->SetValue(serie);
            qFatSerieNotaEmpresa->Post();
        }
        qFatSerieNotaEmpresa->GotoBookmark(bookmark);
    } catch (...) {
        qFatSerieNotaEmpresa->EnableControls();
        throw;
    }
    qFatSerieNotaEmpresa->EnableControls();
}

void TManSerieNota::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manserienota;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaSerie();
        if (trap) {
            for (const char* campo : {"PK_SERIENOTA", "DESCRICAO", "ESPECIE"})
                Maiusculas(qFatSerieNota, campo);
            if (qFatSerieNota->State() == dsInsert)
                AcertaSerieDasEmpresas();
        }
        break;
    default:
        break;
    }
}

void TManSerieNota::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manserienota;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        edtCodigo->setEnabled(operation == kxNavNovo);
        if (operation == kxNavNovo) {
            // Every series may follow a new one.
            RecarregaSeries(QString());
            edtCodigo->setFocus();
        } else {
            edtDescricao->setFocus();
        }
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        {
            TKxConnection* connection =
                qFatSerieNota->Connection() ? qFatSerieNota->Connection() : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
        }
        if (operation == kxNavGravar) {
            AbreEmpresas();
            AbreListas();
        }
        grpDados->setEnabled(false);
        edtCodigo->setEnabled(true);
        break;
    case kxNavCancelar:
        edtCodigo->setEnabled(true);
        grpDados->setEnabled(false);
        break;
    default:
        break;
    }
    const bool linha = Editando(qFatSerieNotaEmpresa);
    grpEmpresas->setEnabled(linha);
    grdEmpresaSerie->setEnabled(!linha);
}

bool TManSerieNota::ChecaEmpresaPreenchida()
{
    if (!qFatSerieNotaEmpresa->FieldByName(QStringLiteral("FK_EMPRESA"))->IsNull())
        return true;
    MensagemCampoEmBranco(QStringLiteral("Empresa"));
    cmbEmpresa->setFocus();
    return false;
}

bool TManSerieNota::ChecaProximaNota()
{
    using namespace manserienota;
    TKxField* proxima = qFatSerieNotaEmpresa->FieldByName(QStringLiteral("PROXIMANOTA"));
    if (proxima->IsNull()) {
        MensagemCampoEmBranco(QStringLiteral("Próxima Nota"));
        edtProximaNota->setFocus();
        return false;
    }
    if (proxima->AsInteger() < 0) {
        Mensagem(kNegativo, 0);
        edtProximaNota->setFocus();
        return false;
    }
    return true;
}

bool TManSerieNota::ValidaEmpresa()
{
    using namespace manserienota;
    if (qFatSerieNota->State() == dsInsert) {
        // A row of a new series needs the series' code, which may have been
        // typed (or corrected) after the row was started.
        const QString codigo = Texto(qFatSerieNota, "PK_SERIENOTA").toUpper();
        if (codigo.isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Serie"));
            edtCodigo->setFocus();
            return false;
        }
        qFatSerieNotaEmpresa->FieldByName(QStringLiteral("FK_SERIENOTA"))->SetAsString(codigo);
    }
    if (!ChecaEmpresaPreenchida() || !ChecaProximaNota())
        return false;
    // One counter per company: a second row would leave the numbering two counters.
    TKxField* chave = qFatSerieNotaEmpresa->FieldByName(QStringLiteral("PK_SERIENOTAEMPRESA"));
    const int colunaChave = chave->Index();
    const int colunaEmpresa = qFatSerieNotaEmpresa->FieldByName(QStringLiteral("FK_EMPRESA"))->Index();
    const QVariant empresa = qFatSerieNotaEmpresa->FieldByName(QStringLiteral("FK_EMPRESA"))->Value();
    for (int row = 0; row < qFatSerieNotaEmpresa->RecordCount(); ++row) {
        if (KxSameValue(qFatSerieNotaEmpresa->ValueAt(row, colunaChave), chave->Value()))
            continue;
        const QVariant outra = qFatSerieNotaEmpresa->ValueAt(row, colunaEmpresa);
        if (!outra.isNull() && outra.toInt() == empresa.toInt()) {
            Mensagem(kEmpresaRepetida, 0);
            cmbEmpresa->setFocus();
            return false;
        }
    }
    return true;
}

void TManSerieNota::tnEmpresaSerieBeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaEmpresa();
        break;
    default:
        break;
    }
}

void TManSerieNota::tnEmpresaSerieAfterManagerRec(int operation, bool erroTrans)
{
    using namespace manserienota;
    switch (operation) {
    case kxNavNovo:
        cmbEmpresa->setEnabled(true);
        break;
    case kxNavEditar:
        // The row is the company's counter: it never moves to another company.
        cmbEmpresa->setEnabled(false);
        break;
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        else
            cmbEmpresa->setEnabled(true);
        break;
    case kxNavCancelar:
        cmbEmpresa->setEnabled(true);
        break;
    default:
        break;
    }
    const bool editando = Editando(qFatSerieNotaEmpresa);
    grpEmpresas->setEnabled(editando);
    grdEmpresaSerie->setEnabled(!editando);
    if (editando && operation == kxNavNovo)
        cmbEmpresa->setFocus();
    else if (editando && operation == kxNavEditar)
        edtProximaNota->setFocus();
}
