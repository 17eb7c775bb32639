#include "manclasseicms.h"

#include "classeicmsdao.h"
#include "classeicmsfacade.h"
#include "dmfatfis.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "tools.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manclasseicms {

const QString kUsadaEmProduto = QStringLiteral("Classe ICMS não pode ser excluída !!! Já cadastrada no PRODUTO !!!");
const QString kNegativo = QStringLiteral("Não é permitido valor negativo !!!");
const QString kCstDuasPosicoes = QStringLiteral("O campo 2 DIGITO CST deve conter 2 posições !!!");
const QString kUfsIguais = QStringLiteral("Uf de Origem e Destino não pode ser iguais !!");

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

QString Texto(TKxDataSet* dataSet, const QString& campo)
{
    TKxField* field = dataSet->FieldByName(campo);
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

TLabelDBEdit* Edit(QWidget* parent, TKxDataSource* ds, const char* name, const QString& caption, const char* field)
{
    auto* e = new TLabelDBEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetCaption(caption);
    e->SetDataSource(ds);
    e->SetDataField(QString::fromLatin1(field));
    return e;
}

TKxLocateCode* Estado(QWidget* parent, TKxDataSource* ds, const char* name, const QString& caption, const char* field)
{
    auto* e = new TKxLocateCode(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetCaption(caption);
    e->LocateTable = QStringLiteral("ALLUF");
    e->SetLocateKeyField(QStringLiteral("PK_UF"));
    e->SetLocateSearchFields(QStringLiteral("ESTADO"));
    e->SetDataSource(ds);
    e->SetDataField(QString::fromLatin1(field));
    return e;
}

QVariant Chave(TKxDataSet* classes)
{
    if (!classes->Active() || classes->IsEmpty())
        return 0;
    const QVariant chave = classes->FieldByName(QStringLiteral("PK_CLASSEICMS"))->Value();
    return chave.isNull() ? QVariant(0) : chave;
}

void Confirma(TKxDataSet* dataSet)
{
    TKxConnection* connection = dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
    if (connection->InTransaction())
        connection->Commit();
}

}  // namespace manclasseicms

TManClasseIcms::TManClasseIcms(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace manclasseicms;
    setObjectName(QStringLiteral("ManClasseIcms"));
    SetCaption(QStringLiteral("Classificação de ICMS"));

    qClasseIcms = DmFatFis()->qClasseIcms;
    qClasseIcmsAliq = DmFatFis()->qClasseIcmsAliq;
    qClasseIcmsOrigDest = DmFatFis()->qClasseIcmsOrigDest;

    lkfClasseIcms = new TLookUpForm(KxPagPesquisa);
    lkfClasseIcms->setObjectName(QStringLiteral("lkfClasseIcms"));
    lkfClasseIcms->SetSQL({TClasseICMSDAO::GetSelectPesquisa()});
    lkfClasseIcms->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,REDUZ ENTRADA,REDUZ SAIDA");
    lkfClasseIcms->TitulosColunas =
        QStringLiteral("CODIGO\"Codigo\",DESCRICAO\"Descricao\",REDUZ ENTRADA\"Reduz Entrada\",REDUZ SAIDA\"Reduz Saida\"");
    lkfClasseIcms->ReturnFromField = QStringLiteral("CODIGO");
    lkfClasseIcms->AgregateForm = true;
    lkfClasseIcms->AutoExec = true;
    lkfClasseIcms->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfClasseIcms);

    CriaClasse();
    pgcDetalhes = new QTabWidget(KxPagDados);
    pgcDetalhes->setObjectName(QStringLiteral("pgcDetalhes"));
    CriaAliquotas();
    CriaOrigDest();
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pgcDetalhes, 1);

    auto acao = [this](const char* name, const QString& hint, void (TManClasseIcms::*click)()) {
        auto* action = new QAction(QString::fromLatin1(name).mid(3), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, click] {
            KxProtege([&] {
                (this->*click)();
            });
        });
        return action;
    };
    btnSalvar = acao("btnSalvar", QStringLiteral("Salvar Arquivo de Classificação de ICMS"), &TManClasseIcms::btnSalvarClick);
    btnCarregar =
        acao("btnCarregar", QStringLiteral("Carregar Arquivo de Classificação de ICMS"), &TManClasseIcms::btnCarregarClick);
}

TManClasseIcms::~TManClasseIcms() = default;

