/*
 * Builds a two-page process screen that lists payable titles and prints borderôs for them. Page
 * one collects the filters (payment date range, issue date range of borderôs already printed, a
 * number to reprint, and a supplier, bank or document), and page two loads the matching titles
 * into a checkable grid and prints the marked ones under a new number. Each date is a masked text
 * field paired with a calendar picker, and the two are kept in step in both directions. The
 * look-up controls write into a one-row in-memory dataset that the Parametro accessors read back.
 * Titles come from TBorderoDAO SQL through TBorderoImpressao, and printing goes to
 * TBorderoImpressao with the screen's own text printer.
 */
#include "procbordero.h"

#include "fincheque.h"

#include "erpinfo.h"
#include "fincampos.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprintertext.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace procbordero {

// Edit mask shared by every date text field that CampoData builds.
const QString kMascaraData = QStringLiteral("!99/99/9999;1; ");

// The field holds at most 10 characters, and its minimum width is the width of a slightly longer
// sample text plus 16 pixels, so a full date never gets clipped.
TKxEdit* CampoData(QWidget* pai, const char* nome)
{
    auto* e = new TKxEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetMascara(kMascaraData);
    e->setMaxLength(10);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    return e;
}

// The picker shows its date as day/month/year with a calendar popup, and its changes are copied
// into the paired text field by PickerMudou.
QDateEdit* NovoPicker(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// The field beside its picker, in one cell.
QWidget* ParData(QWidget* pai, TKxEdit* campo, QDateEdit* picker)
{
    // Both controls are reparented into a margin-less horizontal row, so one grid cell holds the
    // field and its picker as a single widget.
    auto* w = new QWidget(pai);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    campo->setParent(w);
    picker->setParent(w);
    h->addWidget(campo);
    h->addWidget(picker);
    return w;
}

// Runs `acao` whenever the watched control receives the focus.
class TAoEntrar final : public QObject {
public:
    TAoEntrar(QObject* parent, std::function<void()> acao) : QObject(parent), m_acao(std::move(acao)) {}

protected:
    // The base result is returned, so FocusIn is never consumed and the watched control still
    // receives the focus after `acao` runs.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_acao();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_acao;
};

// The size defaults to 0 and is given only for string fields.
TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    return d;
}

QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    return e;
}

// The value goes through a double before formatting, so the shown amount is limited to double
// precision.
QString Dinheiro(const TKxDecimal& v)
{
    return FormatMoney(v.ToDouble());
}

} // namespace procbordero

