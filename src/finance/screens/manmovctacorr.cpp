#include "manmovctacorr.h"

#include "titulotelas.h"

#include "checkacess.h"
#include "dm.h"
#include "dmfinmovctacorr.h"
#include "erpinfo.h"
#include "fechamentosistema.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "formlauncher.h"
#include "finmovctacorr.h"
#include "finpreferencia.h"
#include "finlib.h"
#include "finrastreabilidade.h"
#include "frmdataretorno.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbcheckbox.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsearchsql.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"
#include "manconsadiantamentos.h"
#include "manfollowup.h"
#include "manlog.h"
#include "msgstack.h"
#include "printcheque.h"
#include "runtimesession.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manmovctacorr {

QString U(const char* texto) { return QString::fromUtf8(texto); }

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

qint64 Empresa() { return RunTimeSession()->GetERPInfo()->IdEmpresa; }

QDate DataServidor(TKxConnection* c)
{
    const auto linhas = kxsql::Select(c, QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"));
    return linhas.isEmpty() ? QDate::currentDate() : linhas[0][0].toDate();
}

QString Moeda(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.ToDouble(), 'f', 2);
}

bool Um(int valor, std::initializer_list<int> lista)
{
    for (int v : lista)
        if (v == valor)
            return true;
    return false;
}

} // namespace manmovctacorr


TmanMovCtaCorr::TRegrasCampos TmanMovCtaCorr::Regras(int origem, int situacao, bool emEdicao)
{
    TRegrasCampos r;
    const bool fechado = manmovctacorr::Um(situacao, {2, 9, 20});
    r.editavel = !manmovctacorr::Um(origem, {50, 60, 85}) && !fechado;
    r.manual = origem == OrigemManual;
    r.abaGeral = emEdicao && !(manmovctacorr::Um(origem, {10, 15, 20, 30, 85}) && fechado);
    return r;
}

QStringList TmanMovCtaCorr::TiposCliFor(const QString& direcao, int tipoDoc)
{
    const bool adiantamento = tipoDoc >= 60 && tipoDoc <= 62;
    if (direcao == QLatin1String("C")) {
        QStringList itens{QStringLiteral("CLIENTE"), QStringLiteral("RECEITA"), manmovctacorr::U("PRÉ CLIENTE")};
        if (adiantamento)
            itens << QStringLiteral("FORNECEDOR");
        return itens;
    }
    QStringList itens{QStringLiteral("FORNECEDOR"), QStringLiteral("DESPESA"), manmovctacorr::U("PRÉ FORNEC.")};
    if (adiantamento)
        itens << QStringLiteral("CLIENTE");
    return itens;
}

bool TmanMovCtaCorr::SinalAdiantamento(const QString& direcao, int tipoDoc, QString& tipo, int& sinal)
{
    if (direcao == QLatin1String("C") && manmovctacorr::Um(tipoDoc, {60, 61, 62})) {
        tipo = QStringLiteral("R");
        sinal = tipoDoc == 61 ? -1 : 1;
        return true;
    }
    if (direcao == QLatin1String("D") && manmovctacorr::Um(tipoDoc, {60, 61, 62})) {
        tipo = QStringLiteral("P");
        sinal = tipoDoc == 62 ? -1 : 1;
        return true;
    }
    return false;
}

