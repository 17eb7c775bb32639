/*
 * Records the settlement (baixa) of a single title in a dialog whose field names, captions and
 * options all come from a TDescricao. The constructor creates the data sources, the payment-form
 * query and an in-memory compensation dataset. Monta then builds and binds the widgets to the
 * baixa and title datasets it receives, and wires the events. CarregaTitulo loads a title and
 * clears m_aberto, so the next FormShow fills the header, loads offsettable titles and starts a
 * fresh baixa record. Selecting compensation rows adds each row's offset to VALOROUTRASDEDUC, with
 * the keys tracked in m_selecionados. ValidaDados and Posta serve the saving step.
 */
#include "mantitulodocbaixa.h"

#include "entidadecustom.h"
#include "erpinfo.h"
#include "fechamentosistema.h"
#include "finlib.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "labeldbedit.h"
#include "manconsadiantamentos.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mantitulodocbaixa {

// Turns a UTF-8 encoded C string into a QString; used for the captions and messages that contain
// accented characters.
QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

}  // namespace mantitulodocbaixa

// Only non-visual objects are created here; every widget, and the binding of m_dsBaixa and
// m_dsTitulo to datasets, waits for Monta.
TmanTituloDocBaixa::TmanTituloDocBaixa(const TDescricao& descricao, QWidget* parent)
    : TFormPadraoGeral(parent)
    , m_descricao(descricao)
{
    SetCaption(QStringLiteral("Baixa de Título"));
    m_dsBaixa = new TKxDataSource(this);
    m_dsTitulo = new TKxDataSource(this);

    // The payment-form list query is built from the descriptor's SQL but is only opened at the end
    // of Monta.
    qFormaPagto = TKxDataSet::CreateQuery(m_descricao.SqlFormaPagto, this);
    m_dsFormaPagto = new TKxDataSource(this);
    m_dsFormaPagto->SetDataSet(qFormaPagto);

    cdsCompensacao = new TKxDataSet(this);
    // Adds one field definition to the compensation dataset. BCD fields always get precision 15
    // and scale 2, whatever tamanho is passed.
    const auto campo = [this](const QString& nome, TFieldType tipo, int tamanho) {
        TKxFieldDef def;
        def.Name = nome;
        def.DataType = tipo;
        def.Size = tamanho;
        if (tipo == ftBCD) {
            def.Precision = 15;
            def.Size = 2;
        }
        cdsCompensacao->FieldDefs().append(def);
    };
    // The key and balance column names come from the descriptor, and CarregaCompensacao,
    // TrataLinha and CompensacoesSelecionadas look them up under the same names.
    campo(m_descricao.ChaveCompensacao, ftInteger, 0);
    campo(QStringLiteral("titulo"), ftString, 15);
    campo(QStringLiteral("dtvencto"), ftTimeStamp, 0);
    campo(m_descricao.SaldoCompensacao, ftBCD, 2);
    // Holds the amount this baixa offsets from that row: set when the row is selected, reset to
    // zero when it is unselected.
    campo(QStringLiteral("abatidoBaixa"), ftBCD, 2);
    campo(QStringLiteral("situacao"), ftString, 40);
    dsCompensacao = new TKxDataSource(this);
    dsCompensacao->SetDataSet(cdsCompensacao);
}

TmanTituloDocBaixa::~TmanTituloDocBaixa() = default;

// Rethrows the stored exception only to sort it by type: EKxAbort is swallowed silently, and any
// other exception is shown through KxShowError.
void TmanTituloDocBaixa::MostraErro(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

// The decimal is converted to double before masking; the mask keeps at least one integer digit and
// two decimals, so zero shows as 0.00.
QString TmanTituloDocBaixa::Formata(const TKxDecimal& valor)
{
    return FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble());
}

// A null field pointer and a null value both give zero with scale 2, so the value arithmetic never
// has to handle nulls.
TKxDecimal TmanTituloDocBaixa::Decimal(TKxField* campo)
{
    return !campo || campo->IsNull() ? TKxDecimal(0, 2) : campo->AsBCD();
}

// Every edit made here is bound to m_dsBaixa, so the named field must exist in the baixa dataset.
TLabelDBEdit* TmanTituloDocBaixa::Edit(QWidget* pai, const QString& nome, const QString& caption,
                                       const QString& campo)
{
    auto* e = new TLabelDBEdit(pai);
    e->setObjectName(nome);
    e->SetCaption(caption);
    e->SetDataSource(m_dsBaixa);
    e->SetDataField(campo);
    return e;
}

