/*
 * Runs a two-page wizard that reconciles the current-account movements of the session's company
 * against a bank statement. Page 0 collects the period, the account, the expected balance and
 * viewing options into the one-row dataset qValorEsperado; entering page 1 makes ProcessPage load
 * the matching FINMOVCTACORR rows into qMovimento and compute the balances. On page 1 the user
 * checks rows and reconciles or un-reconciles them through m_movimento, edits one manual movement,
 * or opens the movement screen. The flags m_abertoVisto and m_conciliadoVisto, the running
 * m_totalSelecionado and the m_percorrendo guard are shared by the selection handlers and
 * AtualizaBotoes.
 */
#include "procconciliacao.h"

#include "dm.h"
#include "erpinfo.h"
#include "fechamentosistema.h"
#include "finmovctacorr.h"
#include "formpadraogeral.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "labeldbedit.h"
#include "msgstack.h"
#include "runtimesession.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace procconciliacao {

// Turns a UTF-8 literal into a QString, so that accented captions and messages display correctly.
QString U(const char* texto) { return QString::fromUtf8(texto); }

// The company id of the running session; every query in this screen filters FINMOVCTACORR by it.
qint64 Empresa() { return RunTimeSession()->GetERPInfo()->IdEmpresa; }

TKxConnection* Conexao() { return TKxConnection::GetDefault(); }

// Takes today's date from the database server rather than the workstation, so dates agree across
// machines. RDB$DATABASE has a single row; if the query yields no row, the local clock is used
// instead.
QDate DataServidor()
{
    const auto linhas = kxsql::Select(Conexao(), QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE"));
    return linhas.isEmpty() ? QDate::currentDate() : linhas[0][0].toDate();
}

// Rounds with RoundValue before formatting with the grouped two-decimal mask, so every balance and
// grid value is shown at the same precision.
QString Valor(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), RoundValue(valor).ToDouble());
}

// A field definition with only a name and a type, enough for the in-memory qValorEsperado.
TKxFieldDef Campo(const char* nome, TFieldType tipo)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    return d;
}

// The keys as one IN list of integers, in groups small enough for one statement.
QList<QString> Grupos(const QList<qint64>& chaves)
{
    QList<QString> grupos;
    QStringList atual;
    for (qint64 chave : chaves) {
        atual << QString::number(chave);
        // Flushes a group every 500 keys; for example, 1201 keys give three strings of 500, 500
        // and 201 numbers. An empty key list gives an empty list, so the callers' loops run no
        // statement.
        if (atual.size() == 500) {
            grupos << atual.join(QLatin1Char(','));
            atual.clear();
        }
    }
    if (!atual.isEmpty())
        grupos << atual.join(QLatin1Char(','));
    return grupos;
}

// A read-only captioned edit used only to display values the screen computes.
TKxEdit* Mostrador(QWidget* pai, const char* nome, const QString& caption)
{
    auto* e = new TKxEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(caption);
    e->setReadOnly(true);
    return e;
}

} // namespace procconciliacao

namespace pcc = procconciliacao;