TmanMovCtaCorr::TmanMovCtaCorr(QWidget* parent) : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("manMovCtaCorr"));
    SetCaption(manmovctacorr::U("Movimentação em Contas Correntes"));
    qMovCtaCorr = DmFinMovCtaCorr()->qMovCtaCorr;
    TKxDataSource* ds = DmFinMovCtaCorr()->dsMovCtaCorr;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral(
        "SELECT mov.PK_MOVCTACORR AS \"ID\", mov.NUMDOCTOORIGEM AS \"Documento\", mov.NUMDOCTO AS \"Título\", "
        "mov.DTMOVTO AS \"Data Movto\", mov.DTOCORRENCIA AS \"Data Ocorr\", sit.DESCRICAO AS \"Situação\", "
        "mov.VALORMOVTO AS \"Valor\", mov.DESCRICAO AS \"Descrição\", mov.DTCONCILIACAO AS \"Data Conciliação\", "
        "viewcta.CONTA, mov.TIPOMOVTO AS \"Tipo Movto\", ori.DESCRICAO AS \"Origem Documento\", "
        "mov.FK_TIPODOC AS \"Tipo Doc\" "
        "FROM FINMOVCTACORR mov "
        "JOIN FINSITUACAOMOVCTACORR sit ON mov.FK_SITUACAO = sit.PK_SITUACAOMOVCTACORR "
        "LEFT JOIN FINORIGEMDOC ori ON mov.FK_ORIGEMDOC = ori.PK_ORIGEMDOC "
        "LEFT JOIN VIEWALLCONTACORRENTE viewcta ON mov.FK_CONTACORRENTE = viewcta.PK_CONTACORRENTE "
        "WHERE mov.FK_EMPRESAS = :PK_EMPRESAS ORDER BY mov.DTMOVTO DESC, mov.PK_MOVCTACORR DESC")});
    LookUpForm1->ReturnFromField = QStringLiteral("ID");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    auto edit = [ds](QWidget* pai, const char* nome, const QString& caption, const char* campo) {
        return titulotelas::Edit(ds, pai, nome, caption, campo);
    };
    auto localiza = [ds](QWidget* pai, const char* nome, const QString& caption, const char* tabela,
                         const char* chave, const char* busca, const char* campo) {
        return titulotelas::Localiza(ds, pai, nome, caption, tabela, chave, busca, campo);
    };

    pnlEdit = new QWidget(KxPagDados);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* grid = new QGridLayout(pnlEdit);
    TipoMovto = new QComboBox(pnlEdit);
    TipoMovto->setObjectName(QStringLiteral("TipoMovto"));
    TipoMovto->addItems({manmovctacorr::U("CRÉDITO"), manmovctacorr::U("DÉBITO")});
    FK_CONTACORRENTE = localiza(pnlEdit, "FK_CONTACORRENTE", QStringLiteral("Conta Corrente"),
                                "ViewAllContaCorrente", "PK_CONTACORRENTE", "Conta", "FK_CONTACORRENTE");
    FK_CONTACORRENTE->LocateListFields = QStringLiteral("PK_Bancos");
    FK_Indice = localiza(pnlEdit, "FK_Indice", manmovctacorr::U("Índice"), "ViewAllIndice", "PK_INDICE", "DESCRICAO", "FK_INDICE");
    NumDoctoOrigem = edit(pnlEdit, "NumDoctoOrigem", manmovctacorr::U("Número Docto."), "NUMDOCTOORIGEM");
    FK_TIPODOC = localiza(pnlEdit, "FK_TIPODOC", QStringLiteral("Tipo Documento"), "FINTIPODOC", "PK_TIPODOC",
                          "DESCRICAO", "FK_TIPODOC");
    FK_TIPODOC->LocateListFields = QStringLiteral("TIPO");
    Descricao = edit(pnlEdit, "Descricao", manmovctacorr::U("Referência"), "DESCRICAO");
    NumDocto = edit(pnlEdit, "NumDocto", manmovctacorr::U("Título"), "NUMDOCTO");
    NumDocto->setReadOnly(true);
    DtConciliacao = edit(pnlEdit, "DtConciliacao", manmovctacorr::U("Data Conciliação"), "DTCONCILIACAO");
    DtConciliacao->setReadOnly(true);
    FK_SITUACAO = localiza(pnlEdit, "FK_SITUACAO", manmovctacorr::U(" Situação"), "FINSITUACAOMOVCTACORR",
                           "PK_SITUACAOMOVCTACORR", "DESCRICAO", "FK_SITUACAO");
    FK_SITUACAO->setEnabled(false);
    TipoReceitaDespesa = new QComboBox(pnlEdit);
    TipoReceitaDespesa->setObjectName(QStringLiteral("TipoReceitaDespesa"));
    FK_CliFor = localiza(pnlEdit, "FK_CliFor", QStringLiteral("Fornecedor"), "AllCliFor", "PK_CLIFOR",
                         "Nome", "FK_CLIFOR");
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->LocateListFields = QStringLiteral("RECEITADESPESA,Fk_ApropFinanPadrao");
    DistribuicaoLucros = new TKxDbCheckBox(pnlEdit);
    DistribuicaoLucros->setObjectName(QStringLiteral("DistribuicaoLucros"));
    DistribuicaoLucros->setText(QStringLiteral("Distribuir Lucros"));
    DistribuicaoLucros->SetValueChecked(QStringLiteral("1"));
    DistribuicaoLucros->SetValueUnchecked(QStringLiteral("0"));
    DistribuicaoLucros->SetDataSource(ds);
    DistribuicaoLucros->SetDataField(QStringLiteral("DISTRIBUICAOLUCROS"));
    DistribuicaoLucros->setVisible(false);
    FK_VENDEDOR = localiza(pnlEdit, "FK_VENDEDOR", manmovctacorr::U("Vendedor Orçamento"), "AllCliFor", "PK_CLIFOR",
                           "Nome", "FK_VENDEDOR");
    FK_VENDEDOR->SetLocateWhere(QStringLiteral("Vendedor = '1'"));
    FK_VENDEDOR->setEnabled(false);
    FK_VENDEDOR->setVisible(false);
    ValorMovto = edit(pnlEdit, "ValorMovto", QStringLiteral("Valor Movimento"), "VALORMOVTO");
    DtMovto = edit(pnlEdit, "DtMovto", QStringLiteral("Data Movimento"), "DTMOVTO");
    DtOcorrencia = edit(pnlEdit, "DtOcorrencia", manmovctacorr::U("Data Ocorrência"), "DTOCORRENCIA");
    auto comRotulo = [this](const QString& rotulo, QWidget* campo) {
        auto* w = new QWidget(pnlEdit);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(new QLabel(rotulo, w));
        campo->setParent(w);
        v->addWidget(campo);
        return w;
    };
    grid->addWidget(comRotulo(QStringLiteral("Movimento de"), TipoMovto), 0, 0);
    grid->addWidget(FK_CONTACORRENTE, 0, 1, 1, 2);
    grid->addWidget(FK_Indice, 0, 3);
    grid->addWidget(NumDoctoOrigem, 0, 4);
    grid->addWidget(FK_TIPODOC, 0, 5);
    grid->addWidget(Descricao, 1, 0, 1, 3);
    grid->addWidget(NumDocto, 1, 3);
    grid->addWidget(DtConciliacao, 1, 4);
    grid->addWidget(FK_SITUACAO, 1, 5);
    grid->addWidget(comRotulo(QStringLiteral("Tipo de Despesa"), TipoReceitaDespesa), 2, 0);
    grid->addWidget(FK_CliFor, 2, 1, 1, 2);
    grid->addWidget(ValorMovto, 2, 3);
    grid->addWidget(DtMovto, 2, 4);
    grid->addWidget(DtOcorrencia, 2, 5);
    grid->addWidget(DistribuicaoLucros, 3, 0);
    grid->addWidget(FK_VENDEDOR, 3, 1, 1, 2);

    KxPageControl2 = new QTabWidget(KxPagDados);
    KxPageControl2->setObjectName(QStringLiteral("KxPageControl2"));
    auto aba = [this](const QString& titulo, const char* nome) {
        auto* w = new QWidget(KxPageControl2);
        w->setObjectName(QString::fromLatin1(nome));
        new QVBoxLayout(w);
        KxPageControl2->addTab(w, titulo);
        return w;
    };
    tsGeral = aba(QStringLiteral("&Geral"), "tsGeral");
    tsRateio = aba(manmovctacorr::U("&Rateio Apropriação"), "tsRateio");
    tsRastreabilidade = aba(QStringLiteral("Rastreabilidade"), "tsRastreabilidade");
    tsHistorico = aba(manmovctacorr::U("&Histórico"), "tsHistorico");
    tsFollowup = aba(QStringLiteral("&Followup"), "tsFollowup");
    Observacao = edit(tsGeral, "Observacao", manmovctacorr::U("Observações"), "OBSERVACAO");
    tsGeral->layout()->addWidget(Observacao);

    fraRateio = new TmanApropFinanRateio(tsRateio, qMovCtaCorr);
    fraRateio->SetDataSetMestre(qMovCtaCorr);
    tsRateio->layout()->addWidget(fraRateio);

    // The apportionment's current row, typed on "&Geral" while the movement has one.
    auto* rateioGeral = new QWidget(tsGeral);
    auto* linhaRateio = new QGridLayout(rateioGeral);
    linhaRateio->setContentsMargins(0, 0, 0, 0);
    auto rateio = [rateioGeral, this](const char* nome, const QString& caption, const char* tabela, const char* chave,
                                      const char* busca, const char* campo) {
        auto* l = new TKxLocateCode(rateioGeral);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(caption);
        l->LocateTable = QString::fromLatin1(tabela);
        l->SetLocateKeyField(QString::fromLatin1(chave));
        l->SetLocateSearchFields(QString::fromLatin1(busca));
        l->SetLocateDisplayField(QString::fromLatin1(busca).section(QLatin1Char(';'), 0, 0));
        l->SetDataSource(fraRateio->dsApropRateio);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };
    FK_ApropFinan = rateio("FK_ApropFinan", manmovctacorr::U("Apropriação"), "FinApropFinan", "PK_ApropFinan",
                           "Descricao", "FK_APROPFINAN");
    FK_CentroCusto = rateio("FK_CentroCusto", QStringLiteral("Centro Custo"), "VIEWAPROP_EM_CCUSTO", "PK_CENTROCUSTO",
                            "DESCRICAO_CUSTO", "FK_CENTROCUSTO");
    auto vide = [rateioGeral](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, rateioGeral);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAutoFillBackground(true);
        l->setBackgroundRole(QPalette::ToolTipBase);
        l->setForegroundRole(QPalette::ToolTipText);
        l->setAlignment(Qt::AlignCenter);
        l->setVisible(false);
        return l;
    };
    pnlApropFinan = vide("pnlApropFinan", manmovctacorr::U("VIDE \"RATEIO\" POR APROPRIAÇÃO"));
    pnlCentroCusto = vide("pnlCentroCusto", manmovctacorr::U("VIDE \"RATEIO\" POR C.CUSTO"));
    linhaRateio->addWidget(FK_ApropFinan, 0, 0);
    linhaRateio->addWidget(pnlApropFinan, 0, 0);
    linhaRateio->addWidget(FK_CentroCusto, 0, 1);
    linhaRateio->addWidget(pnlCentroCusto, 0, 1);
    static_cast<QVBoxLayout*>(tsGeral->layout())->insertWidget(0, rateioGeral);
    if (fraRateio->CentroCustoSemAprop()) {
        FK_CentroCusto->LocateTable = QStringLiteral("VIEW_CENTRO_CUSTO");
        FK_CentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO;Apelido"));
    }
    fraLog = new TmanLog(tsHistorico);
    fraLog->TabelaOcorrencia = QStringLiteral("FinMovCtaOcorrencia");
    fraLog->CampoFK = QStringLiteral("FK_MovCtaCorr");
    fraLog->TabelaSituacao = QStringLiteral("FinSituacaoMovCtaCorr");
    fraLog->CampoSituacao = QStringLiteral("PK_SituacaoMovCtaCorr");
    tsHistorico->layout()->addWidget(fraLog);
    fraFollowUp = new TmanFollowUp(tsFollowup);
    tsFollowup->layout()->addWidget(fraFollowUp);

    qRastreabilidade = new TKxDataSet(this);
    qRastreabilidade->setObjectName(QStringLiteral("qRastreabilidade"));
    TFinRastreabilidade::DefineCampos(qRastreabilidade);
    auto* dsRastreabilidade = new TKxDataSource(this);
    dsRastreabilidade->SetDataSet(qRastreabilidade);
    dbg = new TKxDbGrid(tsRastreabilidade);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setToolTip(QStringLiteral("Duplo-click para acessar o documento"));
    dbg->SetDataSource(dsRastreabilidade);
    tsRastreabilidade->layout()->addWidget(dbg);
    btnConsultaCliFor = new QPushButton(QStringLiteral("Consulta Cliente/Fornecedor"), tsRastreabilidade);
    btnConsultaCliFor->setObjectName(QStringLiteral("btnConsultaCliFor"));
    btnConsultaCliFor->setToolTip(QStringLiteral("consulta dados do cliente"));
    tsRastreabilidade->layout()->addWidget(btnConsultaCliFor);

    auto* botoes = new QWidget(KxPagDados);
    auto* linha = new QHBoxLayout(botoes);
    auto botao = [botoes, linha](const char* nome, const QString& caption, const QString& dica) {
        auto* b = new QPushButton(caption, botoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        linha->addWidget(b);
        return b;
    };
    btnConsAdiantamentos = botao("btnConsAdiantamentos", QStringLiteral("Saldo do Fornecedor"),
                                 manmovctacorr::U("consulta saldo de créditos/adiantamentos do fornecedor ..."));
    btnConciliacao = botao("btnConciliacao", QStringLiteral("Conciliar Movimento"), QStringLiteral("conciliar movimento"));
    btnImprimirCheque = botao("btnImprimirCheque", QStringLiteral("Imprimir Cheque"), QStringLiteral("imprimir cheque"));
    SpeedButton1 = botao("SpeedButton1", QStringLiteral("Saldo Conta Corrente"),
                         QStringLiteral("consulta saldo em conta corrente."));
    linha->addStretch(1);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlEdit);
        layout->addWidget(KxPageControl2, 1);
        layout->addWidget(botoes);
    }

    auto protegido = [](std::function<void()> acao) {
        return [acao] {
            KxProtege([&] {
                acao();
            });
        };
    };
    connect(btnConciliacao, &QPushButton::clicked, this, protegido([this] { btnConciliacaoClick(); }));
    connect(btnImprimirCheque, &QPushButton::clicked, this, protegido([this] { btnImprimirChequeClick(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, protegido([this] { SpeedButton1Click(); }));
    connect(btnConsAdiantamentos, &QPushButton::clicked, this, protegido([this] { btnConsAdiantamentosClick(); }));
    connect(btnConsultaCliFor, &QPushButton::clicked, this, protegido([this] { btnConsultaCliForClick(); }));
    connect(dbg, &QAbstractItemView::doubleClicked, this, protegido([this] { dbgDblClick(); }));
    connect(TipoMovto, QOverload<int>::of(&QComboBox::activated), this, protegido([this] { TipoMovtoExit(); }));
    connect(TipoReceitaDespesa, QOverload<int>::of(&QComboBox::activated), this, protegido([this] {
                ConfiguraCliFor(TipoReceitaDespesa->currentText());
                AtualizaBotaoAdiantamentos();
            }));
    FK_CONTACORRENTE->OnEnter = [this](QWidget*) {
        FK_CONTACORRENTE->SetLocateWhere(QStringLiteral("FK_Empresas = ") + QString::number(manmovctacorr::Empresa()) +
                                         QStringLiteral(" AND Ativo = '1'"));
    };
    FK_TIPODOC->OnEnter = [this](QWidget*) {
        FK_TIPODOC->SetLocateWhere(QStringLiteral("FORMAPAGTO = 0 AND TIPO IN('A',") +
                                   (m_direcao == QLatin1String("D") ? QStringLiteral("'P'") : QStringLiteral("'R'")) +
                                   QStringLiteral(") AND PK_TIPODOC IN(1000,35,200,115,110,60,61,62)"));
    };
    FK_TIPODOC->OnExit = [this](QWidget*) { FK_TipoDocExit(); };
    FK_CliFor->OnEnter = [this](QWidget*) { FK_CliFor->SetLocateWhere(m_filtroCliFor); };
    FK_CliFor->OnExit = [this](QWidget*) { FK_CliForExit(); };
    FK_ApropFinan->OnEnter = [this](QWidget*) { FK_ApropFinanEnter(); };
    FK_ApropFinan->OnExit = [this](QWidget*) {
        if (ValidaApropriacao())
            RecalculaRateio();
    };
    FK_CentroCusto->OnEnter = [this](QWidget*) { FK_CentroCustoBeforeSearch(); };
    FK_CentroCusto->BeforeSearch = [this](QObject*) { FK_CentroCustoBeforeSearch(); };
    FK_CentroCusto->OnExit = [this](QWidget*) { ValidaCentroCusto(); };
    ValorMovto->OnExit = [this](QWidget*) {
        if (EmEdicao())
            ValorMovtoExit();
    };
    DtMovto->OnExit = [this](QWidget*) { DtMovtoExit(); };
    DtOcorrencia->OnExit = [this](QWidget*) { DtMovtoExit(); };
    // The data module outlives the screen, and another movement screen may take the hook over.
    DmFinMovCtaCorr()->dsMovCtaCorr->OnDataChange = [tela = QPointer<TmanMovCtaCorr>(this)](TKxDataSource*, TKxField*) {
        if (tela)
            tela->MostraVendedor();
    };
}

TmanMovCtaCorr::~TmanMovCtaCorr() = default;

void TmanMovCtaCorr::MostraVendedor()
{
    const bool linha = qMovCtaCorr->Active() && (!qMovCtaCorr->IsEmpty() || qMovCtaCorr->State() == dsInsert);
    FK_VENDEDOR->setVisible(linha && qMovCtaCorr->FieldByName(QStringLiteral("FK_VENDEDOR"))->AsLargeInt() != 0);
}

void TmanMovCtaCorr::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qMovCtaCorr);
    m_movimento = std::make_unique<TfinMovCtaCorr>();
    m_movimento->SetValidQry(qMovCtaCorr);
    m_preferencia = std::make_unique<TfinPreferencia>();
    m_preferencia->SetValidQry(qMovCtaCorr);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlEdit->setEnabled(false);
    tsGeral->setEnabled(false);
}

