#include "manalcadaemuso.h"

#include "formlauncher.h"
#include "gradechaves.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TmanAlcadaEmUso::TmanAlcadaEmUso(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("manAlcadaEmUso"));
    setWindowTitle(QStringLiteral("Alçadas em Uso"));
    resize(542, 420);

    qAlcadaUso = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFALCADAUSO"), this);
    qAlcadaTipo = TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_ALCADATIPO,DESCRICAO FROM WFALCADATIPO"), this);
    m_dsAlcadaUso = new TKxDataSource(this);
    m_dsAlcadaUso->SetDataSet(qAlcadaUso);

    // The introduction sheet is the selection page.
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Selecione os Tipos de Alçada"));
    Label2->setText(
        QStringLiteral("Este processo permite selecionar os tipos de Alçadas que serão verificas pelo sistema."));
    Label2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* intro = static_cast<QVBoxLayout*>(tsBegin->layout());
    grdAlcadas = gradechaves::Nova(tsBegin, m_dsAlcadaUso, QStringLiteral("FK_ALCADATIPO"),
                                   QStringLiteral("TipoAlcada"), &m_nomesTipo, this);
    grdAlcadas->setObjectName(QStringLiteral("grdAlcadas"));
    intro->addWidget(grdAlcadas, 1);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), tsBegin);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    intro->addWidget(btnSelecionar, 0, Qt::AlignRight);

    tsRegistrado = new QWidget;
    tsRegistrado->setObjectName(QStringLiteral("tsRegistrado"));
    auto* fim = new QVBoxLayout(tsRegistrado);
    auto* texto =
        new QLabel(QStringLiteral("Ok! Os Tipos de Alçadas forma registradas para verificação do Sistema."), tsRegistrado);
    texto->setWordWrap(true);
    texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fim->addWidget(texto);
    Pages->addTab(tsRegistrado, QStringLiteral("Registrado"));

    connect(btnSelecionar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Seleciona();
        });
    });
}

TmanAlcadaEmUso::~TmanAlcadaEmUso()
{
    qAlcadaUso->Close();
    qAlcadaTipo->Close();
}

bool TmanAlcadaEmUso::Executa(const QString& direitos, QWidget* parent)
{
    TmanAlcadaEmUso wizard(parent);
    wizard.SetDireitos(direitos);
    wizard.CreateForm();
    KxExecModal(&wizard);
    return wizard.Salvo();
}

void TmanAlcadaEmUso::SetDireitos(const QString& direitos)
{
    m_podeAlterar = direitos.mid(1, 1) == QLatin1String("1");
    btnSelecionar->setEnabled(m_podeAlterar);
}

void TmanAlcadaEmUso::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    qAlcadaUso->Open();
    qAlcadaTipo->Open();
    m_nomesTipo.clear();
    for (qAlcadaTipo->First(); !qAlcadaTipo->Eof(); qAlcadaTipo->Next())
        m_nomesTipo.insert(qAlcadaTipo->Fields(0)->AsInteger(), qAlcadaTipo->Fields(1)->AsString());
    qAlcadaTipo->First();
    grdAlcadas->Rebind();
}

QString TmanAlcadaEmUso::NomeTipo(const QVariant& key) const
{
    return gradechaves::Nome(m_nomesTipo, key.toInt());
}

void TmanAlcadaEmUso::Seleciona()
{
    if (!m_podeAlterar)
        return;
    gradechaves::Seleciona(this, QStringLiteral("Seleção de Alçadas em Uso"),
                           QStringLiteral("Select PK_ALCADATIPO, DESCRICAO FROM WFALCADATIPO"),
                           QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("PK_ALCADATIPO"),
                           QStringLiteral("FK_ALCADATIPO"), qAlcadaUso);
    grdAlcadas->viewport()->update();
}

bool TmanAlcadaEmUso::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdAlcadas && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        KxProtege([&] {
            RemoveLinha();
        });
        return true;
    }
    return TGRFrmPadraoWizard::eventFilter(watched, event);
}

void TmanAlcadaEmUso::RemoveLinha()
{
    if (!m_podeAlterar || !qAlcadaUso->Active() || qAlcadaUso->IsEmpty())
        return;
    if (ConfirmaExclusao())
        qAlcadaUso->Delete();
}

void TmanAlcadaEmUso::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet != tsRegistrado)
        return;
    DesabilitaBotoes({bwVoltar, bwCancelar});
    try {
        Salva();
    } catch (...) {
        // Nothing was written and the edits are still in memory: the user
        // may go back, mend them and save again, or cancel.
        HabilitaBotoes({bwVoltar, bwCancelar});
        KxShowError(std::current_exception());
    }
}

void TmanAlcadaEmUso::Salva()
{
    qAlcadaUso->CheckBrowseMode();
    TKxTransacao transacao(qAlcadaUso->Connection());
    qAlcadaUso->ApplyChanges();
    transacao.Commit();
    m_salvo = true;
}