void TManClasseIcms::CriaClasse()
{
    using namespace manclasseicms;
    TKxDataSource* ds = DmFatFis()->dsClasseIcms;
    grpClasse = new QGroupBox(KxPagDados);
    grpClasse->setObjectName(QStringLiteral("grpClasse"));
    auto* grid = new QGridLayout(grpClasse);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    edtCodigo = Edit(grpClasse, ds, "edtCodigo", QStringLiteral("Código"), "PK_CLASSEICMS");
    edtCodigo->setReadOnly(true);
    edtDescricao = Edit(grpClasse, ds, "edtDescricao", QStringLiteral("Descrição"), "DESCRICAO");
    auto check = [this, ds](const char* name, const QString& text, const char* field) {
        auto* c = new TLabelDbCheckBox(grpClasse);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(text);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(QString::fromLatin1(field));
        return c;
    };
    ckbReducaoSaida = check("ckbReducaoSaida", QStringLiteral("Aplica Redução na Saída"), "REDUCAOSAIDA");
    ckbReducaoEntrada = check("ckbReducaoEntrada", QStringLiteral("Aplica Redução na Entrada"), "REDUCAOENTRADA");
    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtDescricao, 0, 1, 1, 2);
    grid->addWidget(ckbReducaoSaida, 1, 0);
    grid->addWidget(ckbReducaoEntrada, 1, 1);
    grid->setColumnStretch(2, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpClasse);
}

void TManClasseIcms::CriaAliquotas()
{
    using namespace manclasseicms;
    TKxDataSource* ds = DmFatFis()->dsClasseIcmsAliq;
    auto* page = new QWidget(pgcDetalhes);
    page->setObjectName(QStringLiteral("tsAliquotas"));
    pgcDetalhes->addTab(page, QStringLiteral("Alíquotas"));
    auto* layout = new QVBoxLayout(page);

    tnAliquotas = new TToolNavigator(page);
    tnAliquotas->setObjectName(QStringLiteral("tnAliquotas"));
    tnAliquotas->SetKxDataSet(qClasseIcmsAliq);
    tnAliquotas->SetDataSetDBMestre(qClasseIcms);
    tnAliquotas->OnBeforeManagerRec = [this](int operation, bool& trap) { tnAliquotasBeforeManagerRec(operation, trap); };
    tnAliquotas->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnAliquotasAfterManagerRec(operation, erroTrans);
    };
    layout->addWidget(tnAliquotas);

    grpAliquota = new QGroupBox(QStringLiteral("Dados"), page);
    grpAliquota->setObjectName(QStringLiteral("grpAliquota"));
    auto* grid = new QGridLayout(grpAliquota);
    grid->setContentsMargins(12, 28, 12, 12);
    grid->setVerticalSpacing(24);
    edtUF = Estado(grpAliquota, ds, "edtUF", QStringLiteral("Estado"), "FK_UF");
    edtAliqIcms = Edit(grpAliquota, ds, "edtAliqIcms", QStringLiteral("Alíquota"), "ALIQICMS");
    edtCst2Digito = Edit(grpAliquota, ds, "edtCst2Digito", QStringLiteral("Sit.Tributária"), "CST2DIGITO");
    edtCst2Digito->setMaxLength(2);
    edtAliqReducao = Edit(grpAliquota, ds, "edtAliqReducao", QStringLiteral("Redução Base"), "ALIQREDUCAO");
    edtAliqDif = Edit(grpAliquota, ds, "edtAliqDif", QStringLiteral("Alíq. Diferimento"), "ALIQDIF");
    edtAliqInternaIcms =
        Edit(grpAliquota, ds, "edtAliqInternaIcms", QStringLiteral("Aliq. Interna de ICMS (Partilha)"), "ALIQINTERNAICMS");
    grid->addWidget(edtUF, 0, 0, 1, 2);
    grid->addWidget(edtAliqIcms, 0, 2);
    grid->addWidget(edtCst2Digito, 0, 3);
    grid->addWidget(edtAliqReducao, 1, 0);
    grid->addWidget(edtAliqDif, 1, 1);
    grid->addWidget(edtAliqInternaIcms, 1, 2, 1, 2);
    layout->addWidget(grpAliquota);

    grdAliquotas = new TKxDbGrid(page);
    grdAliquotas->setObjectName(QStringLiteral("grdAliquotas"));
    grdAliquotas->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdAliquotas->Columns() = {coluna(QStringLiteral("FK_UF"), QStringLiteral("UF"), 60),
                               coluna(QStringLiteral("ALIQICMS"), QStringLiteral("Alíquota"), 90),
                               coluna(QStringLiteral("CST2DIGITO"), QStringLiteral("Sit.Tributária"), 100),
                               coluna(QStringLiteral("ALIQREDUCAO"), QStringLiteral("Redução"), 90)};
    grdAliquotas->ColumnsChanged();
    grdAliquotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdAliquotas, 1);

    for (TLabelDBEdit* edit : {edtAliqIcms, edtAliqReducao}) {
        edit->OnExit = [this, edit](QWidget*) {
            if (Editando(qClasseIcmsAliq) && !ChecaNaoNegativo(edit))
                throw EKxAbort();
        };
    }
    // The deferral runs the rate's own check, as it always has.
    edtAliqDif->OnExit = [this](QWidget*) {
        if (Editando(qClasseIcmsAliq) && !ChecaNaoNegativo(edtAliqIcms))
            throw EKxAbort();
    };
}