void TmanMovCtaCorr::FormShow()
{
    TFormPadraoSql::FormShow();
    if (m_pesquisaFeita || m_somenteMovimento)
        return;
    m_pesquisaFeita = true;
    KxProtege([&] {
        TKxSearchParam& p = LookUpForm1->Parameters().ParamByName(QStringLiteral("PK_EMPRESAS"));
        p.DataType = ftLargeint;
        p.Value = manmovctacorr::Empresa();
        LookUpForm1->Execute();
    });
}

void TmanMovCtaCorr::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qMovCtaCorr->Close();
    TFormPadraoSql::closeEvent(event);
}

void TmanMovCtaCorr::PopMessage(const TMsgObject& object, const TParamsArray& params)
{
    TFormPadraoSql::PopMessage(object, params);
    if (params.size() < 2 || params[0].toString().toUpper() != QStringLiteral("CONSULTAMOVCTACORR"))
        return;
    bool ok = false;
    const qint64 chave = params[1].toString().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    m_chave = QString::number(chave);
    m_somenteMovimento = true;
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetPaginaAtiva(KxPageControl->indexOf(KxPagDados));
    if (chave == 0)
        ClicaNavegador(actNovo);
}

bool TmanMovCtaCorr::EmEdicao() const
{
    return qMovCtaCorr->Active() && (qMovCtaCorr->State() == dsEdit || qMovCtaCorr->State() == dsInsert);
}

int TmanMovCtaCorr::Inteiro(const char* campo) const
{
    if (!qMovCtaCorr->Active() || (qMovCtaCorr->IsEmpty() && qMovCtaCorr->State() != dsInsert))
        return 0;
    return qMovCtaCorr->FieldByName(QString::fromLatin1(campo))->AsInteger();
}

