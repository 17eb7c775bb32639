#include "procfluxo.h"

#include "contacorrentedao.h"
#include "dmcli.h"
#include "dmflx.h"
#include "finmovctacorr.h"
#include "finpreferencia.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"
#include "manconsdetalhesfluxo.h"
#include "formlauncher.h"
#include "qrelfluxo_a.h"
#include "qrelfluxo_dl.h"
#include "qrelfluxo_s.h"
#include "qrelfluxo_sb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QFrame>

#include <algorithm>
#include <array>
#include <memory>

namespace procfluxo {

const QString kMascaraData = QStringLiteral("!99/99/9999;1; ");
const QString kMascaraValor = QStringLiteral("###,###,##0.00");
const char* const kMeses[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                              "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

TKxEdit* CampoData(QWidget* pai, const char* nome)
{
    auto* e = new TKxEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetMascara(kMascaraData);
    e->setMaxLength(10);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    return e;
}

QDateEdit* NovoPicker(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QLineEdit* Mostrador(QWidget* pai, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QString Formata(const TKxDecimal& valor)
{
    return FormatByMask(kMascaraValor, valor.ToDouble());
}

QString Alinhado(const TKxDecimal& valor)
{
    return PadLeft(Formata(valor), 21, QLatin1Char(' '));
}

TKxDbGrid* Grade(QWidget* pai, const char* nome, TKxDataSet* ds, QObject* dono)
{
    auto* g = new TKxDbGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    auto* fonte = new TKxDataSource(dono);
    fonte->SetDataSet(ds);
    fonte->AutoEdit = false;
    g->SetDataSource(fonte);
    return g;
}

TKxDbGridColumn ColunaMarca()
{
    TKxDbGridColumn coluna;
    coluna.FieldName = QStringLiteral("Check");
    coluna.Title = QStringLiteral("Seleciona");
    coluna.Width = 60;
    return coluna;
}

QPushButton* BotaoImprimir(QWidget* pai, const char* nome, const char* dica)
{
    auto* b = new QPushButton(QStringLiteral("&Imprimir"), pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(QString::fromUtf8(dica));
    return b;
}

bool Valorado(const TKxField* field)
{
    return field->DataType() == ftFloat || field->DataType() == ftCurrency;
}

// The cell's own value (the field stands on the data set's current row).
QVariant ValorCelula(TKxDbGrid* grade, const TKxField* field)
{
    const int linha = grade->MaskRow();
    return linha >= 0 ? grade->DataSet()->ValueAt(linha, field->Index()) : field->Value();
}

QVariant ValorNaLinha(TKxDbGrid* grade, int linha, const QString& campo)
{
    TKxClientDataSet* ds = grade->DataSet();
    const TKxField* f = ds ? ds->FindField(campo) : nullptr;
    return f ? ds->ValueAt(linha, f->Index()) : QVariant();
}

QString Dinheiro(const QVariant& valor)
{
    return valor.isNull() ? QString() : FormatByMask(kMascaraValor, valor.toDouble());
}

}  // namespace procfluxo

TprocFluxo::TprocFluxo(QWidget* parent)
    : TmainProcess(parent)
{
    setObjectName(QStringLiteral("procFluxo"));
    SetCaption(QStringLiteral("Fluxo"));
    setMaximumSize(16777215, 16777215);
    resize(780, 560);
    dmFlx = new TdmFlx(this);

    qFiltro = new TKxDataSet(this);
    qFiltro->Name = QStringLiteral("qFiltro");
    for (const char* nome : {"FK_APROPFINAN", "FK_CENTROCUSTO"}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = ftInteger;
        qFiltro->FieldDefs().append(def);
    }
    for (const char* nome : {"VALORSALDOINICIAL", "INADIMPLENCIA", "APLICACAO", "VALORSALDOPAGAR", "VALORSALDORECEBER"}) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = ftFloat;
        qFiltro->FieldDefs().append(def);
    }
    dsFiltro = new TKxDataSource(this);
    dsFiltro->SetDataSet(qFiltro);

    qSelContaCorrente = new TKxDataSet(this);
    qSelContaCorrente->Name = QStringLiteral("qSelContaCorrente");
    dsSelContaCorrente = new TKxDataSource(this);
    dsSelContaCorrente->SetDataSet(qSelContaCorrente);
    dsSelEmpresas = new TKxDataSource(this);
    dsSelEmpresas->SetDataSet(DmCli()->qSelEmpresas);

    pgcProcess->setTabText(PagInformacoes, QStringLiteral("Informações"));
    CriaPaginaInformacoes();
    CriaPaginaTipo(AdicionaPagina(QStringLiteral("Tipo do Fluxo ")));
    CriaPaginasResultado();
    // The title strip as tall as its title needs.
    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(
        qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));
}

TprocFluxo::~TprocFluxo() = default;

// --- layout

QWidget* TprocFluxo::CriaPaginaInformacoes()
{
    using namespace procfluxo;
    QWidget* p = tbsPrimeiro;
    auto* grade = new QGridLayout(p);

    auto* gSaldo = new QGroupBox(QStringLiteral(" Saldo Inicial "), p);
    auto* lSaldo = new QGridLayout(gSaldo);
    dbeValorSaldoInicial = new TKxDBEdit(gSaldo);
    dbeValorSaldoInicial->setObjectName(QStringLiteral("dbeValorSaldoInicial"));
    dbeValorSaldoInicial->SetCaption(QStringLiteral("Saldo Inicial "));
    dbeValorSaldoInicial->SetDataSource(dsFiltro);
    dbeValorSaldoInicial->SetDataField(QStringLiteral("VALORSALDOINICIAL"));
    chkConsiderarApenasSaldoConciliado = new QCheckBox(QStringLiteral("Apenas Saldo Conciliado"), gSaldo);
    edDataBaseSaldo = CampoData(gSaldo, "edDataBaseSaldo");
    edDataBaseSaldo->SetCaption(QStringLiteral("Data Base do Saldo "));
    edDataBaseSaldo->setEnabled(false);
    edDataBaseSaldo->setReadOnly(true);
    // Shown only, never typed: its column is as wide as the balance above it.
    edDataBaseSaldo->setMinimumWidth(0);
    chkIncideNoSaldoTitulosPrevisao = new QCheckBox(QStringLiteral("Incide nos Saldos, os Títulos de Previsão"), gSaldo);
    lSaldo->addWidget(dbeValorSaldoInicial, 0, 0);
    lSaldo->addWidget(chkConsiderarApenasSaldoConciliado, 0, 1);
    lSaldo->addWidget(edDataBaseSaldo, 1, 0);
    lSaldo->addWidget(chkIncideNoSaldoTitulosPrevisao, 1, 1);
    grade->addWidget(gSaldo, 0, 0);

    auto* gPeriodo = new QGroupBox(QStringLiteral(" Período de Movimento "), p);
    auto* lPeriodo = new QHBoxLayout(gPeriodo);
    DataInicialMovto = CampoData(gPeriodo, "DataInicialMovto");
    DataInicialMovto->SetCaption(QStringLiteral("Data Inicial"));
    DTPDataInicialMovto = NovoPicker(gPeriodo, "DTPDataInicialMovto");
    DataFinalMovto = CampoData(gPeriodo, "DataFinalMovto");
    DataFinalMovto->SetCaption(QStringLiteral("Data Final"));
    DTPDataFinalMovto = NovoPicker(gPeriodo, "DTPDataFinalMovto");
    lPeriodo->addWidget(DataInicialMovto);
    lPeriodo->addWidget(DTPDataInicialMovto);
    lPeriodo->addWidget(new QLabel(QStringLiteral("à"), gPeriodo));
    lPeriodo->addWidget(DataFinalMovto);
    lPeriodo->addWidget(DTPDataFinalMovto);
    grade->addWidget(gPeriodo, 0, 1);

    auto* gFonte = new QGroupBox(QStringLiteral(" Fonte de Dados "), p);
    auto* lFonte = new QVBoxLayout(gFonte);
    ChkCRecCPag = new QCheckBox(QStringLiteral("Contas à Pagar/Receber"), gFonte);
    ChkMovCtaCorr = new QCheckBox(QStringLiteral("Contas Correntes"), gFonte);
    ChkConsiderarLanctosFixos = new QCheckBox(QStringLiteral("Receitas/Despesas Fixas"), gFonte);
    for (QCheckBox* c : {ChkCRecCPag, ChkMovCtaCorr, ChkConsiderarLanctosFixos}) {
        c->setChecked(true);
        lFonte->addWidget(c);
    }
    grade->addWidget(gFonte, 1, 0);

    auto* gFinanceiro = new QGroupBox(QStringLiteral(" Financeiro "), p);
    auto* lFin = new QGridLayout(gFinanceiro);
    ChkConsiderarInadimplencia = new QCheckBox(QStringLiteral("Considerar"), gFinanceiro);
    dbeInadimplencia = new TKxDBEdit(gFinanceiro);
    dbeInadimplencia->setObjectName(QStringLiteral("dbeInadimplencia"));
    dbeInadimplencia->SetCaption(QStringLiteral("Inadimplência"));
    dbeInadimplencia->SetDataSource(dsFiltro);
    dbeInadimplencia->SetDataField(QStringLiteral("INADIMPLENCIA"));
    ChkInadimplenciaDiaria = new QCheckBox(QStringLiteral("Diária"), gFinanceiro);
    ChkConsiderarAplicacoes = new QCheckBox(QStringLiteral("Considerar"), gFinanceiro);
    dbeAplicacao = new TKxDBEdit(gFinanceiro);
    dbeAplicacao->setObjectName(QStringLiteral("dbeAplicacao"));
    dbeAplicacao->SetCaption(QStringLiteral("Aplicação"));
    dbeAplicacao->SetDataSource(dsFiltro);
    dbeAplicacao->SetDataField(QStringLiteral("APLICACAO"));
    lFin->addWidget(ChkConsiderarInadimplencia, 0, 0);
    lFin->addWidget(dbeInadimplencia, 0, 1);
    lFin->addWidget(ChkInadimplenciaDiaria, 0, 2);
    lFin->addWidget(ChkConsiderarAplicacoes, 1, 0);
    lFin->addWidget(dbeAplicacao, 1, 1);
    grade->addWidget(gFinanceiro, 1, 1);

    RGrpOpcaoTipoMovCtaCorr = new QGroupBox(QStringLiteral(" Movto. Conta Corrente "), p);
    RGrpOpcaoTipoMovCtaCorr->setObjectName(QStringLiteral("RGrpOpcaoTipoMovCtaCorr"));
    auto* lMov = new QHBoxLayout(RGrpOpcaoTipoMovCtaCorr);
    rbMovAmbos = new QRadioButton(QStringLiteral("Ambos"), RGrpOpcaoTipoMovCtaCorr);
    rbMovConciliado = new QRadioButton(QStringLiteral("Conciliado"), RGrpOpcaoTipoMovCtaCorr);
    rbMovNaoConciliado = new QRadioButton(QStringLiteral("Não Conciliado"), RGrpOpcaoTipoMovCtaCorr);
    rbMovAmbos->setChecked(true);
    for (QRadioButton* r : {rbMovAmbos, rbMovConciliado, rbMovNaoConciliado}) {
        lMov->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { KxProtege([this] { AjustaFontesDados(); }); });
    }
    grade->addWidget(RGrpOpcaoTipoMovCtaCorr, 2, 0, 1, 2);

    auto* gEmpresas = new QGroupBox(QStringLiteral(" Empresas "), p);
    auto* lEmp = new QGridLayout(gEmpresas);
    dbgEmpresas = new TKxDbGrid(gEmpresas);
    dbgEmpresas->setObjectName(QStringLiteral("dbgEmpresas"));
    dbgEmpresas->setToolTip(QStringLiteral("selecione a empresa para o fluxo"));
    dbgEmpresas->SetDataSource(dsSelEmpresas);
    dbgEmpresas->Columns() = {ColunaMarca(),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_EMPRESAS"), QStringLiteral("Empresa"), 60),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOMEEMPRESA"), QStringLiteral("Nome"), 200),
                              TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_EMPRESAS"), QStringLiteral("ID Empresa"), 60)};
    dbgEmpresas->ColumnsChanged();
    dbgEmpresas->SetCheckField(true);
    btMarcarTodasEmpresas = new QPushButton(QStringLiteral("Marcar &Todos"), gEmpresas);
    LimparMarcacaoEmpresas = new QPushButton(QStringLiteral("&Desmarcar Todos"), gEmpresas);
    lEmp->addWidget(dbgEmpresas, 0, 0, 1, 2);
    lEmp->addWidget(btMarcarTodasEmpresas, 1, 0);
    lEmp->addWidget(LimparMarcacaoEmpresas, 1, 1);
    grade->addWidget(gEmpresas, 3, 0);