// Read-only and unbound; its text is written by FormShow and AtualizaValores.
QLineEdit* TmanTituloDocBaixa::Mostra(QWidget* pai, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

// Puts the caption in row linha and the widget in row linha + 1 of the same column. The label
// takes w's parent, so w must already have one.
void TmanTituloDocBaixa::Rotulado(QGridLayout* grid, int linha, int coluna, const QString& caption, QWidget* w)
{
    grid->addWidget(new QLabel(caption, w->parentWidget()), linha, coluna);
    grid->addWidget(w, linha + 1, coluna);
}

// Parents the combo to tsBaixa and stores it in FK_TIPODOC, so it must run after Monta creates
// tsBaixa and before Monta sets FK_TIPODOC->OnExit. The chosen PK_TIPODOC from qFormaPagto's list
// is written to the baixa's FK_TIPODOC.
TLabelDBLookupCmb* TmanTituloDocBaixa::CriaFormaPagto()
{
    FK_TIPODOC = new TLabelDBLookupCmb(tsBaixa);
    FK_TIPODOC->setObjectName(QStringLiteral("FK_TIPODOC"));
    FK_TIPODOC->SetCaption(QStringLiteral("Forma de Pagamento"));
    FK_TIPODOC->KeyField = QStringLiteral("PK_TIPODOC");
    FK_TIPODOC->ListField = QStringLiteral("DESCRICAO");
    FK_TIPODOC->SetListSource(m_dsFormaPagto);
    FK_TIPODOC->SetDataSource(m_dsBaixa);
    FK_TIPODOC->SetDataField(QStringLiteral("FK_TIPODOC"));
    return FK_TIPODOC;
}

// The datasets are attached first so the widgets created below bind to live data. The payment-form
// query is opened and the lookup list reloaded only after all widgets and events exist.
void TmanTituloDocBaixa::Monta(TKxDataSet* baixa, TKxDataSet* titulo)
{
    using namespace mantitulodocbaixa;
    m_dsBaixa->SetDataSet(baixa);
    m_dsTitulo->SetDataSet(titulo);

    auto* layout = new QVBoxLayout(this);
    auto* cabecalho = new QWidget(this);
    auto* gridCab = new QGridLayout(cabecalho);
    edtTitulo = Mostra(cabecalho, QStringLiteral("edtTitulo"));
    edtVencimento = Mostra(cabecalho, QStringLiteral("edtVencimento"));
    // Header columns in order: title, due date, optional forecast, then the three values. The
    // final count also sets the span of the client/supplier row.
    QList<QPair<QString, QLineEdit*>> campos{{U("Título"), edtTitulo}, {U("Dt. Vencimento"), edtVencimento}};
    // The forecast column exists only when CampoPrevisao is set; FormShow fills edtPrevisao only
    // when it was created.
    if (!m_descricao.CampoPrevisao.isEmpty()) {
        edtPrevisao = Mostra(cabecalho, QStringLiteral("edtPrevisao"));
        campos << qMakePair(m_descricao.RotuloPrevisao, edtPrevisao);
    }
    edtValorTitulo = Mostra(cabecalho, QStringLiteral("edtValorTitulo"));
    edtValorLiquidoTitulo = Mostra(cabecalho, QStringLiteral("edtValorLiquidoTitulo"));
    m_edtSaldo = Mostra(cabecalho, m_descricao.EdtSaldo);
    campos << qMakePair(U("Valor Título"), edtValorTitulo) << qMakePair(U("Valor Líquido Título"), edtValorLiquidoTitulo)
           << qMakePair(m_descricao.RotuloSaldo, m_edtSaldo);
    for (int coluna = 0; coluna < campos.size(); ++coluna)
        Rotulado(gridCab, 0, coluna, campos[coluna].first, campos[coluna].second);
    // Bound to the title dataset and disabled, so it only shows the title's client or supplier.
    FK_CLIFOR = new TKxLocateCode(cabecalho);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(m_descricao.RotuloCliFor);
    FK_CLIFOR->LocateTable = QStringLiteral("AllCliFor");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("Nome"));
    if (!m_descricao.CamposListaCliFor.isEmpty())
        FK_CLIFOR->LocateListFields = m_descricao.CamposListaCliFor;
    FK_CLIFOR->SetLocateWhere(m_descricao.FiltroCliFor);
    FK_CLIFOR->SetDataSource(m_dsTitulo);
    FK_CLIFOR->SetDataField(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->setEnabled(false);
    gridCab->addWidget(FK_CLIFOR, 2, 0, 1, static_cast<int>(campos.size()));
    layout->addWidget(cabecalho);

    pnlEdicao = new QWidget(this);
    auto* edicao = new QVBoxLayout(pnlEdicao);
    edicao->setContentsMargins(0, 0, 0, 0);
    pgc = new QTabWidget(pnlEdicao);
    pgc->setObjectName(QStringLiteral("pgc"));
    tsBaixa = new QWidget(pgc);
    tsObservacoes = new QWidget(pgc);
    tsCompensacao = new QWidget(pgc);
    pgc->addTab(tsBaixa, QStringLiteral("Baixa"));
    pgc->addTab(tsObservacoes, U("&Observações"));
    pgc->addTab(tsCompensacao, U("Compensação"));
    edicao->addWidget(pgc);
    layout->addWidget(pnlEdicao, 1);

    auto* grid = new QGridLayout(tsBaixa);
    ChkAlterarConta = new QCheckBox(m_descricao.RotuloAlterarConta, tsBaixa);
    ChkAlterarConta->setObjectName(QStringLiteral("ChkAlterarConta"));
    // Starts disabled; ChkAlterarContaClick enables it, and FormShow enables it when the new baixa
    // has no account.
    FK_ContaCorrente = new TKxLocateCode(tsBaixa);
    FK_ContaCorrente->setObjectName(QStringLiteral("FK_ContaCorrente"));
    FK_ContaCorrente->SetCaption(QStringLiteral("Conta Corrente"));
    FK_ContaCorrente->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_ContaCorrente->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_ContaCorrente->SetLocateSearchFields(QStringLiteral("Conta"));
    FK_ContaCorrente->SetDataSource(m_dsBaixa);
    FK_ContaCorrente->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    FK_ContaCorrente->setEnabled(false);
    grid->addWidget(ChkAlterarConta, 0, 0);
    grid->addWidget(FK_ContaCorrente, 0, 1, 1, 3);

    // CriaDocumento adds its own rows to the grid; the returned row is where the deduction rows
    // below begin.
    const int linha = CriaDocumento(grid);

    VALORABATIMENTO = Edit(tsBaixa, QStringLiteral("VALORABATIMENTO"), QStringLiteral("Abatimento"),
                           QStringLiteral("VALORABATIMENTO"));
    VALOROUTRASDEDUC = Edit(tsBaixa, QStringLiteral("VALOROUTRASDEDUC"), U("Outras Deduções"),
                            QStringLiteral("VALOROUTRASDEDUC"));
    VALORADIANTAMENTO = Edit(tsBaixa, QStringLiteral("VALORADIANTAMENTO"), QStringLiteral("Valor Adiantamento"),
                             QStringLiteral("VALORADIANTAMENTO"));
    VALORDESCONTO = Edit(tsBaixa, QStringLiteral("VALORDESCONTO"), QStringLiteral("Valor Desconto"),
                         QStringLiteral("VALORDESCONTO"));
    DESCRICAODEDUC = Edit(tsBaixa, QStringLiteral("DESCRICAODEDUC"), U("Descrição das Deduções"),
                          QStringLiteral("DESCRICAODEDUC"));
    btnConsAdiantamentos = new QPushButton(m_descricao.TextoAdiantamentos, tsBaixa);
    btnConsAdiantamentos->setObjectName(QStringLiteral("btnConsAdiantamentos"));
    if (!m_descricao.DicaAdiantamentos.isEmpty())
        btnConsAdiantamentos->setToolTip(m_descricao.DicaAdiantamentos);
    grid->addWidget(VALORABATIMENTO, linha, 0);
    grid->addWidget(VALOROUTRASDEDUC, linha, 1);
    grid->addWidget(VALORADIANTAMENTO, linha, 2);
    grid->addWidget(btnConsAdiantamentos, linha, 3);
    grid->addWidget(VALORDESCONTO, linha + 1, 0);
    grid->addWidget(DESCRICAODEDUC, linha + 1, 1, 1, 3);

    // Interest and fine use descriptor field names as both object name and bound field.
    m_juros = Edit(tsBaixa, m_descricao.CampoJuros, QStringLiteral("Juros Pagos"), m_descricao.CampoJuros);
    m_multa = Edit(tsBaixa, m_descricao.CampoMulta, QStringLiteral("Multa Paga"), m_descricao.CampoMulta);
    VALOROUTROSACRES = Edit(tsBaixa, QStringLiteral("VALOROUTROSACRES"), U("Outros Acréscimos"),
                            QStringLiteral("VALOROUTROSACRES"));
    DESCRICAOACRES = Edit(tsBaixa, QStringLiteral("DESCRICAOACRES"), U("Descrição dos Acréscimos"),
                          QStringLiteral("DESCRICAOACRES"));
    // The extra-additions button may be absent; column 3 of that row then stays empty.
    QPushButton* botaoAcrescimos = CriaBotaoAcrescimos();
    grid->addWidget(m_juros, linha + 2, 0);
    grid->addWidget(m_multa, linha + 2, 1);
    grid->addWidget(VALOROUTROSACRES, linha + 2, 2);
    if (botaoAcrescimos)
        grid->addWidget(botaoAcrescimos, linha + 2, 3);
    grid->addWidget(DESCRICAOACRES, linha + 3, 0, 1, 4);
    // The stretch below the last used row keeps the fields packed at the top of the tab.
    grid->setRowStretch(linha + 4, 1);

    auto* obs = new QVBoxLayout(tsObservacoes);
    OBSERVACAO = new TLabelDBMemo(tsObservacoes);
    OBSERVACAO->setObjectName(QStringLiteral("OBSERVACAO"));
    OBSERVACAO->SetDataSource(m_dsBaixa);
    OBSERVACAO->SetDataField(QStringLiteral("OBSERVACAO"));
    obs->addWidget(OBSERVACAO);

    auto* comp = new QVBoxLayout(tsCompensacao);
    dbgCompensacao = new TKxDbGrid(tsCompensacao);
    dbgCompensacao->setObjectName(QStringLiteral("dbgCompensacao"));
    // The grid shows a check column; selection changes reach this form only through OnAfterSelect,
    // set below.
    dbgCompensacao->SetCheckField(true);
    dbgCompensacao->SetDataSource(dsCompensacao);
    CriaColunasCompensacao();
    auto* botoesComp = new QHBoxLayout;
    btnMarcarTodos = new QPushButton(QStringLiteral("&Marcar Todos"), tsCompensacao);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), tsCompensacao);
    lblTotaisCompensacao = new QLabel(tsCompensacao);
    lblTotaisCompensacao->setObjectName(QStringLiteral("lblTotaisCompensacao"));
    botoesComp->addWidget(btnMarcarTodos);
    botoesComp->addWidget(btnDesmarcarTodos);
    botoesComp->addWidget(lblTotaisCompensacao, 1);
    comp->addWidget(dbgCompensacao, 1);
    comp->addLayout(botoesComp);

    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    pnlBotoes->setFocusPolicy(Qt::StrongFocus);
    auto* botoes = new QHBoxLayout(pnlBotoes);
    // Buttons added by CriaBotoes come before the stretch, so they sit on the left, apart from
    // Baixar and Cancelar.
    CriaBotoes(botoes);
    btnBaixaLiquid = new QPushButton(m_descricao.TextoBaixar, pnlBotoes);
    btnBaixaLiquid->setObjectName(QStringLiteral("btnBaixaLiquid"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), pnlBotoes);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btnBaixaLiquid);
    botoes->addWidget(btnCancelar);
    layout->addWidget(pnlBotoes);

    // Button handlers run inside Protegido; the account checkbox handler below does not.
    connect(btnBaixaLiquid, &QPushButton::clicked, this, [this] { Protegido([this] { btnBaixaLiquidClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Protegido([this] { btnCancelarClick(); }); });
    connect(btnConsAdiantamentos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnConsAdiantamentosClick(); }); });
    connect(ChkAlterarConta, &QCheckBox::toggled, this, [this] { ChkAlterarContaClick(); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btnMarcarTodosClick(); }); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnDesmarcarTodosClick(); }); });
    // Ignored while m_marcando is set, so that the SetRowSelected calls TrataLinha makes during
    // MarcaTodos do not re-enter MarcaCompensacao for each row.
    dbgCompensacao->OnAfterSelect = [this](TKxDbGrid* grade) {
        if (!m_marcando)
            Protegido([this, grade] { MarcaCompensacao(grade->GetRowSelected()); });
    };
    FK_TIPODOC->OnExit = [this](QWidget*) { Protegido([this] { FK_TIPODOCClick(); }); };
    // m_valor must be non-null here. Leaving the value field applies the card-operator fee before
    // the totals are redrawn.
    m_valor->OnExit = [this](QWidget*) { Protegido([this] { ValorDoctoExit(); }); };
    // All deduction and addition edits share one handler, which only refreshes the shown totals.
    for (TLabelDBEdit* e : {VALORABATIMENTO, VALOROUTRASDEDUC, VALORADIANTAMENTO, VALORDESCONTO, m_juros, m_multa,
                            VALOROUTROSACRES})
        e->OnExit = [this](QWidget*) { Protegido([this] { ValorDescontoExit(); }); };
    Conecta();
    qFormaPagto->Open();
    FK_TIPODOC->ReloadList();
}