void TManClasseIcms::CriaOrigDest()
{
    using namespace manclasseicms;
    TKxDataSource* ds = DmFatFis()->dsClasseIcmsOrigDest;
    auto* page = new QWidget(pgcDetalhes);
    page->setObjectName(QStringLiteral("tsOrigDest"));
    pgcDetalhes->addTab(page, QStringLiteral("Exceção ICMS Origem/Destino"));
    auto* layout = new QVBoxLayout(page);

    tnOrigDest = new TToolNavigator(page);
    tnOrigDest->setObjectName(QStringLiteral("tnOrigDest"));
    tnOrigDest->SetKxDataSet(qClasseIcmsOrigDest);
    tnOrigDest->SetDataSetDBMestre(qClasseIcms);
    tnOrigDest->OnBeforeManagerRec = [this](int operation, bool& trap) { tnOrigDestBeforeManagerRec(operation, trap); };
    tnOrigDest->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnOrigDestAfterManagerRec(operation, erroTrans); };
    layout->addWidget(tnOrigDest);

    auto* grupos = new QWidget(page);
    auto* linha = new QHBoxLayout(grupos);
    linha->setContentsMargins(0, 0, 0, 0);
    grpFiltros = new QGroupBox(QStringLiteral("Filtros"), grupos);
    grpFiltros->setObjectName(QStringLiteral("grpFiltros"));
    auto* filtros = new QGridLayout(grpFiltros);
    filtros->setContentsMargins(12, 28, 12, 12);
    filtros->setVerticalSpacing(24);
    edtUFOrigem = Estado(grpFiltros, ds, "edtUFOrigem", QStringLiteral("Estado Origem"), "FK_UFORIGEM");
    edtCstPrimDig = Edit(grpFiltros, ds, "edtCstPrimDig", QStringLiteral("Origem Produto"), "CST_PRIMDIG");
    edtCstPrimDig->setMaxLength(1);
    edtAliqOrigem = Edit(grpFiltros, ds, "edtAliqOrigem", QStringLiteral("Alíquota"), "ALIQORIGEM");
    filtros->addWidget(edtUFOrigem, 0, 0, 1, 2);
    filtros->addWidget(edtCstPrimDig, 1, 0);
    filtros->addWidget(edtAliqOrigem, 1, 1);

    grpAplicados = new QGroupBox(QStringLiteral("Dados que serão aplicados "), grupos);
    grpAplicados->setObjectName(QStringLiteral("grpAplicados"));
    auto* aplicados = new QGridLayout(grpAplicados);
    aplicados->setContentsMargins(12, 28, 12, 12);
    aplicados->setVerticalSpacing(24);
    edtUFDestino = Estado(grpAplicados, ds, "edtUFDestino", QStringLiteral("Estado Destino"), "FK_UFDESTINO");
    edtAliqDestino = Edit(grpAplicados, ds, "edtAliqDestino", QStringLiteral("Alíquota"), "ALIQDESTINO");
    edtCstSegDig = Edit(grpAplicados, ds, "edtCstSegDig", QStringLiteral("CST (2o. e 3o.)"), "CST_SEGDIG");
    edtCstSegDig->setMaxLength(2);
    edtOrigDestReducao = Edit(grpAplicados, ds, "edtOrigDestReducao", QStringLiteral("Redução Base"), "ALIQREDUCAO");
    edtOrigDestDif = Edit(grpAplicados, ds, "edtOrigDestDif", QStringLiteral("Alíq. Diferimento"), "ALIQDIF");
    aplicados->addWidget(edtUFDestino, 0, 0, 1, 2);
    aplicados->addWidget(edtAliqDestino, 1, 0);
    aplicados->addWidget(edtCstSegDig, 1, 1);
    aplicados->addWidget(edtOrigDestReducao, 2, 0);
    aplicados->addWidget(edtOrigDestDif, 2, 1);
    linha->addWidget(grpFiltros);
    linha->addWidget(grpAplicados);
    layout->addWidget(grupos);

    grdOrigDest = new TKxDbGrid(page);
    grdOrigDest->setObjectName(QStringLiteral("grdOrigDest"));
    grdOrigDest->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdOrigDest->Columns() = {coluna(QStringLiteral("FK_UFORIGEM"), QStringLiteral("UF Origem"), 80),
                              coluna(QStringLiteral("ALIQORIGEM"), QStringLiteral("Alíquota Origem"), 100),
                              coluna(QStringLiteral("FK_UFDESTINO"), QStringLiteral("UF Destino"), 80),
                              coluna(QStringLiteral("ALIQDESTINO"), QStringLiteral("Alíquota Destino"), 100),
                              coluna(QStringLiteral("ALIQREDUCAO"), QStringLiteral("Redução"), 80),
                              coluna(QStringLiteral("CST_SEGDIG"), QStringLiteral("CST"), 60)};
    grdOrigDest->ColumnsChanged();
    grdOrigDest->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdOrigDest, 1);

    edtAliqOrigem->OnExit = [this](QWidget*) {
        if (Editando(qClasseIcmsOrigDest)
            && (!ChecaNaoNegativo(edtAliqOrigem) || !ChecaPreenchido(edtAliqOrigem, QStringLiteral("Alíquota"))))
            throw EKxAbort();
    };
    edtAliqDestino->OnExit = [this](QWidget*) {
        if (Editando(qClasseIcmsOrigDest)
            && (!ChecaNaoNegativo(edtAliqDestino) || !ChecaPreenchido(edtAliqDestino, QStringLiteral("Alíquota"))))
            throw EKxAbort();
    };
    edtOrigDestReducao->OnExit = [this](QWidget*) {
        if (Editando(qClasseIcmsOrigDest) && !ChecaNaoNegativo(edtOrigDestReducao))
            throw EKxAbort();
    };
    edtOrigDestDif->OnExit = [this](QWidget*) {
        if (Editando(qClasseIcmsAliq) && !ChecaNaoNegativo(edtAliqIcms))
            throw EKxAbort();
    };
    edtCstSegDig->OnExit = [this](QWidget*) {
        if (Editando(qClasseIcmsOrigDest) && !ChecaCst(edtCstSegDig, QStringLiteral("CST (2o. e 3o.)")))
            throw EKxAbort();
    };
    edtCstPrimDig->OnExit = [this](QWidget*) {
        if (Editando(qClasseIcmsOrigDest) && !ChecaOrigemProduto())
            throw EKxAbort();
    };
}

