#include "frmfinplano.h"

#include "apropfinandao.h"
#include "finapropplano.h"

#include "dm.h"
#include "formlauncher.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "lookupform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmfinplano {

TKxLocateCode* Apropriacao(QWidget* pai, const char* nome, const QString& rotulo, TKxDataSource* ds, const char* campo)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(rotulo);
    l->LocateTable = QStringLiteral("FinApropFinan");
    l->SetLocateKeyField(QStringLiteral("PK_ApropFinan"));
    l->LocateVirtualField = QStringLiteral("Apelido");
    l->SetLocateSearchFields(QStringLiteral("Descricao"));
    l->SetLocateDisplayField(QStringLiteral("Descricao"));
    l->SetDataSource(ds);
    l->SetDataField(QString::fromLatin1(campo));
    if (TDM* dm = DM())
        l->SetLocateAction(dm->FindAction(QStringLiteral("actFinApropFinan")));
    return l;
}

bool Editando(TKxDataSource* ds)
{
    const TDataSetState estado = ds->State();
    return estado == dsEdit || estado == dsInsert;
}

QString Apelido(const QVariant& chave)
{
    if (chave.isNull() || chave.toLongLong() <= 0)
        return {};
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT APELIDO FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K"),
                                      {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : linhas[0][0].toString().trimmed();
}

} // namespace frmfinplano

// --- range dialog

TFrmFinApropPlanoApropAdicionarFaixas::TFrmFinApropPlanoApropAdicionarFaixas(QWidget* parent)
    : QDialog(parent), m_faixa(std::make_unique<TKxDataSet>())
{
    setObjectName(QStringLiteral("FrmFinApropPlanoApropAdicionarFaixas"));
    setWindowTitle(QStringLiteral("Adicionar Faixas"));
    QVector<TKxFieldDef> defs;
    for (const char* nome : {"Fk_ApropFinanIni", "Fk_ApropFinanFin"}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = ftInteger;
        defs << def;
    }
    m_faixa->FieldDefs() = defs;
    m_faixa->CreateDataSet();
    m_faixa->Append();
    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(m_faixa.get());
    auto* layout = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral("Faixas"), this);
    auto* g = new QVBoxLayout(grupo);
    Fk_ApropFinanIni = frmfinplano::Apropriacao(grupo, "Fk_ApropFinanIni", QStringLiteral("Apropriação Inicial"), m_ds,
                                                "Fk_ApropFinanIni");
    Fk_ApropFinanFin = frmfinplano::Apropriacao(grupo, "Fk_ApropFinanFin", QStringLiteral("Apropriação Final"), m_ds,
                                                "Fk_ApropFinanFin");
    g->addWidget(Fk_ApropFinanIni);
    g->addWidget(Fk_ApropFinanFin);
    layout->addWidget(grupo);
    auto* botoes = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    if (parent)
        move(parent->mapToGlobal(QPoint(100, 200)));
}

TFrmFinApropPlanoApropAdicionarFaixas::~TFrmFinApropPlanoApropAdicionarFaixas() = default;

void TFrmFinApropPlanoApropAdicionarFaixas::btnOkClick()
{
    if (Pergunta(QStringLiteral("Confirma adição desta faixa de apropriações ?")) != IDYES)
        return;
    if (m_faixa->State() == dsEdit || m_faixa->State() == dsInsert)
        m_faixa->Post();
    Inicial = frmfinplano::Apelido(m_faixa->FieldByName(QStringLiteral("Fk_ApropFinanIni"))->Value());
    Final = frmfinplano::Apelido(m_faixa->FieldByName(QStringLiteral("Fk_ApropFinanFin"))->Value());
    accept();
}

// --- appropriations of a plan group

std::function<void(TfraFinApropPlanoAprop*)> TfraFinApropPlanoAprop::PedeFaixa = [](TfraFinApropPlanoAprop* frame) {
    TFrmFinApropPlanoApropAdicionarFaixas dialogo(frame->window());
    if (KxExecModal(&dialogo) == QDialog::Accepted) {
        frame->FaixaInicial = dialogo.Inicial;
        frame->FaixaFinal = dialogo.Final;
    }
};

TfraFinApropPlanoAprop::TfraFinApropPlanoAprop(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraFinApropPlanoAprop"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_APROPFINAN"), QStringLiteral("Apropriação"), 120)};
    kxdbgItens->ColumnsChanged();
    auto* layout = new QHBoxLayout(pnlEdit);
    Fk_ApropFinan = frmfinplano::Apropriacao(pnlEdit, "Fk_ApropFinan", QStringLiteral("Apropriação "), ds,
                                             "FK_APROPFINAN");
    layout->addWidget(Fk_ApropFinan, 1);
    btnAdicionarFaixas = new QPushButton(QStringLiteral("&Adicionar Faixas"), this);
    btnAdicionarFaixas->setObjectName(QStringLiteral("btnAdicionarFaixas"));
    if (auto* principal = qobject_cast<QBoxLayout*>(this->layout()))
        principal->addWidget(btnAdicionarFaixas);
    connect(btnAdicionarFaixas, &QPushButton::clicked, this, [this] { btnAdicionarFaixasClick(); });
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TfraFinApropPlanoAprop::~TfraFinApropPlanoAprop()
{
    ds->OnStateChange = nullptr;
}

