#include "tarefalist.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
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
}

void TmanTarefaList::Exibe(int tipo, const QString& titulo, int modo)
{
    m_tipo = tipo;
    m_titulo = titulo;
    m_modo = modo;
    m_lbTitulo->setText(titulo);
    m_paginas->setCurrentIndex(tipo < TipoPendentes || tipo == TipoPublicas ? 0 : 1);
    if (OnChange)
        OnChange(this);
}

int TmanTarefaList::Contador(int, int) const
{
    return 0;
}

bool TmanTarefaList::PaginaInicial() const
{
    return m_paginas->currentIndex() == 0;
}

void TCheckProAtvHandle::Executa()
{
    m_executadas = 0;
}