TKxDecimal TmanMovCtaCorr::Valor(const char* campo) const
{
    TKxField* f = qMovCtaCorr->FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? TKxDecimal(0, 2) : f->AsBCD();
}

QString TmanMovCtaCorr::PalavraCliFor() const
{
    const QString item = TipoReceitaDespesa->currentText();
    if (item == QLatin1String("CLIENTE") || item == manmovctacorr::U("PRÉ CLIENTE"))
        return QStringLiteral("Cliente");
    if (item == QLatin1String("FORNECEDOR") || item == manmovctacorr::U("PRÉ FORNEC."))
        return QStringLiteral("Fornecedor");
    return m_direcao == QLatin1String("C") ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor");
}

void TmanMovCtaCorr::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    m_chave = QStringLiteral("-1");
    qMovCtaCorr->Close();
}

void TmanMovCtaCorr::KxPagDadosShow()
{
    TFormPadraoSql::KxPagDadosShow();
    if (!m_somenteMovimento) {
        const QString escolhida = LookUpForm1->GetFieldValue(QStringLiteral("ID")).trimmed();
        m_chave = escolhida.isEmpty() ? QStringLiteral("-1") : escolhida;
    }
    AbreMovimento();
}

bool TmanMovCtaCorr::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanMovCtaCorr::AbreMovimento()
{
    qMovCtaCorr->Close();
    qMovCtaCorr->SetParamByName(QStringLiteral("PK_MOVCTACORR"), m_chave.toLongLong());
    qMovCtaCorr->Open();
    const bool vazio = qMovCtaCorr->IsEmpty();
    m_direcao = vazio ? QStringLiteral("C") : qMovCtaCorr->FieldByName(QStringLiteral("TIPOMOVTO"))->AsString().trimmed();
    m_direcaoLida = m_direcao;
    m_cliForLido = vazio ? 0 : qMovCtaCorr->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    TipoMovto->setCurrentIndex(m_direcao == QLatin1String("C") ? 0 : 1);
    QString receitaDespesa;
    if (m_cliForLido > 0) {
        const auto linhas = kxsql::Select(manmovctacorr::Conexao(qMovCtaCorr),
                                          QStringLiteral("SELECT RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                          {{QStringLiteral("K"), m_cliForLido}});
        if (!linhas.isEmpty())
            receitaDespesa = linhas[0][0].toString().trimmed();
    }
    ConfiguraTipoCliFor(m_direcao, receitaDespesa == (m_direcao == QLatin1String("C") ? "R" : "D"));
    if (!vazio)
        m_preferencia->CarregaPreferencia(m_direcao);
    ApontaFrames();
    HabilitaCampos();
    AtualizaBotoes();
    Rastreia();
    DistribuicaoLucros->setVisible(TfinPreferencia::UsaDistribuicaoLucros());
    MostraVendedor();
    pnlEdit->setEnabled(false);
}

void TmanMovCtaCorr::ApontaFrames()
{
    const qint64 chave = m_chave.toLongLong() > 0 ? m_chave.toLongLong() : 0;
    fraRateio->TabelaRateio = QStringLiteral("FinMovCtaCorrApropRateio");
    fraRateio->CampoFK = QStringLiteral("FK_MovCtaCorr");
    fraRateio->TabelaTitulo = QStringLiteral("FinMovCtaCorr");
    fraRateio->CampoPK = QStringLiteral("PK_MovCtaCorr");
    fraRateio->SetPkTitulo(chave);
    fraRateio->ValorTitulo = qMovCtaCorr->Active() && !qMovCtaCorr->IsEmpty() ? Valor("VALORMOVTO") : TKxDecimal(0, 2);
    fraRateio->TipoApropriacao = m_direcao;
    fraRateio->TipoMovto = m_direcao;
    fraRateio->AtualizaEdicao();
    fraRateio->CarregaRateio();
    fraLog->SetPkTitulo(chave);
    fraLog->CarregaOcorrencias();
    const bool linha = qMovCtaCorr->Active() && !qMovCtaCorr->IsEmpty();
    fraFollowUp->SetDocumento(QStringLiteral("CC"), 80, chave,
                              linha ? qMovCtaCorr->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt() : 0);
    fraFollowUp->Atualizar();
}

void TmanMovCtaCorr::HabilitaCampos()
{
    const TRegrasCampos r = Regras(Inteiro("FK_ORIGEMDOC"), Inteiro("FK_SITUACAO"), EmEdicao());
    for (QWidget* w : {static_cast<QWidget*>(FK_CONTACORRENTE), static_cast<QWidget*>(TipoMovto),
                       static_cast<QWidget*>(FK_Indice), static_cast<QWidget*>(FK_TIPODOC),
                       static_cast<QWidget*>(TipoReceitaDespesa)})
        w->setEnabled(r.editavel);
    for (QWidget* w : {static_cast<QWidget*>(Descricao), static_cast<QWidget*>(NumDoctoOrigem),
                       static_cast<QWidget*>(FK_CliFor)})
        w->setEnabled(r.manual);
    ValorMovto->setEnabled(true);
    DtMovto->setEnabled(true);
    tsGeral->setEnabled(r.abaGeral);
    NumDocto->SetCaption(Inteiro("FK_TIPODOC") == 500 ? QStringLiteral("Docto. Origem") : manmovctacorr::U("Título"));
    MostraRateio();
}

void TmanMovCtaCorr::MostraRateio()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool dividido = linhas->Active() && linhas->RecordCount() > 1;
    const bool comLinha = linhas->Active() && (!linhas->IsEmpty() || linhas->State() == dsInsert);
    const bool manual = Inteiro("FK_ORIGEMDOC") == OrigemManual;
    const bool abaGeral = Regras(Inteiro("FK_ORIGEMDOC"), Inteiro("FK_SITUACAO"), EmEdicao()).abaGeral;
    const std::pair<TKxLocateCode*, QLabel*> pares[] = {{FK_ApropFinan, pnlApropFinan}, {FK_CentroCusto, pnlCentroCusto}};
    for (const auto& [campo, painel] : pares) {
        campo->setVisible(!dividido);
        painel->setVisible(dividido);
        // Movements made elsewhere keep what their origin apportioned; only an empty field may be filled.
        const bool vazio = !comLinha || linhas->FieldByName(campo->DataField())->AsLargeInt() == 0;
        campo->setEnabled(!dividido && (manual || (abaGeral && vazio)));
    }
}

void TmanMovCtaCorr::EditaLinhaRateio()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || !EmEdicao() || linhas->State() == dsEdit || linhas->State() == dsInsert)
        return;
    fraRateio->ValorTitulo = Valor("VALORMOVTO");
    if (!linhas->IsEmpty()) {
        linhas->Edit();
        return;
    }
    linhas->Append();
    linhas->FieldByName(QStringLiteral("FK_MOVCTACORR"))->SetAsLargeInt(m_chave.toLongLong());
    linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(Valor("VALORMOVTO").Rescaled(2));
}

QString TmanMovCtaCorr::FiltroCliFor(const QString& item)
{
    if (item == QLatin1String("RECEITA"))
        return QStringLiteral("RECEITADESPESA = 'R'");
    if (item == QLatin1String("DESPESA"))
        return QStringLiteral("RECEITADESPESA = 'D'");
    if (item == QLatin1String("CLIENTE"))
        return QStringLiteral("Cliente='1'");
    if (item == QLatin1String("FORNECEDOR"))
        return QStringLiteral("Fornecedor='1'");
    if (item == manmovctacorr::U("PRÉ CLIENTE") || item == manmovctacorr::U("PRÉ FORNEC."))
        return QStringLiteral("Precliente='1'");
    return QString();
}