TprocBordero::TprocBordero(QWidget* parent) : TmainProcess(parent), m_impressora(std::make_unique<TKxPrinterText>())
{
    using namespace procbordero;
    setObjectName(QStringLiteral("procBordero"));
    SetCaption(QString::fromUtf8("Emissão de Borderôs"));

    // One-row dataset behind the supplier, bank and account look-ups. Append leaves the row in
    // insert state, and the first SetParametro posts it.
    m_parametros = new TKxDataSet(this);
    m_parametros->FieldDefs() = {Campo("FK_CLIFOR", ftInteger), Campo("FK_BANCO", ftString, 3),
                                 Campo("FK_CONTACORRENTE", ftInteger)};
    m_parametros->CreateDataSet();
    m_parametros->Append();
    m_dsParametros = new TKxDataSource(this);
    m_dsParametros->SetDataSet(m_parametros);

    m_pagina1 = AdicionaPagina(QStringLiteral("Informe os Dados para Filtragem"));
    auto* g1 = new QGridLayout(m_pagina1);
    chkDataPagamento = new QCheckBox(QString::fromUtf8("Filtrar por Data de Pagamento de Títulos"), m_pagina1);
    DtInicial = CampoData(m_pagina1, "DtInicial");
    dtpInicial = NovoPicker(m_pagina1, "dtpInicial");
    DtFinal = CampoData(m_pagina1, "DtFinal");
    dtpFinal = NovoPicker(m_pagina1, "dtpFinal");
    chkDataEmissao = new QCheckBox(QString::fromUtf8("Filtrar por Data de Borderôs já Emitidos"), m_pagina1);
    DtIniEmisBordero = CampoData(m_pagina1, "DtIniEmisBordero");
    dtpIniEmisBordero = NovoPicker(m_pagina1, "dtpIniEmisBordero");
    DtFimEmisBordero = CampoData(m_pagina1, "DtFimEmisBordero");
    dtpFimEmisBordero = NovoPicker(m_pagina1, "dtpFimEmisBordero");
    chkNumBordero = new QCheckBox(QString::fromUtf8("Filtrar por Número de Borderô Específico"), m_pagina1);
    NumBorderoReemitir = Texto(m_pagina1, "NumBorderoReemitir", 15);
    btReimpressao = new QPushButton(QString::fromUtf8("&Reimpressão"), m_pagina1);
    chkCliente = new QCheckBox(QStringLiteral("Filtrar Cliente Específico"), m_pagina1);
    edCliFor = new TKxLocateCode(m_pagina1);
    edCliFor->setObjectName(QStringLiteral("edCliFor"));
    edCliFor->LocateTable = QStringLiteral("AllCliFor");
    edCliFor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    edCliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    edCliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    edCliFor->SetLocateWhere(QStringLiteral("Fornecedor = 1"));
    edCliFor->SetDataSource(m_dsParametros);
    edCliFor->SetDataField(QStringLiteral("FK_CLIFOR"));
    chkBanco = new QCheckBox(QString::fromUtf8("Filtrar Títulos de um Banco Específico"), m_pagina1);
    edBanco = new TKxLocateCode(m_pagina1);
    edBanco->setObjectName(QStringLiteral("edBanco"));
    edBanco->LocateTable = QStringLiteral("AllBancos");
    edBanco->SetLocateKeyField(QStringLiteral("Pk_Bancos"));
    edBanco->SetLocateSearchFields(QStringLiteral("NomeCompleto;NomeReduzido"));
    edBanco->SetLocateDisplayField(QStringLiteral("NomeCompleto"));
    edBanco->SetDataSource(m_dsParametros);
    edBanco->SetDataField(QStringLiteral("FK_BANCO"));
    chkDocto = new QCheckBox(QString::fromUtf8("Docto. Específico"), m_pagina1);
    edDocto = Texto(m_pagina1, "edDocto", 30);
    // Row counter of the grid; the last widget of each visual row uses l++ to move to the next
    // row.
    int l = 0;
    g1->addWidget(chkDataPagamento, l++, 0, 1, 4);
    g1->addWidget(new QLabel(QStringLiteral("De"), m_pagina1), l, 0);
    g1->addWidget(ParData(m_pagina1, DtInicial, dtpInicial), l, 1);
    g1->addWidget(new QLabel(QString::fromUtf8("Até"), m_pagina1), l, 2);
    g1->addWidget(ParData(m_pagina1, DtFinal, dtpFinal), l++, 3);
    g1->addWidget(chkDataEmissao, l++, 0, 1, 4);
    g1->addWidget(new QLabel(QStringLiteral("De"), m_pagina1), l, 0);
    g1->addWidget(ParData(m_pagina1, DtIniEmisBordero, dtpIniEmisBordero), l, 1);
    g1->addWidget(new QLabel(QString::fromUtf8("Até"), m_pagina1), l, 2);
    g1->addWidget(ParData(m_pagina1, DtFimEmisBordero, dtpFimEmisBordero), l++, 3);
    g1->addWidget(new QLabel(QString::fromUtf8(" Reemissão de Borderôs "), m_pagina1), l++, 0, 1, 4);
    g1->addWidget(chkNumBordero, l++, 0, 1, 4);
    g1->addWidget(new QLabel(QString::fromUtf8("Número"), m_pagina1), l, 0);
    g1->addWidget(NumBorderoReemitir, l, 1);
    g1->addWidget(btReimpressao, l++, 3);
    g1->addWidget(chkCliente, l, 0, 1, 2);
    g1->addWidget(edCliFor, l++, 2, 1, 2);
    g1->addWidget(chkBanco, l, 0, 1, 2);
    g1->addWidget(edBanco, l++, 2, 1, 2);
    g1->addWidget(chkDocto, l, 0, 1, 2);
    g1->addWidget(edDocto, l++, 2, 1, 2);
    g1->setRowStretch(l, 1);

    m_pagina2 = AdicionaPagina(QString::fromUtf8("&Seleção Registros e Impressão"));
    auto* v2 = new QVBoxLayout(m_pagina2);
    auto* topo = new QGridLayout;
    edContaCorrente = new TKxLocateCode(m_pagina2);
    edContaCorrente->setObjectName(QStringLiteral("edContaCorrente"));
    edContaCorrente->LocateTable = QStringLiteral("ViewAllContaCorrente");
    edContaCorrente->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    edContaCorrente->SetLocateSearchFields(QStringLiteral("Conta"));
    edContaCorrente->SetLocateDisplayField(QStringLiteral("Conta"));
    edContaCorrente->LocateListFields = QStringLiteral("ContaBanco, PK_Bancos");
    edContaCorrente->SetDataSource(m_dsParametros);
    edContaCorrente->SetDataField(QStringLiteral("FK_CONTACORRENTE"));
    NumBorderoImp = Texto(m_pagina2, "NumBorderoImp", 15);
    DtEmissao = CampoData(m_pagina2, "DtEmissao");
    dtpEmissao = NovoPicker(m_pagina2, "dtpEmissao");
    topo->addWidget(new QLabel(QStringLiteral("Conta Corrente"), m_pagina2), 0, 0);
    topo->addWidget(edContaCorrente, 0, 1);
    topo->addWidget(new QLabel(QString::fromUtf8(" Borderô  Número"), m_pagina2), 0, 2);
    topo->addWidget(NumBorderoImp, 0, 3);
    topo->addWidget(new QLabel(QString::fromUtf8("Data Emissão Borderô"), m_pagina2), 1, 2);
    topo->addWidget(ParData(m_pagina2, DtEmissao, dtpEmissao), 1, 3);
    v2->addLayout(topo);
    // Column 0 holds the check mark and is parallel to m_titulos by row index. NoEditTriggers
    // blocks text edits, but the user-checkable items still toggle.
    grdTitulos = new QTableWidget(0, 5, m_pagina2);
    grdTitulos->setObjectName(QStringLiteral("grdTitulos"));
    grdTitulos->setHorizontalHeaderLabels({QString(), QStringLiteral("Documento"), QStringLiteral("Fornecedor"),
                                           QStringLiteral("Valor"), QString::fromUtf8("A Pagar")});
    grdTitulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v2->addWidget(grdTitulos, 1);
    auto* botoes = new QHBoxLayout;
    btMarcarTodos = new QPushButton(QStringLiteral("Marcar &Todos"), m_pagina2);
    btDesmarcarTodos = new QPushButton(QStringLiteral("&Desmarcar Todos"), m_pagina2);
    btImprimir = new QPushButton(QStringLiteral("&Imprimir"), m_pagina2);
    botoes->addWidget(btMarcarTodos);
    botoes->addWidget(btDesmarcarTodos);
    botoes->addStretch();
    botoes->addWidget(btImprimir);
    v2->addLayout(botoes);

    // The payment-date range defaults to the server's current month.
    const QDate hoje = fincampos::AgoraServidor(TKxConnection::GetDefault()).date();
    // m_datas must be filled before the SetData calls below, because SetData reaches the picker
    // through Picker(), which searches this list and would return null for a field not in it.
    m_datas = {{DtInicial, dtpInicial},
               {DtFinal, dtpFinal},
               {DtIniEmisBordero, dtpIniEmisBordero},
               {DtFimEmisBordero, dtpFimEmisBordero},
               {DtEmissao, dtpEmissao}};
    // daysInMonth gives the last day of the server's current month, whether it has 28 or 31 days.
    SetData(DtInicial, QDate(hoje.year(), hoje.month(), 1));
    SetData(DtFinal, QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    SetData(DtIniEmisBordero, hoje);
    SetData(DtFimEmisBordero, hoje);
    SetData(DtEmissao, hoje);
    for (const auto& par : m_datas) {
        TKxEdit* campo = par.first;
        QDateEdit* picker = par.second;
        // Leaving a field rewrites its date, focusing a picker fills an empty field, and a picker
        // change writes its date back to the field.
        campo->OnExit = [this, campo](QWidget*) { SaidaData(campo); };
        picker->installEventFilter(new TAoEntrar(picker, [this, campo] { EntradaPicker(campo); }));
        connect(picker, &QDateEdit::dateChanged, this, [this, campo] { PickerMudou(campo); });
    }
    // The account look-up lists the session company's accounts only.
    edContaCorrente->SetLocateWhere(QStringLiteral("FK_Empresas = ") +
                                    QString::number(RunTimeSession()->GetERPInfo()->IdEmpresa));
    // The toggled signals are connected only further down, so this does not run Exclusivo or
    // AtualizaBotoes. The explicit AtualizaBotoes call at the end of the constructor sets the
    // initial state instead.
    chkDataPagamento->setChecked(true);
    btImprimir->setEnabled(false);
    // The title strip grows to its caption's font.
    pnlObjetivoPagina->setMinimumHeight(pnlObjetivoPagina->minimumSizeHint().height());
    // The maximum height is only ever raised, never lowered below the current value.
    pnlObjetivoPagina->setMaximumHeight(qMax(pnlObjetivoPagina->maximumHeight(), pnlObjetivoPagina->minimumSizeHint().height()));

    // Checking one of these three boxes clears the other two. Unchecking is not prevented, so all
    // three can be off, and then Filtro applies no date filter.
    for (QCheckBox* c : {chkDataPagamento, chkDataEmissao, chkNumBordero})
        connect(c, &QCheckBox::toggled, this, [this, c](bool marcado) {
            if (marcado)
                Exclusivo(c);
            AtualizaBotoes();
        });
    for (QCheckBox* c : {chkCliente, chkBanco, chkDocto})
        connect(c, &QCheckBox::toggled, this, [this] { AtualizaBotoes(); });
    connect(NumBorderoReemitir, &QLineEdit::textChanged, this, [this] { AtualizaBotoes(); });
    connect(btReimpressao, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Reimprimir();
        });
    });
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Imprimir();
        });
    });
    // itemChanged fires on every check toggle, so the print button follows the marks.
    // CarregaTitulos and MarcaTodos block this signal and call AtualizaBotoes themselves.
    connect(grdTitulos, &QTableWidget::itemChanged, this, [this] { AtualizaBotoes(); });
    AtualizaBotoes();
}