    auto* gContas = new QGroupBox(QStringLiteral(" Contas Correntes "), p);
    auto* lCon = new QGridLayout(gContas);
    dbgContasCorrentes = new TKxDbGrid(gContas);
    dbgContasCorrentes->setObjectName(QStringLiteral("dbgContasCorrentes"));
    dbgContasCorrentes->setToolTip(QStringLiteral("selecione a conta corrente para o fluxo"));
    dbgContasCorrentes->SetDataSource(dsSelContaCorrente);
    dbgContasCorrentes->Columns() = {
        ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("pk_banco"), QStringLiteral("Banco"), 50),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("CONTA"), QStringLiteral("Conta Corrente"), 120),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CONTACORRENTE"), QStringLiteral("ID Conta"), 60)};
    dbgContasCorrentes->ColumnsChanged();
    dbgContasCorrentes->SetCheckField(true);
    MarcarTodasContas = new QPushButton(QStringLiteral("Marcar &Todos"), gContas);
    LimparMarcacaoContas = new QPushButton(QStringLiteral("&Desmarcar Todos"), gContas);
    lCon->addWidget(dbgContasCorrentes, 0, 0, 1, 2);
    lCon->addWidget(MarcarTodasContas, 1, 0);
    lCon->addWidget(LimparMarcacaoContas, 1, 1);
    grade->addWidget(gContas, 3, 1);

    auto* gHist = new QGroupBox(QStringLiteral(" Históricos do Documento "), p);
    auto* lHist = new QHBoxLayout(gHist);
    FK_ApropFinan = new TKxLocateCode(gHist);
    FK_ApropFinan->setObjectName(QStringLiteral("FK_ApropFinan"));
    FK_ApropFinan->SetCaption(QStringLiteral("Apropriação"));
    FK_ApropFinan->LocateTable = QStringLiteral("FinApropFinan");
    FK_ApropFinan->SetLocateKeyField(QStringLiteral("PK_ApropFinan"));
    FK_ApropFinan->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_ApropFinan->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_ApropFinan->LocateListFields = QStringLiteral("Apelido");
    FK_ApropFinan->SetLocateWhere(QStringLiteral("Ativo = '1'"));
    FK_ApropFinan->SetValidMessage(QStringLiteral("Apropriação não encontrada"));
    FK_ApropFinan->SetDataSource(dsFiltro);
    FK_ApropFinan->SetDataField(QStringLiteral("FK_APROPFINAN"));
    FK_CentroCusto = new TKxLocateCode(gHist);
    FK_CentroCusto->setObjectName(QStringLiteral("FK_CentroCusto"));
    FK_CentroCusto->SetCaption(QStringLiteral("Centro Custo"));
    FK_CentroCusto->LocateTable = QStringLiteral("ConCentroCusto");
    FK_CentroCusto->SetLocateKeyField(QStringLiteral("PK_CentroCusto"));
    FK_CentroCusto->SetLocateSearchFields(QStringLiteral("Descricao;Apelido"));
    FK_CentroCusto->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_CentroCusto->LocateListFields = QStringLiteral("Codigo");
    FK_CentroCusto->SetLocateWhere(QStringLiteral("Ativo = '1'"));
    FK_CentroCusto->SetValidMessage(QStringLiteral("Centro de Custo não encontrado"));
    FK_CentroCusto->SetDataSource(dsFiltro);
    FK_CentroCusto->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    lHist->addWidget(FK_ApropFinan);
    lHist->addWidget(FK_CentroCusto);
    grade->addWidget(gHist, 4, 0, 1, 2);

    // Events.
    DataInicialMovto->OnExit = [this](QWidget*) { DataInicialMovtoExit(); };
    DataFinalMovto->OnExit = [this](QWidget*) { FormataDataFinal(); };
    connect(DTPDataInicialMovto, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_sincronizando)
            return;
        KxProtege([&] {
            SetData(DataInicialMovto, d);
            AtualizaParametrosFluxo(true, d);
        });
    });
    connect(DTPDataFinalMovto, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_sincronizando)
            SetData(DataFinalMovto, d);
    });
    for (QCheckBox* c : {ChkConsiderarInadimplencia, chkConsiderarApenasSaldoConciliado, chkIncideNoSaldoTitulosPrevisao})
        connect(c, &QCheckBox::clicked, this, [this] { KxProtege([this] { ChkConsiderarInadimplenciaClick(); }); });
    connect(ChkConsiderarAplicacoes, &QCheckBox::clicked, this,
            [this] { KxProtege([this] { ChkConsiderarAplicacoesClick(); }); });
    connect(ChkMovCtaCorr, &QCheckBox::clicked, this, [this] { KxProtege([this] { ChkMovCtaCorrClick(); }); });
    // The selection always follows the ticks, the last one taken off included.
    dbgEmpresas->OnAfterState = [this](bool) {
        KxProtege([this] {
            FiltraContasEmpresas();
            AtualizaContasSelecionadas();
        });
    };
    dbgContasCorrentes->OnAfterState = [this](bool) { KxProtege([this] { AtualizaContasSelecionadas(); }); };
    connect(btMarcarTodasEmpresas, &QPushButton::clicked, this, [this] { KxProtege([this] { btMarcarTodasEmpresasClick(); }); });
    connect(LimparMarcacaoEmpresas, &QPushButton::clicked, this,
            [this] { KxProtege([this] { LimparMarcacaoEmpresasClick(); }); });
    connect(MarcarTodasContas, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcarTodasContasClick(); }); });
    connect(LimparMarcacaoContas, &QPushButton::clicked, this, [this] { KxProtege([this] { LimparMarcacaoContasClick(); }); });
    return p;
}