void TmanMovCtaCorr::ConfiguraCliFor(const QString& item)
{
    QString caption = item;
    const char* acao = "ACTTABGERCLICLIFOR";
    if (item == QLatin1String("RECEITA") || item == QLatin1String("DESPESA")) {
        caption = item == QLatin1String("RECEITA") ? QStringLiteral("Receita") : QStringLiteral("Despesa");
        acao = "ACTTABGERRECDES";
    } else if (item == QLatin1String("CLIENTE") || item == QLatin1String("FORNECEDOR")) {
        caption = item.left(1) + item.mid(1).toLower();
    } else {
        acao = "ACTTABGERPRECLI";
    }
    m_receita = item == QLatin1String("RECEITA") || item == QLatin1String("DESPESA");
    m_filtroCliFor = FiltroCliFor(item);
    FK_CliFor->SetCaption(caption);
    TDM* dm = DM();
    if (QAction* registro = dm ? dm->FindAction(QString::fromLatin1(acao)) : nullptr)
        FK_CliFor->SetLocateAction(registro);
}

void TmanMovCtaCorr::AtualizaBotaoAdiantamentos()
{
    const bool linha = qMovCtaCorr->Active() && (!qMovCtaCorr->IsEmpty() || qMovCtaCorr->State() == dsInsert);
    btnConsAdiantamentos->setEnabled(linha && qMovCtaCorr->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt() > 0);
    btnConsAdiantamentos->setText(TipoReceitaDespesa->currentText() == QLatin1String("CLIENTE")
                                      ? QStringLiteral("Saldo do Cliente")
                                      : QStringLiteral("Saldo do Fornecedor"));
}

void TmanMovCtaCorr::FK_TipoDocExit()
{
    Descricao->SetCaption(manmovctacorr::Um(Inteiro("FK_TIPODOC"), {20, 30, 35}) ? QStringLiteral("Favorecido")
                                                                               : manmovctacorr::U("Referência"));
    ConfiguraTipoCliFor(m_direcao, m_receita);
}

void TmanMovCtaCorr::FK_CliForExit()
{
    if (!EmEdicao())
        return;
    TKxConnection* c = manmovctacorr::Conexao(qMovCtaCorr);
    const qint64 cliFor = qMovCtaCorr->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    fraFollowUp->SetDocumento(QStringLiteral("CC"), 80, m_chave.toLongLong() > 0 ? m_chave.toLongLong() : 0, cliFor);
    fraFollowUp->Atualizar();
    AtualizaBotaoAdiantamentos();
    const auto preferencia = kxsql::Select(
        c, QStringLiteral("SELECT p.FK_APROPFINAN_CREC, p.FK_APROPFINAN_CPAG FROM ALLEMPRESAS e "
                          "JOIN FINPREFERENCIA p ON p.PK_PREFERENCIA = e.FK_FINPREFERENCIA WHERE e.PK_EMPRESAS = :E"),
        {{QStringLiteral("E"), manmovctacorr::Empresa()}});
    if (preferencia.isEmpty())
        return;
    qint64 apropriacao = 0;
    if (cliFor > 0) {
        const auto parte = kxsql::Select(c, QStringLiteral("SELECT FK_APROPFINANPADRAO FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                         {{QStringLiteral("K"), cliFor}});
        apropriacao = parte.isEmpty() ? 0 : kxsql::Key(parte[0][0]);
    }
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active())
        return;
    const bool semApropriacao = linhas->IsEmpty() || linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() <= 0;
    if (apropriacao <= 0 && semApropriacao)
        apropriacao = kxsql::Key(preferencia[0][m_direcao == QLatin1String("D") ? 1 : 0]);
    if (apropriacao <= 0 || (!linhas->IsEmpty() && linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() == apropriacao))
        return;
    EditaLinhaRateio();
    linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(apropriacao);
    // The row takes the movement's value as a whole: the frame's row check has nothing to add.
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    try {
        linhas->Post();
    } catch (...) {
        linhas->BeforePost = checagem;
        throw;
    }
    linhas->BeforePost = checagem;
    MostraRateio();
}

void TmanMovCtaCorr::FK_ApropFinanEnter()
{
    FK_ApropFinan->SetLocateWhere(QStringLiteral("Tipo = '") +
                                  (m_direcao == QLatin1String("D") ? QStringLiteral("D") : QStringLiteral("C")) +
                                  QStringLiteral("' AND Ativo = '1' AND ((NAOVISIVELCC is null) or (NAOVISIVELCC <> '1')) "));
    EditaLinhaRateio();
}

void TmanMovCtaCorr::FK_CentroCustoBeforeSearch()
{
    FK_CentroCusto->SetLocateWhere(fraRateio->CondicaoCentroCusto());
    EditaLinhaRateio();
}

bool TmanMovCtaCorr::ValidaApropriacao()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool comLinha = linhas->Active() && (!linhas->IsEmpty() || linhas->State() == dsInsert);
    const QString doQuadro = fraRateio->FK_ApropFinan->text().trimmed();
    if ((comLinha && linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() != 0) ||
        (!doQuadro.isEmpty() && doQuadro != QLatin1String("0")))
        return true;
    Mensagem(manmovctacorr::U("Obrigatório informar pelos menos um \"Rateio de Apropriação\" !"));
    return false;
}

bool TmanMovCtaCorr::ValidaCentroCusto()
{
    if (!TfinPreferencia::ExigeCentroCusto())
        return true;
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool comLinha = linhas->Active() && (!linhas->IsEmpty() || linhas->State() == dsInsert);
    if (comLinha && linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsLargeInt() != 0)
        return true;
    Mensagem(manmovctacorr::U("Obrigatório informar pelos menos um \"Rateio de Centro de Custo\" !"));
    return false;
}

void TmanMovCtaCorr::ConfiguraTipoCliFor(const QString& direcao, bool receita)
{
    m_direcao = direcao;
    m_receita = receita;
    const int tipoDoc = Inteiro("FK_TIPODOC");
    TipoReceitaDespesa->clear();
    TipoReceitaDespesa->addItems(TiposCliFor(direcao, tipoDoc));
    QString item;
    if (direcao == QLatin1String("C"))
        item = receita ? QStringLiteral("RECEITA") : tipoDoc == 61 ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE");
    else
        item = receita ? QStringLiteral("DESPESA") : tipoDoc == 62 ? QStringLiteral("CLIENTE") : QStringLiteral("FORNECEDOR");
    TipoReceitaDespesa->setCurrentText(item);
    ConfiguraCliFor(item);
}

void TmanMovCtaCorr::AtualizaBotoes()
{
    const bool linha = qMovCtaCorr->Active() && !qMovCtaCorr->IsEmpty();
    const int situacao = linha ? Inteiro("FK_SITUACAO") : 0;
    btnConciliacao->setEnabled(!EmEdicao() && (situacao == 1 || situacao == 2));
    btnConciliacao->setText(situacao == 2 ? QStringLiteral("Desconciliar Movimento") : QStringLiteral("Conciliar Movimento"));
    btnImprimirCheque->setEnabled(linha && !EmEdicao() && manmovctacorr::Um(Inteiro("FK_TIPODOC"), {35, 60, 1000}));
    btnConsAdiantamentos->setEnabled(linha && Inteiro("FK_CLIFOR") > 0);
    btnConsAdiantamentos->setText(TipoReceitaDespesa->currentText() == QLatin1String("CLIENTE")
                                      ? QStringLiteral("Saldo do Cliente")
                                      : QStringLiteral("Saldo do Fornecedor"));
}

void TmanMovCtaCorr::Rastreia()
{
    qRastreabilidade->Close();
    if (!qMovCtaCorr->Active() || qMovCtaCorr->IsEmpty())
        return;
    const int origemId = Inteiro("FK_ORIGEMDOCID");
    if (origemId < 1)
        return;
    try {
        TFinRastreabilidade::Rastrear(qRastreabilidade, Inteiro("FK_ORIGEMDOC"), QString(), origemId);
    } catch (const EKxError& erro) {
        Mensagem(manmovctacorr::U("Erro na verificação da rastreabilidade do título !\r\n>> ") + erro.Message());
    }
    dbg->Rebind();
}

