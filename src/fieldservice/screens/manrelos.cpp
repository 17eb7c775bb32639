/*
 * Lists the service orders of one company in a date range, filtered by situation, group and type,
 * and prints the ones the user marks. The constructor builds the filter row, the buttons and the
 * grid, fills the companies and defaults to the session company and the current month. Seleciona
 * checks the filter, runs the query from TManRelOSDAO::SqlSelecao, keeps each result row whole in
 * m_linhas and shows part of it in KXDBGOS, whose checkable first cell stores that row's index in
 * m_linhas. Imprime and Selecionadas read the checks and go back to m_linhas through that index,
 * so the grid and m_linhas must always be rebuilt together. Every button handler runs inside
 * Protegido, which turns an EKxError into a message.
 */
#include "manrelos.h"

#include "classmanos.h"
#include "dlgselprinter.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "kxsql.h"
#include "manliberacaoospreventiva.h"
#include "manrelosdao.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manrelos {

// Parses only dd/MM/yyyy after trimming; empty text or an impossible date such as "31/02/2024"
// gives an invalid QDate, which callers test with isValid.
QDate Data(const QLineEdit* edit)
{
    return QDate::fromString(edit->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QComboBox* Opcoes(QWidget* pai, const char* nome, const QStringList& valores)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(valores);
    c->setCurrentIndex(int(valores.size()) - 1);
    return c;
}

// Only EKxError is caught; any other exception still leaves the handler. A leading '-' is stripped
// before display, so "-Nenhuma O.S selecionada..." is shown without the dash.
void Protegido(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& erro) {
        QString texto = erro.Message();
        if (texto.startsWith(QLatin1Char('-')))
            texto.remove(0, 1);
        Mensagem(texto);
    }
}

} // namespace manrelos

