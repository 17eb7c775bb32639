#include "maninstrucaocobranca.h"

#include "dmcom.h"
#include "dmfin.h"
#include "finregistro.h"
#include "fininstrucaocobranca.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TmanInstrucaoCobranca::TmanInstrucaoCobranca(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("manInstrucaoCobranca"));
    SetCaption(QStringLiteral("Instrução de Cobrança"));
    qFinInstrucaoCobranca = DmFin()->qFinInstrucaoCobranca;
    qInstrucaoCobertura = DmFin()->qInstrucaoCobertura;
    // New instructions and ranges take their keys from their generators.
    qFinInstrucaoCobranca->SetRefreshCache(true);
    qInstrucaoCobertura->SetRefreshCache(true);

    LookUpForm = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("LookUpForm"));

    TKxDataSource* ds = DmFin()->dsFinInstrucaoCobranca;
    PanelEdit = new QWidget(KxPagDados);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    auto edit = [ds](QWidget* pai, const char* nome, const QString& caption, const char* campo) {
        return TFinRegistro::Edit(pai, nome, caption, ds, campo);
    };
    auto busca = [ds](QWidget* pai, const char* nome, const QString& caption, const char* tabela, const char* chave,
                      const char* procura, const char* campo) {
        auto* l = new TKxLocateCode(pai);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(caption);
        l->LocateTable = QString::fromLatin1(tabela);
        l->SetLocateKeyField(QString::fromLatin1(chave));
        l->SetLocateSearchFields(QString::fromLatin1(procura));
        l->SetLocateDisplayField(QString::fromLatin1(procura));
        l->SetDataSource(ds);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };
    auto grupo = [this](const QString& titulo) {
        auto* g = new QGroupBox(titulo, PanelEdit);
        auto* l = new QGridLayout(g);
        l->setContentsMargins(8, 20, 8, 8);
        return g;
    };
    auto grade = [](QGroupBox* g) { return static_cast<QGridLayout*>(g->layout()); };

    PK_InstrucaoCobranca = edit(PanelEdit, "PK_InstrucaoCobranca", QStringLiteral("Código"), "PK_INSTRUCAOCOBRANCA");
    PK_InstrucaoCobranca->setEnabled(false);
    Descricao = edit(PanelEdit, "Descricao", QStringLiteral("Descrição"), "DESCRICAO");

    QGroupBox* grpDesconto = grupo(QStringLiteral(" Desconto Pagto Antecipado "));
    DescontoPercDiario = edit(grpDesconto, "DescontoPercDiario", QStringLiteral("Percentual Diário"), "DESCONTOPERCDIARIO");
    DescontoDiasLimite = edit(grpDesconto, "DescontoDiasLimite", QStringLiteral("Dias Limite"), "DESCONTODIASLIMITE");
    grade(grpDesconto)->addWidget(DescontoPercDiario, 0, 0);
    grade(grpDesconto)->addWidget(DescontoDiasLimite, 0, 1);

    QGroupBox* grpJuros = grupo(QStringLiteral(" Juros "));
    JurosTipoCob = new TLabelDBComboBox(grpJuros);
    JurosTipoCob->setObjectName(QStringLiteral("JurosTipoCob"));
    JurosTipoCob->SetItems({QStringLiteral("Diário"), QStringLiteral("Mensal")});
    JurosTipoCob->SetItemsKey({QStringLiteral("D"), QStringLiteral("M")});
    JurosTipoCob->SetDataSource(ds);
    JurosTipoCob->SetDataField(QStringLiteral("JUROSTIPOCOB"));
    JurosDiasCob = edit(grpJuros, "JurosDiasCob", QStringLiteral("Dias a partir"), "JUROSDIASCOB");
    JurosPercCob = edit(grpJuros, "JurosPercCob", QStringLiteral("% Juros"), "JUROSPERCCOB");
    grade(grpJuros)->addWidget(new QLabel(QStringLiteral("Tipo de Juros"), grpJuros), 0, 0);
    grade(grpJuros)->addWidget(JurosTipoCob, 1, 0);
    grade(grpJuros)->addWidget(JurosDiasCob, 1, 1);
    grade(grpJuros)->addWidget(JurosPercCob, 1, 2);

    QGroupBox* grpMora = grupo(QStringLiteral(" Mora Diária "));
    MoraDiariaPercCob = edit(grpMora, "MoraDiariaPercCob", QStringLiteral("% Percentual"), "MORADIARIAPERCCOB");
    MoraDiariaDiasCob = edit(grpMora, "MoraDiariaDiasCob", QStringLiteral("Dias a partir"), "MORADIARIADIASCOB");
    grade(grpMora)->addWidget(MoraDiariaPercCob, 0, 0);
    grade(grpMora)->addWidget(MoraDiariaDiasCob, 0, 1);

    QGroupBox* grpMulta = grupo(QStringLiteral(" Multa "));
    MultaPercCob = edit(grpMulta, "MultaPercCob", QStringLiteral("% Percentual"), "MULTAPERCCOB");
    MultaDiasCob = edit(grpMulta, "MultaDiasCob", QStringLiteral("Dias a partir"), "MULTADIASCOB");
    grade(grpMulta)->addWidget(MultaPercCob, 0, 0);
    grade(grpMulta)->addWidget(MultaDiasCob, 0, 1);

    QGroupBox* grpOutros = grupo(QStringLiteral(" Outros "));
    DiasEnvioProtesto =
        edit(grpOutros, "DiasEnvioProtesto", QStringLiteral("Dias p/ Envio a Protesto"), "DIASENVIOPROTESTO");
    DiasEnvioProtesto->SetDecimais(0);
    FK_TipoCobranca = new TLabelDBLookupCmb(grpOutros);
    FK_TipoCobranca->setObjectName(QStringLiteral("FK_TipoCobranca"));
    FK_TipoCobranca->SetDataSource(ds);
    FK_TipoCobranca->SetDataField(QStringLiteral("FK_TIPOCOBRANCA"));
    FK_TipoCobranca->KeyField = QStringLiteral("PK_TIPOCOBRANCA");
    FK_TipoCobranca->ListField = QStringLiteral("DESCRICAO");
    FK_ContaCorrenteCredito = busca(grpOutros, "FK_ContaCorrenteCredito", QStringLiteral("Conta Corrente para Crédito"),
                                    "ViewAllContaCorrente", "PK_ContaCorrente", "Conta", "FK_CONTACORRENTECREDITO");
    FK_ContaCorrenteCredito->LocateListFields = QStringLiteral("PK_Bancos");
    FK_ContaCorrenteCredito->LocateColumnGrid = QStringLiteral("CONTABANCO as Codigo");
    FK_ContaCorrenteCredito->BeforeSearch = [this](QObject*) { FK_ContaCorrenteCreditoBeforeSearch(); };
    DiasCredito = edit(grpOutros, "DiasCredito", QStringLiteral("Dias p/ Crédtio"), "DIASCREDITO");
    DiasCredito->SetDecimais(0);
    ModeloBoletoFatura = edit(grpOutros, "ModeloBoletoFatura", QStringLiteral("Modelo do Boleto"), "MODELOBOLETOFATURA");
    EdtModelo = new QToolButton(grpOutros);
    EdtModelo->setObjectName(QStringLiteral("EdtModelo"));
    EdtModelo->setText(QStringLiteral("..."));
    // The report host cannot open these layout files: the name is kept for
    // the day it can, and the designer stays out of reach.
    SpeedButton1 = new QToolButton(grpOutros);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Editar"));
    SpeedButton1->setVisible(false);
    FK_TipoDoc = busca(grpOutros, "FK_TipoDoc", QStringLiteral("Forma Pagto para Baixa automático"), "FINTIPODOC",
                       "PK_TIPODOC", "DESCRICAO", "FK_TIPODOC");
    FK_TipoDoc->LocateListFields = QStringLiteral("TIPO");
    FK_TipoDoc->SetLocateWhere(QStringLiteral("FORMAPAGTO='1'"));
    auto* outros = grade(grpOutros);
    outros->addWidget(DiasEnvioProtesto, 0, 0);
    outros->addWidget(new QLabel(QStringLiteral("Tipo de Cobrança"), grpOutros), 0, 1);
    outros->addWidget(FK_TipoCobranca, 0, 2, 1, 2);
    outros->addWidget(FK_ContaCorrenteCredito, 1, 0, 1, 3);
    outros->addWidget(DiasCredito, 1, 3);
    outros->addWidget(ModeloBoletoFatura, 2, 0, 1, 2);
    outros->addWidget(EdtModelo, 2, 2);
    outros->addWidget(SpeedButton1, 2, 3);
    outros->addWidget(FK_TipoDoc, 3, 0, 1, 4);

    QGroupBox* grpCorresp = grupo(QStringLiteral("Correspondente"));
    Fk_InstrucaoCorresp = busca(grpCorresp, "Fk_instrucaocorresp", QStringLiteral("Instrução de Cobrança do Correspondente"),
                                "fininstrucaocobranca", "pk_instrucaocobranca", "descricao", "FK_INSTRUCAOCORRESP");
    grade(grpCorresp)->addWidget(Fk_InstrucaoCorresp, 0, 0);

    auto* principal = new QGridLayout(PanelEdit);
    principal->setVerticalSpacing(6);
    principal->addWidget(PK_InstrucaoCobranca, 0, 0);
    principal->addWidget(Descricao, 0, 1, 1, 2);
    principal->addWidget(grpDesconto, 1, 0);
    principal->addWidget(grpJuros, 1, 1, 1, 2);
    principal->addWidget(grpMora, 2, 0);
    principal->addWidget(grpMulta, 2, 1);
    principal->addWidget(grpOutros, 3, 0, 1, 3);
    principal->addWidget(grpCorresp, 4, 0, 1, 3);
    principal->setColumnStretch(2, 1);

    m_dsCobertura = new TKxDataSource(this);
    m_dsCobertura->setObjectName(QStringLiteral("dsCobertura"));
    GrpCobertura = new QGroupBox(QStringLiteral("Cobertura"), KxPagDados);
    GrpCobertura->setObjectName(QStringLiteral("GrpCobertura"));
    auto* cobertura = new QVBoxLayout(GrpCobertura);
    cobertura->setContentsMargins(8, 20, 8, 8);
    ToolNavigator2 = new TKxToolNavigator(GrpCobertura);
    ToolNavigator2->setObjectName(QStringLiteral("ToolNavigator2"));
    cobertura->addWidget(ToolNavigator2);
    DbgCobertura = new TKxDbGrid(GrpCobertura);
    DbgCobertura->setObjectName(QStringLiteral("DbgCobertura"));
    DbgCobertura->SetDataSource(m_dsCobertura);
    DbgCobertura->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("CEPINICIAL"), QStringLiteral("Cep Inicial"), 90),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("CEPFINAL"), QStringLiteral("Cep Final"), 90)};
    DbgCobertura->ColumnsChanged();
    cobertura->addWidget(DbgCobertura, 1);
    PanelCobertura = new QWidget(GrpCobertura);
    PanelCobertura->setObjectName(QStringLiteral("PanelCobertura"));
    auto* faixa = new QVBoxLayout(PanelCobertura);
    faixa->setContentsMargins(0, 0, 0, 0);
    auto cep = [this](const char* nome, const QString& caption, const char* campo) {
        auto* e = new TLabelDBEdit(PanelCobertura);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(m_dsCobertura);
        e->SetDataField(QString::fromLatin1(campo));
        e->SetMascara(QStringLiteral("99999-999;0; "));
        return e;
    };
    edtCep = cep("edtCep", QStringLiteral("Cep Inicial"), "CEPINICIAL");
    CepFinal = cep("CepFinal", QStringLiteral("Cep Final"), "CEPFINAL");
    faixa->addWidget(edtCep);
    faixa->addWidget(CepFinal);
    cobertura->addWidget(PanelCobertura);

    auto* dados = new QHBoxLayout;
    dados->addWidget(PanelEdit, 3);
    dados->addWidget(GrpCobertura, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addLayout(dados);

    EscolheModelo = [this]() {
        QFileDialog dialogo(this);
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        dialogo.setNameFilter(QStringLiteral("Kova Report (*.kr)"));
        dialogo.setDefaultSuffix(QStringLiteral("kr"));
        return dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty() ? dialogo.selectedFiles().first()
                                                                                          : QString();
    };
    connect(EdtModelo, &QToolButton::clicked, this, [this] {
        KxProtege([&] {
            EdtModeloButtonClick();
        });
    });
}