void TprocFluxo::CriaPaginaTipo(QWidget* p)
{
    p->setObjectName(QStringLiteral("TbTipoFluxo"));
    auto* l = new QVBoxLayout(p);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Período Mensal:"), p));
    edPeriodoTipo = procfluxo::Mostrador(p, QStringLiteral("edPeriodoTipo"));
    edPeriodoTipo->setAlignment(Qt::AlignLeft);
    linha->addWidget(edPeriodoTipo);
    l->addLayout(linha);
    auto* grupo = new QGroupBox(QStringLiteral(" Tipo de Apresentação "), p);
    auto* lg = new QVBoxLayout(grupo);
    rbAnalitico = new QRadioButton(QStringLiteral("Analítico por Documento"), grupo);
    rbAnaliticoMensal = new QRadioButton(QStringLiteral("Analítico Mensal por Cliente"), grupo);
    rbSintetico = new QRadioButton(QStringLiteral("Sintético por Apropriação"), grupo);
    rbSinteticoGrupo = new QRadioButton(QStringLiteral("Sintético por Grupo de Apropriação"), grupo);
    rbSinteticoBanco = new QRadioButton(QStringLiteral("Sintético por Banco"), grupo);
    rbSinteticoDiario = new QRadioButton(QStringLiteral("Sintético por Dia"), grupo);
    rbDistribuicaoLucros = new QRadioButton(QStringLiteral("Distribuição de Lucros"), grupo);
    rbDistribuicaoLucros->setVisible(false);
    for (QRadioButton* r : {rbAnalitico, rbAnaliticoMensal, rbSintetico, rbSinteticoGrupo, rbSinteticoBanco,
                            rbSinteticoDiario, rbDistribuicaoLucros})
        lg->addWidget(r);
    rbAnalitico->setChecked(true);
    l->addWidget(grupo);
    l->addStretch();
}

