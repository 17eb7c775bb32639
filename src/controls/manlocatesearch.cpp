#include "manlocatesearch.h"

#include "kxconnection.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "lookupform.h"
#include "lookupfrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

TmanLocateSearch::TmanLocateSearch()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // No object name: the embedded search keeps no settings files for it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
    m_search = new TLookUpForm(m_panel);
    m_search->AgregateForm = true;
    m_search->SetShowFilters(false);
    m_search->ShowButtons = false;
    m_search->ShowStatusBar = false;
    m_search->ShowNavigator = false;
    m_search->AutoExec = true;
    m_search->OnDblClick = [this](TLookUpForm*) { GridDblClick(); };
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocoMudou(now); });
}

TmanLocateSearch::~TmanLocateSearch() = default;

void TmanLocateSearch::Executa(const QString& sql, const QString& defaultColumn, const QString& defaultSearch,
                               const QString& returnColumn, TKxConnection* connection)
{
    m_returnColumn = returnColumn;
    m_search->SetConnection(connection);
    m_search->SetSQL({sql});
    m_search->DefaultField = defaultColumn;
    m_search->DefaultSearch = defaultSearch;
    m_search->ReturnFromField = returnColumn;
    m_search->Execute();
}

void TmanLocateSearch::GridDblClick()
{
    if (m_fechando)
        return;
    TLookUpFrm* form = m_search->Form();
    if (!form || !form->Query || !form->Query->Active() || form->Query->IsEmpty())
        return;
    const QString key = m_search->GetFieldValue(m_returnColumn);
    m_fechando = true;
    KxProtege([&] {
        if (OnEscolha)
            OnEscolha(key);
    });
    close();
}

void TmanLocateSearch::FocoMudou(QWidget* now)
{
    if (m_fechando || !isVisible())
        return;
    if (now && (now == this || isAncestorOf(now)))
        return;
    m_fechando = true;
    close();
}

QRect TmanLocateSearch::Posicao(const QRect& editGlobal, int width, const QRect& screen)
{
    int top = editGlobal.bottom() + 1;
    if (screen.isValid() && top + Altura > screen.bottom() + 1)
        top = editGlobal.top() - Altura;
    return QRect(editGlobal.left(), top, width, Altura);
}

void TmanLocateSearch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_fechando = true;
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