TprocBordero::~TprocBordero() = default;

void TprocBordero::Exclusivo(QCheckBox* marcado)
{
    for (QCheckBox* c : {chkDataPagamento, chkDataEmissao, chkNumBordero})
        if (c != marcado)
            c->setChecked(false);
}

// Recomputes every enabled state from the check boxes and the grid, and is called after each
// relevant change.
void TprocBordero::AtualizaBotoes()
{
    for (QWidget* w : std::initializer_list<QWidget*>{DtInicial, dtpInicial, DtFinal, dtpFinal})
        w->setEnabled(chkDataPagamento->isChecked());
    for (QWidget* w :
         std::initializer_list<QWidget*>{DtIniEmisBordero, dtpIniEmisBordero, DtFimEmisBordero, dtpFimEmisBordero})
        w->setEnabled(chkDataEmissao->isChecked());
    NumBorderoReemitir->setEnabled(chkNumBordero->isChecked());
    // clear() emits textChanged, which re-enters this method once. The second pass finds the text
    // empty and does not clear again.
    if (!chkNumBordero->isChecked() && !NumBorderoReemitir->text().isEmpty())
        NumBorderoReemitir->clear();
    btReimpressao->setEnabled(chkNumBordero->isChecked() && !NumBorderoReemitir->text().trimmed().isEmpty());
    edCliFor->setEnabled(chkCliente->isChecked());
    edBanco->setEnabled(chkBanco->isChecked());
    edDocto->setEnabled(chkDocto->isChecked());
    // On page one, reprint mode disables Continue, since a reprint runs from this page through
    // btReimpressao.
    if (pgcProcess->currentIndex() == 0)
        SetCanContinue(!chkNumBordero->isChecked());
    bool algum = false;
    for (int i = 0; i < grdTitulos->rowCount(); ++i)
        if (grdTitulos->item(i, 0) && grdTitulos->item(i, 0)->checkState() == Qt::Checked)
            algum = true;
    btImprimir->setEnabled(algum);
}