void TmanMovCtaCorr::TipoMovtoExit()
{
    if (!EmEdicao())
        return;
    const QString direcao = TipoMovto->currentIndex() == 1 ? QStringLiteral("D") : QStringLiteral("C");
    qMovCtaCorr->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(direcao);
    ConfiguraTipoCliFor(direcao, m_receita);
    fraRateio->TipoApropriacao = direcao;
    fraRateio->TipoMovto = direcao;
    if (qMovCtaCorr->State() != dsEdit || direcao == m_direcaoLida)
        return;
    // Appropriations belong to one direction: the old rows cannot stay.
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active())
        return;
    while (!linhas->IsEmpty()) {
        linhas->First();
        linhas->Delete();
    }
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    try {
        linhas->Append();
        linhas->FieldByName(QStringLiteral("FK_MOVCTACORR"))->SetAsLargeInt(m_chave.toLongLong());
        linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(0);
        linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(0);
        linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(TKxDecimal(0, 2));
        linhas->Post();
    } catch (...) {
        linhas->BeforePost = checagem;
        throw;
    }
    linhas->BeforePost = checagem;
}

void TmanMovCtaCorr::ValorMovtoExit()
{
    fraRateio->ValorTitulo = Valor("VALORMOVTO");
    RecalculaRateio();
    fraRateio->AgrupaRateio();
    fraRateio->AtualizaTotais(fraRateio->ValorTitulo);
}

void TmanMovCtaCorr::DtMovtoExit()
{
    if (!EmEdicao())
        return;
    TKxField* campo = qMovCtaCorr->FieldByName(QStringLiteral("DTMOVTO"));
    if (campo->IsNull())
        return;
    const QDate data = campo->AsDate();
    const bool prorroga = TfinPreferencia::ProrrogaVencimento();
    const qint64 municipio = TfinMovCtaCorr::MunicipioCliFor(Inteiro("FK_CLIFOR"), manmovctacorr::Conexao(qMovCtaCorr));
    const QDate util = TfinMovCtaCorr::ProximoDiaUtil(prorroga, municipio, data, manmovctacorr::Conexao(qMovCtaCorr));
    if (!util.isValid() || util == data)
        return;
    const QString texto = manmovctacorr::U("Data \"") + data.toString(QStringLiteral("dd/MM/yyyy")) +
                          manmovctacorr::U("\" informada é um fim-de-semana ou feriado !\r\nDeseja alterá-la, ") +
                          (prorroga ? QStringLiteral("\"Prorrogando\"") : QStringLiteral("\"Antecipando\"")) +
                          QStringLiteral(" p/ ") + util.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ?");
    if (Pergunta(texto) == IDYES)
        campo->SetAsDate(util);
}

void TmanMovCtaCorr::RecalculaRateio()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || (linhas->IsEmpty() && linhas->State() != dsInsert))
        return;
    fraRateio->ValorTitulo = Valor("VALORMOVTO");
    if (linhas->State() == dsEdit || linhas->State() == dsInsert)
        linhas->Post();
    const TKxDecimal valor = Valor("VALORMOVTO");
    TKxDecimal soma(0, 2);
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        soma += linhas->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD();
    const qint64 chave = m_chave.toLongLong();
    // The frame holds each typed row to the movement's value; a rescale moves
    // them all together, so its row check stays out of it.
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    try {
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const TKxDecimal antigo = linhas->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD();
            const TKxDecimal novo =
                antigo.Sign() > 0 && soma.Sign() > 0 ? (valor * antigo).Dividido(soma, 2) : valor.Rescaled(2);
            TKxField* fk = linhas->FieldByName(QStringLiteral("FK_MOVCTACORR"));
            if (novo == antigo && (chave <= 0 || fk->AsLargeInt() == chave))
                continue;
            linhas->Edit();
            if (chave > 0)
                fk->SetAsLargeInt(chave);
            linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(novo);
            linhas->Post();
        }
    } catch (...) {
        linhas->BeforePost = checagem;
        throw;
    }
    linhas->BeforePost = checagem;
}

void TmanMovCtaCorr::GravaRateio()
{
    // The rows rescaled or replaced in memory go with the movement, in the save's transaction.
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || linhas->ChangeCount() == 0)
        return;
    const qint64 chave = m_chave.toLongLong();
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        if (linhas->FieldByName(QStringLiteral("FK_MOVCTACORR"))->AsLargeInt() != chave) {
            linhas->Edit();
            linhas->FieldByName(QStringLiteral("FK_MOVCTACORR"))->SetAsLargeInt(chave);
            linhas->Post();
        }
    linhas->BeforePost = checagem;
    linhas->ApplyChanges(false);
    linhas->MergeChangeLog();
}

bool TmanMovCtaCorr::ValidaRateio()
{
    if (!ValidaApropriacao() || !ValidaCentroCusto())
        return false;
    const TKxDecimal valor = Valor("VALORMOVTO");
    fraRateio->ValorTitulo = valor;
    const TKxDecimal total = fraRateio->AtualizaTotais(valor);
    const TKxDecimal diferenca = (valor - total).Rescaled(2);
    if (diferenca.Sign() > 0) {
        Mensagem(manmovctacorr::U("\"Rateio de Apropriação\" não totaliza 100% do valor do título !\r\nValor da Diferença: ") +
                 manmovctacorr::Moeda(diferenca));
        return false;
    }
    if (diferenca.Sign() < 0) {
        Mensagem(manmovctacorr::U("Rateio não permitido !\r\nOs valores rateados no \"Rateio de Apropriação\"\r\n"
                   "ultrapassam o valor total do título !"));
        return false;
    }
    RecalculaRateio();
    return true;
}

bool TmanMovCtaCorr::ValidaMovimento()
{
    m_movimento->ClearErrors();
    if (m_movimento->ValidateRecord())
        return true;
    return CheckErrorList(m_movimento->Errors(), this, DmFinMovCtaCorr()->dsMovCtaCorr);
}

bool TmanMovCtaCorr::ChecaAdiantamento()
{
    const int tipoDoc = Inteiro("FK_TIPODOC");
    const QString item = TipoReceitaDespesa->currentText();
    const bool parte = item == QLatin1String("CLIENTE") || item == QLatin1String("FORNECEDOR");
    QString tipo;
    int sinal = 0;
    if (!parte || !SinalAdiantamento(m_direcao, tipoDoc, tipo, sinal) || tipoDoc == 60)
        return true;
    const qint64 cliFor = Inteiro("FK_CLIFOR");
    const auto linhas = kxsql::Select(manmovctacorr::Conexao(qMovCtaCorr),
                                      QStringLiteral("SELECT SUM(VALOR) FROM FINADIANTAMENTOCLI WHERE FK_CLIFOR = :P"),
                                      {{QStringLiteral("P"), cliFor}});
    const double saldo = linhas.isEmpty() || linhas[0][0].isNull() ? 0.0 : linhas[0][0].toDouble();
    const QString palavra = item.left(1) + item.mid(1).toLower();
    if (saldo <= 0) {
        Mensagem(palavra + QStringLiteral(" sem Saldo para Baixar!"));
        return false;
    }
    if (saldo < Valor("VALORMOVTO").ToDouble()) {
        Mensagem(QStringLiteral("O Valor de Movimento não pode ser superior ao Saldo do ") + palavra + QStringLiteral("!"));
        return false;
    }
    return true;
}

