#include "manaplic.h"

#include "dmfin.h"
#include "finregistro.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbgrid.h"
#include "kxdblookupcombobox.h"
#include "kxdbmemo.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manaplic {

bool Zero(TKxDataSet* ds, const char* campo)
{
    const QVariant valor = ds->FieldByName(QString::fromLatin1(campo))->Value();
    return KxIsNull(valor) || valor.toString().trimmed().isEmpty() || valor.toDouble() == 0;
}

bool Vazio(TKxDataSet* ds, const char* campo)
{
    const QVariant valor = ds->FieldByName(QString::fromLatin1(campo))->Value();
    return KxIsNull(valor) || valor.toString().trimmed().isEmpty();
}

}  // namespace manaplic

TmanAplic::TmanAplic(QWidget* parent)
    : TFormPadraoSql(parent)
    , qAplic(DmFin()->qAplic)
{
    setObjectName(QStringLiteral("manAplic"));
    SetCaption(QStringLiteral("@Aplicações"));
    TKxDataSource* ds = DmFin()->dsAplic;
    qResgates = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM FINAPLICRESGATE WHERE FK_APLIC = :FK_APLIC"), this);
    qTipos = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_APLICTIPO, DESCRICAO FROM FINAPLICTIPO"), this);
    qContas = TKxDataSet::CreateQuery(
        QStringLiteral("SELECT PK_CONTACORRENTE, CONTA FROM VIEWALLCONTACORRENTE WHERE FK_EMPRESAS = :FK_EMPRESAS"), this);
    qIndices = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_INDICE, DESCRICAO FROM VIEWALLINDICE"), this);
    auto fonte = [this](TKxDataSet* dataSet) {
        auto* f = new TKxDataSource(this);
        f->SetDataSet(dataSet);
        return f;
    };

    lkfAplic = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfAplic"));

    auto edit = [ds](QWidget* pai, const char* nome, const QString& caption, const char* campo) {
        return TFinRegistro::Edit(pai, nome, caption, ds, campo);
    };
    auto lookup = [ds](QWidget* pai, const char* nome, const char* campo, TKxDataSource* lista, const char* chave,
                       const char* mostra) {
        auto* c = new TKxDBLookupComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetDataSource(ds);
        c->SetDataField(QString::fromLatin1(campo));
        c->KeyField = QString::fromLatin1(chave);
        c->ListField = QString::fromLatin1(mostra);
        c->SetListSource(lista);
        return c;
    };

    QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados);
    PanelPrincipal = new QGroupBox(QString(), KxPagDados);
    PanelPrincipal->setObjectName(QStringLiteral("PanelPrincipal"));
    auto* principal = new QGridLayout(PanelPrincipal);
    principal->setContentsMargins(8, 24, 8, 8);
    principal->setVerticalSpacing(24);
    Codigo = edit(PanelPrincipal, "Codigo", QStringLiteral("Código"), "PK_APLIC");
    Codigo->SetReadOnly(true);
    Descricao = edit(PanelPrincipal, "Descricao", QStringLiteral("Descrição"), "DESCRICAO");
    TipoAplicacao = lookup(PanelPrincipal, "TipoAplicacao", "FK_APLICTIPO", fonte(qTipos), "PK_APLICTIPO", "DESCRICAO");
    ContaCorrente = lookup(PanelPrincipal, "ContaCorrente", "FK_CONTACORRENTE", fonte(qContas), "PK_CONTACORRENTE", "CONTA");
    ValorAplicado = edit(PanelPrincipal, "ValorAplicado", QStringLiteral("Valor Aplicado"), "VALORINVESTIDO");
    ValorResgatado = edit(PanelPrincipal, "ValorResgatado", QStringLiteral("Valor Resgatado"), "VALORMAXRESGATE");
    ValorResgatado->SetReadOnly(true);
    Situacao = new TKxDBComboBox(PanelPrincipal);
    Situacao->setObjectName(QStringLiteral("Situacao"));
    Situacao->SetItems({QStringLiteral("ATIVA"), QStringLiteral("INATIVA")});
    Situacao->SetItemsKey({QStringLiteral("A"), QStringLiteral("I")});
    Situacao->SetDataSource(ds);
    Situacao->SetDataField(QStringLiteral("SITUACAO"));
    Situacao->SetReadOnly(true);
    principal->addWidget(Codigo, 0, 0);
    principal->addWidget(Descricao, 0, 1, 1, 3);
    principal->addWidget(new QLabel(QStringLiteral("Tipo de Aplicação"), PanelPrincipal), 1, 0);
    principal->addWidget(TipoAplicacao, 1, 1);
    principal->addWidget(new QLabel(QStringLiteral("Conta Corrente"), PanelPrincipal), 1, 2);
    principal->addWidget(ContaCorrente, 1, 3);
    principal->addWidget(ValorAplicado, 2, 0);
    principal->addWidget(ValorResgatado, 2, 1);
    principal->addWidget(new QLabel(QStringLiteral("Situação"), PanelPrincipal), 2, 2);
    principal->addWidget(Situacao, 2, 3);
    pagina->addWidget(PanelPrincipal);

    Abas = new QTabWidget(KxPagDados);
    Abas->setObjectName(QStringLiteral("Abas"));
    TabGeral = new QWidget(Abas);
    auto* geral = new QHBoxLayout(TabGeral);
    auto grupo = [this](const QString& titulo) {
        auto* g = new QGroupBox(titulo, TabGeral);
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(8, 24, 8, 8);
        l->setSpacing(24);
        return g;
    };
    QGroupBox* correcao = grupo(QStringLiteral(" Correção "));
    Indice = lookup(correcao, "Indice", "FK_INDICE", fonte(qIndices), "PK_INDICE", "DESCRICAO");
    TaxaPreFixada = edit(correcao, "TaxaPreFixada", QStringLiteral("Taxa Pré-Fixada"), "TAXAPREFIXADA");
    Periodicidade = edit(correcao, "Periodicidade", QStringLiteral("Periodicidade Correção"), "PERIODICIDADE");
    correcao->layout()->addWidget(new QLabel(QStringLiteral("Índice"), correcao));
    for (QWidget* w : std::initializer_list<QWidget*>{Indice, TaxaPreFixada, Periodicidade})
        correcao->layout()->addWidget(w);
    QGroupBox* resgate = grupo(QStringLiteral(" Informações para Resgate "));
    PrazoMin = edit(resgate, "PrazoMin", QStringLiteral("Prazo Mínimo de Resgate"), "PRAZORESGATEMIN");
    PrazoMax = edit(resgate, "PrazoMax", QStringLiteral("Prazo Máximo de Resgate"), "PRAZORESGATEMAX");
    ResgateAntecipado = new TLabelDbCheckBox(resgate);
    ResgateAntecipado->setObjectName(QStringLiteral("ResgateAntecipado"));
    ResgateAntecipado->setText(QStringLiteral("Permite Resgate Antecipado"));
    ResgateAntecipado->SetValueChecked(QStringLiteral("1"));
    ResgateAntecipado->SetValueUnchecked(QStringLiteral("0"));
    ResgateAntecipado->SetDataSource(ds);
    ResgateAntecipado->SetDataField(QStringLiteral("RESGATEANTECIPADO"));
    ValorMaxResgate = edit(resgate, "ValorMaxResgate", QStringLiteral("Valor Máx. Resgate Antecipado"), "VALORMAXRESGATE");
    for (QWidget* w : std::initializer_list<QWidget*>{PrazoMin, PrazoMax, ResgateAntecipado, ValorMaxResgate})
        resgate->layout()->addWidget(w);
    QGroupBox* impostos = grupo(QStringLiteral(" Impostos "));
    Cpmf = edit(impostos, "Cpmf", QStringLiteral("% CPMF"), "CPMF");
    Irrf = edit(impostos, "Irrf", QStringLiteral("% IRRF"), "IRRF");
    Iof = edit(impostos, "Iof", QStringLiteral("% IOF"), "IOF");
    PrazoSemIof = edit(impostos, "PrazoSemIof", QStringLiteral("Prazo p/ Não Incidência de IOF"), "PRAZOSEMIOF");
    for (QWidget* w : std::initializer_list<QWidget*>{Cpmf, Irrf, Iof, PrazoSemIof})
        impostos->layout()->addWidget(w);
    for (QGroupBox* g : {correcao, resgate, impostos})
        geral->addWidget(g);
    Abas->addTab(TabGeral, QStringLiteral("Geral"));

    auto* obs = new QWidget(Abas);
    auto* layObs = new QVBoxLayout(obs);
    Observacao = new TKxDBMemo(obs);
    Observacao->setObjectName(QStringLiteral("Observacao"));
    Observacao->SetDataSource(ds);
    Observacao->SetDataField(QStringLiteral("OBSERVACAO"));
    layObs->addWidget(Observacao);
    Abas->addTab(obs, QStringLiteral("Observações"));

    TabResgates = new QWidget(Abas);
    auto* layResg = new QVBoxLayout(TabResgates);
    GridResgates = new TKxDbGrid(TabResgates);
    GridResgates->setObjectName(QStringLiteral("GridResgates"));
    GridResgates->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORRESGATE"), QStringLiteral("Vlr. Resgate"), 90),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTRESGATE"), QStringLiteral("Dt. Resgate"), 80),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORCPMF"), QStringLiteral("Vlr. CPMF"), 80),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORIRRF"), QStringLiteral("Vlr. IRRF"), 80),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORIOF"), QStringLiteral("Vlr. IOF"), 80),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOROUTROSIMPOSTOS"), QStringLiteral("Vlr. Outros Imp."), 100)};
    GridResgates->ColumnsChanged();
    GridResgates->SetDataSource(fonte(qResgates));
    layResg->addWidget(GridResgates, 1);
    auto* botoes = new QHBoxLayout;
    // Redemptions are not made from this screen: the buttons do nothing.
    btnResgatar = new QPushButton(QStringLiteral("Resgatar"), TabResgates);
    btnResgatar->setObjectName(QStringLiteral("btnResgatar"));
    btnCancelarResgate = new QPushButton(QStringLiteral("Cancelar Resgate"), TabResgates);
    btnCancelarResgate->setObjectName(QStringLiteral("btnCancelarResgate"));
    botoes->addWidget(btnResgatar);
    botoes->addWidget(btnCancelarResgate);
    botoes->addStretch();
    layResg->addLayout(botoes);
    Abas->addTab(TabResgates, QStringLiteral("Resgates Realizados"));
    Abas->addTab(new QWidget(Abas), QStringLiteral("Posição da Aplicação"));
    pagina->addWidget(Abas, 1);

    connect(Abas, &QTabWidget::currentChanged, this, [this] {
        if (Abas->currentWidget() == TabResgates)
            AbreResgates();
    });
    connect(ResgateAntecipado, &QCheckBox::toggled, this, [this] { AtualizaResgateAntecipado(); });
}