TmanInstrucaoCobranca::~TmanInstrucaoCobranca() = default;

void TmanInstrucaoCobranca::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFinInstrucaoCobranca);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    SetModoEdicao(false);
    m_dsCobertura->SetDataSet(qInstrucaoCobertura);
    m_dsCobertura->OnStateChange = [this](TKxDataSource*) { dsCoberturaStateChange(); };
    // The ranges follow the instruction's edit and open no transaction: each
    // one is written by itself as it is saved or deleted.
    ToolNavigator2->SetKxDataSet(qInstrucaoCobertura);
    ToolNavigator2->SetDataSetDBMestre(qFinInstrucaoCobranca);
    ToolNavigator2->ActionCommit = false;
    ToolNavigator2->SetShowNavigator(true);
    ToolNavigator2->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        ToolNavigator2AfterManagerRec(operation, erroTrans);
    };
    m_entidade = TEntidadeCustom::Create<TFinInstrucaoCobranca>();
    m_entidade->SetValidQry(qFinInstrucaoCobranca);
    dsCoberturaStateChange();
}

void TmanInstrucaoCobranca::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // Every instruction, whatever the session company.
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, LookUpForm,
                               QStringLiteral("SELECT PK_InstrucaoCobranca AS \"Código\", Descricao AS \"Descrição\" "
                                              "FROM FinInstrucaoCobranca"));
}