// Every read and write of baixa values in this form goes through this entity dataset.
TKxDataSet* TmanTituloDocBaixa::Baixa() const
{
    return EntidadeBaixa()->DataSet();
}

// m_chave is set even when loading fails, and the error is shown as a message rather than thrown.
// Clearing m_aberto makes the next FormShow reinitialise, even for the same title.
void TmanTituloDocBaixa::CarregaTitulo(qint64 titulo)
{
    using namespace mantitulodocbaixa;
    m_chave = titulo;
    try {
        EntidadeTitulo()->Load(titulo);
    } catch (const EKxError& erro) {
        Mensagem(U("Erro na pesquisa do Título correspondente a Baixa !\r\n>> ") + erro.Message());
    }
    m_aberto = false;
}

TKxDecimal TmanTituloDocBaixa::Valor(const QString& campo) const
{
    return Decimal(Baixa()->FieldByName(campo));
}

// Puts a browsing dataset into edit before writing; in insert or edit state the value is written
// directly.
void TmanTituloDocBaixa::SetaValor(const QString& campo, const TKxDecimal& valor)
{
    TKxDataSet* b = Baixa();
    if (b->State() == dsBrowse)
        b->Edit();
    b->FieldByName(campo)->SetAsBCD(valor);
}

// m_aberto is set before PreparaAbertura, so a failed preparation is not retried on later shows
// until CarregaTitulo clears the flag again.
void TmanTituloDocBaixa::FormShow()
{
    TFormPadraoGeral::FormShow();
    if (m_aberto)
        return;
    m_aberto = true;
    m_selecionados.clear();
    if (!PreparaAbertura())
        return;
    TKxDataSet* t = EntidadeTitulo()->DataSet();
    const qint64 cliFor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    // The compensation tab is visible only when both CLIENTE and FORNECEDOR are '1' for the
    // title's party; an empty result hides it.
    const auto parte = kxsql::Select(GetDefaultConnection(),
                                     QStringLiteral("SELECT CLIENTE, FORNECEDOR FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                     {{QStringLiteral("K"), cliFor}});
    const bool ambos = !parte.isEmpty() && kxsql::Text(parte[0][0]).trimmed() == QStringLiteral("1") &&
                       kxsql::Text(parte[0][1]).trimmed() == QStringLiteral("1");
    pgc->setTabVisible(pgc->indexOf(tsCompensacao), ambos);
    // Runs after the tab visibility is set, because CarregaCompensacao may skip loading when the
    // tab is hidden.
    CarregaCompensacao();
    btnCancelar->setText(QStringLiteral("&Cancelar"));
    // NovaBaixa runs before the account check below, because it copies the title's account into
    // the baixa.
    NovaBaixa();
    edtTitulo->setText(t->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed());
    edtVencimento->setText(
        t->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    if (edtPrevisao)
        edtPrevisao->setText(
            t->FieldByName(m_descricao.CampoPrevisao)->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    edtValorTitulo->setText(Formata(Decimal(t->FieldByName(QStringLiteral("VALORPARCELA")))));
    FK_ContaCorrente->setEnabled(Baixa()->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->IsNull());
    AtualizaValores();
    AtualizaTotaisCompensacao();
    m_data->setFocus();
    ConfereAbertura();
}

// The dataset is recreated empty first, so earlier rows never survive. When CompensacaoSoVisivel
// is set and the tab is hidden, it stays empty.
void TmanTituloDocBaixa::CarregaCompensacao()
{
    cdsCompensacao->Close();
    cdsCompensacao->CreateDataSet();
    if (m_descricao.CompensacaoSoVisivel && !pgc->isTabVisible(pgc->indexOf(tsCompensacao)))
        return;
    const qint64 cliFor = EntidadeTitulo()->DataSet()->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    std::unique_ptr<TKxDataSet> titulos = ConsultaCompensacao(cliFor);
    titulos->Open();
    for (titulos->First(); !titulos->Eof(); titulos->Next()) {
        const qint64 chave = titulos->FieldByName(QStringLiteral("ID"))->AsLargeInt();
        TKxDecimal saldo;
        // Titles for which SaldoCompensacao returns false are left out of the list.
        if (!SaldoCompensacao(chave, saldo))
            continue;
        cdsCompensacao->Append();
        cdsCompensacao->FieldByName(m_descricao.ChaveCompensacao)->SetAsLargeInt(chave);
        // Text is cut to 15 and 40 characters to fit the field sizes defined in the constructor.
        cdsCompensacao->FieldByName(QStringLiteral("titulo"))
            ->SetAsString(titulos->FieldByName(QStringLiteral("Documento"))->AsString().trimmed().left(15));
        // A null due date leaves dtvencto null.
        if (TKxField* venc = titulos->FieldByName(QStringLiteral("Data Vencimento")); !venc->IsNull())
            cdsCompensacao->FieldByName(QStringLiteral("dtvencto"))->SetAsDate(venc->AsDate());
        cdsCompensacao->FieldByName(m_descricao.SaldoCompensacao)->SetAsBCD(saldo.Rescaled(2));
        cdsCompensacao->FieldByName(QStringLiteral("situacao"))
            ->SetAsString(titulos->FieldByName(QString::fromUtf8("Situação"))->AsString().trimmed().left(40));
        cdsCompensacao->Post();
    }
    // Rows are ordered by due date, and the cursor is put on the first one.
    cdsCompensacao->SetIndexFieldNames(QStringLiteral("dtvencto"));
    cdsCompensacao->First();
}

// A pending insert is cancelled, so IniciaBaixa always starts from a clean record. Defaults are
// then the initial date, the session user, the title's account if any, and the title's balance,
// interest and fine.
void TmanTituloDocBaixa::NovaBaixa()
{
    TKxDataSet* t = EntidadeTitulo()->DataSet();
    TKxDataSet* b = Baixa();
    if (b->State() == dsInsert)
        b->Cancel();
    IniciaBaixa();
    b->FieldByName(m_descricao.CampoData)->SetAsDate(DataInicial());
    b->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdCooperador);
    if (TKxField* conta = t->FieldByName(QStringLiteral("FK_CONTACORRENTE")); !conta->IsNull())
        b->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsLargeInt(conta->AsLargeInt());
    b->FieldByName(m_descricao.CampoValor)->SetAsBCD(SaldoTitulo());
    b->FieldByName(m_descricao.CampoJuros)->SetAsBCD(JurosTitulo());
    b->FieldByName(m_descricao.CampoMulta)->SetAsBCD(MultaTitulo());
}

void TmanTituloDocBaixa::AtualizaValores()
{
    edtValorLiquidoTitulo->setText(Formata(LiquidoTitulo()));
    m_edtSaldo->setText(Formata(SaldoTitulo()));
    MostraLiquidoBaixa();
}

// Applies the operator fee for the descriptor's side to the baixa record, then refreshes the
// displayed totals.
void TmanTituloDocBaixa::ValorDoctoExit()
{
    finlib::AplicaTaxaOperadora(Baixa(), m_descricao.LadoTaxa);
    AtualizaValores();
}

void TmanTituloDocBaixa::ValorDescontoExit()
{
    AtualizaValores();
}

void TmanTituloDocBaixa::btnCancelarClick()
{
    reject();
}

// The advances query is filtered by the title's party and party type. After the modal closes, the
// dialog is passed to AplicaAdiantamento and the totals are redrawn.
void TmanTituloDocBaixa::btnConsAdiantamentosClick()
{
    TKxDataSet* t = EntidadeTitulo()->DataSet();
    TmanConsAdiantamentos consulta(this);
    consulta.PkCliFor = t->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    consulta.TipoCliFor = m_descricao.TipoCliFor;
    KxExecModal(&consulta);
    AplicaAdiantamento(consulta);
    AtualizaValores();
}

// Checking restricts the account search to active accounts of the session's company. Unchecking
// disables the field but keeps its value and filter.
void TmanTituloDocBaixa::ChkAlterarContaClick()
{
    FK_ContaCorrente->setEnabled(ChkAlterarConta->isChecked());
    if (ChkAlterarConta->isChecked()) {
        FK_ContaCorrente->SetLocateWhere(QStringLiteral("ATIVO = '1' and FK_Empresas = %1")
                                             .arg(RunTimeSession()->GetERPInfo()->IdEmpresa));
        FK_ContaCorrente->setFocus();
    }
}

// Handles one row picked in the grid, then updates the payment form and the totals once.
void TmanTituloDocBaixa::MarcaCompensacao(bool selecionar)
{
    TrataLinha(selecionar);
    AtualizaFormaCompensacao();
    AtualizaTotaisCompensacao();
}

// The cursor position is saved and restored, and m_marcando silences the grid callback during the
// loop. On an exception the flag and position are restored before rethrowing; the payment form and
// totals are updated once at the end.
void TmanTituloDocBaixa::MarcaTodos(bool selecionar)
{
    if (cdsCompensacao->IsEmpty())
        return;
    m_marcando = true;
    const TKxBookmark atual = cdsCompensacao->GetBookmark();
    try {
        for (cdsCompensacao->First(); !cdsCompensacao->Eof(); cdsCompensacao->Next())
            TrataLinha(selecionar);
    } catch (...) {
        m_marcando = false;
        cdsCompensacao->GotoBookmark(atual);
        throw;
    }
    cdsCompensacao->GotoBookmark(atual);
    m_marcando = false;
    AtualizaFormaCompensacao();
    AtualizaTotaisCompensacao();
}

// Works on the current row; keys are compared as strings. Example: if ValorCompensacao gives 300
// for a first row, VALOROUTRASDEDUC goes from 0 to 300. A second row giving 200 brings it to 500,
// and unselecting the first subtracts its stored 300, leaving 200.
void TmanTituloDocBaixa::TrataLinha(bool selecionar)
{
    using namespace mantitulodocbaixa;
    if (cdsCompensacao->IsEmpty())
        return;
    const QString chave = cdsCompensacao->FieldByName(m_descricao.ChaveCompensacao)->AsString();
    const bool marcada = m_selecionados.contains(chave);
    if (selecionar && !marcada) {
        const TKxDecimal valor = ValorCompensacao(Valor(m_descricao.CampoValor), Valor("VALOROUTRASDEDUC"),
                                                  Decimal(cdsCompensacao->FieldByName(m_descricao.SaldoCompensacao)));
        if (valor.Sign() <= 0) {
            // Nothing of the amount is left to offset: the row stays unselected.
            dbgCompensacao->SetRowSelected(false);
            Mensagem(U("-Não há valor do %1 a compensar com o título \"%2\": as deduções já alcançam o valor do %1.")
                         .arg(m_descricao.Operacao,
                              cdsCompensacao->FieldByName(QStringLiteral("titulo"))->AsString().trimmed()));
            return;
        }
        // The first selection replaces any typed deduction with zero and sets the compensation
        // description.
        if (m_selecionados.isEmpty()) {
            SetaValor("VALOROUTRASDEDUC", TKxDecimal(0, 2));
            Baixa()->FieldByName(QStringLiteral("DESCRICAODEDUC"))->SetAsString(U("COMPENSAÇÃO DE TÍTULOS"));
        }
        m_selecionados << chave;
        cdsCompensacao->Edit();
        cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))->SetAsBCD(valor);
        cdsCompensacao->Post();
        SetaValor("VALOROUTRASDEDUC", Valor("VALOROUTRASDEDUC") + valor);
        dbgCompensacao->SetRowSelected(true);
    } else if (!selecionar && marcada) {
        m_selecionados.removeAll(chave);
        SetaValor("VALOROUTRASDEDUC",
                  Valor("VALOROUTRASDEDUC") - Decimal(cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))));
        cdsCompensacao->Edit();
        cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))->SetAsBCD(TKxDecimal(0, 2));
        cdsCompensacao->Post();
        if (m_selecionados.isEmpty())
            Baixa()->FieldByName(QStringLiteral("DESCRICAODEDUC"))->Clear();
        dbgCompensacao->SetRowSelected(false);
    }
}