// Builds both wizard pages, binds the controls to qValorEsperado and qMovimento, and wires every
// handler. m_movimento is the single-movement object that the reconcile, cancel and edit actions
// load by key and change.
TprocConciliacao::TprocConciliacao(QWidget* parent) : TmainProcess(parent)
{
    setObjectName(QStringLiteral("procConciliacao"));
    SetCaption(pcc::U("Conciliação"));
    m_movimento = std::make_unique<TfinMovCtaCorr>();

    // An in-memory one-row dataset holding the chosen account, the expected balance and the
    // reconciliation date. Append leaves it in insert state with VALORESPERADO at zero, so the
    // bound editors have a record from the start. Conta, Esperado and DataConciliacao read from
    // it.
    qValorEsperado = new TKxDataSet(this);
    qValorEsperado->setObjectName(QStringLiteral("qValorEsperado"));
    qValorEsperado->FieldDefs() = {pcc::Campo("FK_CONTACORRENTECONCILIACAO", ftInteger),
                                   pcc::Campo("VALORESPERADO", ftFloat), pcc::Campo("DTCONCILIACAO", ftDate)};
    qValorEsperado->CreateDataSet();
    qValorEsperado->Append();
    qValorEsperado->FieldByName(QStringLiteral("VALORESPERADO"))->SetAsFloat(0);
    m_dsValorEsperado = new TKxDataSource(this);
    m_dsValorEsperado->SetDataSet(qValorEsperado);

    qMovimento = new TKxDataSet(this);
    qMovimento->setObjectName(QStringLiteral("qMovimento"));
    m_dsMovimento = new TKxDataSource(this);
    m_dsMovimento->SetDataSet(qMovimento);
    // With AutoEdit off, typing in the movement editors does not put qMovimento into edit by
    // itself; btnNovaBaixaClick and ChkClick call Edit explicitly.
    m_dsMovimento->AutoEdit = false;

    // Factory for the account look-ups: searches ViewAllContaCorrente by Conta and PK_Bancos,
    // stores PK_CONTACORRENTE, and binds to the given source field. It is used for the page-0
    // account, its page-1 copy and the movement's own account.
    auto conta = [](QWidget* pai, const char* nome, TKxDataSource* fonte, const char* campo) {
        auto* l = new TKxLocateCode(pai);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(QStringLiteral("Conta Corrente"));
        l->LocateTable = QStringLiteral("ViewAllContaCorrente");
        l->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
        l->SetLocateSearchFields(QStringLiteral("Conta;PK_Bancos"));
        l->SetLocateDisplayField(QStringLiteral("Conta"));
        l->SetDataSource(fonte);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };
    // Factory for captioned editors bound to one field of the given source.
    auto edit = [](QWidget* pai, const char* nome, const QString& caption, TKxDataSource* fonte, const char* campo) {
        auto* e = new TLabelDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(fonte);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };

    // Page 0: the filter.
    pgcProcess->setTabText(0, QStringLiteral("Informe os Dados para Filtragem"));
    auto* grupo = new QGroupBox(pcc::U(" Conciliação "), tbsPrimeiro);
    (new QVBoxLayout(tbsPrimeiro))->addWidget(grupo);
    auto* g0 = new QGridLayout(grupo);
    // Date pickers shown as day/month/year with a calendar popup; FormShow sets both to the server
    // date on the first show.
    auto data = [grupo](const char* nome) {
        auto* d = new QDateEdit(grupo);
        d->setObjectName(QString::fromLatin1(nome));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    dtInicial = data("dtInicial");
    dtFinal = data("dtFinal");
    FK_CONTACORRENTECONCILIACAO = conta(grupo, "FK_CONTACORRENTECONCILIACAO", m_dsValorEsperado,
                                       "FK_CONTACORRENTECONCILIACAO");
    VALORESPERADO = edit(grupo, "VALORESPERADO", QStringLiteral("Saldo Esperado"), m_dsValorEsperado, "VALORESPERADO");
    chkVisualizaDataRetroativa = new QCheckBox(QStringLiteral("Visualizar as Datas Retroativas"), grupo);
    chkVisualizaMovimentoConciliado = new QCheckBox(pcc::U("Visualizar \"também\" o Movimento Conciliado"), grupo);
    // Checked by default, so CarregaMovimento lists both situations 1 and 2 unless the user
    // narrows it to 1.
    chkVisualizaMovimentoConciliado->setChecked(true);
    chkIncideNoSaldoTitulosPrevisao = new QCheckBox(pcc::U("Incidir no Saldo Inicial, títulos de previsão"), grupo);
    g0->addWidget(new QLabel(QStringLiteral("de"), grupo), 0, 0);
    g0->addWidget(dtInicial, 0, 1);
    g0->addWidget(new QLabel(pcc::U("até"), grupo), 0, 2);
    g0->addWidget(dtFinal, 0, 3);
    g0->addWidget(FK_CONTACORRENTECONCILIACAO, 1, 0, 1, 4);
    g0->addWidget(VALORESPERADO, 2, 0, 1, 2);
    g0->addWidget(chkVisualizaDataRetroativa, 3, 0, 1, 4);
    g0->addWidget(chkVisualizaMovimentoConciliado, 4, 0, 1, 4);
    g0->addWidget(chkIncideNoSaldoTitulosPrevisao, 5, 0, 1, 4);
    g0->setRowStretch(6, 1);

    // Page 1: the list and its work.
    QWidget* pagina = AdicionaPagina(QStringLiteral("Selecione os Registros"));
    auto* v1 = new QVBoxLayout(pagina);
    v1->setContentsMargins(0, 0, 0, 0);
    v1->setSpacing(2);
    auto* topo = new QHBoxLayout;
    edtDataMovimento = pcc::Mostrador(pagina, "edtDataMovimento", QStringLiteral("Data Movimento"));
    edtContaCorrente = pcc::Mostrador(pagina, "edtContaCorrente", QStringLiteral("Conta Corrente"));
    btMarcarTodos = new QPushButton(QStringLiteral("Marcar Todos"), pagina);
    DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), pagina);
    cbLocalizar = new QComboBox(pagina);
    cbLocalizar->addItems({QStringLiteral("Documento"), pcc::U("Título"), QStringLiteral("Valor Movimento")});
    EdtBusca = new QLineEdit(pagina);
    EdtBusca->setObjectName(QStringLiteral("EdtBusca"));
    topo->addWidget(edtDataMovimento);
    topo->addWidget(edtContaCorrente);
    topo->addWidget(btMarcarTodos);
    topo->addWidget(DesmarcarTodos);
    topo->addWidget(new QLabel(QStringLiteral("Localizar"), pagina));
    topo->addWidget(cbLocalizar);
    topo->addWidget(EdtBusca, 1);
    v1->addLayout(topo);
    dbg = new TKxDbGrid(pagina);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setToolTip(QStringLiteral("duplo click p/ acessar dados do lançamento"));
    dbg->SetDataSource(m_dsMovimento);
    dbg->setMinimumHeight(60);
    v1->addWidget(dbg, 1);
    StatusBar1 = new QStatusBar(pagina);
    StatusBar1->setSizeGripEnabled(false);
    // Creates one stretched label per status-bar slot: slot 0 shows the row count, slot 1 the
    // selected count, and slot 2 the money total of the selection.
    for (QLabel*& painel : Painel) {
        painel = new QLabel(StatusBar1);
        StatusBar1->addWidget(painel, 1);
    }
    v1->addWidget(StatusBar1);

    pgcDados = new QTabWidget(pagina);
    tsConciliacao = new QWidget(pgcDados);
    tsIndividual = new QWidget(pgcDados);
    pgcDados->addTab(tsConciliacao, pcc::U("Conciliação"));
    pgcDados->addTab(tsIndividual, QStringLiteral("Movimento Individual"));
    auto* gc = new QGridLayout(tsConciliacao);
    // Bound to the same field as the page-0 look-up, so both always show the same account. It
    // stays disabled until ChkClick enables it when "Alterar Conta Corrente" is checked.
    FK_CONTACORRENTECONCILIACAO2 = conta(tsConciliacao, "FK_CONTACORRENTECONCILIACAO2", m_dsValorEsperado,
                                        "FK_CONTACORRENTECONCILIACAO");
    FK_CONTACORRENTECONCILIACAO2->setEnabled(false);
    ChkEditarContaCorrente = new QCheckBox(QStringLiteral("Alterar Conta Corrente"), tsConciliacao);
    DtConciliacao = edit(tsConciliacao, "DtConciliacao", pcc::U("Data Conciliação"), m_dsValorEsperado, "DTCONCILIACAO");
    gc->addWidget(FK_CONTACORRENTECONCILIACAO2, 0, 0, 1, 2);
    gc->addWidget(ChkEditarContaCorrente, 0, 2);
    gc->addWidget(DtConciliacao, 0, 3);
    auto* situacao = new QGroupBox(pcc::U(" Situação Atual "), tsConciliacao);
    auto* gs = new QGridLayout(situacao);
    SaldoInicial = pcc::Mostrador(situacao, "SaldoInicial", pcc::U("Sld.Ab.Não-Conc.em"));
    SaldoObter = pcc::Mostrador(situacao, "SaldoObter", QStringLiteral("Saldo Esperado"));
    SaldoInicialItensSel = pcc::Mostrador(situacao, "SaldoInicialItensSel", pcc::U("Sd.Inicial + Lançtos."));
    Diferenca = pcc::Mostrador(situacao, "Diferenca", pcc::U("Diferença"));
    SaldoInicialConc = pcc::Mostrador(situacao, "SaldoInicialConc", QStringLiteral("Sld.Ab.Conc.em"));
    SaldoObterConc = pcc::Mostrador(situacao, "SaldoObterConc", QStringLiteral("Saldo Esperado"));
    SaldoInicialItensSelConc = pcc::Mostrador(situacao, "SaldoInicialItensSelConc", pcc::U("Sd.Inicial + Lançtos."));
    DiferencaConc = pcc::Mostrador(situacao, "DiferencaConc", pcc::U("Diferença"));
    const QList<TKxEdit*> saldos{SaldoInicial,     SaldoObter,     SaldoInicialItensSel,     Diferenca,
                                 SaldoInicialConc, SaldoObterConc, SaldoInicialItensSelConc, DiferencaConc};
    // Places the eight displays in two rows of four, row i/4 and column i%4: the top row holds the
    // non-reconciled figures and the bottom row the reconciled ones. For example, index 5
    // (SaldoObterConc) lands at row 1, column 1.
    for (int i = 0; i < saldos.size(); ++i)
        gs->addWidget(saldos[i], i / 4, i % 4);
    gc->addWidget(situacao, 1, 0, 1, 4);

    auto* gi = new QGridLayout(tsIndividual);
    btnNovaBaixa = new QPushButton(QStringLiteral("Alterar"), tsIndividual);
    btnGravaAlteracaoValor = new QPushButton(QStringLiteral("Gravar"), tsIndividual);
    NUMDOCTO = edit(tsIndividual, "NUMDOCTO", pcc::U("Título"), m_dsMovimento, "NUMDOCTO");
    NUMDOCTO->setReadOnly(true);
    DTMOVTO = edit(tsIndividual, "DTMOVTO", QStringLiteral("Data Movimento"), m_dsMovimento, "DTMOVTO");
    DTMOVTO->setReadOnly(true);
    VALORMOVTO = edit(tsIndividual, "VALORMOVTO", QStringLiteral("Valor Movimento"), m_dsMovimento, "VALORMOVTO");
    // Bound to the current movement's FK_CONTACORRENTE. Only btnNovaBaixaClick enables it, and
    // saving disables it again.
    FK_ContaCorrenteMovtoIndividual =
        conta(tsIndividual, "FK_ContaCorrenteMovtoIndividual", m_dsMovimento, "FK_CONTACORRENTE");
    FK_ContaCorrenteMovtoIndividual->setEnabled(false);
    edtTipo = pcc::Mostrador(tsIndividual, "edtTipo", QStringLiteral("Tipo de Receita"));
    edtCodigo = pcc::Mostrador(tsIndividual, "edtCodigo", pcc::U("Código"));
    edtNome = pcc::Mostrador(tsIndividual, "edtNome", pcc::U("Descrição"));
    gi->addWidget(btnNovaBaixa, 0, 0);
    gi->addWidget(btnGravaAlteracaoValor, 0, 1);
    gi->addWidget(NUMDOCTO, 1, 0);
    gi->addWidget(DTMOVTO, 1, 1);
    gi->addWidget(VALORMOVTO, 1, 2);
    gi->addWidget(FK_ContaCorrenteMovtoIndividual, 1, 3);
    gi->addWidget(edtTipo, 2, 0);
    gi->addWidget(edtCodigo, 2, 1);
    gi->addWidget(edtNome, 2, 2, 1, 2);
    v1->addWidget(pgcDados);

    btnNovo = new QPushButton(pcc::U("Criar lançamento"), pagina);
    btnConciliar = new QPushButton(QStringLiteral("Conciliar"), pagina);
    btnCancelarConciliacao = new QPushButton(pcc::U("Cancelar Conciliação"), pagina);
    auto* acoes = new QHBoxLayout;
    acoes->addWidget(btnNovo);
    acoes->addStretch(1);
    acoes->addWidget(btnConciliar);
    acoes->addWidget(btnCancelarConciliacao);
    v1->addLayout(acoes);

    // The title strip grows to its caption's font; the list needs the room of a wide screen.
    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    pnlObjetivoPagina->setMaximumHeight(
        qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));
    setMaximumSize(1000, 700);
    resize(900, 640);

    // Wraps each click or edit handler so that it runs inside KxProtege. The outer lambda captures
    // the action by value, so the inner reference stays valid for as long as the connection lives.
    auto protegido = [](std::function<void()> acao) {
        return [acao] {
            KxProtege([&] {
                acao();
            });
        };
    };
    connect(btMarcarTodos, &QPushButton::clicked, this, protegido([this] { btMarcarTodosClick(); }));
    connect(DesmarcarTodos, &QPushButton::clicked, this, protegido([this] { DesmarcarTodosClick(); }));
    connect(btnConciliar, &QPushButton::clicked, this, protegido([this] { btnConciliarClick(); }));
    connect(btnCancelarConciliacao, &QPushButton::clicked, this, protegido([this] { btnCancelarConciliacaoClick(); }));
    connect(btnNovaBaixa, &QPushButton::clicked, this, protegido([this] { btnNovaBaixaClick(); }));
    connect(btnGravaAlteracaoValor, &QPushButton::clicked, this, protegido([this] { btnGravaAlteracaoValorClick(); }));
    connect(btnNovo, &QPushButton::clicked, this, protegido([this] { btnNovoClick(); }));
    connect(EdtBusca, &QLineEdit::textChanged, this, protegido([this] { EdtBuscaChange(); }));
    // The two viewing checkboxes share ChkClick with the edit-account box, so clicking any of them
    // also disables the save button and the page-1 account look-up.
    for (QCheckBox* c : {ChkEditarContaCorrente, chkVisualizaDataRetroativa, chkVisualizaMovimentoConciliado})
        connect(c, &QCheckBox::clicked, this, protegido([this] { ChkClick(); }));
    dbg->OnDblClick = [this](TKxDbGrid*) {
        KxProtege([&] {
            dbgDblClick();
        });
    };
    // Each selection change updates the running money total and the button states through
    // LinhaSelecionada.
    dbg->OnAfterSelect = [this](TKxDbGrid*) { LinhaSelecionada(); };
    // Sets the look-up's filter each time the field gains focus, so only active accounts of the
    // current company are offered.
    FK_CONTACORRENTECONCILIACAO->OnEnter = [this](QWidget*) {
        FK_CONTACORRENTECONCILIACAO->SetLocateWhere(QStringLiteral("ATIVO = '1' and FK_Empresas = ") +
                                                    QString::number(pcc::Empresa()));
    };
    // On page 0, Next is enabled only once an account id above zero is set. This runs when the
    // account or the expected-value field loses focus.
    auto avanca = [this](QWidget*) {
        if (pgcProcess->currentIndex() == 0)
            SetCanContinue(Conta() > 0);
    };
    FK_CONTACORRENTECONCILIACAO->OnExit = avanca;
    VALORESPERADO->OnExit = avanca;
    // A notice with no field is ignored. An account change on page 0 re-evaluates Next, and a
    // change to the reconciliation date re-evaluates the buttons, because Conciliar needs a valid
    // date.
    m_dsValorEsperado->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            return;
        if (campo->FieldName().compare(QStringLiteral("FK_CONTACORRENTECONCILIACAO"), Qt::CaseInsensitive) == 0 &&
            pgcProcess->currentIndex() == 0)
            SetCanContinue(Conta() > 0);
        if (campo->FieldName().compare(QStringLiteral("DTCONCILIACAO"), Qt::CaseInsensitive) == 0)
            AtualizaBotoes();
    };
    // A blank search lets every row through. Combo index 0 (Documento) searches NUMDOCTOORIGEM, 2
    // searches VALORMOVTO, and any other index, including 1 (Título), searches NUMDOCTO. The test
    // is a case-insensitive substring of the field's text, so "ab" matches "XAB-1".
    qMovimento->OnFilterRecord = [this](TKxClientDataSet* ds) {
        const QString texto = EdtBusca->text().trimmed();
        if (texto.isEmpty())
            return true;
        const char* coluna = cbLocalizar->currentIndex() == 0   ? "NUMDOCTOORIGEM"
                             : cbLocalizar->currentIndex() == 2 ? "VALORMOVTO"
                                                                : "NUMDOCTO";
        return ds->FieldByName(QString::fromLatin1(coluna))->AsString().contains(texto, Qt::CaseInsensitive);
    };
    // Rewrites each painted cell's text from the row being painted, read by index through ValueAt,
    // so the dataset cursor never moves while painting. Debits show in red, situation ids become
    // descriptions, and account ids become account names (one query per painted cell).
    // CHEQUEBORDERO, which the SQL returns empty, is filled in by ChequeBordero.
    dbg->OnBeforeMask = [this](TKxField* campo, QColor& cor, QString& texto, bool, const TKxDbGridColumn&) {
        const int linha = dbg->MaskRow();
        if (linha < 0)
            return;
        auto valor = [this, linha](const char* nome) {
            return qMovimento->ValueAt(linha, qMovimento->FieldByName(QString::fromLatin1(nome))->Index());
        };
        const QString nome = campo->FieldName().toUpper();
        if (nome == QLatin1String("VALORMOVTO")) {
            TKxDecimal v;
            TKxDecimal::TryParse(valor("VALORMOVTO").toString(), &v);
            texto = pcc::Valor(v);
            if (valor("TIPOMOVTO").toString().trimmed() == QLatin1String("D"))
                cor = Qt::red;
        } else if (nome == QLatin1String("FK_SITUACAO")) {
            texto = m_situacoes.value(valor("FK_SITUACAO").toInt());
        } else if (nome == QLatin1String("FK_CONTACORRENTE")) {
            const auto linhas = kxsql::Select(
                pcc::Conexao(), QStringLiteral("SELECT CONTA FROM VIEWALLCONTACORRENTE WHERE PK_CONTACORRENTE = :K"),
                {{QStringLiteral("K"), valor("FK_CONTACORRENTE")}});
            // A cell whose account id has no row in the view shows "Não Localizada".
            texto = linhas.isEmpty() ? QStringLiteral("Não Localizada") : linhas[0][0].toString().trimmed();
        } else if (nome == QLatin1String("CHEQUEBORDERO")) {
            texto = ChequeBordero(valor("PK_MOVCTACORR").toLongLong());
        }
    };
}