void TfraFinApropPlanoAprop::dsStateChange()
{
    const bool editando = frmfinplano::Editando(ds);
    pnlEdit->setEnabled(editando);
    btnAdicionarFaixas->setEnabled(!editando);
}

void TfraFinApropPlanoAprop::btnAdicionarFaixasClick()
{
    FaixaInicial.clear();
    FaixaFinal.clear();
    if (PedeFaixa)
        PedeFaixa(this);
    AdicionaFaixa(FaixaInicial, FaixaFinal);
}

void TfraFinApropPlanoAprop::AdicionaFaixa(const QString& inicial, const QString& final)
{
    if (inicial.trimmed().isEmpty() && final.trimmed().isEmpty())
        return;
    TBusiness* aprops = Business();
    if (!aprops)
        return;
    const TSqlComando comando = TApropFinanDAO::SqlApropriacoesFaixa(inicial, final);
    auto faixa = comando.CriaQuery();
    faixa->Open();
    TKxField* chave = faixa->FieldByName(QStringLiteral("PK_APROPFINAN"));
    for (faixa->First(); !faixa->Eof(); faixa->Next()) {
        aprops->Append();
        aprops->SetFieldAsInteger(TFinApropPlanoAprop::Fk_ApropFinan, chave->AsLargeInt());
        aprops->Post();
    }
}

// --- appropriation groups of a plan group

TfraFinApropPlanoApropGrupo::TfraFinApropPlanoApropGrupo(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraFinApropPlanoApropGrupo"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_APROPFINANGRUPO"), QStringLiteral("Grupo"), 120)};
    kxdbgItens->ColumnsChanged();
    auto* layout = new QVBoxLayout(pnlEdit);
    Fk_ApropFinanGrupo = new TKxLocateCode(pnlEdit);
    Fk_ApropFinanGrupo->setObjectName(QStringLiteral("Fk_ApropFinanGrupo"));
    Fk_ApropFinanGrupo->SetCaption(QStringLiteral("Grupo de Apropriação Financeira"));
    Fk_ApropFinanGrupo->LocateTable = QStringLiteral("FinApropFinanGrupo");
    Fk_ApropFinanGrupo->SetLocateKeyField(QStringLiteral("PK_ApropFinanGrupo"));
    Fk_ApropFinanGrupo->LocateVirtualField = QStringLiteral("Codigo");
    Fk_ApropFinanGrupo->SetLocateSearchFields(QStringLiteral("Descricao"));
    Fk_ApropFinanGrupo->SetLocateDisplayField(QStringLiteral("Descricao"));
    Fk_ApropFinanGrupo->SetDataSource(ds);
    Fk_ApropFinanGrupo->SetDataField(QStringLiteral("FK_APROPFINANGRUPO"));
    if (TDM* dm = DM())
        Fk_ApropFinanGrupo->SetLocateAction(dm->FindAction(QStringLiteral("actFinApropFinanGrupo")));
    layout->addWidget(Fk_ApropFinanGrupo);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TfraFinApropPlanoApropGrupo::~TfraFinApropPlanoApropGrupo()
{
    ds->OnStateChange = nullptr;
}

void TfraFinApropPlanoApropGrupo::dsStateChange()
{
    const bool editando = frmfinplano::Editando(ds);
    pnlEdit->setEnabled(editando);
    if (editando && isVisible())
        Fk_ApropFinanGrupo->setFocus();
}

// --- plan groups

TfraFinApropPlanoGrupo::TfraFinApropPlanoGrupo(QWidget* owner) : TfraPadraoBusiness(owner)
{
    setObjectName(QStringLiteral("fraFinApropPlanoGrupo"));
    kxdbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kxdbgItens->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("CODIGO"), QStringLiteral("Código"), 100),
                             TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300)};
    kxdbgItens->ColumnsChanged();
    auto* layout = new QGridLayout(pnlEdit);
    Codigo = new TKxDBEdit(pnlEdit);
    Codigo->setObjectName(QStringLiteral("Codigo"));
    Codigo->SetCaption(QStringLiteral("Código"));
    Codigo->SetDataSource(ds);
    Codigo->SetDataField(QStringLiteral("CODIGO"));
    Descricao = new TKxDBEdit(pnlEdit);
    Descricao->setObjectName(QStringLiteral("Descricao"));
    Descricao->SetCaption(QStringLiteral("Descrição"));
    Descricao->SetDataSource(ds);
    Descricao->SetDataField(QStringLiteral("DESCRICAO"));
    layout->addWidget(Codigo, 0, 0);
    layout->addWidget(Descricao, 0, 1);
    layout->setColumnStretch(1, 1);
    pcItens = new QTabWidget(this);
    pcItens->setObjectName(QStringLiteral("pcItens"));
    tsGrupos = new QWidget;
    tsGrupos->setObjectName(QStringLiteral("tsGrupos"));
    new QVBoxLayout(tsGrupos);
    tsAprops = new QWidget;
    tsAprops->setObjectName(QStringLiteral("tsAprops"));
    new QVBoxLayout(tsAprops);
    pcItens->addTab(tsGrupos, QStringLiteral("Grupos de Apropriações"));
    pcItens->addTab(tsAprops, QStringLiteral("Apropriações"));
    if (auto* principal = qobject_cast<QBoxLayout*>(this->layout()))
        principal->addWidget(pcItens, 1);
    ds->OnStateChange = [this](TKxDataSource*) { dsStateChange(); };
    dsStateChange();
}