void TprocFluxo::CriaPaginasResultado()
{
    using namespace procfluxo;
    auto saldos = [this](QWidget* p, QVBoxLayout* l, int i) {
        auto* linha = new QHBoxLayout;
        linha->addWidget(new QLabel(QStringLiteral("Saldo Inicial  "), p));
        edSaldoInicial[i] = Mostrador(p, QStringLiteral("edSaldoInicial%1").arg(i));
        linha->addWidget(edSaldoInicial[i]);
        lblSaldoInicial[i] = new QLabel(p);
        linha->addWidget(lblSaldoInicial[i]);
        linha->addWidget(new QLabel(QStringLiteral("Saldo Final  "), p));
        edSaldoFinal[i] = Mostrador(p, QStringLiteral("edSaldoFinal%1").arg(i));
        linha->addWidget(edSaldoFinal[i]);
        lblSaldoFinal[i] = new QLabel(p);
        linha->addWidget(lblSaldoFinal[i]);
        l->addLayout(linha);
    };
    auto totais = [this](QWidget* p, QVBoxLayout* l, const QString& sufixo) {
        auto* linha = new QHBoxLayout;
        QLineEdit* e[4];
        const char* rotulos[] = {"Total à Pagar", "Total Pago", "Total à Receber", "Total Recebido"};
        const char* nomes[] = {"Total_Pagar", "Total_Pago", "Total_Receber", "Total_Recebido"};
        for (int i = 0; i < 4; ++i) {
            linha->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), p));
            e[i] = Mostrador(p, QString::fromLatin1(nomes[i]) + sufixo);
            linha->addWidget(e[i]);
        }
        l->addLayout(linha);
        return std::array<QLineEdit*, 4>{e[0], e[1], e[2], e[3]};
    };

    QWidget* p2 = AdicionaPagina(QStringLiteral("Analítico"));
    p2->setObjectName(QStringLiteral("TbResultadosAnalitico"));
    auto* l2 = new QVBoxLayout(p2);
    auto* legenda = new QHBoxLayout;
    auto* quadrado = new QFrame(p2);
    quadrado->setObjectName(QStringLiteral("pnlLegenda"));
    quadrado->setFixedSize(12, 12);
    quadrado->setStyleSheet(QStringLiteral("background-color: navy;"));
    legenda->addWidget(quadrado);
    legenda->addWidget(new QLabel(QStringLiteral("Título de previsão, em atraso (não incide no saldo total)"), p2));
    legenda->addStretch();
    l2->addLayout(legenda);
    dbgAnalitico = Grade(p2, "dbgAnalitico", dmFlx->qFluxoAnalitico, this);
    l2->addWidget(dbgAnalitico);
    saldos(p2, l2, 0);
    btnImprimirAnalitico = BotaoImprimir(p2, "btnImprimirAnalitico", "imprimir relatório analítico");
    l2->addWidget(btnImprimirAnalitico, 0, Qt::AlignRight);

    QWidget* p3 = AdicionaPagina(QStringLiteral("Sintético"));
    p3->setObjectName(QStringLiteral("TbResultadosSintetico"));
    auto* l3 = new QVBoxLayout(p3);
    dbgSintetico = Grade(p3, "dbgSintetico", dmFlx->qFluxoSintetico, this);
    l3->addWidget(dbgSintetico);
    saldos(p3, l3, 1);
    btnImprimirSintetico = BotaoImprimir(p3, "btnImprimirSintetico", "imprimir relatório sintético");
    l3->addWidget(btnImprimirSintetico, 0, Qt::AlignRight);

    QWidget* p4 = AdicionaPagina(QStringLiteral("Sintético por Banco"));
    p4->setObjectName(QStringLiteral("TbResultadosSintetico2"));
    auto* l4 = new QVBoxLayout(p4);
    lblPeriodoBanco = new QLabel(p4);
    l4->addWidget(lblPeriodoBanco);
    dbgSinteticoBanco = Grade(p4, "dbgSinteticoBanco", dmFlx->qFluxoSinteticoBanco, this);
    l4->addWidget(dbgSinteticoBanco);
    auto* anterior = new QHBoxLayout;
    anterior->addWidget(new QLabel(QStringLiteral("Saldo Anterior ao Período"), p4));
    edSaldoAnteriorPagar = Mostrador(p4, QStringLiteral("edSaldoAnteriorPagar"));
    edSaldoAnteriorPagar->setToolTip(QStringLiteral("Saldo à Pagar Anterior ao Período"));
    edSaldoAnteriorReceber = Mostrador(p4, QStringLiteral("edSaldoAnteriorReceber"));
    edSaldoAnteriorReceber->setToolTip(QStringLiteral("Saldo à Receber Anterior ao Período"));
    edSaldoAnteriorTotal = Mostrador(p4, QStringLiteral("edSaldoAnteriorTotal"));
    edSaldoAnteriorTotal->setToolTip(QStringLiteral("Saldo Total Anterior ao Período"));
    for (QLineEdit* e : {edSaldoAnteriorPagar, edSaldoAnteriorReceber, edSaldoAnteriorTotal})
        anterior->addWidget(e);
    l4->addLayout(anterior);
    const auto banco = totais(p4, l4, QString());
    Total_Pagar = banco[0];
    Total_Pago = banco[1];
    Total_Receber = banco[2];
    Total_Recebido = banco[3];
    btnImprimirSintetico2 = BotaoImprimir(p4, "btnImprimirSintetico2", "imprimir relatório sintético");
    l4->addWidget(btnImprimirSintetico2, 0, Qt::AlignRight);

    QWidget* p5 = AdicionaPagina(QStringLiteral("Sintético Diário"));
    p5->setObjectName(QStringLiteral("TbResultadosSinteticoDiario"));
    auto* l5 = new QVBoxLayout(p5);
    dbgSinteticoDiario = Grade(p5, "dbgSinteticoDiario", dmFlx->qFluxoSinteticoDiario, this);
    l5->addWidget(dbgSinteticoDiario);
    saldos(p5, l5, 2);
    const auto diario = totais(p5, l5, QStringLiteral("_Diario"));
    Total_Pagar_Diario = diario[0];
    Total_Pago_Diario = diario[1];
    Total_Receber_Diario = diario[2];
    Total_Recebido_Diario = diario[3];
    btnImprimirRelDiario = BotaoImprimir(p5, "btnImprimirRelDiario", "imprimir relatório sintético");
    l5->addWidget(btnImprimirRelDiario, 0, Qt::AlignRight);

    QWidget* p6 = AdicionaPagina(QStringLiteral("Filtro Analítico Mensal"));
    p6->setObjectName(QStringLiteral("TbFiltroAnaliticoMensal"));
    auto* l6 = new QVBoxLayout(p6);
    auto* gMes = new QGroupBox(QStringLiteral(" Período Mensal "), p6);
    auto* lMes = new QHBoxLayout(gMes);
    lMes->addWidget(new QLabel(QStringLiteral("Mês"), gMes));
    cmbMesFluxo = new QComboBox(gMes);
    cmbMesFluxo->setObjectName(QStringLiteral("cmbMesFluxo"));
    for (const char* mes : kMeses)
        cmbMesFluxo->addItem(QString::fromUtf8(mes));
    lMes->addWidget(cmbMesFluxo);
    lMes->addWidget(new QLabel(QStringLiteral("Ano"), gMes));
    dtpAnoFluxo = new QDateEdit(gMes);
    dtpAnoFluxo->setObjectName(QStringLiteral("dtpAnoFluxo"));
    dtpAnoFluxo->setDisplayFormat(QStringLiteral("yyyy"));
    lMes->addWidget(dtpAnoFluxo);
    l6->addWidget(gMes);
    auto* gApres = new QGroupBox(QStringLiteral(" Tipo de Apresentação "), p6);
    auto* lApres = new QHBoxLayout(gApres);
    rbMensalAmbos = new QRadioButton(QStringLiteral("Ambos"), gApres);
    rbMensalProvisao = new QRadioButton(QStringLiteral("Provisão"), gApres);
    rbMensalBaixados = new QRadioButton(QStringLiteral("Baixados"), gApres);
    rbMensalAmbos->setChecked(true);
    for (QRadioButton* r : {rbMensalAmbos, rbMensalProvisao, rbMensalBaixados})
        lApres->addWidget(r);
    l6->addWidget(gApres);
    l6->addStretch();
    connect(cmbMesFluxo, qOverload<int>(&QComboBox::activated), this,
            [this](int) { KxProtege([this] { cmbMesFluxoClick(); }); });
    connect(dtpAnoFluxo, &QDateEdit::dateChanged, this, [this](const QDate&) {
        if (!m_sincronizando)
            KxProtege([this] { cmbMesFluxoClick(); });
    });

    QWidget* p7 = AdicionaPagina(QStringLiteral("Analítico Mensal"));
    p7->setObjectName(QStringLiteral("TbResultadosAnaliticoMensal"));
    auto* l7 = new QVBoxLayout(p7);
    auto* linha7 = new QHBoxLayout;
    linha7->addWidget(new QLabel(QStringLiteral("Período Mensal:"), p7));
    edPeriodoMensal = Mostrador(p7, QStringLiteral("edPeriodoMensal"));
    edPeriodoMensal->setAlignment(Qt::AlignLeft);
    linha7->addWidget(edPeriodoMensal);
    l7->addLayout(linha7);
    dbgAnaliticoMensal = Grade(p7, "dbgAnaliticoMensal", dmFlx->qFluxoAnaliticoMensal, this);
    l7->addWidget(dbgAnaliticoMensal);
    btnImprimirReAnaliticoMensal = BotaoImprimir(p7, "btnImprimirReAnaliticoMensal", "imprimir relatório sintético");
    btnImprimirReAnaliticoMensal->setVisible(false);
    l7->addWidget(btnImprimirReAnaliticoMensal, 0, Qt::AlignRight);

    QWidget* p8 = AdicionaPagina(QStringLiteral("Distribuição de Lucros"));
    p8->setObjectName(QStringLiteral("TbResultadosDistribuicaoLucros"));
    auto* l8 = new QVBoxLayout(p8);
    auto* linha8 = new QHBoxLayout;
    linha8->addWidget(new QLabel(QStringLiteral("Período :"), p8));
    edPeriodoDistribuicao = Mostrador(p8, QStringLiteral("edPeriodoDistribuicao"));
    edPeriodoDistribuicao->setAlignment(Qt::AlignLeft);
    linha8->addWidget(edPeriodoDistribuicao);
    l8->addLayout(linha8);
    dbgDistribuicaoLucros = Grade(p8, "dbgDistribuicaoLucros", dmFlx->qFluxoAnalitico_DL, this);
    l8->addWidget(dbgDistribuicaoLucros);
    btnImprimirRelDistribLucros =
        BotaoImprimir(p8, "btnImprimirRelDistribLucros", "imprimir relatório de distribuição de lucros");
    l8->addWidget(btnImprimirRelDistribLucros, 0, Qt::AlignRight);

    // Display rules, the detail of a day and the print buttons.
    const auto mascara = [this](TKxDbGrid* grade, void (TprocFluxo::*regra)(TKxField*, QColor&, QString&, bool,
                                                                             const TKxDbGridColumn&)) {
        grade->OnBeforeMask = [this, regra](TKxField* f, QColor& c, QString& t, bool s, const TKxDbGridColumn& col) {
            (this->*regra)(f, c, t, s, col);
        };
    };
    // The columns the analytic, by-bank and daily pages show, by their titles.
    auto colunas = [](TKxDbGrid* grade, std::initializer_list<std::pair<const char*, const char*>> lista) {
        QVector<TKxDbGridColumn> cols;
        for (const auto& [campo, titulo] : lista)
            cols << TKxDbGridColumn::SomenteLeitura(QString::fromLatin1(campo), QString::fromUtf8(titulo), 90);
        grade->Columns() = cols;
        grade->ColumnsChanged();
    };
    colunas(dbgAnalitico, {{"Data", "Data"}, {"Documento", "Documento"}, {"Nome", "Nome"},
                           {"ValorPagar", "$ à Pagar"}, {"ValorPago", "$ Pago"}, {"ValorReceber", "$ à Receber"},
                           {"ValorRecebido", "$ Recebido"}, {"SaldoTotal", "$ Saldo Total"},
                           {"Documentos", "Documento(s)"}, {"DescricaoTitulo", "Descrição do Documento"}});
    colunas(dbgSinteticoBanco, {{"Data", "Data"}, {"FK_Bancos", "Banco"}, {"Historico", "Histórico"},
                                {"ValorPagar", "Valor Pagar"}, {"ValorPago", "Valor Pago"},
                                {"ValorReceber", "Valor Receber"}, {"ValorRecebido", "Valor Recebido"},
                                {"SaldoTotal", "$ Deficit/Superávit"}});
    colunas(dbgSinteticoDiario, {{"Data", "Data"}, {"ValorPagar", "Valor Pagar"}, {"ValorPago", "Valor Pago"},
                                 {"ValorReceber", "Valor Receber"}, {"ValorRecebido", "Valor Recebido"},
                                 {"SaldoTotal", "$ Saldo Total"}});
    mascara(dbgAnalitico, &TprocFluxo::DbGridAnaliticoBeforeMask);
    mascara(dbgSintetico, &TprocFluxo::KxDbGrid_SinteticoBeforeMask);
    mascara(dbgSinteticoBanco, &TprocFluxo::KxDbGrid3BeforeMask);
    mascara(dbgSinteticoDiario, &TprocFluxo::KxDbGrid4BeforeMask);
    mascara(dbgAnaliticoMensal, &TprocFluxo::KxDbGrid_AnaliticoMensalBeforeMask);
    mascara(dbgDistribuicaoLucros, &TprocFluxo::KxDbGrid_Analitico_DLBeforeMask);
    for (TKxDbGrid* g : {dbgAnalitico, dbgSinteticoBanco, dbgSinteticoDiario})
        g->OnCellTextColor = [this, g](int linha, const TKxDbGridColumn& col) { return CorPrevisao(g, linha, col); };
    for (TKxDbGrid* g : {dbgSinteticoBanco, dbgSinteticoDiario})
        g->setToolTip(QStringLiteral("Duplo Click para Detalhe (resultados analíticos na data selecionada)"));
    dbgSinteticoBanco->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { KxDbGrid3DblClick(); }); };
    dbgSinteticoDiario->OnDblClick = [this](TKxDbGrid*) { KxProtege([this] { KxDbGrid4DblClick(); }); };
    const std::pair<QPushButton*, void (TprocFluxo::*)()> botoes[] = {
        {btnImprimirAnalitico, &TprocFluxo::btnImprimirAnaliticoClick},
        {btnImprimirSintetico, &TprocFluxo::btnImprimirSinteticoClick},
        {btnImprimirSintetico2, &TprocFluxo::btnImprimirSintetico2Click},
        {btnImprimirRelDiario, &TprocFluxo::btnImprimirRelDiarioClick},
        {btnImprimirReAnaliticoMensal, &TprocFluxo::btnImprimirReAnaliticoMensalClick},
        {btnImprimirRelDistribLucros, &TprocFluxo::btnImprimirRelDistribLucrosClick}};
    for (const auto& [botao, acao] : botoes)
        connect(botao, &QPushButton::clicked, this, [this, acao = acao] { KxProtege([this, acao] { (this->*acao)(); }); });
}

// --- life cycle

void TprocFluxo::FormCreate()
{
    ContasSelecionadas.clear();
    ApenasConciliado = false;
    TmainProcess::FormCreate();
    SetCanContinue(false);
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    const QDate hoje = agora.date();
    m_sincronizando = true;
    dtpAnoFluxo->setDate(hoje);
    DTPDataInicialMovto->setDate(hoje);
    DTPDataFinalMovto->setDate(hoje);
    m_sincronizando = false;
    const QDate inicio(hoje.year(), hoje.month(), 1);
    SetData(DataInicialMovto, inicio);
    SetData(DataFinalMovto, inicio.addMonths(1).addDays(-1));
    DataBaseSaldo = inicio.addDays(-1);
    edDataBaseSaldo->setText(KxDateToStr(DataBaseSaldo));
    TKxDataSet* empresas = DmCli()->qSelEmpresas;
    empresas->Close();
    empresas->Open();
    dbgEmpresas->Rebind();
    qFiltro->Close();
    qFiltro->CreateDataSet();
    qFiltro->Append();
    SetaFiltro(QStringLiteral("VALORSALDOINICIAL"), 0.0);
    SetaFiltro(QStringLiteral("INADIMPLENCIA"), 0.0);
    SetaFiltro(QStringLiteral("APLICACAO"), 0.0);
    SetaFiltro(QStringLiteral("VALORSALDOPAGAR"), 0.0);
    SetaFiltro(QStringLiteral("VALORSALDORECEBER"), 0.0);
    MostraPagina(PagInformacoes);
    SetCanContinue(false);
}