void TManClasseIcms::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qClasseIcms);
    ToolNavigator1->AddButton(btnSalvar);
    ToolNavigator1->AddButton(btnCarregar);
    const TTools tools;
    const bool lista = tools.ModoDesenvolvimento() || tools.TemParametro(QStringLiteral("-IMPORT"));
    btnSalvar->setVisible(lista);
    btnCarregar->setVisible(lista);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    DesabilitaPaineis();
    AtualizaBotoesLista();
}

void TManClasseIcms::FormActivate()
{
    TFormPadraoSql::FormActivate();
    AtualizaBotoesLista();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            lkfClasseIcms->Execute();
        });
    }
}

void TManClasseIcms::FormDestroy()
{
    FechaClasse();
    TFormPadraoSql::FormDestroy();
}

void TManClasseIcms::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    FechaClasse();
    TFormPadraoSql::closeEvent(event);
}

int TManClasseIcms::ChaveEscolhida() const
{
    bool ok = false;
    const int chave = lkfClasseIcms->GetFieldValue(QStringLiteral("CODIGO")).trimmed().toInt(&ok);
    return ok ? chave : -1;
}

void TManClasseIcms::AtualizaBotoesLista()
{
    const bool pesquisa = KxPageControl->currentWidget() == KxPagPesquisa;
    btnSalvar->setEnabled(pesquisa);
    btnCarregar->setEnabled(pesquisa && Direitos().left(1) == QLatin1String("1"));
}

