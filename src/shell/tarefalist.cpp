/*
 * The task list widget the main window hosts: two stacked pages, a home label and a task page with
 * a pending-info editor, plus task counts per state and mode read from the workflow tables.
 * PreparaConsultas registers the users for alerts and starts a seven-second poll. A poll that sees
 * new alerts recounts and calls OnChange, which the main window uses to refresh its tree. Exibe
 * switches the page and records the kind, mode and title shown.
 */
#include "tarefalist.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "tarefamanager.h"
#include "kxsql.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

TmanTarefaList::TmanTarefaList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("manTarefaList"));
    auto* layout = new QVBoxLayout(this);
    m_lbUsuario = new QLabel(this);
    m_lbUsuario->setObjectName(QStringLiteral("lbUsuario"));
    m_lbTitulo = new QLabel(this);
    m_lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    m_paginas = new QStackedWidget(this);
    auto* inicial = new QLabel(QStringLiteral("Gerenciador de Tarefas"), m_paginas);
    inicial->setAlignment(Qt::AlignCenter);
    auto* tarefas = new QWidget(m_paginas);
    auto* tarefasLayout = new QVBoxLayout(tarefas);
    m_infoPendencia = new QPlainTextEdit(tarefas);
    m_infoPendencia->setObjectName(QStringLiteral("InfoPendencia"));
    tarefasLayout->addWidget(m_infoPendencia);
    // Page 0 is the home label and page 1 the task page; Exibe chooses between them by these
    // indexes.
    m_paginas->addWidget(inicial);
    m_paginas->addWidget(tarefas);
    layout->addWidget(m_lbUsuario);
    layout->addWidget(m_lbTitulo);
    layout->addWidget(m_paginas, 1);
}

void TmanTarefaList::SetNomeUsuario(const QString& nome)
{
    m_lbUsuario->setText(QStringLiteral(" do colaborador ") + nome);
}

void TmanTarefaList::PreparaConsultas()
{
    // Alerts are registered for both users on every call.
    TarefaManager()->SetAlertas(IdUsuario, UsuarioSelecionado);
    // The timer is made only once; later calls just restart it, so calling again does not add a
    // second connection to VerificaAlertas.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(7000);
        connect(m_timer, &QTimer::timeout, this, &TmanTarefaList::VerificaAlertas);
    }
    m_timer->start();
    // Counts at once rather than waiting for the first tick.
    AtualizaContadores();
}

void TmanTarefaList::VerificaAlertas()
{
    try {
        TTarefaManager* tarefas = TarefaManager();
        tarefas->VerificaAlertas();
        // A recount happens only when one of the four alert flags is set.
        if (tarefas->AlertaTarefa || tarefas->AlertaDelegada || tarefas->AlertaTarefaPublica
            || tarefas->AlertaDelegadaPublica) {
            AtualizaContadores();
            if (OnChange)
                OnChange(this);
        }
    } catch (const EKxError&) {
        // A poll that fails (connection lost) is tried again on the next tick.
    }
}

void TmanTarefaList::AtualizaContadores()
{
    // Cleared first, so every key that the queries do not produce reads as zero.
    m_contadores.clear();
    // Falls back to the default connection when none was assigned.
    TKxConnection* connection = Connection ? Connection : GetDefaultConnection();
    // Own and public tasks: rows addressed to the user or to one of his cells;
    // delegated: rows of the tasks he posted to someone else. Late: still
    // waiting past DTPREVISTA + LIMITE.
    const QString recebidas = QStringLiteral(
        "((D.DESTINATARIO = 0 AND D.FK_DESTINATARIO = :U) OR (D.DESTINATARIO = 1 AND D.FK_DESTINATARIO IN "
        "(SELECT CC.FK_CELULA FROM WFCELULACOOPERADOR CC WHERE CC.FK_COOPERADOR = :U)))");
    const QString delegadas = QStringLiteral(
        "(T.FK_COOPERADOR_POST = :U AND NOT (D.DESTINATARIO = 0 AND D.FK_DESTINATARIO = :U))");
    // Three passes share one query. Mode 0 counts the tasks IdUsuario received, mode 1 the tasks
    // IdUsuario posted to others, and mode 2 the tasks UsuarioSelecionado received.
    const struct {
        int modo;
        qint64 usuario;
        QString filtro;
    } modos[] = {{0, IdUsuario, recebidas}, {1, IdUsuario, delegadas}, {2, UsuarioSelecionado, recebidas}};
    try {
        for (const auto& m : modos) {
            const QVector<kxsql::TRow> rows = kxsql::Select(connection,
                QStringLiteral("SELECT D.STATUS, COUNT(*), SUM(CASE WHEN D.STATUS = '0' AND T.DTPREVISTA IS NOT NULL "
                               "AND DATEADD(COALESCE(T.LIMITE, 0) DAY TO T.DTPREVISTA) < CURRENT_TIMESTAMP "
                               "THEN 1 ELSE 0 END) FROM WFTAREFADESTINATARIO D "
                               "JOIN WFTAREFA T ON T.PK_TAREFA = D.FK_TAREFA WHERE ")
                    + m.filtro + QStringLiteral(" GROUP BY D.STATUS"),
                {{QStringLiteral("U"), m.usuario}});
            for (const kxsql::TRow& row : rows) {
                const QString status = kxsql::Text(row[0]).trimmed();
                const int total = row[1].toInt();
                int tipo = 0;
                // Status '0' is pending, '1' executed, '3' refused and '2' transferred. Any other
                // status leaves tipo at 0 and is not counted.
                if (status == QLatin1String("0")) {
                    tipo = TipoPendentes;
                    // Late tasks are counted only among pending rows, under key 7*10+mode: 4 late
                    // own tasks add 4 to key 70, while the 9 pending rows of the same group add 9
                    // to key 30.
                    m_contadores[TipoAtrasadas * 10 + m.modo] += row[2].toInt();
                } else if (status == QLatin1String("1")) {
                    tipo = TipoExecutadas;
                } else if (status == QLatin1String("3")) {
                    tipo = TipoRecusadas;
                } else if (status == QLatin1String("2")) {
                    tipo = TipoTransferidas;
                }
                if (tipo)
                    m_contadores[tipo * 10 + m.modo] += total;
            }
        }
    } catch (const EKxError&) {
        // On a failure all counts are dropped, so Contador answers 0 everywhere.
        m_contadores.clear();
    }
}

void TmanTarefaList::Exibe(int tipo, const QString& titulo, int modo)
{
    m_tipo = tipo;
    m_titulo = titulo;
    m_modo = modo;
    m_lbTitulo->setText(titulo);
    // The kinds below pending (none, own, delegated) and the public group show the home page.
    // Exibe(3, ..., 0) shows the task page; Exibe(2, ...) shows the home page.
    m_paginas->setCurrentIndex(tipo < TipoPendentes || tipo == TipoPublicas ? 0 : 1);
    if (OnChange)
        OnChange(this);
}

int TmanTarefaList::Contador(int tipo, int modo) const
{
    // An absent key gives 0; Contador(5, 1) reads key 51.
    return m_contadores.value(tipo * 10 + modo);
}

bool TmanTarefaList::PaginaInicial() const
{
    return m_paginas->currentIndex() == 0;
}

void TCheckProAtvHandle::Executa()
{
    m_executadas = 0;
}