TprocConciliacao::~TprocConciliacao()
{
    // Detaches the change handler before the child datasets are torn down, so that no change
    // notice raised during destruction reaches a handler that uses this form's members.
    m_dsValorEsperado->OnDataChange = nullptr;
}

// The first-show block runs while the situation map is still empty: it sets both dates to the
// server date, loads the situation descriptions and resets the page-1 defaults. Every show then
// recomputes the buttons, returns to page 0 with Next disabled and focuses the start date.
void TprocConciliacao::FormShow()
{
    TmainProcess::FormShow();
    const QDate hoje = pcc::DataServidor();
    if (m_situacoes.isEmpty()) {
        dtInicial->setDate(hoje);
        dtFinal->setDate(hoje);
        for (const auto& linha : kxsql::Select(
                 pcc::Conexao(), QStringLiteral("SELECT PK_SITUACAOMOVCTACORR, DESCRICAO FROM FINSITUACAOMOVCTACORR")))
            m_situacoes.insert(linha[0].toInt(), linha[1].toString().trimmed());
        VALORMOVTO->setEnabled(false);
        btnGravaAlteracaoValor->setEnabled(false);
        pgcDados->setCurrentWidget(tsConciliacao);
        // The search combo starts on "Título", which filters on NUMDOCTO.
        cbLocalizar->setCurrentIndex(1);
    }
    AtualizaBotoes();
    SetCanContinue(false);
    pgcProcess->setCurrentIndex(0);
    dtInicial->setFocus();
}