TfraFinApropPlanoGrupo::~TfraFinApropPlanoGrupo()
{
    ds->OnStateChange = nullptr;
}

void TfraFinApropPlanoGrupo::AfterSetBusiness()
{
    TfraPadraoBusiness::AfterSetBusiness();
    auto* grupo = qobject_cast<TFinApropPlanoGrupo*>(Business());
    if (!grupo)
        return;
    if (!fraAprop) {
        fraAprop = new TfraFinApropPlanoAprop(tsAprops);
        tsAprops->layout()->addWidget(fraAprop);
        fraApropGrupo = new TfraFinApropPlanoApropGrupo(tsGrupos);
        tsGrupos->layout()->addWidget(fraApropGrupo);
    }
    fraAprop->SetBusiness(grupo->GetAprops(), grupo->GetInternalDataSet());
    fraApropGrupo->SetBusiness(grupo->GetApropGrupos(), grupo->GetInternalDataSet());
    pcItens->setCurrentIndex(0);
}

void TfraFinApropPlanoGrupo::dsStateChange()
{
    const bool editando = frmfinplano::Editando(ds);
    pnlEdit->setEnabled(editando);
    if (editando && isVisible())
        Codigo->setFocus();
}

// --- plan screen

TFrmFinPlano::TFrmFinPlano(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmFinPlano"));
    SetCaption(QStringLiteral("Plano"));
    auto* pagina = new QVBoxLayout(KxPagDados);
    gbPlano = new QGroupBox(KxPagDados);
    gbPlano->setObjectName(QStringLiteral("gbPlano"));
    auto* grade = new QGridLayout(gbPlano);
    grade->setContentsMargins(8, 24, 8, 8);
    Pk_ApropPlano = new TKxDBEdit(gbPlano);
    Pk_ApropPlano->setObjectName(QStringLiteral("Pk_ApropPlano"));
    Pk_ApropPlano->SetCaption(QStringLiteral("Código"));
    Pk_ApropPlano->SetDataSource(DS);
    Pk_ApropPlano->SetDataField(QStringLiteral("PK_APROPPLANO"));
    Pk_ApropPlano->setMaximumWidth(120);
    Descricao = new TKxDBEdit(gbPlano);
    Descricao->setObjectName(QStringLiteral("Descricao"));
    Descricao->SetCaption(QStringLiteral("Descrição"));
    Descricao->SetDataSource(DS);
    Descricao->SetDataField(QStringLiteral("DESCRICAO"));
    grade->addWidget(Pk_ApropPlano, 0, 0);
    grade->addWidget(Descricao, 0, 1);
    grade->setColumnStretch(1, 1);
    pagina->addWidget(gbPlano);
    PCDadosPlano = new QTabWidget(KxPagDados);
    PCDadosPlano->setObjectName(QStringLiteral("PCDadosPlano"));
    pnGrupo = new QWidget;
    pnGrupo->setObjectName(QStringLiteral("pnGrupo"));
    new QVBoxLayout(pnGrupo);
    PCDadosPlano->addTab(pnGrupo, QStringLiteral("Grupos"));
    pagina->addWidget(PCDadosPlano, 1);
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmFinPlano::~TFrmFinPlano()
{
    DS->OnStateChange = nullptr;
}

void TFrmFinPlano::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_plano = new TFinApropPlano(this);
    SetBusiness(m_plano);
    PermiteExcluir = true;
    fraGrupo = new TfraFinApropPlanoGrupo(pnGrupo);
    pnGrupo->layout()->addWidget(fraGrupo);
    fraGrupo->SetBusiness(m_plano->GetGrupos(), BusinessDataSet());
    DSStateChange();
}

void TFrmFinPlano::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    LookUpForm->SetSQL({TFinApropPlanoDAO::SqlPesquisa().Sql});
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->RefreshSearch();
    PCDadosPlano->setCurrentIndex(0);
}

void TFrmFinPlano::DSStateChange()
{
    const bool editando = frmfinplano::Editando(DS);
    gbPlano->setEnabled(editando);
    pnGrupo->setEnabled(editando);
    if (editando && Pk_ApropPlano->isVisible() && Pk_ApropPlano->isEnabled())
        Pk_ApropPlano->setFocus();
}