TManRelOS::TManRelOS(QWidget* parent)
    : TFormPadraoGeral(parent)
    , m_impressora(std::make_unique<TKxPrinterText>())
{
    setObjectName(QStringLiteral("ManRelOS"));
    SetCaption(QStringLiteral("Impressão de O.S."));
    auto* layout = new QVBoxLayout(this);
    auto* filtro = new QGridLayout();
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    edDataInicial = new QLineEdit(this);
    edDataInicial->setObjectName(QStringLiteral("edDataInicial"));
    edDataFinal = new QLineEdit(this);
    edDataFinal->setObjectName(QStringLiteral("edDataFinal"));
    rgSituacao = manrelos::Opcoes(this, "rgSituacao", {QStringLiteral("ABERTA"), QStringLiteral("FECHADA"), QStringLiteral("TODOS")});
    rgGrupo = manrelos::Opcoes(this, "rgGrupo", {QStringLiteral("EXTERNA"), QStringLiteral("INTERNA"), QStringLiteral("TODOS")});
    rgTipo = manrelos::Opcoes(this, "rgTipo", {QStringLiteral("PREVENTIVA"), QStringLiteral("CORRETIVA"), QStringLiteral("TODOS")});
    const QString rotulos[] = {QStringLiteral("Empresa"), QStringLiteral("Incial"), QStringLiteral("Final"),
                               QStringLiteral(" Situação de OS's "), QStringLiteral(" Grupo de OS's"),
                               QStringLiteral(" Tipo de OS's ")};
    // Labels and fields are paired by index into six grid columns, so both arrays must keep the
    // same order and length.
    QWidget* campos[] = {cbEmpresa, edDataInicial, edDataFinal, rgSituacao, rgGrupo, rgTipo};
    for (int i = 0; i < 6; ++i) {
        filtro->addWidget(new QLabel(rotulos[i], this), 0, i);
        filtro->addWidget(campos[i], 1, i);
    }
    layout->addLayout(filtro);
    auto* botoes = new QHBoxLayout();
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), this);
    btnSelecionar->setToolTip(QStringLiteral("seleciona informações no filtro informado e gera OS(s) pendente(s) ..."));
    btnProcessar = new QPushButton(QStringLiteral("&Processar "), this);
    btnProcessar->setToolTip(QStringLiteral("Processar O.S. preventiva"));
    btnPrevia = new QPushButton(QStringLiteral("&Prévia"), this);
    btnPrevia->setToolTip(QStringLiteral("ver prévia para impressão de OS(s) ..."));
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnImprimir->setToolTip(QStringLiteral("imprimir OS(s) ..."));
    btnMarcaTodas = new QPushButton(QStringLiteral("&Marca Todas O.S"), this);
    for (QPushButton* b : {btnSelecionar, btnProcessar, btnPrevia, btnImprimir, btnMarcaTodas})
        botoes->addWidget(b);
    botoes->addStretch();
    layout->addLayout(botoes);
    KXDBGOS = new QTableWidget(0, 7, this);
    KXDBGOS->setObjectName(QStringLiteral("KXDBGOS"));
    KXDBGOS->setHorizontalHeaderLabels({QStringLiteral("Seleciona"), QStringLiteral("Nº OS"), QStringLiteral("Grupo OS"),
                                        QStringLiteral("Tipo OS"), QStringLiteral("Data abertura"),
                                        QStringLiteral("Data fechamento"), QStringLiteral("Cliente")});
    KXDBGOS->setSelectionBehavior(QAbstractItemView::SelectRows);
    KXDBGOS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KXDBGOS->horizontalHeader()->setStretchLastSection(true);
    KXDBGOS->verticalHeader()->setVisible(false);
    KXDBGOS->setSortingEnabled(false);
    layout->addWidget(KXDBGOS);
    // Preview and print stay off until a selection returns at least one row.
    btnPrevia->setEnabled(false);
    btnImprimir->setEnabled(false);
    resize(900, 560);

    // If the company query fails the combo stays empty and ValidaFiltro refuses every selection
    // with "Empresa não selecionada".
    try {
        for (const kxsql::TRow& e : kxsql::Select(TKxConnection::GetDefault(),
                                                  QStringLiteral("SELECT PK_EMPRESAS, NOME FROM VIEWALLEMPRESAS ORDER "
                                                                 "BY PK_EMPRESAS")))
            cbEmpresa->addItem(kxsql::Text(e.value(1)).trimmed(), kxsql::Key(e.value(0)));
    } catch (const EKxError&) {
        // Without the list no selection can run: the filter says so.
    }
    // findData gives -1 when the session company is not in the list, leaving the combo with no
    // company chosen.
    cbEmpresa->setCurrentIndex(cbEmpresa->findData(qint64(RunTimeSession()->GetERPInfo()->IdEmpresa)));
    // The period comes from the server's date, not the local clock: for 15/03 it becomes 01/03 to
    // 01/04 minus one day, 31/03.
    const QDate hoje = TKxConnection::GetDefault()->DATETIME().date();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    edDataInicial->setText(inicio.toString(QStringLiteral("dd/MM/yyyy")));
    edDataFinal->setText(inicio.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));

    // Each handler goes through Protegido so an EKxError becomes a message instead of escaping
    // into the Qt event loop.
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { manrelos::Protegido([&] { Seleciona(); }); });
    connect(btnMarcaTodas, &QPushButton::clicked, this, [this] { manrelos::Protegido([&] { MarcaTodas(); }); });
    // Both "Prévia" and "Imprimir" run the same Imprime, including the printer dialog.
    connect(btnPrevia, &QPushButton::clicked, this, [this] { manrelos::Protegido([&] { Imprime(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { manrelos::Protegido([&] { Imprime(); }); });
    connect(btnProcessar, &QPushButton::clicked, this, [this] {
        manrelos::Protegido([&] {
            // The preventive release dialog lives on the stack and is destroyed when its modal run
            // ends.
            TManLiberacaoOSPreventiva liberacao(this);
            liberacao.CreateForm();
            liberacao.exec();
        });
    });
    // The check runs only when the end date is edited; it warns and refocuses but keeps the text,
    // and ValidaFiltro does not compare the two dates.
    connect(edDataFinal, &QLineEdit::editingFinished, this, [this] {
        const QDate ini = manrelos::Data(edDataInicial);
        const QDate fim = manrelos::Data(edDataFinal);
        if (ini.isValid() && fim.isValid() && ini > fim) {
            Mensagem(QStringLiteral("Data final menor que data inicial !!!"));
            edDataFinal->setFocus();
        }
    });
}

TManRelOS::~TManRelOS() = default;

// Checks company, then start date, then end date; the first failure shows a message, focuses that
// field and returns false.
bool TManRelOS::ValidaFiltro()
{
    if (cbEmpresa->currentIndex() < 0) {
        Mensagem(QStringLiteral("Empresa não selecionada !!!"));
        cbEmpresa->setFocus();
        return false;
    }
    for (QLineEdit* data : {edDataInicial, edDataFinal}) {
        if (!manrelos::Data(data).isValid()) {
            Mensagem(QStringLiteral("Data inválida !!!"));
            data->setFocus();
            return false;
        }
    }
    return true;
}

void TManRelOS::Seleciona()
{
    if (!ValidaFiltro())
        return;
    // Grid and m_linhas are emptied together so the indices kept in the check cells stay aligned
    // with m_linhas.
    KXDBGOS->setRowCount(0);
    m_linhas.clear();
    btnPrevia->setEnabled(false);
    btnImprimir->setEnabled(false);
    QVector<kxsql::TRow> linhas;
    try {
        // Company and dates are bound as named parameters; the three filter texts go into building
        // the SQL.
        linhas = kxsql::Select(TKxConnection::GetDefault(),
                               TManRelOSDAO::SqlSelecao(rgSituacao->currentText(), rgGrupo->currentText(),
                                                        rgTipo->currentText()),
                               {{QStringLiteral("PK_EMPRESAS"), cbEmpresa->currentData()},
                                {QStringLiteral("DATAINICIAL"), manrelos::Data(edDataInicial)},
                                {QStringLiteral("DATAFINAL"), manrelos::Data(edDataFinal)}});
    } catch (const EKxError& erro) {
        // On a query error the grid stays empty and both print buttons stay disabled.
        Mensagem(QStringLiteral("Erro na seleção das OS's\r\n>> ") + erro.Message());
        return;
    }
    KXDBGOS->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const kxsql::TRow& l = linhas.at(i);
        // The whole row is kept because Imprime uses columns the grid does not show (1, 5, 8, 10,
        // 11, 12).
        m_linhas.append(QVariantList(l.begin(), l.end()));
        auto* marca = new QTableWidgetItem();
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(Qt::Unchecked);
        // The index into m_linhas stays valid because sorting is disabled on the grid, so rows
        // never move.
        marca->setData(Qt::UserRole, i);
        KXDBGOS->setItem(i, 0, marca);
        // Column 3 holds the group and column 2 the type; the one-letter codes are spelled out and
        // any other value is shown as it is.
        const QString grupo = kxsql::Text(l.value(3)).trimmed();
        const QString tipo = kxsql::Text(l.value(2)).trimmed();
        const QString celulas[] = {
            kxsql::Text(l.value(0)),
            grupo == QLatin1String("E") ? QStringLiteral("EXTERNA") : grupo == QLatin1String("I") ? QStringLiteral("INTERNA") : grupo,
            tipo == QLatin1String("P") ? QStringLiteral("PREVENTIVA") : tipo == QLatin1String("C") ? QStringLiteral("CORRETIVA") : tipo,
            l.value(4).toDate().toString(QStringLiteral("dd/MM/yyyy")),
            l.value(7).isNull() ? QString() : l.value(7).toDate().toString(QStringLiteral("dd/MM/yyyy")),
            kxsql::Text(l.value(6)).trimmed()};
        for (int c = 0; c < 6; ++c)
            KXDBGOS->setItem(i, c + 1, new QTableWidgetItem(celulas[c]));
    }
    // Only a non-empty result gets a current row and enables preview and print.
    if (!linhas.isEmpty()) {
        KXDBGOS->setCurrentCell(0, 1);
        btnPrevia->setEnabled(true);
        btnImprimir->setEnabled(true);
    }
    KXDBGOS->setFocus();
}

void TManRelOS::MarcaTodas()
{
    // The toggle state lives in the button text: after marking, the text becomes "Desmarca", so
    // the next click clears every check.
    const bool marcar = btnMarcaTodas->text() == QLatin1String("&Marca Todas O.S");
    for (int i = 0; i < KXDBGOS->rowCount(); ++i)
        KXDBGOS->item(i, 0)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
    btnMarcaTodas->setText(marcar ? QStringLiteral("&Desmarca Todas O.S") : QStringLiteral("&Marca Todas O.S"));
    if (KXDBGOS->rowCount() > 0)
        KXDBGOS->setCurrentCell(0, 1);
    KXDBGOS->setFocus();
}

// Reads column 0 of the m_linhas row behind each checked line, walking the grid from top to
// bottom.
QList<qint64> TManRelOS::Selecionadas() const
{
    QList<qint64> chaves;
    for (int i = 0; i < KXDBGOS->rowCount(); ++i) {
        if (KXDBGOS->item(i, 0)->checkState() == Qt::Checked)
            chaves << kxsql::Key(m_linhas.at(KXDBGOS->item(i, 0)->data(Qt::UserRole).toInt()).value(0));
    }
    return chaves;
}

// Collects the m_linhas indices of checked rows in grid order; with none it throws an error whose
// '-' prefix Protegido removes.
void TManRelOS::Imprime()
{
    QList<int> marcadas;
    for (int i = 0; i < KXDBGOS->rowCount(); ++i)
        if (KXDBGOS->item(i, 0)->checkState() == Qt::Checked)
            marcadas << KXDBGOS->item(i, 0)->data(Qt::UserRole).toInt();
    if (marcadas.isEmpty())
        throw EKxError(QStringLiteral("-Nenhuma O.S selecionada para impressão !!!"));
    bool confirmado = false;
    // A set EscolheImpressora replaces the printer dialog; false from either path cancels without
    // printing.
    if (EscolheImpressora) {
        confirmado = EscolheImpressora(m_impressora.get());
    } else {
        TDlgSelPrinter dialogo;
        dialogo.PrinterText = m_impressora.get();
        confirmado = dialogo.Execute(this);
    }
    if (!confirmado)
        return;
    // One TClassManOS prints every marked order, in grid order, on the same chosen printer.
    auto classe = TEntidadeCustom::Create<TClassManOS>();
    for (int indice : marcadas) {
        const QVariantList& l = m_linhas.at(indice);
        classe->ImprimeOS(*m_impressora, kxsql::Text(l.value(0)), kxsql::Text(l.value(5)),
                          kxsql::Text(l.value(6)).trimmed(), kxsql::Text(l.value(8)).trimmed(),
                          kxsql::Text(l.value(10)).trimmed(), kxsql::Text(l.value(11)).trimmed(),
                          kxsql::Text(l.value(12)).trimmed(), kxsql::Key(l.value(1)), l.value(4).toDate());
    }
}