// Puts the one-row dataset into edit only when it is browsing. Right after construction it is
// still in insert state from Append, and the value is written directly.
void TprocConciliacao::SetConta(qint64 conta)
{
    if (qValorEsperado->State() == dsBrowse)
        qValorEsperado->Edit();
    qValorEsperado->FieldByName(QStringLiteral("FK_CONTACORRENTECONCILIACAO"))->SetAsLargeInt(conta);
}

// Returns 0 for a null account, which every "> 0" test treats as no account chosen.
qint64 TprocConciliacao::Conta() const
{
    TKxField* f = qValorEsperado->FieldByName(QStringLiteral("FK_CONTACORRENTECONCILIACAO"));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

QDate TprocConciliacao::DataConciliacao() const
{
    TKxField* f = qValorEsperado->FieldByName(QStringLiteral("DTCONCILIACAO"));
    return f->IsNull() ? QDate() : f->AsDate();
}

// Reads the float, prints it with two decimals and parses that text, so the balance becomes a
// two-place decimal; for example, 1500.5 becomes "1500.50". A null field or a failed parse gives
// zero at scale 2.
TKxDecimal TprocConciliacao::Esperado() const
{
    TKxField* f = qValorEsperado->FieldByName(QStringLiteral("VALORESPERADO"));
    TKxDecimal v;
    if (f->IsNull() || !TKxDecimal::TryParse(QString::number(f->AsFloat(), 'f', 2), &v))
        return TKxDecimal(0, 2);
    return v;
}

void TprocConciliacao::ValidateToContinue(QWidget* pagina)
{
    Q_UNUSED(pagina);
    // Next is allowed only on the filter page and only with an account chosen; page 1 is the last
    // step.
    SetCanContinue(pgcProcess->currentIndex() == 0 && Conta() > 0);
}

// Does its work only when page 1 is entered. It loads the movements, clears the selection total,
// allows going back, fills the individual-movement tab for the current row and refreshes the
// panels and buttons.
void TprocConciliacao::ProcessPage()
{
    if (pgcProcess->currentIndex() != 1)
        return;
    CarregaMovimento();
    m_totalSelecionado = TKxDecimal(0, 2);
    Painel[2]->setText(QStringLiteral("R$: ") + FormatMoney(0));
    SetPodeVoltar(true);
    MostraDadosMovimento();
    pgcDados->setCurrentWidget(tsConciliacao);
    btnGravaAlteracaoValor->setEnabled(false);
    StatusBar1->setStyleSheet(QStringLiteral("color: red"));
    AtualizaPaineis();
    AtualizaBotoes();
}

// The row count is zero-padded to at least three digits: 7 rows show "007", while 1234 rows show
// all four digits.
void TprocConciliacao::AtualizaPaineis()
{
    const int linhas = qMovimento->Active() ? qMovimento->RecordCount() : 0;
    Painel[0]->setText(QStringLiteral("  ") + QStringLiteral("%1").arg(linhas, 3, 10, QLatin1Char('0')) +
                       QStringLiteral(" documento(s) para conciliação"));
    Painel[1]->setText(QStringLiteral(" ") + QString::number(dbg->SelectedCount()) + QStringLiteral(" selecionado(s)"));
}

// Builds the movement query for the company and account. Situation 1 alone, or 1 and 2 when
// conciliated rows are shown, is added as a literal list. Retroactive viewing drops the start date
// and takes everything up to the final date. An empty result shows a message and returns before
// AtualizaSaldos. A query error is shown, and the balances are still recomputed.
void TprocConciliacao::CarregaMovimento()
{
    const QString situacoes = chkVisualizaMovimentoConciliado->isChecked() ? QStringLiteral("1,2") : QStringLiteral("1");
    try {
        QString sql = QStringLiteral(
            "SELECT mov.PK_MOVCTACORR, mov.FK_EMPRESAS, mov.FK_SITUACAO, mov.FK_CONTACORRENTE, mov.NUMDOCTO, "
            "mov.NUMDOCTOORIGEM, CAST('' AS VARCHAR(40)) AS CHEQUEBORDERO, mov.DTMOVTO, mov.TIPOMOVTO, "
            "mov.VALORMOVTO, mov.CONCILIADO, mov.DTCONCILIACAO, mov.FK_ORIGEMDOC, mov.FK_ORIGEMDOCID "
            "FROM FINMOVCTACORR mov WHERE mov.FK_EMPRESAS = :EMPRESA AND mov.FK_CONTACORRENTE = :CONTA");
        // DTF appears in both SQL variants, so it is always bound; DTI is added only in the branch
        // whose SQL contains :DTI.
        QVariantMap params{{QStringLiteral("EMPRESA"), pcc::Empresa()}, {QStringLiteral("CONTA"), Conta()},
                           {QStringLiteral("DTF"), dtFinal->date()}};
        if (chkVisualizaDataRetroativa->isChecked()) {
            sql += QStringLiteral(" AND mov.DTMOVTO <= :DTF");
        } else {
            sql += QStringLiteral(" AND (mov.DTMOVTO >= :DTI AND mov.DTMOVTO <= :DTF)");
            params.insert(QStringLiteral("DTI"), dtInicial->date());
        }
        sql += QStringLiteral(" AND mov.FK_SITUACAO IN (") + situacoes + QStringLiteral(") ORDER BY mov.DTMOVTO, mov.NUMDOCTO");
        // The query is closed before its connection, text and parameters are replaced, then
        // reopened.
        qMovimento->Close();
        qMovimento->SetConnection(pcc::Conexao());
        qMovimento->SetCommandText(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            qMovimento->SetParamByName(it.key(), it.value());
        qMovimento->Open();
        // After the columns are regenerated from the result, only the listed fields are shown,
        // with display titles. Columns with an empty field name stay visible, and every other
        // column is hidden.
        dbg->RebuildColumns();
        const struct {
            const char* campo;
            const char* titulo;
        } colunas[] = {{"NUMDOCTO", "Título"},
                       {"NUMDOCTOORIGEM", "Nº Documento"},
                       {"CHEQUEBORDERO", "Cheque/Borderô"},
                       {"TIPOMOVTO", "Déb/Cred"},
                       {"VALORMOVTO", "Valor Documento"},
                       {"DTMOVTO", "Dt. Movimento"},
                       {"FK_SITUACAO", "Situação"},
                       {"DTCONCILIACAO", "Data Conciliação"},
                       {"FK_CONTACORRENTE", "Conta Corrente"},
                       {"PK_MOVCTACORR", "ID"}};
        for (auto& coluna : dbg->Columns()) {
            bool mostra = false;
            for (const auto& c : colunas)
                if (coluna.FieldName.compare(QString::fromLatin1(c.campo), Qt::CaseInsensitive) == 0) {
                    coluna.Title = pcc::U(c.titulo);
                    mostra = true;
                }
            coluna.Visible = mostra || coluna.FieldName.isEmpty();
        }
        dbg->ColumnsChanged();
        dbg->SetCheckField(true);
        if (qMovimento->IsEmpty()) {
            Mensagem(pcc::U("Não foram encontradas movimentações no período !"));
            return;
        }
        btMarcarTodos->setEnabled(true);
        DesmarcarTodos->setEnabled(true);
        // After a reload both actions start disabled; they are enabled by later selection changes
        // through AtualizaBotoes.
        btnConciliar->setEnabled(false);
        btnCancelarConciliacao->setEnabled(false);
    } catch (const EKxError& erro) {
        Mensagem(pcc::U("Erro na seleção do movimento !\r\n>> ") + erro.Message());
    }
    AtualizaSaldos();
}

// Fills the page-1 header and the two rows of balances. The balance date is the day before the
// start date (a start on day 10 gives day 9). The figure computed with flag 0 is shown as
// non-reconciled and the one with flag 1 as reconciled. For example, an opening 1000, listed
// reconciled sum 250 and expected 1200 give 1250 and a difference of 50.
void TprocConciliacao::AtualizaSaldos()
{
    edtDataMovimento->setText(dtInicial->date().toString(QStringLiteral("dd/MM/yyyy")));
    const auto nome = kxsql::Select(pcc::Conexao(),
                                    QStringLiteral("SELECT CONTA FROM VIEWALLCONTACORRENTE WHERE PK_CONTACORRENTE = :K"),
                                    {{QStringLiteral("K"), Conta()}});
    edtContaCorrente->setText(nome.isEmpty() ? QString() : nome[0][0].toString().trimmed());
    const QDate d = dtInicial->date().addDays(-1);
    const QStringList contas{QString::number(Conta())};
    const bool previsao = chkIncideNoSaldoTitulosPrevisao->isChecked();
    const TKxDecimal a =
        TfinMovCtaCorr::SaldoInicialContas(contas, 0, d, dtInicial->date(), dtFinal->date(), previsao, pcc::Conexao());
    const TKxDecimal b =
        TfinMovCtaCorr::SaldoInicialContas(contas, 1, d, dtInicial->date(), dtFinal->date(), previsao, pcc::Conexao());
    const TKxDecimal s = TotalConciliados();
    const TKxDecimal e = Esperado();
    const QString dia = d.toString(QStringLiteral("dd/MM/yyyy"));
    SaldoInicial->SetCaption(pcc::U("Sld.Ab.Não-Conc.em ") + dia);
    SaldoInicialConc->SetCaption(QStringLiteral("Sld.Ab.Conc.em ") + dia);
    SaldoInicial->setText(pcc::Valor(a));
    SaldoObter->setText(pcc::Valor(e));
    SaldoInicialItensSel->setText(pcc::Valor(a + s));
    Diferenca->setText(pcc::Valor(a + s - e));
    SaldoInicialConc->setText(pcc::Valor(b));
    SaldoObterConc->setText(pcc::Valor(e));
    SaldoInicialItensSelConc->setText(pcc::Valor(s + b));
    DiferencaConc->setText(pcc::Valor(s + b - e));
}

// Sums the reconciled rows currently listed, credits ("C") adding and every other type
// subtracting: conciliated C 100 and D 30 with an open C 50 give 70. It walks all rows with
// controls disabled, and m_percorrendo stops MarcaSituacao from refreshing the buttons on each
// row. It leaves the cursor on the first row and returns the rounded sum.
TKxDecimal TprocConciliacao::TotalConciliados()
{
    TKxDecimal soma(0, 2);
    if (!qMovimento->Active() || qMovimento->IsEmpty()) {
        AtualizaBotoes();
        return soma;
    }
    qMovimento->DisableControls();
    m_percorrendo = true;
    for (qMovimento->First(); !qMovimento->Eof(); qMovimento->Next()) {
        MarcaSituacao();
        if (qMovimento->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() != SitMovConciliado)
            continue;
        const TKxDecimal valor = qMovimento->FieldByName(QStringLiteral("VALORMOVTO"))->AsBCD();
        if (qMovimento->FieldByName(QStringLiteral("TIPOMOVTO"))->AsString().trimmed() == QLatin1String("C"))
            soma += valor;
        else
            soma -= valor;
    }
    m_percorrendo = false;
    qMovimento->First();
    qMovimento->EnableControls();
    AtualizaBotoes();
    return RoundValue(soma);
}

// Records that an open or a reconciled row has been met, which AtualizaBotoes uses. Outside a walk
// it also refreshes the buttons at once.
void TprocConciliacao::MarcaSituacao()
{
    if (qMovimento->Active() && !qMovimento->IsEmpty()) {
        const int situacao = qMovimento->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
        if (situacao == SitMovAberto)
            m_abertoVisto = true;
        else if (situacao == SitMovConciliado)
            m_conciliadoVisto = true;
    }
    if (!m_percorrendo)
        AtualizaBotoes();
}

// Conciliar needs an open row met, at least one selected row and a valid reconciliation date;
// Cancelar needs a reconciled row met and a selection. The flags track rows met, not selected
// rows; ListaSelecionados filters by situation when the action runs.
void TprocConciliacao::AtualizaBotoes()
{
    btnConciliar->setEnabled(false);
    btnCancelarConciliacao->setEnabled(false);
    const bool selecionado = dbg->SelectedCount() > 0;
    btnConciliar->setEnabled(m_abertoVisto && selecionado && DataConciliacao().isValid());
    btnCancelarConciliacao->setEnabled(m_conciliadoVisto && selecionado);
}

// Adds or subtracts the current row's raw VALORMOVTO according to its new selected state, whatever
// its debit or credit type: selecting 100 and then 40 shows 140, and unselecting the 100 leaves
// 40. During a walk only the total is updated.
void TprocConciliacao::LinhaSelecionada()
{
    if (!qMovimento->Active() || qMovimento->IsEmpty())
        return;
    const TKxDecimal valor = qMovimento->FieldByName(QStringLiteral("VALORMOVTO"))->AsBCD();
    if (dbg->GetRowSelected())
        m_totalSelecionado += valor;
    else
        m_totalSelecionado -= valor;
    Painel[2]->setText(QStringLiteral("R$: ") + FormatMoney(m_totalSelecionado.ToDouble()));
    if (m_percorrendo)
        return;
    MarcaSituacao();
    Painel[1]->setText(QStringLiteral(" ") + QString::number(dbg->SelectedCount()) + QStringLiteral(" selecionado(s)"));
    AtualizaBotoes();
}

// Marks or unmarks every listed row, stopping with a message after LimiteSelecao rows. If the walk
// throws, the guard flag and the controls are restored before rethrowing. The former position is
// restored only when its bookmark is positive and still valid.
void TprocConciliacao::SelecionaTodos(bool marca)
{
    if (!qMovimento->Active() || qMovimento->IsEmpty())
        return;
    const TKxBookmark posicao = qMovimento->GetBookmark();
    qMovimento->DisableControls();
    m_percorrendo = true;
    int contador = 0;
    try {
        qMovimento->First();
        while (!qMovimento->Eof()) {
            dbg->SetRowSelected(marca);
            MarcaSituacao();
            qMovimento->Next();
            if (++contador == LimiteSelecao) {
                Mensagem(QStringLiteral("O limite máximo é de 1000 itens para esta operação!"));
                break;
            }
        }
    } catch (...) {
        m_percorrendo = false;
        qMovimento->EnableControls();
        throw;
    }
    m_percorrendo = false;
    if (posicao > 0 && qMovimento->BookmarkValid(posicao))
        qMovimento->GotoBookmark(posicao);
    qMovimento->EnableControls();
}

void TprocConciliacao::btMarcarTodosClick()
{
    SelecionaTodos(true);
    Painel[1]->setText(QStringLiteral(" ") + QString::number(dbg->SelectedCount()) + QStringLiteral(" listado(s)"));
    AtualizaBotoes();
}

// Unmarking everything also disables Next.
void TprocConciliacao::DesmarcarTodosClick()
{
    SelecionaTodos(false);
    SetCanContinue(false);
    Painel[1]->setText(QStringLiteral(" ") + QString::number(dbg->SelectedCount()) + QStringLiteral(" listado(s)"));
    AtualizaBotoes();
}

// Collects the keys of the grid's selected rows that have the given situation, skipping bookmarks
// that are no longer valid, then returns the cursor to where it was. For example, selected rows in
// situations 1, 2 and 1 asked for 1 give two keys.
QList<qint64> TprocConciliacao::ListaSelecionados(int situacao)
{
    QList<qint64> chaves;
    if (!qMovimento->Active() || qMovimento->IsEmpty())
        return chaves;
    const TKxBookmark posicao = qMovimento->GetBookmark();
    qMovimento->DisableControls();
    for (const TKxBookmark b : dbg->SelectedBookmarks()) {
        if (!qMovimento->BookmarkValid(b))
            continue;
        qMovimento->GotoBookmark(b);
        if (qMovimento->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger() == situacao)
            chaves << qMovimento->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsLargeInt();
    }
    if (posicao > 0 && qMovimento->BookmarkValid(posicao))
        qMovimento->GotoBookmark(posicao);
    qMovimento->EnableControls();
    return chaves;
}

// Refuses a reconciliation date on or before the last closing, and an empty selection, with a
// message and then EKxAbort, which the caller swallows. Inside one kxsql::Grava call each key
// group is read back, still requiring situation 1 and the company, and in NUMDOCTO order within
// the group. Keys that fail to load are skipped. Errors are rethrown with a "-" prefixed message.
void TprocConciliacao::ConciliaSelecionados(const QDate& data)
{
    TKxConnection* c = pcc::Conexao();
    TFechamentoSistema fechamento;
    fechamento.SetConnection(c);
    const QDate ultimo = fechamento.UltimoFechamento();
    if (ultimo.isValid() && ultimo >= data) {
        Mensagem(pcc::U("Conciliação fora do Período de Fechamento"));
        throw EKxAbort();
    }
    const QList<qint64> chaves = ListaSelecionados(SitMovAberto);
    if (chaves.isEmpty()) {
        Mensagem(pcc::U("Nenhum ítem selecionado p/ conciliação !"));
        throw EKxAbort();
    }
    try {
        kxsql::Grava(c, [&] {
            for (const QString& grupo : pcc::Grupos(chaves)) {
                const auto linhas = kxsql::Select(
                    c,
                    QStringLiteral("SELECT PK_MOVCTACORR FROM FINMOVCTACORR WHERE FK_EMPRESAS = :EMPRESA AND "
                                   "FK_SITUACAO = 1 AND PK_MOVCTACORR IN (") +
                        grupo + QStringLiteral(") ORDER BY NUMDOCTO"),
                    {{QStringLiteral("EMPRESA"), pcc::Empresa()}});
                for (const auto& linha : linhas) {
                    if (!m_movimento->Load(kxsql::Key(linha[0])))
                        continue;
                    m_movimento->Concilia(data);
                }
            }
        });
    } catch (const EKxError& erro) {
        throw EKxError(pcc::U("-Erro na conciliação do(s) ítem(s) selecionado(s) !\r\n>> ") + erro.Message());
    }
}

// Cancels reconciliation of the selected reconciled rows, re-reading them restricted to the
// company and the chosen account. It counts each movement that loaded and was cancelled, and
// returns false when none were, or with a message when nothing suitable was selected. The list is
// reloaded afterwards.
bool TprocConciliacao::CancelaSelecionados()
{
    const QList<qint64> chaves = ListaSelecionados(SitMovConciliado);
    if (chaves.isEmpty()) {
        Mensagem(pcc::U("Nenhum ítem selecionado p/ cancelamento de conciliação !"));
        return false;
    }
    TKxConnection* c = pcc::Conexao();
    int processados = 0;
    try {
        kxsql::Grava(c, [&] {
            // The count is zeroed inside the block, so it reflects only what that run of the block
            // processed.
            processados = 0;
            for (const QString& grupo : pcc::Grupos(chaves)) {
                const auto linhas = kxsql::Select(
                    c,
                    QStringLiteral("SELECT PK_MOVCTACORR FROM FINMOVCTACORR WHERE FK_EMPRESAS = :EMPRESA AND "
                                   "FK_CONTACORRENTE = :CONTA AND PK_MOVCTACORR IN (") +
                        grupo + QStringLiteral(")"),
                    {{QStringLiteral("EMPRESA"), pcc::Empresa()}, {QStringLiteral("CONTA"), Conta()}});
                for (const auto& linha : linhas) {
                    if (!m_movimento->Load(kxsql::Key(linha[0])))
                        continue;
                    m_movimento->CancelaConciliacao();
                    ++processados;
                }
            }
        });
    } catch (const EKxError& erro) {
        throw EKxError(pcc::U("-Erro no cancelamento da conciliação do(s) ítem(s) selecionado(s) !\r\n>> ") +
                       erro.Message());
    }
    CarregaMovimento();
    return processados > 0;
}

// Nothing happens without a yes. An abort returns quietly, because its message was already shown;
// other errors propagate to the click wrapper. On success the list is reloaded and the selection
// total reset.
void TprocConciliacao::btnConciliarClick()
{
    if (Pergunta(pcc::U("Confirma \"Conciliação\" do Movimento Selecionado ?")) != IDYES)
        return;
    try {
        ConciliaSelecionados(DataConciliacao());
    } catch (const EKxAbort&) {
        return;
    }
    CarregaMovimento();
    m_totalSelecionado = TKxDecimal(0, 2);
    Painel[2]->setText(QStringLiteral("R$: ") + FormatMoney(0));
    AtualizaPaineis();
    Mensagem(pcc::U("Conciliação Realizada c/ Sucesso !"));
}

void TprocConciliacao::btnCancelarConciliacaoClick()
{
    if (Pergunta(pcc::U("Confirma \"Cancelamento\"  do(s) título(s) Selecionado(s) ?")) != IDYES)
        return;
    const bool cancelou = CancelaSelecionados();
    CarregaMovimento();
    Mensagem(cancelou ? pcc::U("Conciliação Cancelada !") : pcc::U("Cancelamento não Realizado !"));
}

// Needs exactly one selected row. Because ListaSelecionados restores the old cursor position,
// Locate moves the cursor onto the selected row, but only if that row is open or reconciled. Only
// manually created movements may change. Any pending edit is cancelled before Edit, so the enabled
// editors write into qMovimento.
void TprocConciliacao::btnNovaBaixaClick()
{
    const int selecionados = dbg->SelectedCount();
    if (selecionados == 0) {
        Mensagem(pcc::U("Selecione um documento para alteração !"));
        return;
    }
    if (selecionados > 1) {
        Mensagem(pcc::U("Selecione apenas 1 documento para alteração !"));
        return;
    }
    const QList<qint64> um = ListaSelecionados(SitMovAberto) + ListaSelecionados(SitMovConciliado);
    if (!um.isEmpty())
        qMovimento->Locate(QStringLiteral("PK_MOVCTACORR"), um.first());
    if (qMovimento->FieldByName(QStringLiteral("FK_ORIGEMDOC"))->AsInteger() != OrigemManual) {
        Mensagem(pcc::U("Alteração não permitida para este lançamentos gerados\r\n"
                        "por processos não manuais em Contas Correntes !"));
        return;
    }
    if (qMovimento->State() == dsEdit || qMovimento->State() == dsInsert)
        qMovimento->Cancel();
    qMovimento->Edit();
    VALORMOVTO->setEnabled(true);
    FK_ContaCorrenteMovtoIndividual->setEnabled(true);
    btnGravaAlteracaoValor->setEnabled(true);
    VALORMOVTO->setFocus();
}

// Saves the edited value and account of the one selected movement. The value is read from
// qMovimento's current row and must be positive. The movement is reloaded by key; if it does not
// load, the save stops silently. A movement dated on or before the last closing is refused with a
// message.
void TprocConciliacao::btnGravaAlteracaoValorClick()
{
    const int selecionados = dbg->SelectedCount();
    if (selecionados == 0) {
        Mensagem(pcc::U("Selecione um documento para alteração !"));
        return;
    }
    if (selecionados > 1) {
        Mensagem(pcc::U("Gravação não permitida ! Existem mais de 1 registro selecionado para alteração !"));
        return;
    }
    const TKxDecimal valor = qMovimento->FieldByName(QStringLiteral("VALORMOVTO"))->AsBCD();
    if (valor.Sign() <= 0) {
        Mensagem(pcc::U("Valor inválido p/ gravação do movimento !"));
        return;
    }
    const qint64 chave = qMovimento->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsLargeInt();
    const qint64 conta = qMovimento->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsLargeInt();
    TKxConnection* c = pcc::Conexao();
    if (!m_movimento->Load(chave))
        return;
    // A reconciled movement, or one of a closed period, changes under the
    // statement: the movement's own refusals hold here too.
    m_movimento->PodeAlterar();
    TFechamentoSistema fechamento;
    fechamento.SetConnection(c);
    const QDate ultimo = fechamento.UltimoFechamento();
    const QDate data = m_movimento->DataSet()->FieldByName(QStringLiteral("DTMOVTO"))->AsDate();
    if (ultimo.isValid() && data <= ultimo) {
        Mensagem(pcc::U("Não é permitido fazer alterações no sistema\rcuja a data de movimentação seja menor que ") +
                 ultimo.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'));
        return;
    }
    try {
        // Posts the grid's edit and then writes the rounded value, the session user, the account
        // and the server date into the loaded movement, applying it, all inside one kxsql::Grava
        // call.
        kxsql::Grava(c, [&] {
            if (qMovimento->State() == dsEdit)
                qMovimento->Post();
            TKxDataSet* ds = m_movimento->DataSet();
            ds->Edit();
            ds->FieldByName(QStringLiteral("VALORMOVTO"))->SetAsBCD(RoundValue(valor));
            ds->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(RunTimeSession()->GetERPInfo()->IdCooperador);
            ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(conta);
            ds->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDate(pcc::DataServidor());
            ds->Post();
            ds->ApplyChanges(false);
        });
    } catch (const EKxError&) {
        throw EKxError(pcc::U("-Erro na gravação das alterações informadas !"));
    }
    // Merges qMovimento's local change log, so the posted grid edit stops counting as a pending
    // change after the movement itself was saved.
    qMovimento->MergeChangeLog();
    btnGravaAlteracaoValor->setEnabled(false);
    FK_ContaCorrenteMovtoIndividual->setEnabled(false);
    VALORMOVTO->setEnabled(false);
    AtualizaSaldos();
}

// When a message stack exists, it queues a consult request with the movement key (0 from
// btnNovoClick) for the movement screen, then runs actFinCCorTitulos. The action's tooltip is set
// to "MODAL" for the call and restored on both the normal and the exception path. Without the
// action, only the message is queued.
void TprocConciliacao::AbreMovimentoNaTela(qint64 chave)
{
    if (TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr)
        pilha->Push(TMsgObject(), QStringLiteral("manMovCtaCorr"),
                    {QStringLiteral("CONSULTAMOVCTACORR"), QString::number(chave)});
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(QStringLiteral("actFinCCorTitulos")) : nullptr;
    if (!acao)
        return;
    const QString dica = acao->toolTip();
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        dm->Executa(acao, acao);
    } catch (...) {
        acao->setToolTip(dica);
        throw;
    }
    acao->setToolTip(dica);
}

void TprocConciliacao::dbgDblClick()
{
    if (!qMovimento->Active() || qMovimento->IsEmpty())
        return;
    AbreMovimentoNaTela(qMovimento->FieldByName(QStringLiteral("PK_MOVCTACORR"))->AsLargeInt());
}

void TprocConciliacao::btnNovoClick()
{
    AbreMovimentoNaTela(0);
    // Reloads after the movement screen returns, so a movement created there shows in the list.
    CarregaMovimento();
}

void TprocConciliacao::EdtBuscaChange()
{
    if (!qMovimento->Active())
        return;
    // Filtering is on only while the search text is non-blank; Refresh makes the dataset re-run
    // OnFilterRecord with the new text.
    qMovimento->SetFiltered(!EdtBusca->text().trimmed().isEmpty());
    qMovimento->Refresh();
}

// Every click disables saving and the page-1 account look-up. Only a checked "Alterar Conta
// Corrente" puts a browsing, non-empty qMovimento into edit, re-enables saving, switches to page 1
// and focuses that look-up.
void TprocConciliacao::ChkClick()
{
    btnGravaAlteracaoValor->setEnabled(false);
    FK_CONTACORRENTECONCILIACAO2->setEnabled(false);
    if (!ChkEditarContaCorrente->isChecked())
        return;
    if (qMovimento->Active() && !qMovimento->IsEmpty() && qMovimento->State() == dsBrowse)
        qMovimento->Edit();
    btnGravaAlteracaoValor->setEnabled(true);
    pgcProcess->setCurrentIndex(1);
    FK_CONTACORRENTECONCILIACAO2->setEnabled(true);
    FK_CONTACORRENTECONCILIACAO2->setFocus();
}

// Finds the client or supplier behind a movement's originating write-off: type "C" follows the
// receivable link tables and "D" the payable ones, taking the first title found. Any other type
// returns 0 without a query. A query error is shown and 0 returned.
qint64 TprocConciliacao::CliForDoMovimento(const QString& tipo, qint64 origemDocId)
{
    QString sql;
    if (tipo == QLatin1String("C"))
        sql = QStringLiteral("SELECT FIRST 1 contas.FK_CLIFOR FROM FINCREC contas, FINCRECDOCBAIXA baixa, "
                             "FINCRECDOCBAIXALINK link WHERE contas.PK_CREC = link.FK_CREC AND "
                             "link.FK_CRECDOCBAIXA = baixa.PK_CRECDOCBAIXA AND baixa.PK_CRECDOCBAIXA = :ID");
    else if (tipo == QLatin1String("D"))
        sql = QStringLiteral("SELECT FIRST 1 contas.FK_CLIFOR FROM FINCPAG contas, FINCPAGDOCBAIXA baixa, "
                             "FINCPAGDOCBAIXALINK link WHERE contas.PK_CPAG = link.FK_CPAG AND "
                             "link.FK_CPAGDOCBAIXA = baixa.PK_CPAGDOCBAIXA AND baixa.PK_CPAGDOCBAIXA = :ID");
    else
        return 0;
    try {
        const auto linhas = kxsql::Select(pcc::Conexao(), sql, {{QStringLiteral("ID"), origemDocId}});
        return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][0]);
    } catch (const EKxError& erro) {
        ::Mensagem(pcc::U("Erro na pesquisa de cliente/fornecedor/lançamento do movimento !\r\n>> ") + erro.Message());
        return 0;
    }
}