void TprocFluxo::FormShow()
{
    TmainProcess::FormShow();
    ChkConsiderarAplicacoes->setChecked(false);
    if (TfinPreferencia::ConsideraAplicacoes())
        ChkConsiderarAplicacoes->setChecked(true);
    ChkConsiderarAplicacoesClick();
    dbgEmpresas->setFocus();
}

void TprocFluxo::closeEvent(QCloseEvent* event)
{
    for (TKxDataSet* ds : {dmFlx->qFluxoAnalitico, dmFlx->qFluxoSintetico, dmFlx->qFluxoSinteticoBanco,
                           dmFlx->qFluxoSinteticoDiario, dmFlx->qFluxoAnaliticoMensal, dmFlx->qFluxoAnalitico_DL})
        ds->Close();
    DmCli()->qSelEmpresas->Close();
    qFiltro->Close();
    TmainProcess::closeEvent(event);
}

// --- helpers

QDate TprocFluxo::Data(const TKxEdit* campo)
{
    const QString texto = campo->text().trimmed();
    QDate data;
    if (std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); }))
        return QDate();
    if (!KxTryStrToDate(texto, &data))
        return QDate();
    return data;
}

void TprocFluxo::SetData(TKxEdit* campo, const QDate& data)
{
    campo->setText(data.isValid() ? KxDateToStr(data) : QString());
    QDateEdit* picker = campo == DataInicialMovto ? DTPDataInicialMovto
                                                  : (campo == DataFinalMovto ? DTPDataFinalMovto : nullptr);
    if (picker && data.isValid()) {
        m_sincronizando = true;
        picker->setDate(data);
        m_sincronizando = false;
    }
}

void TprocFluxo::SetaFiltro(const QString& campo, const QVariant& valor)
{
    if (qFiltro->State() != dsInsert && qFiltro->State() != dsEdit)
        qFiltro->Edit();
    qFiltro->FieldByName(campo)->SetValue(valor);
}

TKxDecimal TprocFluxo::ValorFiltro(const QString& campo) const
{
    TKxField* f = qFiltro->FieldByName(campo);
    return f->IsNull() ? TKxDecimal(0, 4) : TKxDecimal::FromDouble(f->AsFloat(), 4);
}

QStringList TprocFluxo::ChavesMarcadas(TKxDbGrid* grade, const QString& campo) const
{
    QStringList chaves;
    TKxClientDataSet* ds = grade->DataSet();
    if (!ds || !ds->Active())
        return chaves;
    const QVector<TKxBookmark> marcados = grade->SelectedBookmarks();
    if (marcados.isEmpty())
        return chaves;
    const TKxBookmark atual = ds->GetBookmark();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (marcados.contains(ds->GetBookmark()))
            chaves << QString::number(ds->FieldByName(campo)->AsLargeInt());
    if (atual > 0 && ds->BookmarkValid(atual))
        ds->GotoBookmark(atual);
    ds->EnableControls();
    return chaves;
}

void TprocFluxo::MostraPagina(int indice)
{
    pgcProcess->setCurrentIndex(indice);
}

QString TprocFluxo::TipoMarcado() const
{
    if (rbAnalitico->isChecked())
        return QStringLiteral("A");
    if (rbAnaliticoMensal->isChecked())
        return QStringLiteral("AM");
    if (rbDistribuicaoLucros->isChecked())
        return QStringLiteral("DL");
    if (rbSintetico->isChecked())
        return QStringLiteral("S");
    if (rbSinteticoGrupo->isChecked())
        return QStringLiteral("SG");
    if (rbSinteticoBanco->isChecked())
        return QStringLiteral("SB");
    if (rbSinteticoDiario->isChecked())
        return QStringLiteral("SD");
    return QString();
}

// --- selection and balances

QString TprocFluxo::FiltraContasEmpresas()
{
    QString lista;
    try {
        const QStringList empresas = ChavesMarcadas(dbgEmpresas, QStringLiteral("PK_EMPRESAS"));
        lista = empresas.join(QLatin1Char(','));
        if (empresas.isEmpty()) {
            AtualizaParametrosFluxo(true, Data(DataInicialMovto));
            SetCanContinue(false);
            lista = QStringLiteral("0");
        }
        if (TipoFluxo == QLatin1String("DL"))
            ZeraSaldoAnteriorPeriodo();
        // The accounts are listed again: none of them ticked.
        dbgContasCorrentes->SelectAllRows(false);
        TContaCorrenteDAO::SqlContasFluxoCaixa(lista).AplicaEm(qSelContaCorrente);
        qSelContaCorrente->Open();
        dbgContasCorrentes->Rebind();
        dbgContasCorrentes->SelectAllRows(false);
    } catch (const EKxAbort&) {
        throw;
    } catch (...) {
        Mensagem(QStringLiteral("Erro no filtro das contas da(s) empresa(s) selecionada(s) !"));
    }
    return lista;
}

void TprocFluxo::AtualizaContasSelecionadas()
{
    ContasSelecionadas = ChavesMarcadas(dbgContasCorrentes, QStringLiteral("PK_CONTACORRENTE"));
    const QDate inicial = Data(DataInicialMovto);
    DataBaseSaldo = inicial.addDays(-1);
    SetCanContinue(false);
    if (ContasSelecionadas.isEmpty()) {
        AtualizaParametrosFluxo(true, QDate());
    } else {
        SetCanContinue(true);
        AtualizaParametrosFluxo(true, inicial);
    }
    if (TipoFluxo == QLatin1String("DL"))
        ZeraSaldoAnteriorPeriodo();
}

void TprocFluxo::MarcaEmpresas(bool selecionado)
{
    dbgEmpresas->SelectAllRows(selecionado);
}

void TprocFluxo::MarcaContas(bool selecionado)
{
    dbgContasCorrentes->SelectAllRows(selecionado);
}

void TprocFluxo::btMarcarTodasEmpresasClick()
{
    MarcaEmpresas(true);
    FiltraContasEmpresas();
    AtualizaContasSelecionadas();
}

void TprocFluxo::LimparMarcacaoEmpresasClick()
{
    MarcaEmpresas(false);
    FiltraContasEmpresas();
    AtualizaContasSelecionadas();
}

void TprocFluxo::MarcarTodasContasClick()
{
    MarcaContas(true);
    AtualizaContasSelecionadas();
}

void TprocFluxo::LimparMarcacaoContasClick()
{
    MarcaContas(false);
    AtualizaContasSelecionadas();
}

void TprocFluxo::CalculaSaldoInicial(const QStringList& contas)
{
    SaldoInicial = TKxDecimal(0, 4);
    if (!contas.isEmpty())
        SaldoInicial = TfinMovCtaCorr::SaldoInicialContas(contas, ApenasConciliado ? 1 : 0, DataBaseSaldo,
                                                          Data(DataInicialMovto), Data(DataFinalMovto),
                                                          chkIncideNoSaldoTitulosPrevisao->isChecked());
    SetaFiltro(QStringLiteral("VALORSALDOINICIAL"), RoundValue(SaldoInicial).ToDouble());
}

void TprocFluxo::AtualizaParametrosFluxo(bool recalcula, const QDate& dataBase)
{
    for (TKxDataSet* ds : {dmFlx->qFluxoAnalitico, dmFlx->qFluxoSintetico, dmFlx->qFluxoSinteticoBanco,
                           dmFlx->qFluxoSinteticoDiario, dmFlx->qFluxoAnaliticoMensal, dmFlx->qFluxoAnalitico_DL})
        while (ds->ControlsDisabled())
            ds->EnableControls();
    QDate base = dataBase.isValid() ? dataBase : Data(DataInicialMovto);
    DataBaseSaldo = base.isValid() ? base.addDays(-1) : QDate();
    dmFlx->DataInicial = Data(DataInicialMovto);
    dmFlx->DataFinal = Data(DataFinalMovto);
    edDataBaseSaldo->setText(DataBaseSaldo.isValid() ? KxDateToStr(DataBaseSaldo) : QString());
    dmFlx->DataBaseSaldo = DataBaseSaldo;
    if (qSelContaCorrente->Active()) {
        const QStringList contas = ChavesMarcadas(dbgContasCorrentes, QStringLiteral("PK_CONTACORRENTE"));
        if (recalcula)
            CalculaSaldoInicial(contas);
        else
            SaldoInicial = ValorFiltro(QStringLiteral("VALORSALDOINICIAL"));
    } else if (recalcula) {
        CalculaSaldoInicial({});
    }
    dmFlx->SaldoInicial = SaldoInicial;
    dmFlx->SaldoFinal = TKxDecimal(0, 4);
    dmFlx->SaldoAnterior = SaldoAnteriorTotal;
    dmFlx->SituacoesMovCtaCorr = SituacoesMovCtaCorr;
    dmFlx->TipoFluxo = TipoFluxo;
    dmFlx->ConsideraLanctosFixos = ChkConsiderarLanctosFixos->isChecked();
    dmFlx->ConsideraPagarReceber = ChkCRecCPag->isChecked();
    dmFlx->ConsideraContaCorrente = ChkMovCtaCorr->isChecked();
    dmFlx->FiltroApropFinan = qFiltro->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsInteger();
    dmFlx->FiltroCentroCusto = qFiltro->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsInteger();
    // The percentage as typed, to two decimals, as the reports print it.
    dmFlx->PercInadimplencia = RoundDecimals(ValorFiltro(QStringLiteral("INADIMPLENCIA")), 2);
    MostraTotais();
    SetData(DataInicialMovto, base);
    for (QLineEdit* e : edSaldoInicial)
        e->setText(procfluxo::Formata(SaldoInicial));
}

