#include "telasdocumento.h"

#include "dm.h"
#include "formpadraosql.h"
#include "empresa.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace telasdocumento {

QString Preferencia(int coluna)
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
    return pref && pref->Active() && !pref->IsEmpty() ? pref->GetFieldAsString(coluna).trimmed() : QString();
}

TKxDBEdit* Edit(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(legenda);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo,
                     const char* tabela, const char* chave, const char* exibe, const char* condicao)
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(legenda);
    busca->LocateTable = QString::fromLatin1(tabela);
    busca->SetLocateKeyField(QString::fromLatin1(chave));
    busca->SetLocateSearchFields(QString::fromLatin1(exibe));
    if (*condicao)
        busca->SetLocateWhere(QString::fromUtf8(condicao));
    busca->SetDataSource(ds);
    busca->SetDataField(QString::fromLatin1(campo));
    return busca;
}

TKxDBComboBox* Combo(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo,
                     const QStringList& itens)
{
    auto* combo = new TKxDBComboBox(pai);
    combo->setObjectName(QString::fromLatin1(nome));
    combo->SetCaption(legenda);
    combo->SetItems(itens);
    QStringList chaves;
    for (const QString& item : itens)
        chaves << item.section(QLatin1Char(' '), 0, 0);
    combo->SetItemsKey(chaves);
    combo->SetDataSource(ds);
    combo->SetDataField(QString::fromLatin1(campo));
    return combo;
}

QGridLayout* Grade(QWidget* pai)
{
    auto* grade = new QGridLayout(pai);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(24);
    return grade;
}

QWidget* AbaDocumento(QTabWidget* abas, const char* nome, const QString& legenda)
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(2, 2, 2, 2);
    abas->addTab(pagina, legenda);
    return pagina;
}

namespace {

// Keeps the scrolled content at least as large as its layout needs when the
// layout grows after the content was sized (a row shown on another tab).
class TAjustaConteudo final : public QObject {
public:
    explicit TAjustaConteudo(QScrollArea* area) : QObject(area), m_area(area) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        QWidget* conteudo = m_area->widget();
        if (objeto == conteudo && evento->type() == QEvent::LayoutRequest && conteudo->layout()) {
            conteudo->layout()->activate();
            const QSize alvo = conteudo->size().expandedTo(conteudo->minimumSizeHint());
            if (alvo != conteudo->size())
                conteudo->resize(alvo);
        }
        return false;
    }

private:
    QScrollArea* m_area;
};

} // namespace

QWidget* ConteudoRolavel(QWidget* pagina)
{
    auto* area = new QScrollArea(pagina);
    area->setObjectName(QStringLiteral("scrDados"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("pnlDados"));
    auto* layout = new QVBoxLayout(conteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    area->setWidget(conteudo);
    conteudo->installEventFilter(new TAjustaConteudo(area));
    if (QVBoxLayout* pai = KxLayoutDaPagina(pagina))
        pai->addWidget(area);
    return conteudo;
}

TKxDbGrid* GradeConsulta(QWidget* pagina, TKxDataSource* ds, std::function<void()> duploClique)
{
    auto* dbg = new TKxDbGrid(pagina);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg->SetDataSource(ds);
    (new QVBoxLayout(pagina))->addWidget(dbg);
    dbg->OnDblClick = [duploClique = std::move(duploClique)](TKxDbGrid*) {
        KxProtege([&] {
            duploClique();
        });
    };
    return dbg;
}

QAction* AcaoHabilitada(const QString& nomeAcao)
{
    QAction* acao = DM() ? DM()->FindAction(nomeAcao) : nullptr;
    return acao && acao->isEnabled() ? acao : nullptr;
}

void AbreNaAcao(QAction* acao, QObject* objeto)
{
    const QVariant tag = acao->data();
    const QString dica = acao->toolTip();
    acao->setData(QVariant::fromValue(objeto));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setData(tag);
        acao->setToolTip(dica);
        throw;
    }
    acao->setData(tag);
    acao->setToolTip(dica);
}

void AbreNaAcao(const QString& nomeAcao, QObject* objeto)
{
    if (QAction* acao = AcaoHabilitada(nomeAcao))
        AbreNaAcao(acao, objeto);
}

} // namespace telasdocumento