void TManClasseIcms::DesabilitaPaineis()
{
    grpClasse->setEnabled(false);
    grpAliquota->setEnabled(false);
    grpFiltros->setEnabled(false);
    grpAplicados->setEnabled(false);
}

void TManClasseIcms::AbreClasse()
{
    qClasseIcmsOrigDest->Close();
    qClasseIcmsAliq->Close();
    qClasseIcms->Close();
    qClasseIcms->SetParamByName(QStringLiteral("PK_CLASSEICMS"), ChaveEscolhida());
    qClasseIcms->Open();
    AbreDetalhes(manclasseicms::Chave(qClasseIcms));
    DesabilitaPaineis();
}

void TManClasseIcms::AbreDetalhes(const QVariant& chave)
{
    for (TKxDataSet* detalhe : {qClasseIcmsAliq, qClasseIcmsOrigDest}) {
        detalhe->Close();
        detalhe->SetParamByName(QStringLiteral("PK_CLASSEICMS"), chave);
        detalhe->Open();
    }
}

void TManClasseIcms::FechaClasse()
{
    qClasseIcmsOrigDest->Close();
    qClasseIcmsAliq->Close();
    qClasseIcms->Close();
}

void TManClasseIcms::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        FechaClasse();
        if (lkfClasseIcms->Form())
            lkfClasseIcms->RefreshSearch();
    } else {
        AbreClasse();
    }
    AtualizaBotoesLista();
}

bool TManClasseIcms::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1)
           && PermiteSairEdicao(KxPageControl, tnAliquotas) && PermiteSairEdicao(KxPageControl, tnOrigDest);
}

void TManClasseIcms::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manclasseicms;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        if (TClasseICMSDAO::UsadaEmProduto(Chave(qClasseIcms).toInt())) {
            Mensagem(kUsadaEmProduto, 0);
            trap = false;
            break;
        }
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (Texto(qClasseIcms, QStringLiteral("DESCRICAO")).isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Descrição"));
            edtDescricao->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManClasseIcms::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manclasseicms;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpClasse->setEnabled(true);
        grpAliquota->setEnabled(false);
        grpFiltros->setEnabled(false);
        grpAplicados->setEnabled(false);
        if (operation == kxNavNovo)
            AbreDetalhes(0);
        edtDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            DesabilitaPaineis();
            break;
        }
        Confirma(qClasseIcms);
        DesabilitaPaineis();
        AbreDetalhes(operation == kxNavDeletar ? QVariant(0) : Chave(qClasseIcms));
        break;
    case kxNavCancelar:
        DesabilitaPaineis();
        AbreDetalhes(Chave(qClasseIcms));
        break;
    default:
        break;
    }
}

bool TManClasseIcms::ChecaNaoNegativo(TLabelDBEdit* edit)
{
    QString texto = edit->text();
    texto.remove(QLatin1Char('%'));
    texto = texto.trimmed();
    texto.remove(QLatin1Char('.'));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    const TKxField* field = edit->GetField();
    if ((ok && valor < 0) || (field && !field->IsNull() && field->AsFloat() < 0)) {
        Mensagem(manclasseicms::kNegativo, 0);
        edit->setFocus();
        return false;
    }
    return true;
}

bool TManClasseIcms::ChecaPreenchido(TLabelDBEdit* edit, const QString& caption)
{
    TKxField* field = edit->GetField();
    if (field && !field->IsNull() && !field->AsString().trimmed().isEmpty())
        return true;
    MensagemCampoEmBranco(caption);
    edit->setFocus();
    return false;
}

bool TManClasseIcms::ChecaCst(TLabelDBEdit* edit, const QString& caption)
{
    if (!ChecaPreenchido(edit, caption))
        return false;
    if (edit->GetField()->AsString().trimmed().size() < 2) {
        Mensagem(manclasseicms::kCstDuasPosicoes, 0);
        edit->setFocus();
        return false;
    }
    return true;
}