// Shows the selected count and VALOROUTRASDEDUC as the compensated total. With TotalZeroSemSelecao
// and nothing selected it shows zero instead of any typed deduction.
void TmanTituloDocBaixa::AtualizaTotaisCompensacao()
{
    using namespace mantitulodocbaixa;
    const bool zero = m_descricao.TotalZeroSemSelecao && m_selecionados.isEmpty();
    lblTotaisCompensacao->setText(U("Qtd. Títulos selecionados ") + QString::number(m_selecionados.size()) +
                                  QStringLiteral("   Total Compensado R$ ") +
                                  Formata(zero ? TKxDecimal(0, 2) : Valor("VALOROUTRASDEDUC")));
    AtualizaValores();
}

// Does nothing when the baixa dataset is closed or empty. Otherwise the payment form is forced to
// 170 while any row is selected and cleared when none is, overriding the user's choice.
void TmanTituloDocBaixa::AtualizaFormaCompensacao()
{
    TKxDataSet* b = Baixa();
    if (!b->Active() || b->IsEmpty())
        return;
    if (b->State() == dsBrowse)
        b->Edit();
    if (m_selecionados.isEmpty())
        b->FieldByName(QStringLiteral("FK_TIPODOC"))->Clear();
    else
        b->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(170);
}

// Returns key and offset amount for each selected row, in due-date order, and restores the cursor
// afterwards. The list is empty when the tab is hidden, even if m_selecionados is not.
QList<QPair<qint64, TKxDecimal>> TmanTituloDocBaixa::CompensacoesSelecionadas() const
{
    QList<QPair<qint64, TKxDecimal>> compensacoes;
    if (pgc->isTabVisible(pgc->indexOf(tsCompensacao)) && !cdsCompensacao->IsEmpty()) {
        const TKxBookmark atual = cdsCompensacao->GetBookmark();
        for (cdsCompensacao->First(); !cdsCompensacao->Eof(); cdsCompensacao->Next())
            if (m_selecionados.contains(cdsCompensacao->FieldByName(m_descricao.ChaveCompensacao)->AsString()))
                compensacoes << qMakePair(cdsCompensacao->FieldByName(m_descricao.ChaveCompensacao)->AsLargeInt(),
                                          Decimal(cdsCompensacao->FieldByName(QStringLiteral("abatidoBaixa"))));
        cdsCompensacao->GotoBookmark(atual);
    }
    return compensacoes;
}

