#include "frmgrupolote.h"

#include "fragrupoloteregistro.h"
#include "frmalertagrupolote.h"

#include "empresa.h"
#include "grprodutodao.h"
#include "grupolote.h"
#include "grupoloteregistro.h"
#include "runtimesession.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxsearchsql.h"
#include "kxtoolnavigator.h"
#include "dm.h"
#include "formlauncher.h"
#include "msgstack.h"
#include "lookupform.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmgrupolote {

TKxLocateCode* Busca(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const char* campo,
                     const QString& tabela, const QString& chave, const QString& busca, const QString& onde = {})
{
    auto* lc = new TKxLocateCode(pai);
    lc->setObjectName(QString::fromLatin1(nome));
    lc->SetCaption(rotulo);
    lc->LocateTable = tabela;
    lc->SetLocateKeyField(chave);
    lc->SetLocateSearchFields(busca);
    if (!onde.isEmpty())
        lc->SetLocateWhere(onde);
    lc->SetDataSource(ds);
    lc->SetDataField(QString::fromLatin1(campo));
    return lc;
}

qint64 EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)
                                                               : 0;
}

} // namespace frmgrupolote

namespace fgl = frmgrupolote;

TFrmGrupoLote::TFrmGrupoLote(QWidget* parent) : TfrmPadraoBusiness(parent)
{
    setObjectName(QStringLiteral("FrmGrupoLote"));
    SetCaption(QStringLiteral("Grupo Lote"));
    LookUpForm->ReturnFromField = QStringLiteral("codigo");

    auto* pagina = new QVBoxLayout(KxPagDados);
    auto* topo = new QHBoxLayout;
    pnEdit = new QWidget(KxPagDados);
    pnEdit->setObjectName(QStringLiteral("pnEdit"));
    auto* grupo = new QGridLayout(pnEdit);
    grupo->setContentsMargins(4, 20, 4, 4);
    grupo->setVerticalSpacing(20);
    PK_GRUPOLOTE = new TKxDBEdit(pnEdit);
    PK_GRUPOLOTE->setObjectName(QStringLiteral("PK_GRUPOLOTE"));
    PK_GRUPOLOTE->SetCaption(QStringLiteral("ID"));
    PK_GRUPOLOTE->SetDataSource(DS);
    PK_GRUPOLOTE->SetDataField(QStringLiteral("PK_GRUPOLOTE"));
    PK_GRUPOLOTE->SetReadOnly(true);
    PK_GRUPOLOTE->setMaximumWidth(100);
    DataEntrada = new TKxDBEdit(pnEdit);
    DataEntrada->setObjectName(QStringLiteral("DataEntrada"));
    DataEntrada->SetCaption(QStringLiteral("Dada de Cadastro"));
    DataEntrada->SetDataSource(DS);
    DataEntrada->SetDataField(QStringLiteral("DATAENTRADA"));
    DataEntrada->setMaximumWidth(120);
    FK_GRUPOPROD = fgl::Busca(pnEdit, DS, "FK_GRUPOPROD", QStringLiteral("Grupo de Produtos"), "FK_GRUPOPROD",
                         QStringLiteral("FatGrupoProd"), QStringLiteral("PK_GRUPOPROD"), QStringLiteral("DESCRICAO"));
    grupo->addWidget(PK_GRUPOLOTE, 0, 0);
    grupo->addWidget(DataEntrada, 0, 1);
    grupo->addWidget(FK_GRUPOPROD, 1, 0, 1, 3);
    grupo->setColumnStretch(2, 1);

    pnGerente = new QWidget(KxPagDados);
    pnGerente->setObjectName(QStringLiteral("pnGerente"));
    auto* gerente = new QGridLayout(pnGerente);
    gerente->setContentsMargins(4, 20, 4, 4);
    gerente->setVerticalSpacing(20);
    FK_FILTRO5 = fgl::Busca(pnGerente, DS, "FK_FILTRO5", QStringLiteral("Filtro 5"), "FK_FILTRO5", QStringLiteral("AllFiltro"),
                       QStringLiteral("PK_FILTRO"), QStringLiteral("DESCRICAO"), QStringLiteral("Tipo = 15"));
    FK_VENDEDOR = fgl::Busca(pnGerente, DS, "FK_VENDEDOR", QStringLiteral("Gerente"), "FK_VENDEDOR",
                        QStringLiteral("AllCliFor"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"),
                        QStringLiteral("Vendedor = '1'  AND SITUACAO = 'A'"));
    KxLocateCode1 = fgl::Busca(pnGerente, DS, "KxLocateCode1", QString::fromUtf8("Célula"), "FK_CELULA",
                          QStringLiteral("WFCELULA"), QStringLiteral("PK_CELULA"), QStringLiteral("DESCRICAO"));
    gerente->addWidget(FK_VENDEDOR, 0, 0);
    gerente->addWidget(FK_FILTRO5, 1, 0);
    gerente->addWidget(KxLocateCode1, 2, 0);
    btnGrupos = new QPushButton(QStringLiteral("Alertas"), KxPagDados);
    btnGrupos->setObjectName(QStringLiteral("btnGrupos"));
    topo->addWidget(pnEdit, 1);
    topo->addWidget(pnGerente, 1);
    topo->addWidget(btnGrupos, 0, Qt::AlignTop);
    pagina->addLayout(topo);

    pgLotes = new QTabWidget(KxPagDados);
    pgLotes->setObjectName(QStringLiteral("pgLotes"));
    auto* lotes = new QWidget(pgLotes);
    lotes->setObjectName(QStringLiteral("tsLotes"));
    lotes->setLayout(new QVBoxLayout);
    lotes->layout()->setContentsMargins(0, 0, 0, 0);
    fraRegistros = new TfraGrupoLoteRegistro(lotes);
    pgLotes->addTab(lotes, QStringLiteral("Lotes e Imagens"));
    pagina->addWidget(pgLotes, 1);

    FK_FILTRO5->OnExit = [this](QWidget*) { CaptionFiltro(); };
    connect(btnGrupos, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnGruposClick();
        });
    });
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    fraRegistros->AoMudarEstado = [this] { DSStateChange(); };
    DSStateChange();
}