// Only the checked boxes add criteria, and the reprint number never enters the filter. Data throws
// on a date text that does not parse and gives an invalid QDate for an empty field.
TFiltroBordero TprocBordero::Filtro() const
{
    TFiltroBordero f;
    if (chkDataPagamento->isChecked()) {
        f.pagamentoInicial = Data(DtInicial);
        f.pagamentoFinal = Data(DtFinal);
    }
    if (chkDataEmissao->isChecked()) {
        f.porEmissao = true;
        f.emissaoInicial = Data(DtIniEmisBordero);
        f.emissaoFinal = Data(DtFimEmisBordero);
    }
    if (chkCliente->isChecked())
        f.cliFor = CliFor();
    if (chkBanco->isChecked())
        f.banco = Banco();
    if (chkDocto->isChecked())
        f.numDocto = edDocto->text().trimmed();
    return f;
}

// Titles load only on entering page two, and only once a bank is checked and chosen.
void TprocBordero::ProcessPage()
{
    if (pgcProcess->currentIndex() != 1)
        return;
    btImprimir->setEnabled(false);
    if (!chkBanco->isChecked() || Banco().isEmpty()) {
        // Grid and m_titulos are emptied together so that their rows stay parallel.
        grdTitulos->setRowCount(0);
        m_titulos.clear();
        Mensagem(QString::fromUtf8("Selecione o banco p/ impressão dos Borderôs"));
        if (!chkBanco->isChecked())
            chkBanco->setChecked(true);
        edBanco->setFocus();
        return;
    }
    CarregaTitulos();
}