// When entity validation fails, CheckErrorList decides whether saving may continue. A baixa dated
// on or before the last system closing throws: closing 31/01/2024 rejects 31/01/2024 and accepts
// 01/02/2024. An invalid date on either side skips the check.
bool TmanTituloDocBaixa::ValidaDados()
{
    using namespace mantitulodocbaixa;
    TEntidadeCustom* baixa = EntidadeBaixa();
    baixa->ClearErrors();
    if (!baixa->ValidateRecord() && !CheckErrorList(baixa->Errors(), this, m_dsBaixa))
        return false;
    TFechamentoSistema fechamento;
    const QDate ultimo = fechamento.UltimoFechamento();
    const QDate data = Baixa()->FieldByName(m_descricao.CampoData)->AsDate();
    if (ultimo.isValid() && data.isValid() && ultimo >= data)
        throw EKxError(U("-Não é possível fazer a baixa com esta data de \r") + m_descricao.Operacao +
                       U(". A data de fechamento do sistema é ") + ultimo.toString(QStringLiteral("dd/MM/yyyy")) +
                       QLatin1Char('.'));
    return true;
}

// EKxAbort and non-EKxError exceptions propagate. An EKxError hides the wait indicator, shows its
// message and returns false without touching m_baixou. The guard's scope ends before the result
// message, so the indicator is gone by then.
bool TmanTituloDocBaixa::Posta(const std::function<bool()>& efetua)
{
    using namespace mantitulodocbaixa;
    bool baixou = false;
    {
        TKxWaitGuard espera(QStringLiteral("Processando Baixa ..."));
        try {
            baixou = efetua();
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& erro) {
            espera.Hide();
            Mensagem(U("Erro na baixa do título !\r\n>> ") + erro.Message());
            return false;
        }
    }
    m_baixou = baixou;
    if (!baixou) {
        Mensagem(U("Baixa Não Realizada !"));
        return false;
    }
    return true;
}