void TmanInstrucaoCobranca::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qInstrucaoCobertura->Close();
    qFinInstrucaoCobranca->Close();
    AtivaTiposCobranca(false);
    TFormPadraoSql::closeEvent(event);
}

QString TmanInstrucaoCobranca::ChaveEscolhida() const
{
    const QString key = LookUpForm->GetFieldValue(QStringLiteral("Código")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TmanInstrucaoCobranca::SetModoEdicao(bool ativo)
{
    PanelEdit->setEnabled(ativo);
    if (ativo && TFinRegistro::Editando(qFinInstrucaoCobranca) && Descricao->isEnabled())
        Descricao->setFocus();
}

void TmanInstrucaoCobranca::AtivaTiposCobranca(bool ativa)
{
    TKxDataSet* tipos = DmCom()->qSelTipoCobranca;
    tipos->Close();
    if (!ativa)
        return;
    tipos->Open();
    FK_TipoCobranca->SetListSource(DmCom()->DsSelTipoCobranca);
    FK_TipoCobranca->ReloadList();
}

void TmanInstrucaoCobranca::ReabreCobertura()
{
    qInstrucaoCobertura->Close();
    const QVariant chave = qFinInstrucaoCobranca->Active() && !qFinInstrucaoCobranca->IsEmpty()
                               ? qFinInstrucaoCobranca->FieldByName(QStringLiteral("PK_INSTRUCAOCOBRANCA"))->Value()
                               : QVariant(-1);
    qInstrucaoCobertura->SetParamByName(QStringLiteral("FK_INSTRUCAOCOBRANCA"), chave);
    qInstrucaoCobertura->Open();
}

void TmanInstrucaoCobranca::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() != KxPagDados) {
        qInstrucaoCobertura->Close();
        qFinInstrucaoCobranca->Close();
        return;
    }
    bool ok = false;
    const int chave = ChaveEscolhida().toInt(&ok);
    AtivaTiposCobranca(true);
    qFinInstrucaoCobranca->Close();
    qFinInstrucaoCobranca->SetParamByName(QStringLiteral("PK_INSTRUCAOCOBRANCA"), ok ? chave : -1);
    qFinInstrucaoCobranca->Open();
    ReabreCobertura();
    SetModoEdicao(false);
}