void TmanMovCtaCorr::AtualizaAdiantamento(const QString& operacao, qint64 cliFor)
{
    TKxConnection* c = manmovctacorr::Conexao(qMovCtaCorr);
    const qint64 movimento = m_chave.toLongLong();
    if (cliFor == 0)
        cliFor = Inteiro("FK_CLIFOR");
    const QVariantMap chave{{QStringLiteral("P"), cliFor}, {QStringLiteral("M"), movimento}};
    const QString onde = QStringLiteral(" WHERE FK_CLIFOR = :P AND FK_ORIGEMDOC = 80 AND FK_ORIGEMDOCID = :M");
    if (operacao == QLatin1String("delete")) {
        kxsql::Exec(c, QStringLiteral("DELETE FROM FINADIANTAMENTOCLI") + onde, chave);
        return;
    }
    const int tipoDoc = Inteiro("FK_TIPODOC");
    QString tipo;
    int sinal = 0;
    const QString item = TipoReceitaDespesa->currentText();
    const bool parte = item == QLatin1String("CLIENTE") || item == QLatin1String("FORNECEDOR");
    // The party's previous row goes when the party changed or no longer takes an advance.
    const auto gravado = kxsql::Select(c, QStringLiteral("SELECT FK_CLIFOR FROM FINMOVCTACORR WHERE PK_MOVCTACORR = :M"),
                                       {{QStringLiteral("M"), movimento}});
    const qint64 anterior = gravado.isEmpty() ? m_cliForLido : kxsql::Key(gravado[0][0]);
    if (anterior > 0 && anterior != cliFor)
        AtualizaAdiantamento(QStringLiteral("delete"), anterior);
    if (m_cliForLido > 0 && m_cliForLido != cliFor && m_cliForLido != anterior)
        AtualizaAdiantamento(QStringLiteral("delete"), m_cliForLido);
    if (!parte || cliFor <= 0 || !SinalAdiantamento(m_direcao, tipoDoc, tipo, sinal)) {
        if (cliFor > 0)
            AtualizaAdiantamento(QStringLiteral("delete"), cliFor);
        return;
    }
    const QString descricao = tipoDoc == 60
                                  ? QStringLiteral("Adiantamento, ") +
                                        qMovCtaCorr->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed() +
                                        manmovctacorr::U(", Núm.: ") +
                                        qMovCtaCorr->FieldByName(QStringLiteral("NUMDOCTOORIGEM"))->AsString().trimmed()
                                  : QStringLiteral("BAIXA DE ADIANTAMENTO");
    TKxDecimal valor = Valor("VALORMOVTO");
    if (sinal < 0)
        valor = TKxDecimal(0, 4) - valor;
    QVariantMap p = chave;
    p.insert(QStringLiteral("D"), qMovCtaCorr->FieldByName(QStringLiteral("DTMOVTO"))->AsDate());
    p.insert(QStringLiteral("T"), m_direcao);
    p.insert(QStringLiteral("DESC"), descricao.left(100));
    p.insert(QStringLiteral("TIPO"), tipo);
    p.insert(QStringLiteral("V"), QString::number(valor.ToDouble(), 'f', 2));
    kxsql::Exec(c, QStringLiteral("DELETE FROM FINADIANTAMENTOCLI") + onde, chave);
    p.insert(QStringLiteral("K"), c->GenId(QStringLiteral("FINADIANTAMENTOCLI"), 1));
    kxsql::Exec(c,
                QStringLiteral("INSERT INTO FINADIANTAMENTOCLI (PK_ADIANTAMENTOCLI, FK_CLIFOR, FK_ORIGEMDOC, "
                               "FK_ORIGEMDOCID, DTADIANTAMENTO, TIPOMOVTO, DESCRICAO, TIPO, VALOR) VALUES (:K, :P, 80, "
                               ":M, :D, :T, :DESC, :TIPO, CAST(:V AS NUMERIC(18,4)))"),
                p);
}

void TmanMovCtaCorr::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    qRastreabilidade->Close();
    switch (operation) {
    case kxNavEditar:
        try {
            m_movimento->PodeAlterar();
        } catch (...) {
            trap = false;
            KxShowError(std::current_exception());
        }
        break;
    case kxNavDeletar:
        try {
            m_movimento->PodeExcluir();
        } catch (...) {
            trap = false;
            KxShowError(std::current_exception());
            break;
        }
        trap = Pergunta(manmovctacorr::U("Confirma \"exclusão\" deste Movimento ?")) == IDYES;
        break;
    case kxNavGravar: {
        KxPageControl2->setCurrentWidget(tsGeral);
        TKxDataSet* linhas = fraRateio->qApropRateio;
        if (linhas->Active() && (linhas->State() == dsEdit || linhas->State() == dsInsert) &&
            linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsInteger() <= 0)
            linhas->Cancel();
        if (!ValidaRateio() || !ValidaMovimento() || !ChecaAdiantamento()) {
            trap = false;
            break;
        }
        const QString direcao = TipoMovto->currentIndex() == 1 ? QStringLiteral("D") : QStringLiteral("C");
        if (qMovCtaCorr->FieldByName(QStringLiteral("TIPOMOVTO"))->AsString().trimmed() != direcao)
            qMovCtaCorr->FieldByName(QStringLiteral("TIPOMOVTO"))->SetAsString(direcao);
        m_chave = qMovCtaCorr->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsString().trimmed();
        break;
    }
    default:
        break;
    }
}

void TmanMovCtaCorr::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxConnection* c = manmovctacorr::Conexao(qMovCtaCorr);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        pnlEdit->setEnabled(true);
        m_chave = qMovCtaCorr->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsString().trimmed();
        if (operation == kxNavNovo) {
            m_preferencia->CarregaPreferencia(QStringLiteral("C"));
            TipoMovto->setCurrentIndex(0);
            m_direcaoLida = QStringLiteral("C");
            ConfiguraTipoCliFor(QStringLiteral("C"), true);
            ApontaFrames();
            if (TfinPreferencia::UsaDistribuicaoLucros())
                qMovCtaCorr->FieldByName(QStringLiteral("DISTRIBUICAOLUCROS"))->SetAsString(QStringLiteral("0"));
        }
        HabilitaCampos();
        btnConsAdiantamentos->setEnabled(false);
        btnImprimirCheque->setEnabled(false);
        btnConciliacao->setEnabled(false);
        btnConciliacao->setText(QStringLiteral("Conciliar Movimento"));
        if (TipoMovto->isEnabled())
            TipoMovto->setFocus();
        else
            Descricao->setFocus();
        break;
    case kxNavCancelar:
        AbreMovimento();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans)
            break;
        try {
            if (operation == kxNavDeletar)
                AtualizaAdiantamento(QStringLiteral("delete"), m_cliForLido);
            else {
                GravaRateio();
                AtualizaAdiantamento(QStringLiteral("post"));
            }
            if (c->InTransaction())
                c->Commit();
        } catch (...) {
            if (c->InTransaction())
                c->Rollback();
            KxShowError(std::current_exception());
            if (operation == kxNavGravar)
                AbreMovimento();
            break;
        }
        if (operation == kxNavDeletar) {
            Mensagem(manmovctacorr::U("Exclusão Realizada !"));
            m_somenteMovimento = false;
            KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), true);
            SetPaginaAtiva(KxPageControl->indexOf(KxPagPesquisa));
            break;
        }
        TfinMovCtaCorr::GravaOcorrenciaMovimento(m_chave.toLongLong(), Inteiro("FK_SITUACAO"),
                                                 QString::fromUtf8(TfinMovCtaCorr::OcorrGravacao), c);
        AbreMovimento();
        break;
    default:
        break;
    }
}