void TprocBordero::ValidateToContinue(QWidget* pagina)
{
    Q_UNUSED(pagina);
    // Continue is allowed only from page one and only outside reprint mode.
    SetCanContinue(pgcProcess->currentIndex() == 0 && !chkNumBordero->isChecked());
}

void TprocBordero::CarregaTitulos(bool avisa)
{
    // The payment pickers are moved to the fields' dates with their signals blocked, so
    // PickerMudou does not rewrite the fields. Data can throw here, before anything is loaded.
    for (TKxEdit* campo : {DtInicial, DtFinal}) {
        const QDate data = Data(campo);
        if (data.isValid()) {
            const QSignalBlocker bloqueio(Picker(campo));
            Picker(campo)->setDate(data);
        }
    }
    TKxWaitGuard espera(QStringLiteral("Carregando informações ..."));
    m_titulos = TBorderoImpressao::Titulos(
        TBorderoDAO::SqlTitulos(RunTimeSession()->GetERPInfo()->IdEmpresa, Filtro()));
    // The wait message is hidden before the grid is filled, so it covers only the query.
    espera.Hide();
    // Blocking stops itemChanged from firing for every new item; AtualizaBotoes runs once after
    // the loop.
    const QSignalBlocker bloqueio(grdTitulos);
    grdTitulos->setRowCount(int(m_titulos.size()));
    for (int i = 0; i < m_titulos.size(); ++i) {
        const TTituloBordero& t = m_titulos[i];
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        grdTitulos->setItem(i, 0, marca);
        grdTitulos->setItem(i, 1, new QTableWidgetItem(t.numDocto));
        grdTitulos->setItem(i, 2, new QTableWidgetItem(t.nome));
        // Column 3 shows the title value computed by TBorderoImpressao::ValorTitulo, and column 4
        // shows the amount to pay.
        grdTitulos->setItem(i, 3, new QTableWidgetItem(procbordero::Dinheiro(TBorderoImpressao::ValorTitulo(t))));
        grdTitulos->setItem(i, 4, new QTableWidgetItem(procbordero::Dinheiro(t.valorPagar)));
    }
    AtualizaBotoes();
    // With avisa false, as after a print, an empty result shows no message.
    if (avisa && m_titulos.isEmpty())
        Mensagem(QString::fromUtf8("Títulos não encontrados para emissão de Borderôs !"));
}

