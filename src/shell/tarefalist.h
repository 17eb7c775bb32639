#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QObject;
class QTimer;
class TKxConnection;

// The workflow task list that the main window hosts. The task tables and
// their queries belong to the workflow area; until it is built the list shows
// its pages and reports no tasks.
class TmanTarefaList final : public QWidget {
    Q_OBJECT
public:
    explicit TmanTarefaList(QWidget* parent = nullptr);

    // Kinds: 0 none, 1 own, 2 delegated, 8 public (the home page), 3 pending,
    // 4 executed, 5 refused, 6 transferred, 7 late. Modes: 0 own, 1 delegated, 2 public.
    enum TTipo { TipoNenhum = 0, TipoProprias = 1, TipoDelegadas = 2, TipoPendentes = 3, TipoExecutadas = 4,
                 TipoRecusadas = 5, TipoTransferidas = 6, TipoAtrasadas = 7, TipoPublicas = 8 };

    TKxConnection* Connection = nullptr;
    QObject* Acoes = nullptr;
    qint64 UsuarioSelecionado = 0;
    qint64 IdUsuario = 0;
    QWidget* Janela = nullptr;
    // Called with the list whenever its counts change.
    std::function<void(TmanTarefaList*)> OnChange;

    void SetNomeUsuario(const QString& nome);
    void PreparaConsultas();
    void Exibe(int tipo, const QString& titulo, int modo);
    // The number of tasks of a state kind in a mode.
    int Contador(int tipo, int modo) const;

    int Tipo() const { return m_tipo; }
    int Modo() const { return m_modo; }
    QString Titulo() const { return m_titulo; }
    QPlainTextEdit* InfoPendencia() const { return m_infoPendencia; }
    bool PaginaInicial() const;

    // Recounts the tasks of every state and mode; the alert poll calls it
    // when the task manager reports new tasks.
    void AtualizaContadores();
    // One poll of the task manager's alerts (the timer's work, every 7 seconds).
    void VerificaAlertas();

private:
    QHash<int, int> m_contadores; // tipo * 10 + modo
    QTimer* m_timer = nullptr;
    int m_tipo = 0;
    int m_modo = 0;
    QString m_titulo;
    QLabel* m_lbUsuario;
    QLabel* m_lbTitulo;
    QStackedWidget* m_paginas;
    QPlainTextEdit* m_infoPendencia;
};

// The logged user's start-up occurrence checks, run after each menu load.
// Their occurrence types belong to the workflow area; with none defined there
// is nothing to check.
class TCheckProAtvHandle final {
public:
    TCheckProAtvHandle() = default;
    void Executa();
    int Executadas() const { return m_executadas; }

private:
    int m_executadas = 0;
};