void TmanMovCtaCorr::btnConciliacaoClick()
{
    if (!qMovCtaCorr->Active() || qMovCtaCorr->IsEmpty())
        return;
    TKxConnection* c = manmovctacorr::Conexao(qMovCtaCorr);
    const int situacao = Inteiro("FK_SITUACAO");
    if (situacao == SitMovConciliado) {
        if (Pergunta(manmovctacorr::U("Confirma \"Desconciliação\" deste Documento ?")) != IDYES)
            return;
        try {
            kxsql::Grava(c, [this] { m_movimento->CancelaConciliacao(); });
        } catch (const EKxError& erro) {
            AbreMovimento();
            throw EKxError(manmovctacorr::U("-Erro na desconciliação do movimento !\r\n>> ") + erro.Message());
        }
        AbreMovimento();
        Mensagem(QStringLiteral("Movimento Desconciliado c/ Sucesso!"));
        return;
    }
    if (situacao != SitMovAberto || !ValidaRateio())
        return;
    QDate data = manmovctacorr::DataServidor(c);
    QString hora;
    if (!TfrmDataRetorno::PedeData(data, hora, manmovctacorr::U("Data da Conciliação"), false))
        return;
    TFechamentoSistema fechamento;
    fechamento.SetConnection(c);
    const QDate ultimo = fechamento.UltimoFechamento();
    if (ultimo.isValid() && ultimo >= data) {
        Mensagem(manmovctacorr::U("Conciliação fora do Período de Fechamento"));
        return;
    }
    if (!ValidaMovimento())
        return;
    if (Pergunta(manmovctacorr::U("Confirma \"Conciliação\" deste Documento ?")) != IDYES)
        return;
    try {
        kxsql::Grava(c, [this, data] { m_movimento->Concilia(data); });
    } catch (const EKxError& erro) {
        AbreMovimento();
        throw EKxError(manmovctacorr::U("-Erro na conciliação do movimento !\r\n>> ") + erro.Message());
    }
    AbreMovimento();
    Mensagem(QStringLiteral("Movimento Conciliado c/ Sucesso!"));
}

void TmanMovCtaCorr::SpeedButton1Click()
{
    if (!qMovCtaCorr->Active() || qMovCtaCorr->IsEmpty())
        return;
    const qint64 conta = Inteiro("FK_CONTACORRENTE");
    if (conta <= 0)
        return;
    TKxConnection* c = manmovctacorr::Conexao(qMovCtaCorr);
    const QDate hoje = manmovctacorr::DataServidor(c);
    const QStringList contas{QString::number(conta)};
    const TKxDecimal total = TfinMovCtaCorr::SaldoInicialContas(contas, 0, hoje, QDate(), QDate(), true, c);
    const TKxDecimal conciliado = TfinMovCtaCorr::SaldoInicialContas(contas, 1, hoje, QDate(), QDate(), true, c);
    const auto linhas = kxsql::Select(c, QStringLiteral("SELECT CONTA FROM VIEWALLCONTACORRENTE WHERE PK_CONTACORRENTE = :K"),
                                      {{QStringLiteral("K"), conta}});
    const QString nome = linhas.isEmpty() ? QString() : linhas[0][0].toString().trimmed();
    const QString indice = qMovCtaCorr->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
    Mensagem(manmovctacorr::U("Posição da Conta Corrente ") + nome + QStringLiteral("\r\nem ") +
             hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(":\r\n\r\nSaldo Total (Não Conciliado): ") +
             indice + QLatin1Char(' ') + manmovctacorr::Moeda(total) + QStringLiteral("\r\nSaldo Conciliado: ") + indice +
             QLatin1Char(' ') + manmovctacorr::Moeda(conciliado));
}

void TmanMovCtaCorr::btnImprimirChequeClick()
{
    const QString atividade = QStringLiteral("actChequeAvulsoEmiss");
    TCheckAcess* acesso = CheckAcess();
    if (!acesso || !acesso->Ativo())
        throw EKxError(manmovctacorr::U("-Acesso Negado à atividade: ") + atividade);
    acesso->ExigeAcesso(atividade);
    if (!qMovCtaCorr->Active() || qMovCtaCorr->IsEmpty() || !ValidaMovimento())
        return;
    TPrintCheque processo;
    processo.DataEmissao = qMovCtaCorr->FieldByName(QStringLiteral("DTMOVTO"))->AsDate();
    processo.Valor = Valor("VALORMOVTO");
    processo.Favorecido = qMovCtaCorr->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    processo.Descricao = processo.Favorecido;
    processo.TipoFavorecido = finlib::DescricaoTipoCliFor(Inteiro("FK_CLIFOR"));
    processo.Banco = TfinMovCtaCorr::BancoDaConta(Inteiro("FK_CONTACORRENTE"), manmovctacorr::Conexao(qMovCtaCorr));
    processo.ContaCorrente = Inteiro("FK_CONTACORRENTE");
    if (const TLocalInfo* local = RunTimeSession()->GetERPInfo()->LocalInfo.get()) {
        processo.Estado = local->Estado;
        processo.SetMunicipio(local->Municipio);
    }
    processo.Owner = this;
    processo.MostraTelaEmissao = true;
    processo.MovCtaCorr = m_chave.toLongLong();
    if (!processo.Executa())
        return;
    TGRXMLProp* copia = processo.Params() ? processo.Params()->FindProp(QStringLiteral("ImprimirCopia")) : nullptr;
    bool imprimeCopia = false;
    if (copia && TGRXMLProp::TextToBool(copia->Value(), &imprimeCopia) && imprimeCopia) {
        processo.Copia = true;
        try {
            processo.Executa();
        } catch (...) {
            processo.Copia = false;
            btnImprimirCheque->setEnabled(false);
            throw;
        }
        processo.Copia = false;
    }
    btnImprimirCheque->setEnabled(false);
}

void TmanMovCtaCorr::btnConsAdiantamentosClick()
{
    if (!qMovCtaCorr->Active() || qMovCtaCorr->IsEmpty() || Inteiro("FK_CLIFOR") == 0) {
        Mensagem(QStringLiteral("Cliente/Fornecedor inexistente para consultar saldos !"));
        return;
    }
    TmanConsAdiantamentos consulta(this);
    consulta.PkCliFor = Inteiro("FK_CLIFOR");
    consulta.ContaCorrente = Inteiro("FK_CONTACORRENTE");
    consulta.TipoCliFor = QStringLiteral("C");
    consulta.PkDocumento = qMovCtaCorr->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsLargeInt();
    consulta.Descricao = qMovCtaCorr->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    consulta.Indice = qMovCtaCorr->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
    consulta.CreateForm();
    KxExecModal(&consulta);
}

void TmanMovCtaCorr::btnConsultaCliForClick()
{
    if (!qMovCtaCorr->Active() || qMovCtaCorr->IsEmpty() || Inteiro("FK_CLIFOR") <= 0)
        return;
    const QString palavra = PalavraCliFor();
    if (TMsgStack* pilha = PilhaMensagens ? PilhaMensagens() : nullptr)
        pilha->Push(TMsgObject(), QStringLiteral("ManCliFor"),
                    {palavra == QLatin1String("Cliente") ? QStringLiteral("CLIENTES") : QStringLiteral("FORNECEDORES"),
                     QString::number(Inteiro("FK_CLIFOR"))});
    TDM* dm = DM();
    if (QAction* acao = dm ? dm->FindAction(QStringLiteral("ACTTABGERCLICLIFOR")) : nullptr)
        dm->Executa(acao, acao);
}

void TmanMovCtaCorr::dbgDblClick()
{
    struct TDestino {
        int origem;
        const char* forma;
        const char* mensagem;
        const char* acao;
    };
    static const TDestino destinos[] = {
        {50, "manCRec", "ConsultaCReceber", "actFinRecTitulos"},
        {60, "manCPag", "ConsultaCPagar", "actFinPagTitulos"},
        {85, "manTransfereCtaCorr", "ConsultaTransCta", "actFinTransferenciaEntreContas"},
    };
    const bool linha = qRastreabilidade->Active() && !qRastreabilidade->IsEmpty();
    const int origem = linha ? qRastreabilidade->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger() : 0;
    for (const TDestino& d : destinos) {
        if (d.origem != origem)
            continue;
        if (TMsgStack* pilha = PilhaMensagens ? PilhaMensagens() : nullptr)
            pilha->Push(TMsgObject(), QString::fromLatin1(d.forma),
                        {QString::fromLatin1(d.mensagem),
                         qRastreabilidade->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsString().trimmed()});
        TDM* dm = DM();
        QAction* acao = dm ? dm->FindAction(QString::fromLatin1(d.acao)) : nullptr;
        if (!acao)
            break;
        dm->Executa(acao, acao);
        return;
    }
    Mensagem(manmovctacorr::U("Documento não localizado !"));
}