void TprocBordero::MarcaTodos(bool marca)
{
    {
        const QSignalBlocker bloqueio(grdTitulos);
        for (int i = 0; i < grdTitulos->rowCount(); ++i)
            grdTitulos->item(i, 0)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
    }
    AtualizaBotoes();
}

// The checks run in this order: number, account, issue date, bank, then number "0", then a number
// already in use. Each failure shows its message and returns before anything prints.
void TprocBordero::Imprimir()
{
    const QString numero = NumBorderoImp->text().trimmed();
    if (numero.isEmpty()) {
        Mensagem(QString::fromUtf8("Informe o número do Borderô para impressão !"));
        return;
    }
    const qint64 conta = ContaCorrente();
    if (conta <= 0) {
        Mensagem(QString::fromUtf8("Informe a Conta Corrente para emissão dos borderôs !"));
        return;
    }
    const QDate emissao = Data(DtEmissao);
    if (!emissao.isValid()) {
        Mensagem(QString::fromUtf8("Informe a Data de Emissão do Borderô para impressão !"));
        return;
    }
    if (Banco().isEmpty()) {
        Mensagem(QString::fromUtf8("Selecione o banco para impressão dos Borderôs"));
        return;
    }
    QVector<TTituloBordero> selecionados;
    // The loop is bounded by both the title list and the grid, so a mismatch in their sizes cannot
    // index past either one.
    for (int i = 0; i < m_titulos.size() && i < grdTitulos->rowCount(); ++i)
        if (grdTitulos->item(i, 0)->checkState() == Qt::Checked)
            selecionados << m_titulos[i];
    if (numero == QLatin1String("0")) {
        Mensagem(QString::fromUtf8("Entre com o número do Borderô para impressão !"));
        return;
    }
    {
        TFinBordero existente;
        if (existente.LocalizaBordero(numero)) {
            Mensagem(QString::fromUtf8("Número de Borderô já existe!"));
            return;
        }
    }
    if (Pergunta(QString::fromUtf8("Confirma emissão do Borderô [") + numero +
                 QString::fromUtf8("] dos títulos selecionados ?")) != IDYES)
        return;
    {
        TKxWaitGuard espera(QString::fromUtf8("Imprimindo Borderôs ..."));
        // When EmiteNovo returns false, the method returns with no final message and Emitido stays
        // unchanged.
        if (!TBorderoImpressao::EmiteNovo(*m_impressora, numero, emissao, TBorderoImpressao::Conta(conta),
                                          selecionados, m_pastaLayout, this))
            return;
        // The grid reloads without the not-found warning, and its marks are reset to unchecked.
        CarregaTitulos(false);
        Emitido = true;
    }
    Mensagem(QStringLiteral("Final de Impressão !"));
}

// Reprints an existing borderô with its stored issue date and account, found by the trimmed number
// from page one.
void TprocBordero::Reimprimir()
{
    TFinBordero bordero;
    if (!bordero.LocalizaBordero(NumBorderoReemitir->text().trimmed())) {
        Mensagem(QString::fromUtf8("Número de Borderô não existe!"));
        return;
    }
    // The titles are looked up by the borderô's PkCheque key.
    const auto titulos = TBorderoImpressao::Titulos(
        TBorderoDAO::SqlReimpressao(RunTimeSession()->GetERPInfo()->IdEmpresa, bordero.PkCheque));
    // A borderô that has no titles gets the same message as a number that does not exist.
    if (titulos.isEmpty()) {
        Mensagem(QString::fromUtf8("Número de Borderô não existe!"));
        return;
    }
    {
        TKxWaitGuard espera(QString::fromUtf8("Imprimindo Borderôs ..."));
        if (!TBorderoImpressao::Reimprime(*m_impressora, bordero.DtEmissao,
                                          TBorderoImpressao::Conta(bordero.ContaCorrente), titulos, m_pastaLayout,
                                          this))
            return;
        Emitido = true;
    }
    Mensagem(QStringLiteral("Final de Impressão !"));
}

void TprocBordero::FormShow()
{
    TmainProcess::FormShow();
    // Reopening the screen on page two puts the focus on the account.
    if (pgcProcess->currentIndex() == 1)
        edContaCorrente->setFocus();
}