// Clears the individual-movement tab and, when the current row has a partner, fills its type, code
// and name. A row with no partner leaves the tab cleared. A failed name query shows a message and
// still shows the code. RECEITADESPESA "R" or "D" picks the code caption; any other value keeps
// "Código".
void TprocConciliacao::MostraDadosMovimento()
{
    edtTipo->clear();
    edtCodigo->SetCaption(pcc::U("Código"));
    edtCodigo->clear();
    edtNome->SetCaption(pcc::U("Descrição"));
    edtNome->clear();
    if (!qMovimento->Active() || qMovimento->IsEmpty())
        return;
    const QString tipo = qMovimento->FieldByName(QStringLiteral("TIPOMOVTO"))->AsString().trimmed();
    const qint64 parte = CliForDoMovimento(tipo, qMovimento->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->AsLargeInt());
    if (parte <= 0)
        return;
    QString nome;
    QString receitaDespesa;
    try {
        const auto linhas = kxsql::Select(pcc::Conexao(),
                                          QStringLiteral("SELECT NOME, RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                          {{QStringLiteral("K"), parte}});
        if (!linhas.isEmpty()) {
            nome = linhas[0][0].toString().trimmed();
            receitaDespesa = linhas[0][1].toString().trimmed();
        }
    } catch (const EKxError& erro) {
        Mensagem(pcc::U("Erro na pesquisa de cliente/fornecedor/lançamento do movimento !\r\n>> ") + erro.Message());
    }
    if (tipo == QLatin1String("C")) {
        edtTipo->SetCaption(QStringLiteral("Tipo de Receita"));
        edtTipo->setText(QStringLiteral("CLIENTE"));
    } else if (tipo == QLatin1String("D")) {
        edtTipo->SetCaption(QStringLiteral("Tipo de Despesa"));
        edtTipo->setText(QStringLiteral("FORNECEDOR"));
    }
    edtCodigo->setText(QString::number(parte));
    edtCodigo->SetCaption(receitaDespesa == QLatin1String("R")   ? pcc::U("Cód.Cliente")
                          : receitaDespesa == QLatin1String("D") ? pcc::U("Cód.Fornecedor")
                                                                 : pcc::U("Código"));
    edtNome->SetCaption(QStringLiteral("Nome"));
    edtNome->setText(nome);
}

// Returns the movement's first cheque record by PK_CHEQUE, or empty text when there is none or its
// number is blank. One FK_TIPODOC value is prefixed "BOR: " and every other value "CHQ: ".
QString TprocConciliacao::ChequeBordero(qint64 movimento)
{
    // The movement's own cheque or borderô record.
    const auto linhas = kxsql::Select(
        pcc::Conexao(),
        QStringLiteral("SELECT FIRST 1 NUMCHEQUE, FK_TIPODOC FROM FINCHEQUE WHERE FK_MOVCTACORR = :M ORDER BY PK_CHEQUE"),
        {{QStringLiteral("M"), movimento}});
    if (linhas.isEmpty() || linhas[0][0].toString().trimmed().isEmpty())
        return QString();
    const QString numero = linhas[0][0].toString().trimmed();
    return (linhas[0][1].toInt() == 125 ? QStringLiteral("BOR: ") : QStringLiteral("CHQ: ")) + numero;
}