bool TmanInstrucaoCobranca::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanInstrucaoCobranca::ValidaDados()
{
    m_entidade->ClearErrors();
    if (m_entidade->ValidateRecord())
        return true;
    return CheckErrorList(m_entidade->Errors(), this, DmFin()->dsFinInstrucaoCobranca);
}

void TmanInstrucaoCobranca::FK_ContaCorrenteCreditoBeforeSearch()
{
    // The company's key is a number the session holds, never typed text.
    FK_ContaCorrenteCredito->SetLocateWhere(QStringLiteral(" Fk_Empresas = ")
                                            + QString::number(TFinRegistro::EmpresaDaSessao())
                                            + QStringLiteral(" AND Ativo = '1'"));
}

void TmanInstrucaoCobranca::dsCoberturaStateChange()
{
    PanelCobertura->setEnabled(TFinRegistro::Editando(qInstrucaoCobertura));
}

void TmanInstrucaoCobranca::EdtModeloButtonClick()
{
    if (!TFinRegistro::Editando(qFinInstrucaoCobranca))
        return;
    const QString arquivo = EscolheModelo ? EscolheModelo() : QString();
    if (arquivo.isEmpty())
        return;
    qFinInstrucaoCobranca->FieldByName(QStringLiteral("MODELOBOLETOFATURA"))->SetAsString(arquivo);
}

void TmanInstrucaoCobranca::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        TFinRegistro::Maiusculas(qFinInstrucaoCobranca, {"DESCRICAO"});
        trap = ValidaDados();
        if (trap)
            SetModoEdicao(false);
        break;
    default:
        break;
    }
}

void TmanInstrucaoCobranca::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        SetModoEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            SetModoEdicao(TFinRegistro::Editando(qFinInstrucaoCobranca));
            break;
        }
        TFinRegistro::Confirma(qFinInstrucaoCobranca);
        if (operation == kxNavDeletar)
            ReabreCobertura();
        break;
    case kxNavCancelar:
        SetModoEdicao(false);
        break;
    default:
        break;
    }
}

void TmanInstrucaoCobranca::ToolNavigator2AfterManagerRec(int operation, bool erroTrans)
{
    if (erroTrans)
        return;
    switch (operation) {
    case kxNavNovo:
        qInstrucaoCobertura->FieldByName(QStringLiteral("FK_INSTRUCAOCOBRANCA"))
            ->SetValue(qFinInstrucaoCobranca->FieldByName(QStringLiteral("PK_INSTRUCAOCOBRANCA"))->Value());
        edtCep->setFocus();
        break;
    case kxNavEditar:
        edtCep->setFocus();
        break;
    case kxNavGravar:
    case kxNavDeletar:
        // Written at once, outside the instruction's own save.
        qInstrucaoCobertura->ApplyChanges();
        break;
    default:
        break;
    }
}