TFrmGrupoLote::~TFrmGrupoLote()
{
    DS->OnStateChange = nullptr;
    FK_FILTRO5->OnExit = nullptr;
    fraRegistros->AoMudarEstado = nullptr;
    // The frames go before the objects they show.
    delete fraRegistros;
    fraRegistros = nullptr;
    if (m_modoDireto)
        TBusiness::SetDirectMode(false);
}

void TFrmGrupoLote::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    m_modoDireto = !TBusiness::DirectMode();
    TBusiness::SetDirectMode(true);
    m_lote = new TGrupoLote(this);
    SetBusiness(m_lote);
    fraRegistros->SetBusiness(m_lote->Registros(), BusinessDataSet());
    // The filters register opens on the kind of filter 5.
    if (QAction* acao = FK_FILTRO5->GetLocateAction())
        connect(acao, &QAction::triggered, FK_FILTRO5, [] {
            if (TMsgStack* pilha = DM() ? DM()->MsgStack() : nullptr)
                pilha->Push(TMsgObject(), QStringLiteral("ManFiltros"), {QStringLiteral("15")});
        });
    if (KxPageControl)
        KxPageControl->setCurrentIndex(0);
}

void TFrmGrupoLote::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    KxProtege([&] {
        const TSqlComando sql = TGrProdutoDAO::SqlGruposLote();
        LookUpForm->SetSQL({sql.Sql});
        for (auto it = sql.Params.constBegin(); it != sql.Params.constEnd(); ++it) {
            TKxSearchParam& parametro = LookUpForm->Parameters().ParamByName(it.key());
            parametro.DataType = ftLargeint;
            parametro.Value = it.value();
        }
        if (LookUpForm->Form())
            LookUpForm->RefreshSearch();
        else
            LookUpForm->Execute();
    });
}

void TFrmGrupoLote::KxPagDadosShow()
{
    TfrmPadraoBusiness::KxPagDadosShow();
    PassaChave();
}

void TFrmGrupoLote::KxPageControlChange()
{
    TfrmPadraoBusiness::KxPageControlChange();
    CaptionFiltro();
}

void TFrmGrupoLote::PassaChave()
{
    fraRegistros->GrupoLote = m_lote && m_lote->Active() && !m_lote->IsEmpty()
                                  ? m_lote->GetFieldAsLargeInt(TGrupoLote::pk_GrupoLote)
                                  : 0;
}

void TFrmGrupoLote::CaptionFiltro()
{
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT DESCRICAO FROM ALLFILTRO WHERE CODIGO = '1' AND TIPO = 15");
    const QVariant descricao = comando.PrimeiroValor();
    if (descricao.isValid() && !descricao.toString().trimmed().isEmpty())
        FK_FILTRO5->SetCaption(descricao.toString().trimmed());
}

void TFrmGrupoLote::btnGruposClick()
{
    auto* tela = new TFrmAlertaGrupoLote;
    tela->setAttribute(Qt::WA_DeleteOnClose);
    try {
        tela->CreateForm();
    } catch (...) {
        delete tela;
        throw;
    }
    // The rules belong to the lot groups: the same rights.
    tela->SetDireitos(Direitos());
    tela->SetAcao(Acao());
    if (QMdiArea* area = KxMdiArea()) {
        QMdiSubWindow* janela = area->addSubWindow(tela);
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->show();
        area->setActiveSubWindow(janela);
    } else {
        tela->show();
    }
}

void TFrmGrupoLote::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
    if (trap && operation == kxNavGravar && m_lote->IsEditing())
        m_lote->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetValue(fgl::EmpresaDaSessao());
}

void TFrmGrupoLote::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    if (operation == kxNavNovo && m_lote->IsEditing()) {
        m_lote->SetFieldAsDateTime(TGrupoLote::DataEntrada, QDateTime(TKxConnection::GetDefault()->DATE(), QTime(0, 0)));
        if (DataEntrada->isVisible())
            DataEntrada->setFocus();
    }
    if (operation == kxNavNovo || operation == kxNavEditar)
        PassaChave();
    DSStateChange();
}

void TFrmGrupoLote::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    TKxClientDataSet* registros = fraRegistros->DataSetItens();
    const bool semRegistros = !registros || !registros->Active() || registros->IsEmpty();
    pnEdit->setEnabled(editando && semRegistros);
    pnGerente->setEnabled(editando);
    fraRegistros->btnGeraSeq->setEnabled(editando);
    fraRegistros->btnAtribuir->setEnabled(editando);
}