void TprocFluxo::MostraTotais()
{
    using namespace procfluxo;
    for (QLineEdit* e : edSaldoFinal)
        e->setText(Formata(dmFlx->SaldoFinal));
    Total_Pagar->setText(Formata(dmFlx->TotalPagar));
    Total_Pago->setText(Formata(dmFlx->TotalPago));
    Total_Receber->setText(Formata(dmFlx->TotalReceber));
    Total_Recebido->setText(Formata(dmFlx->TotalRecebido));
    Total_Pagar_Diario->setText(Alinhado(dmFlx->TotalPagar));
    Total_Pago_Diario->setText(Alinhado(dmFlx->TotalPago));
    Total_Receber_Diario->setText(Alinhado(dmFlx->TotalReceber));
    Total_Recebido_Diario->setText(Alinhado(dmFlx->TotalRecebido));
}

void TprocFluxo::ZeraSaldoAnteriorPeriodo()
{
    using namespace procfluxo;
    SaldoAnteriorPagar = SaldoAnteriorReceber = SaldoAnteriorTotal = TKxDecimal(0, 4);
    SetaFiltro(QStringLiteral("VALORSALDOPAGAR"), 0.0);
    SetaFiltro(QStringLiteral("VALORSALDORECEBER"), 0.0);
    edSaldoAnteriorPagar->setText(Alinhado(SaldoAnteriorPagar));
    edSaldoAnteriorReceber->setText(Alinhado(SaldoAnteriorReceber));
    edSaldoAnteriorTotal->setText(Alinhado(SaldoAnteriorTotal));
}

void TprocFluxo::FormataDataFinal()
{
    const QDate final = Data(DataFinalMovto);
    if (final.isValid())
        SetData(DataFinalMovto, final);
}

void TprocFluxo::AtualizaTextosPeriodo()
{
    const QString inicial = DataInicialMovto->text();
    const QString final = DataFinalMovto->text();
    const QString periodo = QStringLiteral("de ") + inicial + QStringLiteral(" à ") + final;
    edPeriodoTipo->setText(periodo);
    edPeriodoDistribuicao->setText(periodo);
    edPeriodoMensal->setText(cmbMesFluxo->currentText() + QLatin1Char('/') + dtpAnoFluxo->date().toString(QStringLiteral("yyyy")));
    for (QLabel* l : lblSaldoInicial)
        l->setText(QStringLiteral("em ") + inicial);
    for (QLabel* l : lblSaldoFinal)
        l->setText(QStringLiteral("em ") + final);
    lblPeriodoBanco->setText(QStringLiteral("Período: ") + inicial + QStringLiteral(" à ") + final);
}

// --- options

void TprocFluxo::DataInicialMovtoExit()
{
    AtualizaParametrosFluxo(true, Data(DataInicialMovto));
    if (DataFinalMovto->isEnabled())
        DataFinalMovto->setFocus();
}

void TprocFluxo::ChkConsiderarInadimplenciaClick()
{
    dbeInadimplencia->setEnabled(false);
    ChkInadimplenciaDiaria->setChecked(false);
    ChkInadimplenciaDiaria->setEnabled(false);
    SetaFiltro(QStringLiteral("INADIMPLENCIA"), 0.0);
    if (ChkConsiderarInadimplencia->isChecked()) {
        ChkInadimplenciaDiaria->setChecked(true);
        ChkInadimplenciaDiaria->setEnabled(true);
        dbeInadimplencia->setEnabled(true);
        dbeInadimplencia->setFocus();
    }
    ApenasConciliado = chkConsiderarApenasSaldoConciliado->isChecked();
    AtualizaContasSelecionadas();
    AtualizaParametrosFluxo(true, Data(DataInicialMovto));
}

void TprocFluxo::ChkConsiderarAplicacoesClick()
{
    dbeAplicacao->setEnabled(false);
    SetaFiltro(QStringLiteral("APLICACAO"), 0.0);
    if (ChkConsiderarAplicacoes->isChecked()) {
        dbeAplicacao->setEnabled(true);
        dbeAplicacao->setFocus();
    }
}

void TprocFluxo::ChkMovCtaCorrClick()
{
    RGrpOpcaoTipoMovCtaCorr->setEnabled(ChkMovCtaCorr->isChecked());
}

void TprocFluxo::AjustaFontesDados()
{
    if (rbMovConciliado->isChecked()) {
        ChkCRecCPag->setChecked(false);
        ChkConsiderarLanctosFixos->setChecked(false);
    }
    ChkMovCtaCorr->setChecked(true);
    ChkMovCtaCorrClick();
}

void TprocFluxo::cmbMesFluxoClick()
{
    const int mes = cmbMesFluxo->currentIndex() + 1;
    const int ano = dtpAnoFluxo->date().year();
    const QDate inicio(ano, mes, 1);
    SetData(DataInicialMovto, inicio);
    SetData(DataFinalMovto, inicio.addMonths(1).addDays(-1));
    m_sincronizando = true;
    dtpAnoFluxo->setDate(inicio);
    m_sincronizando = false;
    AtualizaParametrosFluxo(true, inicio);
    FormataDataFinal();
    AtualizaTextosPeriodo();
}

// --- navigation

bool TprocFluxo::LeValores()
{
    try {
        SaldoInicial = RoundValue(ValorFiltro(QStringLiteral("VALORSALDOINICIAL")));
        SaldoAnteriorPagar = RoundValue(ValorFiltro(QStringLiteral("VALORSALDOPAGAR")));
        SaldoAnteriorReceber = RoundValue(ValorFiltro(QStringLiteral("VALORSALDORECEBER")));
        PercInadimplencia = RoundValue(ValorFiltro(QStringLiteral("INADIMPLENCIA")));
        Aplicacao = RoundValue(ValorFiltro(QStringLiteral("APLICACAO")));
    } catch (const EKxError&) {
        MostraPagina(PagInformacoes);
        Mensagem(QStringLiteral("Formatação dos valores estão inválidos !"));
        return false;
    }
    return true;
}

void TprocFluxo::btContinuarClick()
{
    const int pagina = pgcProcess->currentIndex();
    const QDate inicial = Data(DataInicialMovto);
    if (!inicial.isValid()) {
        KxWaitHide();
        MostraPagina(PagInformacoes);
        Mensagem(QStringLiteral("Favor informar a Data Inicial do Movimento !"));
        if (DataInicialMovto->isEnabled())
            DataInicialMovto->setFocus();
        return;
    }
    m_sincronizando = true;
    cmbMesFluxo->setCurrentIndex(inicial.month() - 1);
    dtpAnoFluxo->setDate(inicial);
    m_sincronizando = false;
    AtualizaTextosPeriodo();
    if (!LeValores())
        return;

    if (pagina == PagInformacoes) {
        MostraPagina(PagTipoFluxo);
        return;
    }
    if (pagina == PagTipoFluxo && (rbAnaliticoMensal->isChecked() || rbSinteticoGrupo->isChecked())) {
        MostraPagina(PagFiltroMensal);
        return;
    }
    if (rbDistribuicaoLucros->isChecked() && ValorFiltro(QStringLiteral("INADIMPLENCIA")).Sign() <= 0) {
        KxWaitHide();
        MostraPagina(PagInformacoes);
        Mensagem(QStringLiteral("Favor informar o percentual de inadimplência para este tipo de relatório !"));
        DataInicialMovto->setFocus();
        return;
    }
    SetCanContinue(false);
    TipoFluxo = TipoMarcado();
    SituacoesMovCtaCorr = rbMovConciliado->isChecked() ? QStringLiteral("2")
        : rbMovNaoConciliado->isChecked()              ? QStringLiteral("1")
                                                       : QStringLiteral("1,2");
    {
        TKxWaitGuard espera(QStringLiteral("Gerando informações para o Fluxo"));
        QCoreApplication::processEvents();
        dmFlx->ContasCorrentes = ContasSelecionadas.join(QLatin1Char(','));
        dmFlx->IncideTitulosPrevisao = chkIncideNoSaldoTitulosPrevisao->isChecked();
        AtualizaParametrosFluxo(false, inicial);
        m_descricoes.clear();
        dmFlx->GeraFluxo();
        MostraTotais();
    }
    PaginaDoTipo();
}

