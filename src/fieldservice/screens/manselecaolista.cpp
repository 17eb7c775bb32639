/*
 * Builds and runs a modal pick-list dialog. The constructor lays out a read-only grid that selects
 * one whole row at a time, with Ok and Cancel buttons. The first show runs the statement through
 * Carrega. Confirma stores the current row's value of the returned column and accepts the dialog.
 * Rows are kept as read in m_linhas, so the returned value comes from there and not from the grid
 * cells, and may belong to a column with no title. Escolhe wraps the whole sequence for callers
 * that want a key from the first column.
 */
#include "manselecaolista.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TManSelecaoLista::TManSelecaoLista(QWidget* parent, const QString& titulo, const QString& sql,
                                   const QVariantMap& parametros, const QStringList& titulos, int colunaRetorno,
                                   const QString& erro)
    : QDialog(parent)
    , m_sql(sql)
    , m_parametros(parametros)
    , m_coluna(colunaRetorno)
    , m_erro(erro)
{
    setWindowTitle(titulo);
    auto* layout = new QVBoxLayout(this);
    dbg = new QTableWidget(0, int(titulos.size()), this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setHorizontalHeaderLabels(titulos);
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg->horizontalHeader()->setStretchLastSection(true);
    dbg->verticalHeader()->setVisible(false);
    layout->addWidget(dbg);
    auto* botoes = new QHBoxLayout();
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    btnOk->setEnabled(false);
    connect(btnOk, &QPushButton::clicked, this, &TManSelecaoLista::Confirma);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click confirms only while Ok is enabled, which happens only after a load that gave
    // at least one row.
    connect(dbg, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnOk->isEnabled())
            Confirma();
    });
    resize(560, 320);
}

TManSelecaoLista::~TManSelecaoLista() = default;

void TManSelecaoLista::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loading waits for the first show, so showing the dialog again does not run the statement
    // again.
    if (!m_carregado)
        Carrega();
}

void TManSelecaoLista::Carrega()
{
    // The flag is set before the query, so a failed load is not retried on a later show.
    m_carregado = true;
    btnOk->setEnabled(false);
    dbg->setRowCount(0);
    m_linhas.clear();
    try {
        const auto linhas = kxsql::Select(TKxConnection::GetDefault(), m_sql, m_parametros);
        m_linhas = linhas;
        dbg->setRowCount(int(linhas.size()));
        for (int i = 0; i < linhas.size(); ++i) {
            // Columns past the titles are read into m_linhas but not shown, and a row shorter than
            // the titles leaves the remaining cells without items.
            for (int c = 0; c < dbg->columnCount() && c < linhas.at(i).size(); ++c) {
                const QVariant& valor = linhas.at(i).at(c);
                // Null values show blank, other values are trimmed text, and dates are then shown
                // as dd/MM/yyyy.
                QString texto = valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
                if (valor.userType() == QMetaType::QDate)
                    texto = valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
                auto* item = new QTableWidgetItem(texto);
                // Each cell also keeps the unformatted value under Qt::UserRole.
                item->setData(Qt::UserRole, valor);
                dbg->setItem(i, c, item);
            }
        }
        if (!linhas.isEmpty())
            dbg->setCurrentCell(0, 0);
        btnOk->setEnabled(!linhas.isEmpty());
    } catch (const EKxError& e) {
        // On failure the grid stays empty and Ok disabled, because both were reset before the
        // query ran.
        Mensagem(m_erro + QStringLiteral("\r\n") + e.Message());
    }
}

void TManSelecaoLista::Confirma()
{
    const int linha = dbg->currentRow();
    // With no current row, or a row lacking the returned column, nothing happens and m_retorno
    // keeps its previous value.
    if (linha < 0 || linha >= m_linhas.size() || m_coluna >= m_linhas.at(linha).size())
        return;
    m_retorno = m_linhas.at(linha).at(m_coluna);
    accept();
}

qint64 TManSelecaoLista::Escolhe(QWidget* parent, const QString& titulo, const QString& sql, const QStringList& titulos)
{
    // No parameters are bound, and column 0 is returned.
    TManSelecaoLista lista(parent, titulo, sql, {}, titulos, 0, QStringLiteral("Erro na consulta !"));
    // Cancel or closing the window answers 0 without reading Retorno.
    if (lista.exec() != QDialog::Accepted)
        return 0;
    return kxsql::Key(lista.Retorno());
}