// A text with no digit at all, such as the mask's blanks and separators alone, counts as empty and
// gives an invalid QDate. A text with digits must parse into a valid date, or else EKxError is
// thrown.
QDate TprocBordero::Data(const TKxEdit* campo)
{
    const QString texto = campo->text().trimmed();
    if (std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); }))
        return QDate();
    QDate data;
    if (!KxTryStrToDate(texto, &data) || !data.isValid())
        throw EKxError(QString::fromUtf8("'%1' não é uma data válida").arg(texto));
    return data;
}

// An invalid date clears the field but leaves the picker as it was. m_sincronizando keeps the
// picker's dateChanged from writing back into the field while its date is being set.
void TprocBordero::SetData(TKxEdit* campo, const QDate& data)
{
    campo->setText(data.isValid() ? KxDateToStr(data) : QString());
    if (data.isValid()) {
        m_sincronizando = true;
        Picker(campo)->setDate(data);
        m_sincronizando = false;
    }
}

// Linear search over the five pairs in m_datas; any field not in the list gets null.
QDateEdit* TprocBordero::Picker(const TKxEdit* campo) const
{
    for (const auto& par : m_datas)
        if (par.first == campo)
            return par.second;
    return nullptr;
}

// A parsed date is written back in the standard format, and a bad text throws out of Data to the
// OnExit caller.
void TprocBordero::SaidaData(TKxEdit* campo)
{
    const QDate data = Data(campo);
    if (data.isValid())
        SetData(campo, data);
}

// Unlike Data, this never throws: a text that does not parse is left as it is.
void TprocBordero::EntradaPicker(TKxEdit* campo)
{
    // An empty field takes the server's date, in the field and its picker.
    QDate data;
    const QString texto = campo->text().trimmed();
    if (std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); }))
        SetData(campo, fincampos::AgoraServidor(TKxConnection::GetDefault()).date());
    else if (KxTryStrToDate(texto, &data) && data.isValid())
        SetData(campo, data);
}

void TprocBordero::PickerMudou(TKxEdit* campo)
{
    // Skips the write-back while SetData is moving the picker.
    if (m_sincronizando)
        return;
    campo->setText(KxDateToStr(Picker(campo)->date()));
}

QVariant TprocBordero::Parametro(const char* nome) const
{
    TKxField* f = m_parametros->FieldByName(QString::fromLatin1(nome));
    // A null field gives an invalid QVariant, so CliFor and ContaCorrente read it as 0 and Banco
    // reads it as an empty string.
    return f->IsNull() ? QVariant() : f->Value();
}

void TprocBordero::SetParametro(const char* nome, const QVariant& valor)
{
    // Edit is called only from browse state. Right after Append the row is still in insert state,
    // and Post commits it there too. Every call posts at once.
    if (m_parametros->State() == dsBrowse)
        m_parametros->Edit();
    TKxField* f = m_parametros->FieldByName(QString::fromLatin1(nome));
    if (valor.isNull())
        f->Clear();
    else
        f->SetValue(valor);
    m_parametros->Post();
}

qint64 TprocBordero::CliFor() const
{
    return Parametro("FK_CLIFOR").toLongLong();
}

void TprocBordero::SetCliFor(qint64 cliFor)
{
    // Zero or a negative key is stored as null, so it reads back as 0.
    SetParametro("FK_CLIFOR", cliFor > 0 ? QVariant(cliFor) : QVariant());
}

QString TprocBordero::Banco() const
{
    return Parametro("FK_BANCO").toString().trimmed();
}

void TprocBordero::SetBanco(const QString& banco)
{
    // A blank code is stored as null, and any other code is stored trimmed.
    SetParametro("FK_BANCO", banco.trimmed().isEmpty() ? QVariant() : QVariant(banco.trimmed()));
}

qint64 TprocBordero::ContaCorrente() const
{
    return Parametro("FK_CONTACORRENTE").toLongLong();
}

void TprocBordero::SetContaCorrente(qint64 conta)
{
    // Zero or a negative account is stored as null, which Imprimir then rejects through its conta
    // <= 0 check.
    SetParametro("FK_CONTACORRENTE", conta > 0 ? QVariant(conta) : QVariant());
}