void TprocFluxo::PaginaDoTipo()
{
    if (TipoFluxo == QLatin1String("A")) {
        MostraPagina(PagAnalitico);
    } else if (TipoFluxo == QLatin1String("S") || TipoFluxo == QLatin1String("SG")) {
        MostraPagina(PagSintetico);
        dbgSintetico->Rebind();
        dbgSintetico->RebuildColumns();
        const bool grupo = TipoFluxo == QLatin1String("SG");
        const int coluna = dbgSintetico->ColumnOfField(QStringLiteral("FK_ApropFinanGrupo"));
        if (coluna >= 0) {
            dbgSintetico->Columns()[coluna].Width = grupo ? 177 : 0;
            dbgSintetico->SetColumnVisible(coluna, grupo);
        }
        for (const char* campo : {"FK_ApropFinan", "FK_CentroCusto", "OrdemGrupo"}) {
            const int c = dbgSintetico->ColumnOfField(QString::fromLatin1(campo));
            if (c >= 0)
                dbgSintetico->SetColumnVisible(c, false);
        }
        TituloDaPagina->setText(QStringLiteral("Sintético"));
    } else if (TipoFluxo == QLatin1String("SB")) {
        MostraPagina(PagSinteticoBanco);
        TituloDaPagina->setText(QStringLiteral("Sintético"));
    } else if (TipoFluxo == QLatin1String("SD")) {
        MostraPagina(PagSinteticoDiario);
    } else if (TipoFluxo == QLatin1String("AM")) {
        MostraPagina(PagAnaliticoMensal);
        dbgAnaliticoMensal->Rebind();
        dbgAnaliticoMensal->RebuildColumns();
        for (const char* campo : {"TipoMovto", "FK_CliFor"}) {
            const int c = dbgAnaliticoMensal->ColumnOfField(QString::fromLatin1(campo));
            if (c >= 0)
                dbgAnaliticoMensal->SetColumnVisible(c, false);
        }
        const int total = dbgAnaliticoMensal->ColumnOfField(QStringLiteral("Total"));
        if (total >= 0)
            dbgAnaliticoMensal->Columns()[total].Alignment = Qt::AlignCenter;
        const int nome = dbgAnaliticoMensal->ColumnOfField(QStringLiteral("Nome"));
        if (nome >= 0)
            dbgAnaliticoMensal->Columns()[nome].Width = 325;
        dbgAnaliticoMensal->ColumnsChanged();
    } else if (TipoFluxo == QLatin1String("DL")) {
        MostraPagina(PagDistribuicaoLucros);
        dbgDistribuicaoLucros->Rebind();
        dbgDistribuicaoLucros->RebuildColumns();
        const int larguras[] = {64, 70, 128, 117, 73, 48, 54, 64, 64, 82, 76, 82, 64, 80};
        auto& colunas = dbgDistribuicaoLucros->Columns();
        for (int i = 0; i < 14 && i < colunas.size(); ++i)
            colunas[i].Width = larguras[i];
        dbgDistribuicaoLucros->ColumnsChanged();
    }
    for (TKxDbGrid* g : {dbgAnalitico, dbgSinteticoBanco, dbgSinteticoDiario})
        g->Rebind();
    SetCanContinue(false);
}

void TprocFluxo::ValidateToContinue(QWidget* pagina)
{
    const int indice = pgcProcess->indexOf(pagina);
    if (indice == PagInformacoes)
        SetCanContinue(!ContasSelecionadas.isEmpty());
    else if (indice == PagTipoFluxo || indice == PagFiltroMensal)
        SetCanContinue(true);
    else
        SetCanContinue(false);
}

void TprocFluxo::btVoltarClick()
{
    SetCanContinue(true);
    MostraPagina(PagInformacoes);
    btVoltar->setVisible(false);
}

// --- result grids

QString TprocFluxo::DescricaoCache(const QString& tabela, const QString& chave, const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    const QString indice = tabela + QLatin1Char('=') + valor.toString();
    auto achado = m_descricoes.constFind(indice);
    if (achado == m_descricoes.constEnd())
        achado = m_descricoes.insert(indice, qrelfluxo::Descricao(tabela, chave, valor));
    return achado.value();
}

QColor TprocFluxo::CorPrevisao(TKxDbGrid* grade, int linha, const TKxDbGridColumn& column) const
{
    const QString nome = column.FieldName.toUpper();
    if (nome != QLatin1String("VALORPAGAR") && nome != QLatin1String("VALORRECEBER"))
        return QColor();
    if (!chkIncideNoSaldoTitulosPrevisao->isChecked())
        return QColor(Qt::darkBlue);
    const QDate data = procfluxo::ValorNaLinha(grade, linha, QStringLiteral("Data")).toDate();
    return data.isValid() && data < GetDefaultConnection()->DATE() ? QColor(Qt::darkBlue) : QColor();
}

void TprocFluxo::DbGridAnaliticoBeforeMask(TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&)
{
    using namespace procfluxo;
    const QString nome = field->FieldName().toUpper();
    const QVariant valor = ValorCelula(dbgAnalitico, field);
    if (Valorado(field))
        text = Dinheiro(valor);
    else if (nome == QLatin1String("FK_APROPFINAN"))
        text = DescricaoCache(QStringLiteral("FINAPROPFINAN"), QStringLiteral("PK_APROPFINAN"), valor);
    else if (nome == QLatin1String("FK_CENTROCUSTO"))
        text = DescricaoCache(QStringLiteral("CONCENTROCUSTO"), QStringLiteral("PK_CENTROCUSTO"), valor);
}

void TprocFluxo::KxDbGrid_SinteticoBeforeMask(TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&)
{
    using namespace procfluxo;
    const QString nome = field->FieldName().toUpper();
    const QVariant valor = ValorCelula(dbgSintetico, field);
    if (Valorado(field))
        text = Dinheiro(valor);
    else if (nome == QLatin1String("TIPOMOVTO"))
        text = valor.toString() == QLatin1String("E")   ? QStringLiteral("ENTRADA")
               : valor.toString() == QLatin1String("S") ? QStringLiteral("SAIDA")
                                                        : text;
    else if (nome == QLatin1String("FK_APROPFINAN"))
        text = DescricaoCache(QStringLiteral("FINAPROPFINAN"), QStringLiteral("PK_APROPFINAN"), valor);
    else if (nome == QLatin1String("FK_APROPFINANGRUPO") && TipoFluxo == QLatin1String("SG"))
        text = DescricaoCache(QStringLiteral("FINAPROPFINANGRUPO"), QStringLiteral("PK_APROPFINANGRUPO"), valor);
}

void TprocFluxo::KxDbGrid3BeforeMask(TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&)
{
    if (procfluxo::Valorado(field))
        text = procfluxo::Dinheiro(procfluxo::ValorCelula(dbgSinteticoBanco, field));
}

void TprocFluxo::KxDbGrid4BeforeMask(TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&)
{
    if (procfluxo::Valorado(field))
        text = procfluxo::Dinheiro(procfluxo::ValorCelula(dbgSinteticoDiario, field));
}

void TprocFluxo::KxDbGrid_AnaliticoMensalBeforeMask(TKxField* field, QColor&, QString& text, bool,
                                                    const TKxDbGridColumn&)
{
    using namespace procfluxo;
    const QVariant valor = ValorCelula(dbgAnaliticoMensal, field);
    if (Valorado(field))
        text = Dinheiro(valor);
    else if (field->FieldName().toUpper() == QLatin1String("TIPOMOVTO"))
        text = valor.toString() == QLatin1String("E")   ? QStringLiteral("ENTRADA")
               : valor.toString() == QLatin1String("S") ? QStringLiteral("SAÍDA")
                                                        : text;
}

void TprocFluxo::KxDbGrid_Analitico_DLBeforeMask(TKxField* field, QColor&, QString& text, bool,
                                                 const TKxDbGridColumn&)
{
    using namespace procfluxo;
    TKxDbGrid* grade = dbgDistribuicaoLucros;
    const QString nome = field->FieldName().toUpper();
    const QVariant valor = ValorCelula(grade, field);
    const int linha = grade->MaskRow();
    const QString tipo = linha >= 0 ? ValorNaLinha(grade, linha, QStringLiteral("TipoMovto")).toString()
                                    : grade->DataSet()->FieldByName(QStringLiteral("TipoMovto"))->AsString();
    const bool titulo = tipo == QLatin1String("C") || tipo == QLatin1String("D") || tipo == QLatin1String("SI");
    const bool total = tipo == QLatin1String("ST");
    const bool distribuicao = tipo == QLatin1String("DI");
    if (Valorado(field))
        text = Dinheiro(valor);
    if (nome == QLatin1String("TIPOMOVTO")) {
        text = tipo == QLatin1String("C")    ? QStringLiteral("Receita")
               : tipo == QLatin1String("D")  ? QStringLiteral("Despesa")
               : tipo == QLatin1String("SI") ? QStringLiteral("Saldo Inicial")
                                             : QString();
    } else if (nome == QLatin1String("DATA")) {
        if (tipo != QLatin1String("C") && tipo != QLatin1String("D"))
            text.clear();
    } else if (nome == QLatin1String("DESCRICAO")) {
        if (total)
            text = QStringLiteral("Total");
        else if (distribuicao)
            text = QStringLiteral("Distribuição");
    } else if (nome == QLatin1String("DISTRIBLUCROS") || nome == QLatin1String("DESPFIXA")) {
        text = titulo ? (valor.toString() == QLatin1String("S") ? QStringLiteral("Sim") : QStringLiteral("Não"))
                      : QString();
    } else if (nome == QLatin1String("VALORDUPLABERTO") || nome == QLatin1String("VALORSALDOREAL")
               || nome == QLatin1String("VALORSALDOEFET")) {
        if (!titulo)
            text.clear();
    } else if (nome == QLatin1String("VALORCREDITOREAL") || nome == QLatin1String("VALORCREDITOPREV")) {
        if (distribuicao)
            text.clear();
    }
}

// --- detail of a day