TmanAplic::~TmanAplic() = default;

void TmanAplic::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qAplic);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaEdicao(false);
}

void TmanAplic::FormActivate()
{
    TFormPadraoSql::FormActivate();
    TFinRegistro::AbrePesquisa(m_pesquisaCriada, lkfAplic,
                               QStringLiteral("SELECT PK_APLIC AS \"Código\", DESCRICAO AS \"Descrição\", "
                                              "FK_CONTACORRENTE, SITUACAO FROM FINAPLIC"));
}

void TmanAplic::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qAplic->Close();
    qResgates->Close();
    TFormPadraoSql::closeEvent(event);
}

QVariant TmanAplic::ChaveEscolhida() const
{
    return TFinRegistro::ChaveEscolhida(lkfAplic);
}

void TmanAplic::AbreResgates()
{
    qResgates->Close();
    qResgates->SetParamByName(QStringLiteral("FK_APLIC"), ChaveEscolhida());
    qResgates->Open();
}

void TmanAplic::HabilitaEdicao(bool sim)
{
    PanelPrincipal->setEnabled(sim);
    TabGeral->setEnabled(sim);
    btnResgatar->setEnabled(sim);
    if (sim && TFinRegistro::Editando(qAplic)) {
        if (qAplic->State() == dsInsert)
            qAplic->FieldByName(QStringLiteral("SITUACAO"))->SetValue(QStringLiteral("A"));
        Descricao->setFocus();
    }
    AtualizaResgateAntecipado();
}