bool TManClasseIcms::ChecaOrigemProduto()
{
    TKxField* field = qClasseIcmsOrigDest->FieldByName(QStringLiteral("CST_PRIMDIG"));
    const QString digitado = field->IsNull() ? QString() : field->AsString();
    QString digitos;
    for (const QChar c : digitado) {
        if (c.isDigit())
            digitos += c;
    }
    if (digitos != digitado)
        field->SetAsString(digitos);
    if (digitos.isEmpty())
        return true;
    const int origem = digitos.toInt();
    if (origem >= 0 && origem <= 8)
        return true;
    Mensagem(QStringLiteral("Preenchimento incorreto no campo. Valor informado: ") + digitado, 0);
    field->Clear();
    edtCstPrimDig->setFocus();
    return false;
}

bool TManClasseIcms::ValidaAliquota()
{
    using namespace manclasseicms;
    TKxField* classe = qClasseIcmsAliq->FieldByName(QStringLiteral("FK_CLASSEICMS"));
    if (classe->IsNull())
        classe->SetAsInteger(0);
    if (Texto(qClasseIcmsAliq, QStringLiteral("FK_UF")).isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Estado"));
        edtUF->setFocus();
        return false;
    }
    return ChecaCst(edtCst2Digito, QStringLiteral("Sit.Tributária"));
}

bool TManClasseIcms::ValidaOrigDest()
{
    using namespace manclasseicms;
    const QString origem = Texto(qClasseIcmsOrigDest, QStringLiteral("FK_UFORIGEM"));
    const QString destino = Texto(qClasseIcmsOrigDest, QStringLiteral("FK_UFDESTINO"));
    if (origem.isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Estado Origem"));
        edtUFOrigem->setFocus();
        return false;
    }
    if (destino.isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Estado Destino"));
        edtUFDestino->setFocus();
        return false;
    }
    if (origem.compare(destino, Qt::CaseInsensitive) == 0) {
        CaixaMensagem(kUfsIguais, QStringLiteral("Erro"), MB_ICONHAND, MB_OK);
        edtUFDestino->setFocus();
        return false;
    }
    return ChecaOrigemProduto() && ChecaPreenchido(edtAliqOrigem, QStringLiteral("Alíquota"))
           && ChecaPreenchido(edtAliqDestino, QStringLiteral("Alíquota"))
           && ChecaCst(edtCstSegDig, QStringLiteral("CST (2o. e 3o.)"));
}

void TManClasseIcms::tnAliquotasBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavDeletar)
        trap = ConfirmaExclusao();
    else if (operation == kxNavGravar)
        trap = ValidaAliquota();
}

void TManClasseIcms::tnAliquotasAfterManagerRec(int operation, bool erroTrans)
{
    if (operation == kxNavGravar && erroTrans)
        MensagemErroGravar();
    grpAliquota->setEnabled(manclasseicms::Editando(qClasseIcmsAliq));
    if (operation == kxNavNovo || operation == kxNavEditar)
        edtUF->setFocus();
}

void TManClasseIcms::tnOrigDestBeforeManagerRec(int operation, bool& trap)
{
    if (operation == kxNavDeletar)
        trap = ConfirmaExclusao();
    else if (operation == kxNavGravar)
        trap = ValidaOrigDest();
}

void TManClasseIcms::tnOrigDestAfterManagerRec(int operation, bool erroTrans)
{
    if (operation == kxNavGravar && erroTrans)
        MensagemErroGravar();
    const bool editando = manclasseicms::Editando(qClasseIcmsOrigDest);
    grpFiltros->setEnabled(editando);
    grpAplicados->setEnabled(editando);
    if (operation == kxNavNovo || operation == kxNavEditar)
        edtUFOrigem->setFocus();
}

void TManClasseIcms::btnSalvarClick()
{
    TClasseICMSFacade::SalvarArquivo();
}

void TManClasseIcms::btnCarregarClick()
{
    // The button follows the rights; the check stays here for any other way in.
    if (Direitos().left(1) != QLatin1String("1"))
        throw EKxError(QStringLiteral("-Você não tem direito de inclusão neste formulário."));
    TClasseICMSFacade::CarregarArquivo(qClasseIcms, qClasseIcmsAliq, qClasseIcmsOrigDest);
    if (lkfClasseIcms->Form())
        lkfClasseIcms->RefreshSearch();
}