void TprocFluxo::AbreDetalhes(TKxDbGrid* grade)
{
    TKxClientDataSet* ds = grade->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const QDate data = ds->FieldByName(QStringLiteral("Data"))->AsDate();
    auto detalhes = std::make_unique<TmanConsDetalhesFluxo>(this);
    detalhes->setAttribute(Qt::WA_DeleteOnClose, false);
    detalhes->CarregaDetalhes(dmFlx->qFluxoAnaliticoCReceber_SB, dmFlx->qFluxoAnaliticoCPagar_SB, data);
    KxExecModal(detalhes.get());
}

void TprocFluxo::KxDbGrid3DblClick()
{
    AbreDetalhes(dbgSinteticoBanco);
}

void TprocFluxo::KxDbGrid4DblClick()
{
    AbreDetalhes(dbgSinteticoDiario);
}

// --- reports

void TprocFluxo::btnImprimirAnaliticoClick()
{
    ImprimeRelatorio(false);
}

void TprocFluxo::btnImprimirSinteticoClick()
{
    if (TipoFluxo == QLatin1String("S") || TipoFluxo == QLatin1String("SG")) {
        // Every date column counts, Saturdays and holidays with movement too:
        // a column beyond the report's places would drop its amounts unseen.
        const int lugares = TipoFluxo == QLatin1String("S") ? 22 : 25;
        int colunas = 0;
        for (const TKxFieldDef& def : dmFlx->qFluxoSintetico->FieldDefs())
            if (def.Name.toUpper().startsWith(QLatin1String("VAL"))
                && (def.DataType == ftFloat || def.DataType == ftCurrency))
                ++colunas;
        if (std::max(colunas, dmFlx->DiasUteis) > lugares) {
            Mensagem(QStringLiteral("Quantidade de dias inválidos para prévia do relatório.\r\nInforme um período até "
                                    "no \"máximo 22 dias úteis\" para geração do fluxo !"));
            return;
        }
    }
    ImprimeRelatorio(false);
}

void TprocFluxo::btnImprimirSintetico2Click()
{
    ImprimeRelatorio(false);
}

void TprocFluxo::btnImprimirRelDiarioClick()
{
    ImprimeRelatorio(false);
}

void TprocFluxo::btnImprimirReAnaliticoMensalClick()
{
    ImprimeRelatorio(false);
}

void TprocFluxo::btnImprimirRelDistribLucrosClick()
{
    ImprimeRelatorio(false);
}

QString TprocFluxo::TextoContas(int tamanho) const
{
    QStringList contas;
    TKxClientDataSet* ds = dbgContasCorrentes->DataSet();
    const QVector<TKxBookmark> marcados = dbgContasCorrentes->SelectedBookmarks();
    if (!ds || !ds->Active())
        return QString();
    const TKxBookmark atual = ds->GetBookmark();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
        if (marcados.contains(ds->GetBookmark())) {
            const QString conta = ds->FieldByName(QStringLiteral("CONTA"))->AsString();
            contas << (tamanho > 0 ? conta.left(tamanho) : conta);
        }
    if (atual > 0 && ds->BookmarkValid(atual))
        ds->GotoBookmark(atual);
    ds->EnableControls();
    return contas.join(QStringLiteral("\r\n"));
}

void TprocFluxo::ImprimeRelatorio(bool printDirectly)
{
    const QString tipo = TipoFluxo;
    if (tipo == QLatin1String("AM"))
        return;
    struct TTipo {
        const char* tipo;
        int tamanhoConta;
        const char* consolidado;
        const char* falha;
    };
    static const TTipo tipos[] = {
        {"A", 80, "Analítico Consolidado", nullptr},
        {"S", 120, "Sintético por Apropriação Consolidado", "Sintético por Apropriação"},
        {"SG", 120, "Sintético por Grupo de Apropriação Consolidado", "Sintético por Grupo de Apropriação"},
        {"SB", 70, "Sintético por Banco Consolidado", "Sintético por Banco"},
        {"SD", 70, "Sintético Diário Consolidado", "Sintético Diário"},
        {"DL", 120, "Distribuição de Lucros Consolidado", "Distribuição de Lucros"}};
    const TTipo* t = nullptr;
    for (const TTipo& candidato : tipos)
        if (tipo == QLatin1String(candidato.tipo))
            t = &candidato;
    if (!t)
        return;
    try {
        const QStringList empresas = [this] {
            QStringList nomes;
            TKxClientDataSet* ds = dbgEmpresas->DataSet();
            const QVector<TKxBookmark> marcados = dbgEmpresas->SelectedBookmarks();
            if (!ds || !ds->Active())
                return nomes;
            const TKxBookmark atual = ds->GetBookmark();
            ds->DisableControls();
            for (ds->First(); !ds->Eof(); ds->Next())
                if (marcados.contains(ds->GetBookmark()))
                    nomes << ds->FieldByName(QStringLiteral("NOMEEMPRESA"))->AsString();
            if (atual > 0 && ds->BookmarkValid(atual))
                ds->GotoBookmark(atual);
            ds->EnableControls();
            return nomes;
        }();
        const int contasMarcadas = dbgContasCorrentes->SelectedCount();
        const bool consolidado = empresas.size() > 1 || contasMarcadas > 1;

        std::unique_ptr<TQRelFluxo> relatorio;
        try {
            if (tipo == QLatin1String("A")) {
                auto a = std::make_unique<TQRelFluxo_A>();
                TQRelFluxo::CopiaDados(dmFlx->qFluxoAnalitico, a->qRelFluxoAnalitico);
                a->qRelFluxoAnalitico->SetIndexFields(QStringLiteral("Data;TipoMovto;Documento"));
                a->qRelFluxoAnalitico->First();
                relatorio = std::move(a);
            } else if (tipo == QLatin1String("S") || tipo == QLatin1String("SG")) {
                std::unique_ptr<TQRelFluxo_S> s = tipo == QLatin1String("S") ? std::make_unique<TQRelFluxo_S>()
                                                                             : std::make_unique<TQRelFluxo_SG>();
                TQRelFluxo::CopiaDados(dmFlx->qFluxoSintetico, s->qFluxoSintetico);
                s->qFluxoSintetico->SetIndexFieldNames(dmFlx->qFluxoSintetico->IndexFieldNames());
                TQRelFluxo::CopiaDados(dmFlx->qFluxoSaldo, s->qFluxoSaldo);
                s->qFluxoSaldo->SetIndexFieldNames(dmFlx->qFluxoSaldo->IndexFieldNames());
                relatorio = std::move(s);
            } else if (tipo == QLatin1String("SB") || tipo == QLatin1String("SD")) {
                const bool banco = tipo == QLatin1String("SB");
                std::unique_ptr<TQRelFluxo_SB> sb =
                    banco ? std::make_unique<TQRelFluxo_SB>() : std::make_unique<TQRelFluxo_SD>();
                TQRelFluxo::CopiaDados(banco ? dmFlx->qFluxoSinteticoBanco : dmFlx->qFluxoSinteticoDiario, sb->Dados());
                if (!banco) {
                    sb->Controle(QStringLiteral("QRLblSaldoInicial"))->Texto =
                        procfluxo::Formata(dmFlx->SaldoInicial);
                    sb->Controle(QStringLiteral("QRLblSaldoFinal"))->Texto = procfluxo::Formata(dmFlx->SaldoFinal);
                }
                relatorio = std::move(sb);
            } else {
                auto dl = std::make_unique<TQRelFluxo_DL>();
                TQRelFluxo::CopiaDados(dmFlx->qFluxoAnalitico_DL, dl->qFluxoAnalitico_DL);
                dl->qFluxoAnalitico_DL->SetIndexFields(QStringLiteral("Faixa;TipoMovto;Data;NumDocto"));
                relatorio = std::move(dl);
            }
            relatorio->TextoPeriodo = DataInicialMovto->text() + QStringLiteral(" à ") + DataFinalMovto->text();
            relatorio->TextoEmpresas = empresas.join(QStringLiteral("\r\n"));
            relatorio->TextoContas = TextoContas(t->tamanhoConta);
            relatorio->SaldoInicial = SaldoInicial.ToDouble();
            relatorio->SaldoFinal = dmFlx->SaldoFinal.ToDouble();
            relatorio->PercInadimplencia = PercInadimplencia.ToDouble();
            relatorio->InadimplenciaDiaria = ChkInadimplenciaDiaria->isChecked();
            relatorio->Aplicacao = Aplicacao.ToDouble();
            relatorio->SaldoAnteriorPagar = SaldoAnteriorPagar.ToDouble();
            relatorio->SaldoAnteriorReceber = SaldoAnteriorReceber.ToDouble();
            if (consolidado)
                relatorio->QRLabel2()->Texto = QString::fromUtf8(t->consolidado);
            relatorio->Mostra(printDirectly);
        } catch (const EKxAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (!t->falha)
                throw;
            KxShowMessage(QStringLiteral("Erro na apresentação do fluxo de caixa - ") + QString::fromUtf8(t->falha)
                          + QStringLiteral(" !\r\n>> ") + QString::fromUtf8(e.what()));
        }
    } catch (const EKxAbort&) {
        throw;
    } catch (...) {
        Mensagem(QStringLiteral("Erro na impressão/prévia do relatório !"));
        throw EKxAbort();
    }
}