void TmanAplic::AtualizaResgateAntecipado()
{
    ValorMaxResgate->setEnabled(ResgateAntecipado->isChecked());
}

void TmanAplic::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qAplic->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        for (TKxDataSet* lista : {qTipos, qContas, qIndices}) {
            lista->Close();
            if (lista == qContas)
                lista->SetParamByName(QStringLiteral("FK_EMPRESAS"), TFinRegistro::EmpresaDaSessao());
            lista->Open();
        }
        qAplic->SetParamByName(QStringLiteral("PK_APLIC"), ChaveEscolhida());
        qAplic->Open();
    }
    HabilitaEdicao(false);
}

bool TmanAplic::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanAplic::ValidaDados(QObject* sender)
{
    using manaplic::Vazio;
    using manaplic::Zero;
    if (sender && sender != ToolNavigator1)
        return true;
    struct TRegra {
        bool falha;
        QWidget* campo;
        const char* mensagem;
    };
    const TRegra regras[] = {
        {qAplic->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty(), Descricao,
         "Descrição não pode estar vazia!"},
        {Zero(qAplic, "FK_APLICTIPO"), TipoAplicacao, "Tipo de Aplicação Inválido!"},
        {Zero(qAplic, "FK_CONTACORRENTE"), ContaCorrente, "Conta Corrente Inválido!"},
        {Zero(qAplic, "VALORINVESTIDO"), ValorAplicado, "Valor investido Inválido!"},
        {Zero(qAplic, "TAXAPREFIXADA") && Vazio(qAplic, "FK_INDICE"), TaxaPreFixada, "Taxa Pré-FixadaInválido!"},
        {qAplic->FieldByName(QStringLiteral("PERIODICIDADE"))->AsInteger() < 1, Periodicidade,
         "Periodicidade de Correção Inválida!"},
    };
    for (const TRegra& regra : regras) {
        if (!regra.falha)
            continue;
        Mensagem(QString::fromUtf8(regra.mensagem));
        Abas->setCurrentWidget(TabGeral);
        regra.campo->setFocus();
        return false;
    }
    return true;
}

void TmanAplic::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
    } else if (operation == kxNavGravar && TFinRegistro::Editando(qAplic)) {
        TFinRegistro::Maiusculas(qAplic, {"DESCRICAO"});
        trap = ValidaDados(ToolNavigator1);
    }
}

void TmanAplic::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (!erroTrans)
            TFinRegistro::Confirma(qAplic);
        HabilitaEdicao(TFinRegistro::Editando(qAplic));
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        break;
    default:
        break;
    }
}
